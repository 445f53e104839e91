/*
 * Shows the debug log in a window that is created on demand, with a field for editing the global
 * USB latency. Log text arrives through a sink, which takes effect once registerDebugLogWindow has
 * run; the sink finds the current box or has showInfoBox create one, and the box adds the text to
 * its raw copy and to the view. The box is tracked by a guarded pointer, so after it is destroyed
 * the next entry or show request builds a new one. Closing or destroying it ends debug mode.
 */
#include "workspace/InfoBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

#include <cmath>

#include "core/DebugLog.h"
#include "core/Global.h"
#include "core/Twips.h"
#include "core/UiServices.h"

namespace trevio {

namespace {

// The QPointer turns null by itself when the box is deleted, so callers test it instead of being
// told about the close.
QPointer<InfoBox>& current() {
    static QPointer<InfoBox> box;
    return box;
}

std::function<void(InfoBox*)>& host() {
    static std::function<void(InfoBox*)> h;
    return h;
}

// How a piece of the log shows in the box: CR LF and lone LF as line ends,
// other C0 controls and DEL as their visible symbols (CR shows as U+240D).
QString displayForm(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
            out += QLatin1Char('\n');
            ++i;
        } else if (c == u'\n' || c == u'\t') {
            out += QChar(c);
        } else if (c < 0x20) {
            // The control pictures lie in code order from U+2400, so ESC (0x1B) becomes U+241B.
            out += QChar(static_cast<char16_t>(0x2400 + c));
        } else if (c == 0x7F) {
            out += QChar(static_cast<char16_t>(0x2421));
        } else {
            out += QChar(c);
        }
    }
    return out;
}

}  // namespace

