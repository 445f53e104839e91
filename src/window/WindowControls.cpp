/*
 * Sets and reads the controls of one window by name, holding nothing but a guarded pointer that
 * turns null once the window is destroyed. Each call looks its control up afresh, so no widget
 * pointer can go stale between calls. Where the window or the control is absent, setters do
 * nothing and queries return false, an empty text or a zero range. A list has to be filled before
 * an entry is selected in it, because filling drops the selection.
 */
#include "window/WindowControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include "window/ControlInventory.h"
#include "window/PartWindow.h"

namespace trevio {

WindowControls::WindowControls(PartWindow& window) : w_(&window) {}

bool WindowControls::has(const QString& control) const { return w_ && w_->control(control); }

void WindowControls::setVisible(const QString& control, bool visible) {
    if (QWidget* c = w_ ? w_->control(control) : nullptr) c->setVisible(visible);
}

void WindowControls::setEnabled(const QString& control, bool enabled) {
    if (QWidget* c = w_ ? w_->control(control) : nullptr) c->setEnabled(enabled);
}

void WindowControls::setChecked(const QString& control, bool checked) {
    if (auto* box = w_ ? w_->control<QAbstractButton>(control) : nullptr) box->setChecked(checked);
}

// Clears the other members before checking the wanted one, so an index that matches no member
// leaves the whole group unchecked. Gaps in the numbering are skipped.
void WindowControls::setOption(const QString& group, int index) {
    if (!w_) return;
    for (int i = 0; i < kMaxOptionMembers; ++i) {
        auto* o = w_->control<QRadioButton>(arrayMember(group, i));
        if (!o || i == index || !o->isChecked()) continue;
        // An exclusive option cannot be cleared by itself.
        if (QButtonGroup* g = o->group()) {
            // The group's own setting is put back afterwards, so a group that was not exclusive
            // stays so.
            const bool exclusive = g->exclusive();
            g->setExclusive(false);
            o->setChecked(false);
            g->setExclusive(exclusive);
        } else {
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
    }
    if (auto* o = w_->control<QRadioButton>(arrayMember(group, index))) o->setChecked(true);
}

void WindowControls::setText(const QString& control, const QString& text) {
    QWidget* c = w_ ? w_->control(control) : nullptr;
    if (auto* t = qobject_cast<QLineEdit*>(c)) {
        t->setText(text);
        // A narrow box shows the start of its text.
        t->setCursorPosition(0);
    }
    else if (auto* l = qobject_cast<QLabel*>(c)) l->setText(text);
}

QString WindowControls::text(const QString& control) const {
    if (auto* t = w_ ? w_->control<QLineEdit>(control) : nullptr) return t->text();
    return QString();
}

void WindowControls::setMarked(const QString& control, bool marked) {
    auto* t = w_ ? w_->control<QLineEdit>(control) : nullptr;
    if (!t) return;
    // Starting from the application's palette, not the box's current one, is what removes an
    // earlier mark when marked is false.
    QPalette p = QApplication::palette(t);
    if (marked) p.setColor(QPalette::Base, QColor(255, 128, 128));
    t->setPalette(p);
}

void WindowControls::fillList(const QString& control, const QStringList& entries) {
    auto* cb = w_ ? w_->control<QComboBox>(control) : nullptr;
    if (!cb) return;
    cb->clear();
    cb->addItems(entries);
    // Qt selects the first entry added to an empty combo box; this leaves none selected.
    cb->setCurrentIndex(-1);
}

bool WindowControls::selectEntry(const QString& control, const QString& entry) {
    auto* cb = w_ ? w_->control<QComboBox>(control) : nullptr;
    if (!cb) return false;
    // The match is on the whole text and ignores case: " abc " finds "ABC" but not "ABCD". No
    // match gives -1, which clears the selection.
    const int i = entry.trimmed().isEmpty() ? -1 : cb->findText(entry.trimmed(), Qt::MatchFixedString);
    cb->setCurrentIndex(i);
    return i >= 0;
}

std::pair<int, int> WindowControls::barRange(const QString& bar) const {
    if (auto* sb = w_ ? w_->control<QScrollBar>(bar) : nullptr) return {sb->minimum(), sb->maximum()};
    return {0, 0};
}

void WindowControls::setBarValue(const QString& bar, int value) {
    // Qt limits the value to the bar's range: 12 on a bar of 1 to 9 becomes 9.
    if (auto* sb = w_ ? w_->control<QScrollBar>(bar) : nullptr) sb->setValue(value);
}

void WindowControls::setTabVisible(SettingsTab tab, bool visible) {
    if (!w_ || !w_->tabs()) return;
    const TabSet& t = w_->profile().tabs;
    const int index = tab == SettingsTab::Channels ? t.channels
                      : tab == SettingsTab::Logic  ? t.logic
                      : tab == SettingsTab::Timebase ? t.timebase
                                                     : t.notes;
    // A negative index in the profile means no such tab. Hiding keeps the tab's place, so the
    // other indices stay valid.
    if (index >= 0) w_->tabs()->setTabVisible(index, visible);
}

}  // namespace trevio
