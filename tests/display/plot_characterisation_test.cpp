// What the plots of every model draw today, frozen byte for byte: for each
// of the eight instrument windows, the Y/T plot, the X/Y view and the
// spectrum of its FFT window, on the screen and on paper, with the cursors
// off, on, and on over a zoom window with a trace that cannot be drawn. Each
// case keeps, under tests/data/plot/<model>/<view>-<target>-<cursors>.*, the
// calls the plot made on a recording (one a line, numbers as passed), the
// screen picture (PNG) and the Error.log lines it wrote; a scripted mouse
// over the plot box of each window and of its FFT window keeps the cursor
// and zoom fields and the picture it leaves. Any change of them fails the
// case, naming the first differing line or pixel; the new output is written
// beside, under plot-table/ in the test program's folder.
//
// TREVIO_RECORD_PLOT_TABLE=1 writes the files anew instead of comparing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Global.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "display/plot/PlotPicture.h"
#include "display/canvas/RecordingCanvas.h"
#include "fft/frmFFTchart.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/PdfPages.h"
#include "support/PlotTraces.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

using test::analogTrace;
using test::logicTrace;
using test::putTrace;

// ---------------------------------------------------------------- the table

enum class View { Yt, Xy, Spectrum, Mouse };
enum class Target { Screen, Paper };
enum class Cursors { Off, On, ZoomAndFault };

struct Cell {
    ModelId model;
    View view;
    Target target = Target::Screen;
    Cursors cursors = Cursors::On;
    bool fftHost = false;  // Mouse: over the FFT window's plot box, else the instrument window's
};

// The windows of the models, and whether each offers "Print": the windows
// of the QVArlen-2 design (QVArlen-2, QVCendo-2, QVElsin-2) have no Print
// button, so their Y/T and X/Y plots never reach paper and those cells are
// left out. Every FFT window prints, whichever window it belongs to; the
// FFT window of a window without "View FFT" is the one its project opens,
// filled by the same hand-off after each Y/T screen paint.
struct ModelRow {
    ModelId id;
    bool prints;
};
constexpr ModelRow kModelRows[] = {
    {ModelId::QVDarvo, true},    {ModelId::QVDarvo_2, true},  {ModelId::QVBorla, true},
    {ModelId::QVBorla_2, true},  {ModelId::QVFosca, true},    {ModelId::QVArlen_2, false},
    {ModelId::QVCendo_2, false}, {ModelId::QVElsin_2, false},
};

// Every case: per model the Y/T plot and the X/Y view on the screen in all
// three cursor states and, where the window prints, on paper in all three
// ("Print" prints the Y/T plot also while the X/Y view is shown, with the
// settings block of the X/Y view: the X/Y paper cells keep that);
// the spectrum on the screen and on paper with its cursors and with a zoom
// and a trace that cannot be drawn (the FFT window always shows its
// cursors: it has no "cursors off", so that cell is left out); and the
// scripted mouse over both plot boxes.
std::vector<Cell> everyCase() {
    std::vector<Cell> out;
    for (const ModelRow& m : kModelRows) {
        for (View v : {View::Yt, View::Xy})
            for (Target t : {Target::Screen, Target::Paper}) {
                if (t == Target::Paper && !m.prints) continue;
                for (Cursors c : {Cursors::Off, Cursors::On, Cursors::ZoomAndFault}) out.push_back({m.id, v, t, c});
            }
        for (Target t : {Target::Screen, Target::Paper})
            for (Cursors c : {Cursors::On, Cursors::ZoomAndFault}) out.push_back({m.id, View::Spectrum, t, c});
        out.push_back({m.id, View::Mouse, Target::Screen, Cursors::On, false});
        out.push_back({m.id, View::Mouse, Target::Screen, Cursors::On, true});
    }
    return out;
}

QString viewName(View v) {
    switch (v) {
    case View::Yt: return QStringLiteral("yt");
    case View::Xy: return QStringLiteral("xy");
    case View::Spectrum: return QStringLiteral("spectrum");
    case View::Mouse: return QStringLiteral("mouse");
    }
    return {};
}