InfoBox::InfoBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("InfoBox"));
    setWindowTitle(QStringLiteral("InfoBox"));
    // Closing deletes the box, which empties current(); log text and check box state do not
    // survive into the next box.
    setAttribute(Qt::WA_DeleteOnClose);
    // Fixed single border, no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowSystemMenuHint);
    // The height is the text area's 5640 twips plus the 285 of the control row below it.
    setFixedSize(twipsToPx(10620), twipsToPx(5640 + 285));

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(0, 0, twipsToPx(10605), twipsToPx(5625));
    Text1->setReadOnly(true);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette pal = Text1->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    Text1->setPalette(pal);

    Command1 = new QPushButton(QStringLiteral("clear"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(0, twipsToPx(5640), twipsToPx(2265), twipsToPx(285));
    connect(Command1, &QPushButton::clicked, this, &InfoBox::clearLog);

    Check1 = new QCheckBox(QStringLiteral("Only TimeInfos"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twipsToPx(2310), twipsToPx(5640), twipsToPx(1515), twipsToPx(285));

    Label1 = new QLabel(QStringLiteral("USB-Latency (ms)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsToPx(4080), twipsToPx(5670), twipsToPx(1305), twipsToPx(225));

    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(twipsToPx(5400), twipsToPx(5640), twipsToPx(825), twipsToPx(285));
    Text2->setMaxLength(32);
    Text2->installEventFilter(this);

    // The signal covers the whole application, so onFocusChanged has to work out whether this
    // window is concerned.
    connect(qApp, &QApplication::focusChanged, this, &InfoBox::onFocusChanged);
    showLatency();
}

InfoBox::~InfoBox() {
    // The window's end is the end of debug mode, however it ends.
    g().boDebugInfo = false;
}

// Keeps the raw text in log_ and its display form in the view. Past kTrimAbove characters only the
// last kTrimKeep stay, and the view is rebuilt from them, because the two forms can differ in
// length (CR LF shows as one line end) and cannot be cut at the same position.
void InfoBox::appendText(const QString& text) {
    if (text.isEmpty()) return;
    log_ += text;
    if (log_.size() > kTrimAbove) {
        log_ = log_.right(kTrimKeep);
        Text1->setPlainText(displayForm(log_));
    } else {
        QTextCursor cursor(Text1->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(displayForm(text));
    }
    Text1->moveCursor(QTextCursor::End);
    Text1->ensureCursorVisible();
}

void InfoBox::clearLog() {
    log_.clear();
    Text1->clear();
}

bool InfoBox::onlyTimeInfos() const { return Check1->isChecked(); }

// The leading blank does no harm when the text is read back, as parseUsbLatency trims it.
void InfoBox::showLatency() { Text2->setText(QLatin1Char(' ') + QString::number(g().bUsbLatency)); }

// Writes the accepted value back into the field, so typing 300 shows 255 and typing letters shows
// 0.
void InfoBox::storeLatency() {
    g().bUsbLatency = parseUsbLatency(Text2->text());
    showLatency();
}

void InfoBox::closeEvent(QCloseEvent* event) {
    // Cleared here already, since the deletion that follows a close is deferred and the destructor
    // runs later.
    g().boDebugInfo = false;
    QWidget::closeEvent(event);
}

void InfoBox::showEvent(QShowEvent* event) {
    showLatency();
    QWidget::showEvent(event);
}

bool InfoBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text2 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            storeLatency();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InfoBox::onFocusChanged(QWidget* old, QWidget* now) {
    // The window lost the focus: show the stored latency again (a typed value
    // without Enter is dropped).
    const bool wasInside = old && (old == this || isAncestorOf(old));
    const bool isInside = now && (now == this || isAncestorOf(now));
    // Moving between controls of this window keeps a half-typed value; a null new focus, as when
    // the application is left, counts as outside.
    if (wasInside && !isInside) showLatency();
}

// Reads the leading number of the text and ignores what follows, then rounds and limits it to 0 to
// 255. For example "12.5ms" gives 12, "13.5" gives 14, "-3" gives 0 and "abc" gives 0.
uint8_t parseUsbLatency(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digitAt = [&](qsizetype k) { return k < n && t.at(k) >= QLatin1Char('0') && t.at(k) <= QLatin1Char('9'); };
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) ++i;
    const qsizetype numberStart = i;
    while (digitAt(i)) ++i;
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (digitAt(i)) ++i;
    }
    bool anyDigit = false;
    for (qsizetype k = numberStart; k < i; ++k) anyDigit = anyDigit || t.at(k) != QLatin1Char('.');
    if (!anyDigit) return 0;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        qsizetype k = i + 1;
        if (k < n && (t.at(k) == QLatin1Char('+') || t.at(k) == QLatin1Char('-'))) ++k;
        // The exponent counts only with a digit behind it; "5e" is read as 5, where passing the
        // "e" along would make the conversion fail.
        if (digitAt(k)) {
            while (digitAt(k)) ++k;
            i = k;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(QStringView(t).left(i), &ok);
    // An overflow such as "1e999" reports failure but yields infinity, which goes on to the limits
    // below and ends as 255.
    if (!ok && !std::isinf(value)) return 0;
    // Half to the even neighbour (the default rounding mode).
    const double rounded = std::nearbyint(value);
    if (!(rounded > 0)) return 0;
    // The limit comes before the cast, because converting a double outside the target's range is
    // undefined.
    if (rounded >= 255) return 255;
    return static_cast<uint8_t>(rounded);
}

InfoBox* infoBox() { return current().data(); }

namespace {

// The debug log entries of the program go to this window.
class InfoBoxSink : public DebugLogSink {
public:
    // Without a box nothing is dropped, so an untimed entry can still open the window through
    // appendEntry.
    bool dropsUntimedEntries() const override {
        const InfoBox* box = infoBox();
        return box && box->onlyTimeInfos();
    }
    void appendEntry(const QString& entry) override {
        InfoBox* box = infoBox();
        if (!box) box = showInfoBox();
        box->appendText(entry);
    }
    // Unlike appendEntry this never creates the window; without one the text is discarded.
    void appendToOpenLog(const QString& text) override {
        if (InfoBox* box = infoBox()) box->appendText(text);
    }
    void showLog() override { showInfoBox(); }
};

}  // namespace

void registerDebugLogWindow() {
    // Static, so that the address handed over stays valid after this function returns.
    static InfoBoxSink sink;
    setDebugLogSink(&sink);
}

// The host is called only when a box is created, so it must be set before the first one; a box
// already open is not passed to it.
void setInfoBoxHost(std::function<void(InfoBox*)> h) { host() = std::move(h); }

InfoBox* showInfoBox() {
    InfoBox* box = current().data();
    if (!box) {
        box = new InfoBox(ui().dialogParent());
        // Set before the host runs, so that a log entry written meanwhile finds this box and does
        // not create a second.
        current() = box;
        if (!box->parentWidget() && qApp) {
            // Without a workspace to own it, the box goes when the program quits.
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, box, &QObject::deleteLater);
        }
        if (host()) host()(box);
    }
    // When the box sits in a workspace frame, the frame is what must be shown, raised and
    // activated; the box itself is then shown inside it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(box->parentWidget())) {
        sub->show();
        sub->raise();
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
        box->show();
    } else {
        box->show();
        box->raise();
        box->activateWindow();
    }
    return box;
}

}  // namespace trevio
