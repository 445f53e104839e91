// Drives Qt's own file dialog as a user does, for tests that show it for real
// (ScriptedUi::showFileDialogs): the filter chosen in its list, a name typed
// into its name box, its accept button pressed.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace trevio::test {

// What became of one run of the dialog.
struct DialogRun {
    bool shown = false;       // the file dialog came up
    QString preset;           // its name box as it came up
    bool stayedOpen = false;  // it was still open after its accept button, and was cancelled
    QStringList otherBoxes;   // boxes of Qt's own that came up (closed at once)
};

// Runs command; once the file dialog is up, chooses the filter whose pattern
// is "*.filterExt" (none given: the filter stays), types `typed` into its
// name box (nullopt: leaves the preset as it is) and presses its accept
// button. A dialog still open afterwards is cancelled with Escape.
DialogRun driveFileDialog(const std::function<void()>& command, const std::optional<QString>& typed,
                          const QString& filterExt = QString());

// Runs command and answers every file dialog it brings up, in turn: the
// next of `answers` typed into the name box and accepted, or, for nullopt
// and for every dialog past the list, its Cancel button pressed. Gives the
// titles of the dialogs that came up.
QStringList answerFileDialogs(const std::function<void()>& command,
                              const std::vector<std::optional<QString>>& answers);

}  // namespace trevio::test