// The case's file name without its ending: "yt-screen-on", "mouse-fft".
QString caseFile(const Cell& c) {
    if (c.view == View::Mouse) return c.fftHost ? QStringLiteral("mouse-fft") : QStringLiteral("mouse-window");
    const QString target = c.target == Target::Screen ? QStringLiteral("screen") : QStringLiteral("paper");
    const QString cursors = c.cursors == Cursors::Off  ? QStringLiteral("off")
                            : c.cursors == Cursors::On ? QStringLiteral("on")
                                                       : QStringLiteral("zoom-fault");
    return viewName(c.view) + QLatin1Char('-') + target + QLatin1Char('-') + cursors;
}

void PrintTo(const Cell& c, std::ostream* os) {
    *os << model(c.model).tag.toStdString() << '/' << caseFile(c).toStdString();
}

std::string caseName(const ::testing::TestParamInfo<Cell>& info) {
    std::string s = test::modelTagOf(info.param.model) + "_" + caseFile(info.param).toStdString();
    for (char& ch : s)
        if (ch == '-') ch = '_';
    return s;
}

// ---------------------------------------------------------------- recorded text

// The shortest text that reads back as the same double (or float: the
// points of a run are floats).
template <typename T>
QString num(T v) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QString colour(ColorValue c) {
    if ((c & ~0xFFFFFF) != 0) return QStringLiteral("0x%1").arg(uint32_t(c), 8, 16, QLatin1Char('0'));
    const Rgb v = rgbOf(c);
    return QStringLiteral("#%1%2%3")
        .arg(v.r, 2, 16, QLatin1Char('0'))
        .arg(v.g, 2, 16, QLatin1Char('0'))
        .arg(v.b, 2, 16, QLatin1Char('0'));
}

// A text between single quotes, each quote, backslash and character outside
// printable ASCII written as \u{XXXX}.
QString quoted(const QString& s) {
    QString out = QStringLiteral("'");
    for (QChar ch : s) {
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F && ch != QLatin1Char('\'') && ch != QLatin1Char('\\'))
            out += ch;
        else
            out += QStringLiteral("\\u{%1}").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('\'');
}

// One call a line, with every value the plot passed, in the shortest form
// that reads back as the same number.
QString callLine(const RecordedCall& c) {
    const QString corners = num(c.x1) + QLatin1Char(' ') + num(c.y1) + QLatin1Char(' ') + num(c.x2) +
                            QLatin1Char(' ') + num(c.y2);
    switch (c.op) {
    case CanvasOp::Scale: return QStringLiteral("Scale ") + corners;
    case CanvasOp::BeginRasterRegion: return QStringLiteral("BeginRasterRegion ") + corners;
    case CanvasOp::EndRasterRegion: return QStringLiteral("EndRasterRegion");
    case CanvasOp::Cls: return QStringLiteral("Cls");
    case CanvasOp::NewPage: return QStringLiteral("NewPage");
    case CanvasOp::EndDoc: return QStringLiteral("EndDoc");
    case CanvasOp::DrawWidth: return QStringLiteral("DrawWidth ") + num(c.value);
    case CanvasOp::DrawStyle: return QStringLiteral("DrawStyle ") + num(c.value);
    case CanvasOp::DrawMode: return QStringLiteral("DrawMode ") + num(c.value);
    case CanvasOp::FontSize: return QStringLiteral("FontSize ") + num(c.value);
    case CanvasOp::Orientation: return QStringLiteral("Orientation ") + num(c.value);
    case CanvasOp::ForeColor: return QStringLiteral("ForeColor ") + colour(c.color);
    case CanvasOp::FontName: return QStringLiteral("FontName ") + quoted(c.text);
    case CanvasOp::FontBold: return QStringLiteral("FontBold ") + QString::number(int(c.flag));
    case CanvasOp::FontTransparent: return QStringLiteral("FontTransparent ") + QString::number(int(c.flag));
    case CanvasOp::Line: return QStringLiteral("Line ") + corners + QLatin1Char(' ') + colour(c.color);
    case CanvasOp::LineTo: return QStringLiteral("LineTo ") + corners + QLatin1Char(' ') + colour(c.color);
    case CanvasOp::Box: return QStringLiteral("Box ") + corners + QLatin1Char(' ') + colour(c.color);
    case CanvasOp::FilledBox: return QStringLiteral("FilledBox ") + corners + QLatin1Char(' ') + colour(c.color);
    case CanvasOp::PointRun: {
        QString s = QStringLiteral("PointRun ") + colour(c.color) + QLatin1Char(' ') +
                    QString::number(c.points.size());
        for (const QPointF& p : c.points)
            s += QLatin1Char(' ') + num(float(p.x())) + QLatin1Char(',') + num(float(p.y()));
        return s;
    }
    case CanvasOp::Print:
        return QStringLiteral("Print ") + num(c.x1) + QLatin1Char(' ') + num(c.y1) + QStringLiteral(" size ") +
               num(c.value) + (c.bold ? QStringLiteral(" bold ") : QStringLiteral(" ")) + colour(c.color) +
               QLatin1Char(' ') + quoted(c.text) + (c.flag ? QStringLiteral(" end") : QStringLiteral(" stay"));
    }
    return QStringLiteral("?");
}

