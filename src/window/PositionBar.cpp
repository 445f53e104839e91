#include "window/PositionBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace trevio {

namespace {

bool isPage(QStyle::SubControl sc) { return sc == QStyle::SC_ScrollBarSubPage || sc == QStyle::SC_ScrollBarAddPage; }

}  // namespace

PositionBar::PositionBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    // The largest value stands at the top; the keys and the wheel follow the
    // picture (Up raises).
    setInvertedAppearance(true);
    setInvertedControls(false);
    setFocusPolicy(Qt::StrongFocus);
    // The toolkit's own menu scrolls by the value, not by the picture.
    setContextMenuPolicy(Qt::NoContextMenu);
}

QStyle::SubControl PositionBar::hitTest(const QPoint& pos) const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, pos, this);
}

void PositionBar::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const QStyle::SubControl sc = e->button() == Qt::LeftButton ? hitTest(pos) : QStyle::SC_None;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const bool absolute = isPage(sc) && style()->styleHint(QStyle::SH_ScrollBar_LeftClickAbsolutePosition, &opt, this);
    // The toolkit steps an arrow or a trough part by the value's direction
    // (its upper arrow towards the smallest value); here they step by what
    // the picture shows. A click that puts the thumb where it points is the
    // toolkit's: its positions already follow the picture.
    SliderAction action = SliderNoAction;
    if (!absolute && pressed_ == QStyle::SC_None) {
        switch (sc) {
        case QStyle::SC_ScrollBarSubLine: action = SliderSingleStepAdd; break;
        case QStyle::SC_ScrollBarAddLine: action = SliderSingleStepSub; break;
        case QStyle::SC_ScrollBarSubPage: action = SliderPageStepAdd; break;
        case QStyle::SC_ScrollBarAddPage: action = SliderPageStepSub; break;
        default: break;
        }
    }
    if (action == SliderNoAction) {
        QScrollBar::mousePressEvent(e);
        return;
    }
    e->accept();
    pressed_ = sc;
    pressPos_ = pos;
    setRepeatAction(action, 500, 50);
    triggerAction(action);
    update();
}

void PositionBar::stopStepping() {
    setRepeatAction(SliderNoAction);
    pressed_ = QStyle::SC_None;
    update();
}

void PositionBar::mouseReleaseEvent(QMouseEvent* e) {
    if (pressed_ == QStyle::SC_None) {
        QScrollBar::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    stopStepping();
}

void PositionBar::mouseMoveEvent(QMouseEvent* e) {
    if (pressed_ == QStyle::SC_None) {
        QScrollBar::mouseMoveEvent(e);
        return;
    }
    e->accept();
    // Held steps end when the pointer leaves the part it pressed.
    if (hitTest(e->position().toPoint()) != pressed_) setRepeatAction(SliderNoAction);
}

void PositionBar::sliderChange(SliderChange change) {
    QScrollBar::sliderChange(change);
    // A held trough steps until the thumb reaches the pointer.
    if (change == SliderValueChange && isPage(pressed_) && hitTest(pressPos_) != pressed_)
        setRepeatAction(SliderNoAction);
}

void PositionBar::paintEvent(QPaintEvent* e) {
    if (pressed_ == QStyle::SC_None) {
        QScrollBar::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = pressed_;
    opt.state |= QStyle::State_Sunken;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
}

}  // namespace trevio
