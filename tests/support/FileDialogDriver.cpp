/*
 * Answers modal file dialogs from inside the call that opens them. That call does not return while
 * its dialog is up, so each driver starts a 5 ms timer first and then runs the command; the
 * timer's handler fires in the dialog's own event loop, finds the active modal widget and sends it
 * keys and clicks. The handlers write their findings into locals of the driver, which are complete
 * once the command returns.
 */
#include "support/FileDialogDriver.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace trevio::test {

namespace {

void chooseFilter(QFileDialog& d, const QString& ext) {
    auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(combo, nullptr);
    int target = -1;
    // The closing bracket is part of the match: "csv" finds "(*.csv)" but not "(*.csv *.txt)". If
    // several entries match, the last one wins. The list is then stepped there one arrow key at a
    // time.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).contains(QStringLiteral("(*.") + ext + QLatin1Char(')'))) target = i;
    ASSERT_GE(target, 0) << "no filter for " << ext.toStdString();
    while (combo->currentIndex() < target) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > target) QTest::keyClick(combo, Qt::Key_Up);
}

// Found by role and not by caption, so the button's wording does not matter. Null when no button
// has the role.
QPushButton* roleButton(QFileDialog& d, QDialogButtonBox::ButtonRole role) {
    auto* box = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == role) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

QPushButton* acceptButton(QFileDialog& d) { return roleButton(d, QDialogButtonBox::AcceptRole); }

// Types text key by key. A letter beyond ASCII comes as a keyboard layout
// or input method gives it: a key event that carries the letter.
void typeText(QWidget* edit, const QString& text) {
    // Goes by whole code points, so a letter outside the 16-bit range is sent once and not as two
    // surrogate halves. For "é" the key is that of "É" and the text stays "é".
    for (char32_t c : text.toUcs4()) {
        if (c < 0x80) QTest::keyClicks(edit, QString(QChar(c)));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(QChar::toUpper(c)), QString::fromUcs4(&c, 1),
                                Qt::NoModifier);
    }
}

}  // namespace

DialogRun driveFileDialog(const std::function<void()>& command, const std::optional<QString>& typed,
                          const QString& filterExt) {
    DialogRun r;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            r.otherBoxes << box->text();
            // The timer keeps running after this, so the file dialog is looked for again at a
            // later tick.
            box->reject();
            return;
        }
        auto* d = qobject_cast<QFileDialog*>(modal);
        if (!d || !d->isVisible() || r.shown) return;
        r.shown = true;
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Read before the filter or the name is touched, since both can change the box.
        r.preset = edit->text();
        // Typed into with the dialog active, as a user types.
        d->activateWindow();
        (void)QTest::qWaitForWindowActive(d, 5000);
        if (typed) {
            // The filter comes before the name, so that whatever the dialog does to its name box
            // on a filter change, the typed name is what stands.
            if (!filterExt.isEmpty()) chooseFilter(*d, filterExt);
            edit->setFocus();
            // A window shown just before may still take the activation from
            // the dialog; a user's dialog has it, and its name box the focus
            // (without it the dialog puts the name of a file it selects into
            // the box, cut to the folder it shows).
            if (!edit->hasFocus()) {
                QApplication::setActiveWindow(d);
                edit->setFocus();
            }
            // Selects the preset so that the first key typed replaces it. With an empty `typed` no
            // key follows, and the preset stays.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            typeText(edit, *typed);
            // Escape goes to the list of suggestions itself; sent to the dialog it would cancel
            // it.
            if (QCompleter* c = edit->completer(); c && c->popup()->isVisible())
                QTest::keyClick(c->popup(), Qt::Key_Escape);
        }
        QTest::mouseClick(acceptButton(*d), Qt::LeftButton);
        // The click has been handled by the time mouseClick returns, so a dialog still visible
        // here was not closed by its accept button.
        if (d->isVisible()) {
            r.stayedOpen = true;
            QTest::keyClick(d, Qt::Key_Escape);
        }
        // One dialog is driven per run; for a command that opens several there is
        // answerFileDialogs.
        timer.stop();
    });
    timer.start();
    command();
    return r;
}

QStringList answerFileDialogs(const std::function<void()>& command,
                              const std::vector<std::optional<QString>>& answers) {
    QStringList titles;
    // Keeps later ticks from answering the same dialog twice. As a QPointer it turns null when the
    // dialog is destroyed, so a new dialog at the same address is not taken for the old one.
    QPointer<QFileDialog> answered;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d == answered) return;
        answered = d;
        // Taken before the title is added, so the first dialog gets answers[0]. With two answers,
        // a third dialog has k = 2 and is cancelled.
        const std::size_t k = std::size_t(titles.size());
        titles << d->windowTitle();
        d->activateWindow();
        (void)QTest::qWaitForWindowActive(d, 5000);
        if (k < answers.size() && answers[k]) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QApplication::setActiveWindow(d);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            typeText(edit, *answers[k]);
            if (QCompleter* c = edit->completer(); c && c->popup()->isVisible())
                QTest::keyClick(c->popup(), Qt::Key_Escape);
            QTest::mouseClick(acceptButton(*d), Qt::LeftButton);
        } else {
            QTest::mouseClick(roleButton(*d, QDialogButtonBox::RejectRole), Qt::LeftButton);
        }
    });
    timer.start();
    command();
    return titles;
}

}  // namespace trevio::test
