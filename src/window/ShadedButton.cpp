#include "window/ShadedButton.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace trevio {

void ShadedButton::setFace(const QColor& c) {
    const QRgb rgb = c.rgba();
    int found = -1;
    for (std::size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].first == rgb) found = int(i);
    if (found < 0) {
        QPalette p = palette();
        p.setColor(QPalette::Button, c);
        faces_.emplace_back(rgb, p);
        found = int(faces_.size()) - 1;
    }
    if (found == current_) return;
    current_ = found;
    update();
}

std::optional<QColor> ShadedButton::face() const {
    if (current_ < 0) return std::nullopt;
    return QColor::fromRgba(faces_[std::size_t(current_)].first);
}

void ShadedButton::paintEvent(QPaintEvent* event) {
    if (current_ < 0) {
        QPushButton::paintEvent(event);
        return;
    }
    // As QPushButton draws itself, with the face's palette (a copy shares
    // the palette's identity, which the style's caches go by).
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.palette = faces_[std::size_t(current_)].second;
    painter.drawControl(QStyle::CE_PushButton, option);
}

void ShadedButton::changeEvent(QEvent* event) {
    // A new palette of the widget: the faces are made again from it.
    if (event->type() == QEvent::PaletteChange && !faces_.empty()) {
        const std::optional<QColor> shown = face();
        faces_.clear();
        current_ = -1;
        if (shown) setFace(*shown);
    }
    QPushButton::changeEvent(event);
}

}  // namespace trevio
