// The small widgets and helpers the instrument window builds its frame with:
// fitted boxes, drawn icons, placeholders, the result line, tabs and frames.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTabWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace trevio {

struct TwipsRect;

// A text box of a settings frame is at least its design width and as wide as
// its text needs whenever the text changes (a math expression the instrument
// sends, a value typed), so that its text is always shown whole.
void fitWidthToText(QLineEdit* box, int least);

// A list box of a settings frame is at least its design width and as wide as
// its longest item.
void fitWidthToItems(QComboBox* box, int least);

// The width a push button needs to show its caption whole in its current
// font: the text, the style's margin and frame, and a little air.
int captionWidth(const QPushButton* b);

// A control's name without its index: "opScopeMode(1)" gives "opScopeMode",
// the name of its option group.
QString baseName(const QString& name);

// The toolbar picture of a ToolbarIcon, 22 by 22 pixels.
QIcon drawIcon(int picture);

// The placeholder picture shown while no graph is painted: an empty screen
// with its graticule (no trace, so that it is never taken for a measurement),
// with a single-line border.
QPixmap placeholderPicture(int w, int h);

// The about box shown while no workspace hosts the windows.
class AboutPlaceholder : public QDialog {
public:
    explicit AboutPlaceholder(QWidget* parent);
    void setTitleLine(const QString& t);

private:
    QLabel* label_;
};

// A Test's result line: a single border on the tooltip colours. A reply
// longer than the line is cut with an ellipsis and shown whole as its
// tooltip; text() keeps the whole reply. The line never asks for more room,
// so a long reply leaves the panel's layout as it is.
class ResultLabel : public QLabel {
public:
    explicit ResultLabel(QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QRect textRect() const;
    // The text on one line: control characters drawn as blanks.
    QString oneLine() const;
    QString shownText() const;
};

// The tab control (SSTab1). It says where its pages stand as its style lays
// them out for its present size, also while it or a page is hidden and the
// pages have not been laid out yet; a style may keep a margin round them.
class TabControl : public QTabWidget {
public:
    using QTabWidget::QTabWidget;
    QRect pageArea() const;
};

// A frame of the connection panel drawn as the design draws it: an etched
// border whose top line runs through the middle of the caption, so that the
// controls at their design places stand inside it, under the caption.
class DesignFrame : public QGroupBox {
public:
    DesignFrame(const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The design measures the connection panel from the tab control's corner;
// its first frame stands just under the design's tab strip, at 390 twips.
// On the page, which begins under Qt's own tab strip, the frames keep their
// design places less that strip, with a small margin.
QRect panelFrameRect(const TwipsRect& r);

// A design place in pixels.
QRect twipsRect(const TwipsRect& r);

}  // namespace trevio