QByteArray callsText(const RecordingCanvas& rec, const QStringList& head = {}) {
    QByteArray out;
    for (const QString& h : head) out += h.toUtf8() + '\n';
    for (const RecordedCall& c : rec.calls()) out += callLine(c).toUtf8() + '\n';
    return out;
}

// The Error.log entries written since the log was cleared, each of its two
// text lines without the date or time that begins it, and the text of each
// message box shown.
QByteArray logText(const ScriptedUi& ui) {
    QByteArray out;
    for (const QString& entry : test::errorLogEntries())
        for (const QString& line : entry.split(QLatin1Char('\n'))) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            out += (tab < 0 ? line : line.mid(tab + 1)).toUtf8() + '\n';
        }
    for (const RecordedDialog& m : ui.messages()) out += "box " + quoted(m.text).toUtf8() + '\n';
    return out;
}

// ---------------------------------------------------------------- files

bool recording() { return qEnvironmentVariable("TREVIO_RECORD_PLOT_TABLE") == QLatin1String("1"); }

QString dataFolder(const Cell& c) {
    return QStringLiteral(TREVIO_TEST_DATA "/plot/") + model(c.model).tag;
}
QString actualFolder(const Cell& c) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plot-table/") + model(c.model).tag;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

// Where two texts first differ: the line number and both lines.
std::string firstDifference(const QByteArray& want, const QByteArray& got) {
    const QList<QByteArray> a = want.split('\n'), b = got.split('\n');
    for (qsizetype k = 0; k < std::max(a.size(), b.size()); ++k) {
        const QByteArray x = k < a.size() ? a[k] : QByteArray("<end of file>");
        const QByteArray y = k < b.size() ? b[k] : QByteArray("<end of file>");
        if (x != y)
            return "line " + std::to_string(k + 1) + "\n  recorded: " + x.left(300).toStdString() +
                   "\n  now:      " + y.left(300).toStdString();
    }
    return "no line differs";
}

