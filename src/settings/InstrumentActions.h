// Auto Set and the instrument's own memories (cbAutoSet, cbReadset,
// cbSaveset and, in the QVFosca window, cbReadRef and cbSaveRef): one
// instrument command, a fixed wait with the event loop running, the
// read-all, the reduction and repaint, and the closing of the link. While a
// command runs the program is marked busy and the window's Read, Set and
// Auto Set buttons are disabled; every way out restores them, the busy flag,
// the pointer and the link.
#pragma once

#include <QString>
#include <optional>

#include "model/ModelDescription.h"

namespace trevio {

class SettingsLink;
class SettingsReadback;

// What the commands use of their window; the instrument window's actions
// implement it.
class ActionWindow {
public:
    virtual ~ActionWindow() = default;
    // fnc_ReadAllInstData(False): true leaves the link open.
    virtual bool readAll() = 0;
    // subDataZoomReduce(1000) and subRefreshAll.
    virtual void reduceAndRefresh() = 0;
    // Enables or disables Command6, Command7 and cbAutoSet.
    virtual void setCommandButtonsEnabled(bool enabled) = 0;
    // The fixed wait, the event loop running (sText names it in the debug
    // log); false when the window started closing meanwhile.
    virtual bool waitMs(long lMs, const QString& sText) = 0;
    // A command refused because the connection panel's Test holds the link.
    virtual void refusedWhileTesting() {}
};

class InstrumentActions {
public:
    // The commands of a window over its link; the readback gives the model.
    InstrumentActions(SettingsLink& link, SettingsReadback& readback, ActionWindow& window);

    // The five commands. Each returns true when the instrument command went
    // out and everything was read back; false when it was refused, failed or
    // trapped an error (reported as the link and the readback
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
    ModelId model_;
    ActionWindow& window_;
};

}  // namespace trevio
