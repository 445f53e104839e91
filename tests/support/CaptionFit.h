// The width a control needs to show its caption whole, as the style lays it
// out: a push button's label has its width less the frame and margin, a
// check box needs its whole size hint; a tab its text and the style's
// padding. And the room a text box, a list box and a label have for their
// text.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>

namespace trevio::test {

inline int captionWidthNeeded(const QAbstractButton* b) {
    if (!qobject_cast<const QPushButton*>(b)) return b->sizeHint().width();
    const QStyle* st = b->style();
    return b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() +
           st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
           2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
}

inline int tabWidthNeeded(const QTabBar* bar, int index) {
    return bar->fontMetrics().horizontalAdvance(bar->tabText(index)) +
           bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
}

// The width a text box shows its text in: its contents as the style lays
// them out, less its text margins and the 2 pixels the box keeps beside its
// text on each side.
inline int textBoxRoom(const QLineEdit* e) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
    return r.width() - 2 * 2;
}

// The width of a list box's text field, as the style lays it out.
inline int listBoxRoom(const QComboBox* c) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
}

}  // namespace trevio::test
