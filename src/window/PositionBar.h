// A vertical position bar whose top end holds the largest value: the thumb,
// the upper arrow, the trough above the thumb, the Up and Page Up keys and
// the wheel turned up all raise the value; the lower ones lower it.
#pragma once

#include <QScrollBar>
#include <QStyle>

namespace trevio {

class PositionBar : public QScrollBar {
public:
    explicit PositionBar(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void sliderChange(SliderChange change) override;

private:
    QStyle::SubControl hitTest(const QPoint& pos) const;
    void stopStepping();

    QStyle::SubControl pressed_ = QStyle::SC_None;  // an arrow or a trough part held down
    QPoint pressPos_;
};

}  // namespace trevio
