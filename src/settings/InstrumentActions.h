// Auto Set and the instrument's own memories (cbAutoSet, cbReadset,
// cbSaveset and, in the QVFosca window, cbReadRef and cbSaveRef): one
// instrument command, a fixed wait with the event loop running, the
// read-all, the reduction and repaint, and the closing of the link. While a
// command runs the program is marked busy and the window's Read, Set and
// Auto Set buttons are disabled; every way out restores them, the busy flag,
// the pointer and the link.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "model/ModelDescription.h"

class QObject;

namespace trevio {

class SettingsLink;
class SettingsReadback;

// What the commands use of their window.
struct InstrumentActionHooks {
    // fnc_ReadAllInstData(False): true leaves the link open. Empty: the
    // settings readback alone.
    std::function<bool()> readAll;
    // subDataZoomReduce(1000) and subRefreshAll (nothing yet when empty).
    std::function<void()> reduceAndRepaint;
    // Enables or disables Command6, Command7 and cbAutoSet.
    std::function<void(bool enabled)> setToolbarEnabled;
    // The fixed wait; false when the window went away meanwhile. Empty:
    // subWaitMs with waitOwner.
    std::function<bool(long ms, const QString& label)> wait;
    QObject* waitOwner = nullptr;
};

class InstrumentActions {
public:
    InstrumentActions(SettingsLink& link, SettingsReadback& readback, InstrumentActionHooks hooks = {});

    // The five commands. Each returns true when the instrument command went
    // out and everything was read back; false when it was refused, failed or
    // trapped an error (reported as the Parts of the link and the readback
    // report it).
    bool cbAutoSet_Click();
    bool cbReadset_Click(const QString& txtSaveRecall);
    bool cbSaveset_Click(const QString& txtSaveRecall);
    bool cbReadRef_Click(const QString& txtreference);
    bool cbSaveRef_Click(const QString& txtreference);

    // The memory number of a box: the trimmed text when it is one digit
    // 1..9, the only numbers the up-down control offers; nothing otherwise,
    // so that typed text can never reach the instrument as a command.
    static std::optional<int> fncMemoryNumber(const QString& text);

    // The fixed waits (ms).
    static constexpr long kAutoSetWaitMs = 2000;
    static constexpr long kMemoryWaitMs = 1000;

private:
    struct Command {
        QString text;       // the instrument command
        long waitMs;
        QString waitLabel;
        QString timingLabel;
        QString procedure;  // name in the error log
        QString form;       // window name in the error log
    };
    bool run(const Command& cmd);
    bool memoryCommand(const QString& box, const char* word, const char* waitLabel, const char* timingLabel,
                       const char* procedure);

    SettingsLink& link_;
    SettingsReadback& readback_;
    ModelId model_;
    InstrumentActionHooks hooks_;
};

}  // namespace trevio