// Where two pictures first differ: their sizes, or the first pixel.
std::string firstDifference(const QImage& want, const QImage& got) {
    if (want.size() != got.size())
        return "size " + std::to_string(want.width()) + "x" + std::to_string(want.height()) + " recorded, " +
               std::to_string(got.width()) + "x" + std::to_string(got.height()) + " now";
    for (int y = 0; y < want.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(want.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(got.constScanLine(y));
        if (std::equal(a, a + want.width(), b)) continue;
        for (int x = 0; x < want.width(); ++x)
            if (a[x] != b[x])
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": recorded " +
                       QColor(a[x]).name().toStdString() + ", now " + QColor(b[x]).name().toStdString();
    }
    return "no pixel differs";
}

// Compares one output with its recording (or records it); a difference
// fails naming the case's file and where, and leaves the new output beside.
void keepText(const Cell& c, const QString& ending, const QByteArray& now) {
    const QString name = caseFile(c) + ending;
    const QString recorded = dataFolder(c) + QLatin1Char('/') + name;
    if (recording()) {
        writeFile(recorded, now);
        return;
    }
    QFile f(recorded);
    if (!f.open(QIODevice::ReadOnly)) {
        writeFile(actualFolder(c) + QLatin1Char('/') + name, now);
        ADD_FAILURE() << recorded.toStdString() << " is missing; TREVIO_RECORD_PLOT_TABLE=1 records it";
        return;
    }
    const QByteArray want = f.readAll();
    const QString beside = actualFolder(c) + QLatin1Char('/') + name;
    if (want == now) {
        QFile::remove(beside);
        return;
    }
    writeFile(beside, now);
    ADD_FAILURE() << model(c.model).tag.toStdString() << '/' << name.toStdString() << " differs at "
                  << firstDifference(want, now) << "\n  the new output: " << beside.toStdString();
}

void keepImage(const Cell& c, const QImage& picture) {
    const QString name = caseFile(c) + QStringLiteral(".png");
    const QString recorded = dataFolder(c) + QLatin1Char('/') + name;
    const QImage now = picture.convertToFormat(QImage::Format_RGB32);
    auto save = [&](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(now.save(path, "PNG", 0)) << path.toStdString();
    };
    if (recording()) {
        save(recorded);
        return;
    }
    const QImage want = QImage(recorded, "PNG").convertToFormat(QImage::Format_RGB32);
    if (want.isNull()) {
        save(actualFolder(c) + QLatin1Char('/') + name);
        ADD_FAILURE() << recorded.toStdString() << " is missing; TREVIO_RECORD_PLOT_TABLE=1 records it";
        return;
    }
    const std::string where = firstDifference(want, now);
    const QString beside = actualFolder(c) + QLatin1Char('/') + name;
    if (where == "no pixel differs") {
        QFile::remove(beside);
        return;
    }
    save(beside);
    ADD_FAILURE() << model(c.model).tag.toStdString() << '/' << name.toStdString() << " differs at " << where
                  << "\n  the new output: " << beside.toStdString();
}

// ---------------------------------------------------------------- the scene

// Codes around the middle: a sine of the periods and swing given, and a
// second one added.
std::vector<int> sine(int n, double periods, int middle, int swing, double periods2 = 0, int swing2 = 0) {
    std::vector<int> v(std::size_t(n), 0);
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = middle + int(std::lround(swing * std::sin(2 * M_PI * periods * i / n) +
                                                     swing2 * std::sin(2 * M_PI * periods2 * i / n)));
    return v;
}
// Levels 0 and 1 changing every `run` samples, as min/max pairs.
std::vector<int> levels(int pairs, int run) {
    std::vector<int> v;
    for (int i = 0; i < pairs; ++i) {
        const int level = (i / run) % 2;
        v.insert(v.end(), {level, level});
    }
    return v;
}

// The list entry the windows are bound to, and the trace length.
constexpr int kSlot = 5;
constexpr int kSamples = 250;

// Channel 1 a sine of five periods with a small one of forty on top,
// channel 2 one of twelve and a half periods, four logic channels,
// reference 1 and math trace 1, with the settings of the info column's
// test scene and a time base of 1 ms; the cursors at 400 and 2600 of the
// record's 4000, a title and a note.
void showScene(InstrumentWindow& w) {
    SettingsRecord& r = w.settings();
    TraceData& d = w.parts().traces();
    putTrace(r, d, TraceSource::A, 0, analogTrace(kSamples), sine(kSamples, 5, 128, 50, 40, 10));
    putTrace(r, d, TraceSource::B, 0, analogTrace(kSamples), sine(kSamples, 12.5, 150, 30));
    const double logicAt[] = {-0.5, -1.5, -2.5, -3.5};
    const TraceSource logic[] = {TraceSource::C, TraceSource::D, TraceSource::E, TraceSource::F};
    for (int k = 0; k < 4; ++k)
        putTrace(r, d, logic[k], 0, logicTrace(kSamples, logicAt[k]), levels(kSamples / 2, 5 << k));
    putTrace(r, d, TraceSource::Ref, 1, analogTrace(kSamples / 2), sine(kSamples / 2, 1, 100, 40));
    putTrace(r, d, TraceSource::Math, 1, analogTrace(kSamples / 2), sine(kSamples / 2, 2, 160, 20));
    test::channelAndTriggerSettings(r);
    r.dTimebase_A = 1e-3;
    r.sHorizontal_Zoom_State = QStringLiteral("OFF");
    r.lZoom_Start = 0;
    r.lZoom_Stop = 4000;
    r.lCursorA_XPos = 400;
    r.lCursorB_XPos = 2600;
    w.parts().plot().sTitle() = QStringLiteral("Signal - Bench 7");
    w.findChild<QPlainTextEdit*>(QStringLiteral("TxtBoxNotes"))->setPlainText(QStringLiteral("Bench 7, probe on TP3"));
}

// The zoom window 1000..3000 and channel 2 shown without a sample: the plot
// logs it and draws the rest.
void zoomAndUndrawableTrace(InstrumentWindow& w) {
    SettingsRecord& r = w.settings();
    r.lZoom_Start = 1000;
    r.lZoom_Stop = 3000;
    r.lSignal_B_Datencount = 0;
    r.lSignal_B_ZoomDatencount = 0;
}

// ---------------------------------------------------------------- the fixture

struct MouseScript;
struct MouseFields;

const QString kPlotFont = QStringLiteral("Courier New");
const QString kPinnedFont = QStringLiteral("DejaVu Sans Mono");

class PlotCharacterisation : public test::TrevioTest, public ::testing::WithParamInterface<Cell> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        // Texts and numbers as an English system writes them, whatever the
        // machine's own locale.
        setFormatLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // The plot's font, "Courier New", as the fonts the program's
        // packages bring give it (fonts-dejavu-core, which fontconfig
        // installs): without it each machine takes the monospace font it
        // happens to have, and the pictures' texts differ.
        courierNew_ = QFont::substitutes(kPlotFont);
        QFont::insertSubstitution(kPlotFont, kPinnedFont);
        QFont probe(kPlotFont);
        ASSERT_EQ(QFontInfo(probe).family(), kPinnedFont)
            << "the pictures are recorded with " << kPinnedFont.toStdString() << " (fonts-dejavu-core)";
        g().iLanguageOffset = 2000;
        g().boPrnSettings = true;
        g().boPrnNotes = true;
        test::clearErrorLog();
    }
    void TearDown() override {
        setProgramPrinter(nullptr);
        fft_.reset();
        w_.reset();
        resetFormatLocale();
        QFont::removeSubstitutions(kPlotFont);
        QFont::insertSubstitutions(kPlotFont, courierNew_);
        TrevioTest::TearDown();
    }

    const Cell& cell() const { return GetParam(); }

    // The window of the case's model with the scene, bound to its list
    // entry, on the screen.
    InstrumentWindow& openWindow() {
        w_ = std::make_unique<InstrumentWindow>(model(cell().model));
        InstrumentWindow& w = *w_;
        w.iInstListIndex = kSlot;
        w.resize(760, 560);
        w.show();
        QApplication::processEvents();
        showScene(w);
        return w;
    }
    // The FFT window of the entry, as the workspace opens it, that the
    // window's Y/T screen paints hand their traces to.
    frmFFTchart& openFftWindow() {
        fft_ = std::make_unique<frmFFTchart>();
        frmFFTchart& f = *fft_;
        f.subFormDataSetup(false, kSlot);
        f.resize(640, 480);
        f.show();
        QApplication::processEvents();
        WindowSlot& s = g().InstrumentList[kSlot].FftWindowSlot;
        s.sKey = QStringLiteral("%1 FFT-Inst").arg(kSlot);
        s.oWindow = &f;
        // A title of the user's in place of "FFT " and today's date.
        f.plot().sTitle() = QStringLiteral("Spectrum of the bench signal");
        return f;
    }

    // A recording with the device of the plot box, or of the printer.
    static std::unique_ptr<RecordingCanvas> screenRecording(PlotPicture& box) {
        return std::make_unique<RecordingCanvas>(QSizeF(box.picture().size()),
                                                 qRound(box.picture().dotsPerMeterX() * 0.0254));
    }
    std::unique_ptr<RecordingCanvas> paperRecording() {
        QPrinter& p = printer(paper_.filePath(QStringLiteral("metrics.pdf")));
        if (g().bPrnOrientation == kOrientationLandscape) p.setPageOrientation(QPageLayout::Landscape);
        return std::make_unique<RecordingCanvas>(QSizeF(p.width(), p.height()), p.resolution(),
                                                 int(g().bPrnOrientation));
    }
    // The printer the program's printer settings chose: a PDF file on A4
    // at 150 dots per inch (the page and resolution fixed whatever the
    // machine's default).
    QPrinter& printer(const QString& path) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setPageSize(QPageSize(QPageSize::A4));
        printer_->setResolution(150);
        printer_->setOutputFileName(path);
        return *printer_;
    }
    // Prints through the button onto that printer; the pages the PDF file
    // holds, as a line.
    QString printThrough(QPushButton* button) {
        const QString path = paper_.filePath(QStringLiteral("print.pdf"));
        setProgramPrinter(&printer(path));
        EXPECT_TRUE(button && button->isEnabled());
        if (button) button->click();
        setProgramPrinter(nullptr);
        QString line = QStringLiteral("Printed pages");
        for (const PdfPage& p : pdfPages(path)) line += QStringLiteral(" %1x%2").arg(num(p.width), num(p.height));
        return line;
    }

    void runPlotCase();
    void runSpectrumCase();
    void runWindowMouse();
    void runFftMouse();
    // Runs the mouse script over the box, then keeps the fields after each
    // step, the picture it leaves and the log.
    void keepMouse(PlotPicture& box, const PlotLayout& layout, const MouseScript& script, const MouseFields& fields);

    std::unique_ptr<InstrumentWindow> w_;
    std::unique_ptr<frmFFTchart> fft_;
    std::unique_ptr<QPrinter> printer_;
    QTemporaryDir paper_;
    QStringList courierNew_;
};

