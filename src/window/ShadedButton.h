// A caption button whose face colour the program changes (the wait button,
// which blinks while the window waits for the instrument). Each colour it
// has shown keeps its one palette, so the style draws a known number of
// looks: a palette made anew for every change (a style sheet per colour)
// would leave a cached picture of the button behind at every blink.
#pragma once

#include <QColor>
#include <QPalette>
#include <QPushButton>

#include <optional>
#include <utility>
#include <vector>

namespace trevio {

class ShadedButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

    // Paints the face in colour c from now on.
    void setFace(const QColor& c);
    // The colour of the face; nullopt while it has the style's own.
    std::optional<QColor> face() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // One palette per colour shown, made from the widget's palette.
    std::vector<std::pair<QRgb, QPalette>> faces_;
    int current_ = -1;
};

}  // namespace trevio
