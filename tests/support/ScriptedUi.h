// A user-interface service that shows nothing: it records every dialog the
// program raised and answers from a script, so that no run ever waits on a
// modal dialog. Used by the test suite.
#pragma once

#include "core/UiServices.h"

#include <QList>
#include <deque>
#include <functional>
#include <memory>
#include <variant>

namespace trevio {

struct RecordedDialog {
    enum Kind { Message, Input, OpenFile, SaveFile, Color, Printer, Url } kind = Message;
    QString text;   // message text, prompt, url
    QString title;
    int style = 0;  // message style (buttons + icon)
    QString filter; // file dialogs
    // File dialogs: the request's default extension, first filter and flags.
    QString defaultExt{};
    int filterIndex = 0;
    int flags = 0;
};

class ScriptedUi : public UiServices {
public:
    int messageBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    QString getOpenFileName(const FileDialogRequest& request) override;
    QString getSaveFileName(const FileDialogRequest& request) override;
    std::optional<int32_t> getColor(int32_t initial) override;
    bool selectPrinter(QPrinter* printer) override;
    bool openUrl(const QString& url) override;
    void setBusyCursor(bool busy) override;

    // Script: answers are taken in order, each by the dialog kind that asks.
    // A scripted save answer stands for a name the user confirmed in the
    // dialog; when the request asks before replacing and the command writes
    // another, existing file for it, the dialog's replace question is asked
    // (a message box, answered from the script in turn).
    // Without a scripted answer a message box gets its default (OK, or the
    // first button), an input box its default text, a file dialog a cancel,
    // a colour dialog a cancel, a printer dialog a cancel.
    void answerMessage(int result) { messageAnswers_.push_back(result); }
    void answerInput(std::optional<QString> text) { inputAnswers_.push_back(std::move(text)); }
    void answerFile(QString path) { fileAnswers_.push_back(std::move(path)); }
    void answerColor(std::optional<int32_t> color) { colorAnswers_.push_back(color); }
    void answerPrinter(bool accept) { printerAnswers_.push_back(accept); }
    // Whether the desktop opens a document (it does without an answer).
    void answerUrl(bool opens) { urlAnswers_.push_back(opens); }

    // The next message box stays open as a modal box does while the user
    // reads it: the event loop runs (every window's events, the instrument's
    // bytes) until closeWhen says true, then the box gives its answer.
    void holdNextMessage(std::function<bool()> closeWhen) { hold_ = std::move(closeWhen); }

    // The next message box shown for real, through the program's Qt service,
    // for the test to answer with key and mouse events while it is the
    // active modal widget; it is recorded as the others are.
    void showNextMessage() { realMessage_ = true; }

    // File dialogs shown for real: Qt's own dialog (not the desktop's) comes
    // up through the program's Qt service, for the test to drive with key
    // and mouse events; the other dialogs stay scripted.
    void showFileDialogs(bool real);

    const QList<RecordedDialog>& shown() const { return shown_; }
    QList<RecordedDialog> messages() const;
    // The texts of the message boxes shown, in order.
    QStringList messageTexts() const;
    void clear();
    bool busy() const { return busy_; }
    int busyChanges() const { return busyChanges_; }
    const QStringList& openedUrls() const { return urls_; }

private:
    QString fileDialog(RecordedDialog::Kind kind, const FileDialogRequest& request);

    std::unique_ptr<QtUiServices> real_;
    QList<RecordedDialog> shown_;
    std::function<bool()> hold_;
    bool realMessage_ = false;
    std::deque<int> messageAnswers_;
    std::deque<std::optional<QString>> inputAnswers_;
    std::deque<QString> fileAnswers_;
    std::deque<std::optional<int32_t>> colorAnswers_;
    std::deque<bool> printerAnswers_;
    std::deque<bool> urlAnswers_;
    QStringList urls_;
    bool busy_ = false;
    int busyChanges_ = 0;
};

}  // namespace trevio
