/*
 * Sizes, paints and places the widgets of an instrument window. Free functions fit line edits,
 * combo boxes and captions to their text, draw the toolbar icons and a placeholder picture with
 * QPainter, and turn design rectangles in twips into pixels. ResultLabel and DesignFrame replace
 * the painting of their Qt base classes. In ResultLabel the tooltip and the painting share one cut
 * text, so the tip appears exactly when the painted line is shortened.
 */
#include "window/FrameWidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionTabWidgetFrame>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Twips.h"
#include "window/ControlInventory.h"
#include "window/ToolbarTable.h"

namespace trevio {

// Fits the box once now and again on every text change. The box is also the context object of the
// connection, so the lambda with its raw pointer is never called after the box is gone.
void fitWidthToText(QLineEdit* box, int least) {
    auto fit = [box, least] {
        QStyleOptionFrame opt;
        opt.initFrom(box);
        opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
        const QMargins m = box->textMargins();
        // The line edit keeps 2 pixels beside its text on each side and one
        // for the cursor.
        const int text = box->fontMetrics().horizontalAdvance(box->text()) + 2 * 2 + 1 + m.left() + m.right();
        // The style adds its own frame and padding to the text size, so the width suits whichever
        // style is active.
        const QSize needed =
            box->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(text, box->fontMetrics().height()), box);
        box->setFixedWidth(std::max(least, needed.width()));
    };
    QObject::connect(box, &QLineEdit::textChanged, box, fit);
    fit();
}

// AdjustToContents makes the size hint follow the items, and the Fixed policy makes a layout keep
// to that hint; least is the floor for short or empty lists.
void fitWidthToItems(QComboBox* box, int least) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumWidth(least);
    box->setSizePolicy(QSizePolicy::Fixed, box->sizePolicy().verticalPolicy());
}

// TextShowMnemonic leaves the mnemonic's ampersand out of the measure: "&Load" is as wide as
// "Load".
int captionWidth(const QPushButton* b) {
    const QStyle* st = b->style();
    const int margins =
        st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) + 2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    return b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() + margins + 4;
}

// "Option1(0)" gives "Option1"; a name without a parenthesis comes back whole.
QString baseName(const QString& name) {
    const int p = name.indexOf(u'(');
    return p < 0 ? name : name.left(p);
}

// The number is cast unchecked; None or a value without a case gives a fully transparent 22 x 22
// icon.
QIcon drawIcon(int picture) {
    const auto kind = static_cast<ToolbarIcon>(picture);
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(50, 60, 80);
    p.setPen(QPen(ink, 1.2));
    switch (kind) {
    case ToolbarIcon::Load:
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(3, 7, 16, 11));
        p.drawRect(QRectF(3, 5, 7, 3));
        break;
    case ToolbarIcon::Store:
        p.setBrush(QColor(90, 130, 200));
        p.drawRoundedRect(QRectF(3, 3, 16, 16), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 3, 10, 6));
        p.drawRect(QRectF(6, 12, 10, 7));
        break;
    case ToolbarIcon::Print:
        p.setBrush(Qt::white);
        // Drawn before the body, which starts at y 8 and so covers the sheet's lower edge at y 9.
        p.drawRect(QRectF(6, 2, 10, 7));
        p.setBrush(QColor(170, 175, 185));
        p.drawRoundedRect(QRectF(2, 8, 18, 8), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 13, 10, 7));
        break;
    case ToolbarIcon::Copy:
        p.setBrush(QColor(225, 230, 240));
        p.drawRect(QRectF(3, 3, 11, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 7, 11, 13));
        break;
    case ToolbarIcon::Manual:
        p.setBrush(QColor(200, 70, 60));
        p.drawRoundedRect(QRectF(4, 2, 14, 18), 1.5, 1.5);
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(8, 7), QPointF(15, 7));
        p.drawLine(QPointF(8, 11), QPointF(15, 11));
        break;
    case ToolbarIcon::Info:
        p.setBrush(QColor(60, 120, 200));
        p.drawEllipse(QRectF(2, 2, 18, 18));
        p.setPen(QPen(Qt::white, 2.2));
        p.drawLine(QPointF(11, 9.5), QPointF(11, 16));
        p.drawPoint(QPointF(11, 6));
        break;
    case ToolbarIcon::None:
        break;
    }
    return QIcon(pm);
}

