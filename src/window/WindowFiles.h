// The window's measurement and settings files: the Save button (Command3)
// writes a measurement (.mes) or settings (.set) file, the Load button
// (Command1) reads one back into the window. The databases are built and
// read in a private temporary folder; the user's file is written as a whole
// or not at all, and a load changes the window only when the whole file was
// read.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/TempFolder.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "link/InstrumentIdentity.h"

class QPlainTextEdit;

namespace trevio {

class PartWindow;

// Whether a path names a settings file: its extension is "set" in any case.
bool isSettingsFile(const QString& path);

class WindowFiles {
public:
    WindowFiles(PartWindow& window, const FileProfile& profile, QPlainTextEdit& TxtBoxNotes);

    // Save button: the save dialog, then the file of the chosen type.
    void Command3_Click();
    // Load button: the open dialog, then the file read into the window.
    void Command1_Click();

    // A stored measurement file into the window (the Load button): head, settings and samples, then the display
    // reduced and repainted; false when the file was refused (the window is
    // then unchanged and the reason reported).
    bool loadMeasurement(const QString& sFile);
    // The same from a measurement database already expanded.
    bool loadDatabase(const QString& sDatabase);
    // A stored measurement, already expanded, opened into the window by the
    // workspace: read as the Load button reads, off the event loop with the
    // window's commands held meanwhile.
    bool openDatabase(const QString& sDatabase);
    // A settings file into the window, shown as the settings-only view; a
    // refusal is logged under procedure.
    bool loadSettings(const QString& sFile, const QString& procedure);

    // A settings file named by the window's list entry, loaded again when
    // the window is set up; the caption names it.
    bool reloadSettings(const QString& sFile);

    // A read has replaced what the window showed of the file it loaded or
    // saved last: the caption goes back to the list entry's node text, and
    // print names no longer take the file's name.
    void fileReplaced();

    // The window's identification and plot title (its parts own them).
    InstrumentIdentity& identity();
    int16_t iLoadedDBVersion() const { return iLoadedDBVersion_; }

    // The file name rule: the model suffix ("_" and the model name) placed
    // before the extension of the file name (folders stay as they are);
    // an empty text when the name holds no "." before the extension.
    static QString withModelSuffix(const QString& path, const QString& ext, const QString& modelName);

private:
    // The window's state but its traces, which the file steps read in place.
    MeasurementState current();
    // The state read into the window; state keeps the traces it replaced.
    void apply(MeasurementState& state);
    void recordPath(const QString& path);
    bool expandInto(const QString& sFile, const QString& target, const QString& procedure);
    bool saveDatabase(const QString& target, bool withData);
    QString tempPath(const QString& name);
    // While the window's own link action or one of its own file commands
    // runs, a file command says so in one box (title: text number title)
    // and does not run.
    bool refusedWhileBusy(int title);
    // The file Save writes for a chosen name: the model suffix placed before
    // its type ending; an empty text for a name of no type it writes.
    QString savedName(const QString& chosen) const;
    // The type of a chosen name among types; a name of another type, or a
    // pattern, gets message 905 (a blank one only ends the busy pointer) and
    // an empty text.
    QString chosenType(const QString& chosen, const QStringList& types);

    PartWindow& w_;
    const FileProfile& profile_;
    QPlainTextEdit& notes_;
    int16_t iLoadedDBVersion_ = 0;
    bool running_ = false;  // a file command of the window runs
    // Made at the first save or load, in the system's temporary folder.
    std::optional<PrivateTempFolder> temp_;
};

}  // namespace trevio