void PlotCharacterisation::runPlotCase() {
    InstrumentWindow& w = openWindow();
    SettingsRecord& r = w.settings();
    r.boCursorOn = cell().cursors != Cursors::Off;
    if (cell().cursors == Cursors::ZoomAndFault) zoomAndUndrawableTrace(w);
    r.boViewSignal_XY = cell().view == View::Xy;
    TracePlotHost& plot = w.parts().plot();
    // What the window shows first, as after a read.
    plot.paintShownView();
    std::unique_ptr<RecordingCanvas> rec;
    QStringList head;
    if (cell().target == Target::Screen) {
        keepImage(cell(), w.plot()->picture());
        rec = screenRecording(*w.plot());
        if (cell().view == View::Xy) plot.subPaintXYGrafik(*rec, false);
        else plot.subPaintGrafik(*rec, false);
    } else {
        // "Print" prints the Y/T plot also while the X/Y view is shown.
        head << printThrough(w.control<QPushButton>(QStringLiteral("Command8")));
        rec = paperRecording();
        plot.subPaintGrafik(*rec, true);
    }
    keepText(cell(), QStringLiteral(".calls.txt"), callsText(*rec, head));
    keepText(cell(), QStringLiteral(".log.txt"), logText(ui()));
}

void PlotCharacterisation::runSpectrumCase() {
    InstrumentWindow& w = openWindow();
    frmFFTchart& f = openFftWindow();
    w.settings().boCursorOn = true;
    if (cell().cursors == Cursors::ZoomAndFault) zoomAndUndrawableTrace(w);
    // The window's screen paint hands its traces over.
    w.parts().plot().paintScreen();
    ASSERT_TRUE(f.boFftComputed);
    if (cell().cursors == Cursors::ZoomAndFault) {
        // The zoom a band in the strip chooses, and the cursors inside it,
        // shown by a click on the display mode already chosen.
        f.lFftStart = 20;
        f.lFftStop = 80;
        f.plot().cursors().setPosition(false, 30);
        f.plot().cursors().setPosition(true, 60);
        f.Option1[std::size_t(f.displayMode())]->click();
    }
    std::unique_ptr<RecordingCanvas> rec;
    QStringList head;
    if (cell().target == Target::Screen) {
        keepImage(cell(), f.Picture1->picture());
        rec = screenRecording(*f.Picture1);
        f.subFFT_PaintGrafik(*rec, false);
    } else {
        head << printThrough(f.Command8);
        rec = paperRecording();
        f.subFFT_PaintGrafik(*rec, true);
    }
    keepText(cell(), QStringLiteral(".calls.txt"), callsText(*rec, head));
    keepText(cell(), QStringLiteral(".log.txt"), logText(ui()));
}