QPixmap placeholderPicture(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(QColor(24, 32, 40));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(w * 0.05, h * 0.07, w * 0.9, h * 0.86);
    p.setPen(QPen(QColor(70, 86, 100), 1, Qt::DotLine));
    // Starts at 1 and stops before 10 because the outline drawn below supplies the outer edges.
    // With w = 200 the area starts at x 10 and is 180 wide, so the first line is at x 28.
    for (int i = 1; i < 10; ++i) {
        const double x = area.left() + area.width() * i / 10.0;
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (int i = 1; i < 8; ++i) {
        const double y = area.top() + area.height() * i / 8.0;
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    p.setPen(QPen(QColor(110, 130, 150), 1));
    p.drawRect(area);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws an outline one pixel larger than the given size, hence w - 1 and h - 1
    // to keep the right and bottom edges in the picture.
    p.drawRect(0, 0, w - 1, h - 1);
    return pm;
}

AboutPlaceholder::AboutPlaceholder(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("about"));
    // The dialog deletes itself on closing, by the OK button too, so it must be created with new
    // and a pointer kept to it must be a guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label1"));
    QFont f = label_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    label_->setFont(f);
    lay->addWidget(label_);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    lay->addWidget(ok, 0, Qt::AlignRight);
}

void AboutPlaceholder::setTitleLine(const QString& t) {
    label_->setText(t);
    setWindowTitle(t);
}

ResultLabel::ResultLabel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    // Disabled is left out so that a disabled label keeps the palette's own disabled text colour.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::WindowText, pal.color(group, QPalette::ToolTipText));
    setPalette(pal);
}

// A hint of width 0 keeps a long result from widening its column; the layout decides the width and
// the text is cut to it.
QSize ResultLabel::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

QSize ResultLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

// Compares with oneLine() and not text(), since replaced line breaks alone would otherwise count
// as a cut. The tip shows the full text with its breaks; an uncut label gets QLabel's usual
// handling.
bool ResultLabel::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && shownText() != oneLine()) {
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(e);
}

void ResultLabel::paintEvent(QPaintEvent* e) {
    // Calls QFrame and skips QLabel, which would paint the uncut text under the shortened one.
    QFrame::paintEvent(e);
    QPainter p(this);
    style()->drawItemText(&p, textRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shownText(),
                          QPalette::WindowText);
}

// Used for both cutting and painting, so the shortened text fits the place where it is drawn.
QRect ResultLabel::textRect() const { return contentsRect().adjusted(2, 0, -2, 0); }

// Each control character becomes one space, so a carriage return with a line feed leaves two.
QString ResultLabel::oneLine() const {
    QString line = text();
    for (QChar& ch : line)
        if (ch.unicode() < 32) ch = QLatin1Char(' ');
    return line;
}

QString ResultLabel::shownText() const {
    return fontMetrics().elidedText(oneLine(), Qt::ElideRight, textRect().width());
}

QRect TabControl::pageArea() const {
    QStyleOptionTabWidgetFrame opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &opt, this);
}

DesignFrame::DesignFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

// Draws an etched border in two passes, the light one shifted a pixel right and down from the dark
// one. The top line runs at half the font height, through the middle of the caption.
void DesignFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const int top = fm.height() / 2;
    // A caption 40 pixels wide spans x 6 to 49, and the top line breaks there. Without a caption
    // the width is 0 and right() is 5, so the two pieces of the line meet and the border is
    // closed.
    const QRect titleRect(6, 0, title().isEmpty() ? 0 : fm.horizontalAdvance(title()) + 4, fm.height());
    // The 2 pixels taken off right and bottom leave room for the shifted second pass.
    const QRect r = rect().adjusted(0, top, -2, -2);
    for (int shade = 0; shade < 2; ++shade) {
        p.setPen(palette().color(shade == 0 ? QPalette::Mid : QPalette::Light));
        const QRect e = r.translated(shade, shade);
        // The top line leaves the caption free.
        p.drawLine(e.topLeft(), QPoint(titleRect.left(), e.top()));
        p.drawLine(QPoint(titleRect.right(), e.top()), e.topRight());
        p.drawLine(e.topRight(), e.bottomRight());
        p.drawLine(e.bottomRight(), e.bottomLeft());
        p.drawLine(e.bottomLeft(), e.topLeft());
    }
    if (title().isEmpty()) return;
    style()->drawItemText(&p, titleRect, Qt::AlignCenter, palette(), isEnabled(), title(), QPalette::WindowText);
}

// Moves the top up by the strip before converting and adds the margin in pixels: a design top of
// 390 lands at y 4.
QRect panelFrameRect(const TwipsRect& r) {
    constexpr double kDesignStrip = 390;
    constexpr int kMargin = 4;
    return QRect(twipsToPx(r.left), twipsToPx(r.top - kDesignStrip) + kMargin, twipsToPx(r.width),
                 twipsToPx(r.height));
}

// Converts without any shift. Neither function checks placed(), so test that first: an empty place
// means the row layout decides.
QRect twipsRect(const TwipsRect& r) {
    return QRect(twipsToPx(r.left), twipsToPx(r.top), twipsToPx(r.width), twipsToPx(r.height));
}

}  // namespace trevio
