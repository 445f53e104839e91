// The width a control needs to show its caption whole, as the style lays it
// out: a push button's label has its width less the frame and margin, a
// check box needs its whole size hint; a tab its text and the style's
// padding.
#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QStyle>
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

}  // namespace trevio::test
