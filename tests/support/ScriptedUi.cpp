/*
 * Answers the program's dialogs from queues that a test filled beforehand, and records each
 * request before it is answered, so a test can see a dialog that is still open. An empty queue
 * leads to a default answer. A message box can instead be shown for real or held open, each for
 * one box only, while real file dialogs stay on until they are switched off.
 */
#include "support/ScriptedUi.h"

#include <QEventLoop>
#include <QTimer>

namespace trevio {

namespace {
template <typename T>
std::optional<T> take(std::deque<T>& queue) {
    // An empty queue gives no value, which leaves the default to the caller and keeps it apart
    // from a queued false or empty text.
    if (queue.empty()) return std::nullopt;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
}  // namespace

int ScriptedUi::messageBox(const QString& text, int style, const QString& title) {
    shown_.append({RecordedDialog::Message, text, title, style, {}});
    if (realMessage_) {
        // Cleared before the box opens, because the box runs its own event loop and a message
        // raised meanwhile must be answered from the script again. The queued answers stay
        // untouched by the real box.
        realMessage_ = false;
        QtUiServices real;
        real.setDialogParent(dialogParent());
        return real.messageBox(text, style, title);
    }
    if (hold_) {
        // The condition is taken out before the loop starts, so that a second message raised while
        // this one is open is not held too. The explicit reset is needed because a moved-from
        // std::function may still hold something.
        const std::function<bool()> closeWhen = std::move(hold_);
        hold_ = {};
        QEventLoop open;
        QTimer poll;
        // The condition is asked about once a millisecond from within the loop, so it can depend
        // on events handled meanwhile. It has to become true at some point, as nothing else here
        // ends the loop.
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, &open, [&] {
            if (closeWhen()) open.quit();
        });
        poll.start();
        const ModalHold held;
        open.exec();
    }
    // Taken after the hold, so an answer queued while the box was open still counts.
    if (auto answer = take(messageAnswers_)) return *answer;
    // The low three bits of the style choose the buttons, the higher ones the icon and the like:
    // vbYesNo with a question icon is 4 + 32 = 36, and 36 & 7 = 4 gives vbYes. The default is the
    // first button of each set.
    switch (style & 0x7) {
        case vbOKOnly: case vbOKCancel: return vbOK;
        case vbAbortRetryIgnore: return vbAbort;
        case vbYesNoCancel: case vbYesNo: return vbYes;
        case vbRetryCancel: return vbRetry;
        default: return vbOK;
    }
}

std::optional<QString> ScriptedUi::inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) {
    shown_.append({RecordedDialog::Input, prompt, title, 0, {}});
    if (auto answer = take(inputAnswers_)) return *answer;
    return defaultText;
}

void ScriptedUi::showFileDialogs(bool real) {
    if (!real) {
        real_.reset();
        return;
    }
    real_ = std::make_unique<QtUiServices>();
    // Qt's own dialog is made of widgets in this process, which a test can find and operate,
    // unlike the platform's dialog.
    real_->setNativeFileDialogs(false);
}

QString ScriptedUi::fileDialog(RecordedDialog::Kind kind, const FileDialogRequest& r) {
    shown_.append({kind, r.initialFile, r.title, 0, r.filter, r.defaultExt, r.filterIndex, r.flags});
    if (real_) {
        real_->setDialogParent(dialogParent());
        return kind == RecordedDialog::OpenFile ? real_->getOpenFileName(r) : real_->getSaveFileName(r);
    }
    // With nothing queued the name is empty, as after a cancelled dialog.
    const QString answer = take(fileAnswers_).value_or(QString());
    // A scripted name stands for one the user confirmed in the dialog; the
    // dialog's replace question about another file the command writes for
    // it (the name with a suffix) is asked.
    if (kind == RecordedDialog::SaveFile && !answer.isEmpty() && r.finalName && r.finalName(answer) != answer &&
        !replaceConfirmed(r, answer))
        return QString();
    return answer;
}

QString ScriptedUi::getOpenFileName(const FileDialogRequest& r) { return fileDialog(RecordedDialog::OpenFile, r); }

QString ScriptedUi::getSaveFileName(const FileDialogRequest& r) { return fileDialog(RecordedDialog::SaveFile, r); }

std::optional<int32_t> ScriptedUi::getColor(int32_t initial) {
    shown_.append({RecordedDialog::Color, QString::number(initial), {}, 0, {}});
    if (auto answer = take(colorAnswers_)) return *answer;
    return std::nullopt;
}

bool ScriptedUi::selectPrinter(QPrinter*) {
    shown_.append({RecordedDialog::Printer, {}, {}, 0, {}});
    return take(printerAnswers_).value_or(false);
}

bool ScriptedUi::openUrl(const QString& url) {
    shown_.append({RecordedDialog::Url, url, {}, 0, {}});
    // Noted whatever the answer is, so an address that was scripted to fail is listed as well.
    urls_ << url;
    if (urlAnswers_.empty()) return true;
    const bool opens = urlAnswers_.front();
    urlAnswers_.pop_front();
    return opens;
}

void ScriptedUi::setBusyCursor(bool busy) {
    busy_ = busy;
    // Counts calls and not real changes: setting the same state twice adds two.
    ++busyChanges_;
}

QList<RecordedDialog> ScriptedUi::messages() const {
    QList<RecordedDialog> out;
    for (const auto& d : shown_) {
        if (d.kind == RecordedDialog::Message) out << d;
    }
    return out;
}

QStringList ScriptedUi::messageTexts() const {
    QStringList out;
    for (const auto& d : messages()) out << d.text;
    return out;
}

// Drops the record and the script but leaves the busy state, its count and the real file dialogs
// as they are; the last need showFileDialogs(false).
void ScriptedUi::clear() {
    shown_.clear();
    hold_ = {};
    realMessage_ = false;
    messageAnswers_.clear();
    inputAnswers_.clear();
    fileAnswers_.clear();
    colorAnswers_.clear();
    printerAnswers_.clear();
    urlAnswers_.clear();
    urls_.clear();
}

}  // namespace trevio
