// The one seam through which the program talks to the user in dialogs:
// message boxes, input boxes, file, colour and printer dialogs and the busy
// pointer. The program installs the Qt implementation; tests install the
// scripted one, which records every dialog and answers from a script.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class QPrinter;

namespace trevio {

// Buttons and icon of a message box, as the VB MsgBox style values.
enum MsgStyle : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
};
// Answer of a message box, as the VB MsgBox result values.
enum MsgResult : int {
    vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7,
};

// Options of a file dialog, as the common dialog's flag values.
enum FileDialogFlag : int {
    cdlOFNOverwritePrompt = 0x2,   // a save asks before an existing file is replaced
    cdlOFNHideReadOnly = 0x4,      // no "open as read-only" box (Qt's dialog has none)
    cdlOFNPathMustExist = 0x800,   // only a name in an existing folder (a save always)
    cdlOFNFileMustExist = 0x1000,  // only an existing file
    cdlOFNCreatePrompt = 0x2000,   // a save asks before it creates a file (not asked here)
};

struct FileDialogRequest {
    QString title;
    QString filter;       // "description | pattern | description | pattern" or Qt form
    QString initialDir;
    QString initialFile;
    // The extension (without its dot) a name chosen without one gets when
    // the chosen filter names no single extension of its own.
    QString defaultExt;
    int filterIndex = 1;  // the filter shown first, from 1
    int flags = 0;        // FileDialogFlag values
    // The file the command will write for a chosen name, when it is not the
    // name itself (a suffix of its own); the replace question is about that
    // file. An empty result: the command will write nothing, nothing to ask.
    std::function<QString(const QString& chosen)> finalName;
};

// What a file dialog makes of the name the user chose, before it returns it:
// a name with wildcard characters is a pattern, not a file (nullopt: the
// dialog stays open); a name without an extension gets the chosen filter's
// (filterIndex, from 1), else the default extension; a folder that does not
// exist, or a missing file where one must exist, is told in a box and not
// returned; a save that asks before replacing asks about the file the command
// will write, in the program's language, and a "No" keeps the dialog open.
std::optional<QString> checkChosenFile(const FileDialogRequest& request, bool save, int filterIndex,
                                       const QString& chosen);
// The replace question of a save dialog that asks before replacing: true
// when the file the command will write for the chosen name does not exist
// yet or the user answered Yes.
bool replaceConfirmed(const FileDialogRequest& request, const QString& chosen);
// Whether a file name holds the wildcard characters of a pattern.
bool hasWildcards(const QString& fileName);

class UiServices {
public:
    virtual ~UiServices() = default;

    // Shows a message box; style = buttons + icon (MsgStyle); returns the button pressed.
    // A Yes/No question left without an answer (Escape, or the box's close
    // button) returns vbCancel: it is neither Yes nor No.
    virtual int messageBox(const QString& text, int style, const QString& title) = 0;
    // Input box; std::nullopt when the user cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    // File dialogs; an empty text when the user cancelled.
    virtual QString getOpenFileName(const FileDialogRequest& request) = 0;
    virtual QString getSaveFileName(const FileDialogRequest& request) = 0;
    // Colour dialog on a Windows colour value (0x00BBGGRR); nullopt when cancelled.
    virtual std::optional<int32_t> getColor(int32_t initial) = 0;
    // Printer selection; false when cancelled.
    virtual bool selectPrinter(QPrinter* printer) = 0;
    // Opens a document or link with the desktop's handler (no shell).
    virtual bool openUrl(const QString& url) = 0;
    // Hourglass pointer for the whole application.
    virtual void setBusyCursor(bool busy) = 0;

    // Parent for dialogs (the workspace window once it exists).
    void setDialogParent(QWidget* parent) { parent_ = parent; }
    QWidget* dialogParent() const { return parent_; }

private:
    QWidget* parent_ = nullptr;
};

// The installed service (a Qt one unless a test installed its own).
UiServices& ui();

// A box may tell the failure of one window's link: the link is named by the
// window's owner token (as its ports and devices record it), and 0 names no
// link. Only the boxes of one link's failure are ever held back.
//
// While an object of this class lives, a box with an OK button alone told
// for the failures of its link (through ui(link) or the entries of
// subErrorLog for that link) is not shown: its title and text go to the
// error log as an entry without a box, and an entry that would show its box
// only writes the entry. Boxes that ask the user something are shown as
// ever, and so is every box of another link or of no link, in any window:
// a command that runs while the holder waits (another window's Save or
// Read scope, or a click the holder's own window refuses) tells its own
// failure at once. Auto-read holds its window's link for the ticks that
// follow a failure already shown, so a failing instrument does not stack a
// box per tick; the close after a read holds the boxes of its steps, which
// it tells in one box; the close of a lost link holds the box of its own
// failure, after the box that told the loss.
class HeldMessageBoxes {
public:
    explicit HeldMessageBoxes(intptr_t link);
    ~HeldMessageBoxes();
    Q_DISABLE_COPY(HeldMessageBoxes)

private:
    intptr_t link_;
};
// Whether the boxes of that link's failures are held (never for link 0).
bool messageBoxesHeld(intptr_t link);
// The service through which a failure of that link is told: while the
// link's boxes are held, one that keeps its informing boxes off the screen;
// otherwise the installed service.
UiServices& ui(intptr_t link);
// Installs a service; returns the one it replaced.
std::unique_ptr<UiServices> setUiServices(std::unique_ptr<UiServices> service);

// The program's printer, as the printer settings chose it; nullptr until the
// workspace makes it (the print commands then use the system's default).
QPrinter* programPrinter();
void setProgramPrinter(QPrinter* printer);

// Converts a filter of the string table ("Text | *.ext | Text | *.ext") to Qt's form.
QString toQtFilter(const QString& filter);

// The Qt implementation.
class QtUiServices : public UiServices {
public:
    // File dialogs: the desktop's own where it has one (the default), or
    // Qt's own dialog, which the tests drive.
    void setNativeFileDialogs(bool native) { nativeFileDialogs_ = native; }
    int messageBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    QString getOpenFileName(const FileDialogRequest& request) override;
    QString getSaveFileName(const FileDialogRequest& request) override;
    std::optional<int32_t> getColor(int32_t initial) override;
    bool selectPrinter(QPrinter* printer) override;
    bool openUrl(const QString& url) override;
    void setBusyCursor(bool busy) override;

private:
    QString fileDialog(const FileDialogRequest& request, bool save);
    bool nativeFileDialogs_ = true;
};

// The time the user holds the boxes and dialogs of this seam open. Every
// implementation that shows one (or stands for the user who reads one)
// keeps a ModalHold for as long as it is open; a box opened on another
// (a question of a file dialog) lies inside that one's time.
class ModalHold {
public:
    ModalHold();
    ~ModalHold();
    ModalHold(const ModalHold&) = delete;
    ModalHold& operator=(const ModalHold&) = delete;
};
// How long the boxes and dialogs opened since this clock was made have been
// held open, the open one among them included: a wait that runs the event
// loop leaves that time out of its limits. A box that was open already when
// the clock was made (the wait runs inside its event loop) does not count.
// For the program's thread, where the boxes open.
class HeldTime {
public:
    HeldTime();
    std::chrono::steady_clock::duration held() const;

private:
    std::size_t depth_;                      // boxes open when the clock was made
    std::chrono::steady_clock::duration base_;  // time of the boxes closed at that depth before
};

}  // namespace trevio