// The pixel of the box nearest a point in the units of its last paint.
QPoint pixelAt(PlotPicture& box, double x, double y) {
    const Canvas& c = box.canvas();
    const QSize size = box.picture().size();
    return {int(std::floor((x - c.ScaleLeft()) / c.ScaleWidth() * size.width())),
            int(std::floor((y - c.ScaleTop()) / c.ScaleHeight() * size.height()))};
}

// The mouse over a plot box, as a user's: a drag presses, moves half-way
// and to its end with the button held, and releases there.
struct Mouse {
    PlotPicture& box;
    void moveTo(double x, double y) { QTest::mouseMove(&box, pixelAt(box, x, y)); }
    void press(double x, double y) { QTest::mousePress(&box, Qt::LeftButton, {}, pixelAt(box, x, y)); }
    void release(double x, double y) { QTest::mouseRelease(&box, Qt::LeftButton, {}, pixelAt(box, x, y)); }
    void drag(double fromX, double toX, double y) {
        moveTo(fromX, y);
        press(fromX, y);
        moveTo(fromX, y);
        moveTo((fromX + toX) / 2, y);
        moveTo(toX, y);
        release(toX, y);
    }
    QString pointer() const {
        switch (box.cursor().shape()) {
        case Qt::ArrowCursor: return QStringLiteral("arrow");
        case Qt::IBeamCursor: return QStringLiteral("text bar");
        case Qt::SizeHorCursor: return QStringLiteral("west-east");
        case Qt::CrossCursor: return QStringLiteral("cross");
        case Qt::BitmapCursor: return QStringLiteral("own");
        default: return QString::number(int(box.cursor().shape()));
        }
    }
};

