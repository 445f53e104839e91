/*
 * Shows a fixed-size box of support and contact lines whose texts come from the string table. The
 * constructor lays out the labels and the OK button, then calls Form_Load to fill in the texts and
 * shrink those that are too wide. Clicks on the two underlined lines arrive through the event
 * filter, which passes them to the handlers that open the mail or web address. The title stays
 * blank until the opener sets it.
 */
#include "workspace/AboutBox.h"

#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>

#include "core/ErrorTrap.h"
#include "core/Texts.h"
#include "core/Twips.h"
#include "core/UiServices.h"
#include "strings/StringData.h"
#include "strings/StringTable.h"
#include "workspace/WindowLists.h"

namespace trevio {

namespace {

// Position and size are given in twips and converted to pixels here, while the font size is in
// points and is used as it stands.
QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, int w, int h, double points, bool bold,
                  bool bordered, bool centred) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(twipsToPx(x), twipsToPx(y), twipsToPx(w), twipsToPx(h));
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    if (bordered) label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    return label;
}

// The prefix is written only together with a table text, so a missing entry does not leave a lone
// "eMail: " on the label.
void setFromTable(QLabel* label, const QString& prefix, int number) {
    if (!hasResString(number)) return;  // the label keeps its previous caption
    label->setText(prefix + LoadResString(number));
}

// Long contact lines get a smaller font instead of being cut off.
void fitToWidth(QLabel* label) {
    QFont font = label->font();
    // Keeps 4 pixels of the label's width spare and goes down in half points while the size is
    // above 6. The last step can therefore end just under 6: 8.25 passes 6.25 and stops at 5.75,
    // while 13.5 stops at exactly 6.
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(label->text()) > label->width() - 4) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    label->setFont(font);
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("about"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint));
    setFixedSize(twipsToPx(5310), twipsToPx(5340));
    Label1 = makeLabel(this, "Label1", 30, 60, 5235, 375, 13.5, true, true, true);
    Label2 = makeLabel(this, "Label2", 60, 660, 5205, 255, 8.25, true, false, true);
    Label5 = makeLabel(this, "Label5", 30, 1050, 5235, 375, 12, true, true, true);
    Label5->setText(QStringLiteral("Support:"));
    Label6 = makeLabel(this, "Label6", 120, 1620, 4095, 255, 9.75, true, false, false);
    Label7 = makeLabel(this, "Label7", 120, 1920, 4095, 255, 8.25, true, false, false);
    Label8 = makeLabel(this, "Label8", 120, 2220, 4095, 255, 8.25, true, false, false);
    Label9 = makeLabel(this, "Label9", 120, 2760, 4095, 255, 8.25, true, false, false);
    Label10 = makeLabel(this, "Label10", 120, 3060, 4095, 255, 8.25, true, false, false);
    Label11 = makeLabel(this, "Label11", 120, 3360, 4095, 255, 8.25, true, false, false);
    Label12 = makeLabel(this, "Label12", 120, 3900, 5055, 405, 13.5, false, false, true);
    // A QLabel has no clicked signal, so the box watches the events of these two labels itself.
    for (QLabel* link : {Label11, Label12}) {
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        QPalette pal = link->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
        link->setPalette(pal);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsToPx(1500), twipsToPx(4800), twipsToPx(2115), twipsToPx(375));
    QFont bold = Command1->font();
    bold.setBold(true);
    Command1->setFont(bold);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Comes last because it writes to the labels and measures their texts with the fonts and
    // widths set above.
    Form_Load();
}

// An exception ends the filling quietly: the labels not yet reached keep the text they had, and
// the constructor still completes.
void AboutBox::Form_Load() {
    try {
        setFromTable(Label2, QString(), 10000);
        setFromTable(Label6, QString(), 10001);
        setFromTable(Label7, QString(), 10002);
        setFromTable(Label8, QString(), 10003);
        setFromTable(Label9, QString(), 10004);
        setFromTable(Label10, QString(), 10005);
        setFromTable(Label11, QStringLiteral("eMail: "), 10006);
        setFromTable(Label12, QStringLiteral("Homepage: "), 10007);
        // Runs after the texts are set, since the width depends on them. Label2 is not in the list
        // and keeps its 8.25 points. Fonts only ever shrink here, so calling this again does not
        // enlarge a line.
        for (QLabel* label : {Label6, Label7, Label8, Label9, Label10, Label11, Label12}) fitToWidth(label);
    } catch (...) {
    }
}

void AboutBox::setTitleLine(const QString& text) {
    Label1->setText(text);
    setWindowTitle(text);
}

QString AboutBox::titleLine() const { return Label1->text(); }

// Looks the label up by the object name that makeLabel gave it. The numbers have a gap: 1, 2 and 5
// to 12 exist, and any other, such as 3, gives nullptr.
QLabel* AboutBox::label(int n) const {
    return findChild<QLabel*>(QStringLiteral("Label%1").arg(n), Qt::FindDirectChildrenOnly);
}

void AboutBox::Command1_Click() {
    try {
        // Inside an MDI area the parent is the subwindow frame, and closing that takes the box
        // with it; otherwise the box is closed directly.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->close();
        else close();
    } catch (...) {
    }
}

void AboutBox::Label11_Click() {
    // A new mail message; nothing is shown or logged when no handler exists.
    try {
        // The address is read from the table again because the label's text also carries the
        // "eMail: " prefix.
        ui().openUrl(QStringLiteral("mailto:") + LoadResString(10006));
    } catch (...) {
    }
}

void AboutBox::Label12_Click() {
    errorTrapVoid(TrapSite::form(QStringLiteral("open Homepage"), QStringLiteral("about"), QStringLiteral("About")),
                  [] {
                      QString address = LoadResString(10007).trimmed();
                      // A text that already names a scheme is used as it is; a bare host name gets
                      // one in front, so that it is opened as a web address.
                      if (!address.contains(QStringLiteral("://"))) address.prepend(QStringLiteral("http://"));
                      // Error.log in English, the box in the user's language.
                      if (!ui().openUrl(address))
                          throw ProcError(429, textOfLanguage(strings::kEnglishOffset, 923),
                                          QStringLiteral("429 -> ") + fncText(923));
                  });
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested first, because the cast to QMouseEvent is valid only for mouse
    // events.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label11) Label11_Click();
        else if (watched == Label12) Label12_Click();
    }
    // The click is not consumed: after the handler has run, the event still goes on to the label.
    return QWidget::eventFilter(watched, event);
}

}  // namespace trevio
