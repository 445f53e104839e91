// A user-interface service that shows nothing: it records every dialog the
// program raised and answers from a script, so that no run ever waits on a
// modal dialog. Used by the test suite.
#pragma once

#include "core/UiServices.h"

#include <QList>
#include <deque>
#include <variant>

namespace trevio {

struct RecordedDialog {
    enum Kind { Message, Input, OpenFile, SaveFile, Color, Printer, Url } kind = Message;
    QString text;   // message text, prompt, url
    QString title;
    int style = 0;  // message style (buttons + icon)
    QString filter; // file dialogs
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

    const QList<RecordedDialog>& shown() const { return shown_; }
    QList<RecordedDialog> messages() const;
    void clear();
    bool busy() const { return busy_; }
    int busyChanges() const { return busyChanges_; }
    const QStringList& openedUrls() const { return urls_; }

private:
    QList<RecordedDialog> shown_;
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