double middle(const PlotRegion& r) { return r.lTop + r.lHeight / 2.0; }

// Where the scripted mouse goes, in the plot's x units: both cursors
// dragged, a band drawn in the zoom strip and taken into the signal area
// with the button held, a band dragged and released in the strip, and a
// click on the title answered with a new one.
struct MouseScript {
    double cursorA, cursorAto, cursorB, cursorBto;
    double bandFrom, bandTo;
    double zoomFrom, zoomTo;
    double titleX;
    QString title;
};

// The fields a script reads after each step, under the names the window
// gives them: both cursors, the zoom's ends and the title.
struct MouseFields {
    const char* names[4];
    const int32_t* values[4];
    const QString* title;
    QString text() const {
        QString out;
        for (int k = 0; k < 4; ++k) out += QStringLiteral("%1 %2 ").arg(QLatin1String(names[k])).arg(*values[k]);
        return out + QStringLiteral("sTitle ") + quoted(*title);
    }
};

// Runs the script; after each step a line with the fields and the pointer
// shown.
QByteArray runScript(Mouse& m, const PlotLayout& L, const MouseScript& s, ScriptedUi& ui, const MouseFields& fields) {
    QByteArray out;
    auto after = [&](const char* step) {
        out += QStringLiteral("after %1: %2, pointer %3\n").arg(QLatin1String(step), fields.text(), m.pointer()).toUtf8();
    };
    const double signal = middle(L.SignalArea), strip = middle(L.ZoomStrip), title = middle(L.TitleStrip);
    // The pointer first rests over the info column.
    m.moveTo(L.InfoColumn.lLeft + L.InfoColumn.lWidth / 2.0, signal);
    after("rest");
    m.drag(s.cursorA, s.cursorAto, signal);
    after("cursor A");
    m.drag(s.cursorB, s.cursorBto, signal);
    after("cursor B");
    m.moveTo(s.bandFrom, strip);
    m.press(s.bandFrom, strip);
    m.moveTo(s.bandFrom, strip);
    m.moveTo(s.bandTo, strip);
    m.moveTo(s.bandTo, signal);
    m.release(s.bandTo, signal);
    after("band");
    m.drag(s.zoomFrom, s.zoomTo, strip);
    after("zoom");
    ui.answerInput(s.title);
    m.moveTo(s.titleX, title);
    m.press(s.titleX, title);
    m.release(s.titleX, title);
    after("title");
    return out;
}

void PlotCharacterisation::keepMouse(PlotPicture& box, const PlotLayout& layout, const MouseScript& script,
                                     const MouseFields& fields) {
    Mouse m{box};
    keepText(cell(), QStringLiteral(".fields.txt"), runScript(m, layout, script, ui(), fields));
    keepImage(cell(), box.picture());
    keepText(cell(), QStringLiteral(".log.txt"), logText(ui()));
}

void PlotCharacterisation::runWindowMouse() {
    InstrumentWindow& w = openWindow();
    SettingsRecord& r = w.settings();
    r.boCursorOn = true;
    TracePlotHost& plot = w.parts().plot();
    plot.paintScreen();
    keepMouse(*w.plot(), plot.layout(),
              {400, 1200, 2600, 2000, 500, 1500, 600, 3400, 1500, QStringLiteral("Bench 7 after the mouse")},
              {{"lCursorA_XPos", "lCursorB_XPos", "lZoom_Start", "lZoom_Stop"},
               {&r.lCursorA_XPos, &r.lCursorB_XPos, &r.lZoom_Start, &r.lZoom_Stop},
               &plot.sTitle()});
}

void PlotCharacterisation::runFftMouse() {
    InstrumentWindow& w = openWindow();
    frmFFTchart& f = openFftWindow();
    w.settings().boCursorOn = true;
    w.parts().plot().paintScreen();
    ASSERT_TRUE(f.boFftComputed);
    keepMouse(*f.Picture1, f.plot().layout(),
              {50, 70, 100, 40, 25, 50, 20, 90, 60, QStringLiteral("Spectrum after the mouse")},
              {{"lFftCursorA", "lFftCursorB", "lFftStart", "lFftStop"},
               {&f.plot().cursors().position(false), &f.plot().cursors().position(true), &f.lFftStart,
                &f.lFftStop},
               &f.plot().sTitle()});
}

TEST_P(PlotCharacterisation, DrawsAsRecorded) {
    switch (cell().view) {
    case View::Yt:
    case View::Xy: runPlotCase(); break;
    case View::Spectrum: runSpectrumCase(); break;
    case View::Mouse:
        if (cell().fftHost) runFftMouse();
        else runWindowMouse();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PlotCharacterisation, ::testing::ValuesIn(everyCase()), caseName);

}  // namespace
}  // namespace trevio
