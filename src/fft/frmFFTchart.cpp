#include "fft/frmFFTchart.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/DrawnIcons.h"
#include "core/ErrorTrap.h"
#include "core/OffThreadRelease.h"
#include "core/Texts.h"
#include "core/Twips.h"
#include "core/UiServices.h"
#include "core/Version.h"
#include "core/Waits.h"
#include "core/WorkerJob.h"
#include "core/WindowHost.h"
#include "core/WindowPlacement.h"
#include "display/canvas/PainterCanvas.h"
#include "display/canvas/PrintTarget.h"
#include "display/plot/PlotPicture.h"

namespace trevio {

namespace {

// Design sizes in twips.
constexpr int kDesignWidth = 8535;
constexpr int kDesignHeight = 6570;
constexpr int kMinWidth = 8000;
constexpr int kMinHeight = 7000;
constexpr int kToolbarHeight = 375;
// The window shape's background: light yellow.
constexpr ColorValue kShapeBackground = 255 | (255 << 8) | (192 << 16);

TrapSite fftSite(const QString& procedure, const QString& form = QStringLiteral("frmFFTchart")) {
    return TrapSite::form(procedure, form, QStringLiteral("-"));
}

// The style's picture of a toolbar button, made once per run and shared by
// every FFT window: a picture made for each window would leave its share of
// the style's caches behind when the window closes.
QIcon toolbarIcon(QStyle::StandardPixmap which) {
    return drawnIcon("fft-toolbar", int(which),
                     [](int kind) { return QApplication::style()->standardIcon(QStyle::StandardPixmap(kind)); });
}

QPushButton* pushOption(QWidget* parent, int widthTwips) {
    auto* b = new QPushButton(parent);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setMinimumWidth(twipsToPx(widthTwips));
    b->setFixedHeight(twipsToPx(330));
    return b;
}

bool isLong(const std::vector<double>& v) { return v.size() >= std::size_t(fft::kOffEventLoopLength); }

// Records handed over that the window does not keep: long ones go back to
// the system off the window's thread.
void letGo(fft::FftInput&& in) {
    if (isLong(in.dSignalA) || isLong(in.dSignalB)) releaseOffThread(std::move(in.dSignalA), std::move(in.dSignalB));
}

}  // namespace

void registerFftWindow() {
    registerChildWindow(kFftChartName, []() -> QWidget* { return new frmFFTchart(); });
}

frmFFTchart::frmFFTchart() {
    setObjectName(kFftChartName);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPx(kDesignWidth), twipsToPx(kDesignHeight));
    setWindowTitle(QStringLiteral("FFT"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The toolbar: print, copy and the display modes.
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("Picture2"));
    toolbar->setFixedHeight(twipsToPx(kToolbarHeight));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(1);
    Command8 = new QPushButton(toolbar);
    Command8->setObjectName(QStringLiteral("Command8"));
    Command8->setIcon(toolbarIcon(QStyle::SP_DialogSaveButton));
    Command8->setFixedSize(twipsToPx(345), twipsToPx(330));
    Command11 = new QPushButton(toolbar);
    Command11->setObjectName(QStringLiteral("Command11"));
    Command11->setIcon(toolbarIcon(QStyle::SP_FileDialogContentsView));
    Command11->setFixedSize(twipsToPx(345), twipsToPx(330));
    bar->addWidget(Command8);
    bar->addWidget(Command11);
    bar->addSpacing(twipsToPx(1350 - 705));
    auto* frame1 = new QWidget(toolbar);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* modes = new QHBoxLayout(frame1);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(1);
    const int widths[5] = {465, 495, 1095, 1455, 1875};
    for (int i = 0; i < 5; ++i) {
        Option1[std::size_t(i)] = pushOption(frame1, widths[i]);
        Option1[std::size_t(i)]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        modes->addWidget(Option1[std::size_t(i)]);
        connect(Option1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    Option1[2]->setChecked(true);
    bar->addWidget(frame1);
    bar->addStretch(1);
    outer->addWidget(toolbar);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* tab0 = new QWidget;
    auto* tab0Layout = new QVBoxLayout(tab0);
    tab0Layout->setContentsMargins(twipsToPx(30), twipsToPx(30), twipsToPx(30), twipsToPx(30));
    Picture1 = new PlotPicture(tab0);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setMouseTracking(true);
    Picture1->installEventFilter(this);
    plot_ = std::make_unique<SpectrumHost>(*Picture1, static_cast<SpectrumSource&>(*this));
    tab0Layout->addWidget(Picture1);
    SSTab1->addTab(tab0, QString());

    auto* tab1 = new QWidget;
    QFont bold = tab1->font();
    bold.setBold(true);
    Check1 = new QCheckBox(tab1);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(bold);
    Check1->setGeometry(twipsToPx(240), twipsToPx(570 - 330), twipsToPx(1875 + 600), twipsToPx(255));
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    F2 = new QGroupBox(tab1);
    F2->setObjectName(QStringLiteral("F2"));
    F2->setFont(bold);
    F2->setGeometry(twipsToPx(240), twipsToPx(930 - 330), twipsToPx(6135), twipsToPx(675));
    const char* names[4] = {"Rectangle", "Hanning", "Welch", "Blackman"};
    const int xs[4] = {240, 1680, 3090, 4530};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = pushOption(F2, 1455);
        b->setObjectName(QStringLiteral("fenster(%1)").arg(i));
        b->setText(QLatin1String(names[i]));
        b->setFont(bold);
        b->setGeometry(twipsToPx(xs[i]), twipsToPx(240), twipsToPx(1455), twipsToPx(345));
        fenster[std::size_t(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { fenster_Click(i); });
    }
    fenster[1]->setChecked(true);
    Picture7 = new PlotPicture(tab1);
    Picture7->setObjectName(QStringLiteral("Picture7"));
    Picture7->setGeometry(twipsToPx(240), twipsToPx(1620), twipsToPx(6135), twipsToPx(3375));
    Picture7->canvas().setBackColor(kShapeBackground);
    SSTab1->addTab(tab1, QString());
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });
    outer->addWidget(SSTab1, 1);

    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });

    // Form_Load.
    errorTrapVoid(fftSite(QStringLiteral("Form_Load"), QStringLiteral("fftchart")), [&] {
        lFftStart = 0;
        lFftStop = 0;
        // The cursors stand at bins 50 and 100, where the plot made them.
        boFftComputed = false;
        plot_->sTitle() = QStringLiteral("FFT ") + QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat);
        subChange_Language();
    });
}

frmFFTchart::~frmFFTchart() {
    if (stopTransform_) stopTransform_->store(true);
    // What a long record leaves behind (records, spectra and the complex
    // spectrum: 768 MB at 2^24 points, the transform's table besides) goes
    // back to the system off the window's thread: a close never freezes the
    // workspace.
    releaseOffThread(std::move(dFftSignalA), std::move(dFftSignalB), std::move(dFftSpectrumA),
                     std::move(dFftSpectrumB), std::move(dFftRealOut), std::move(dFftImagOut), std::move(spent_),
                     std::move(queued_), std::move(recordsFrom_));
}

ListEntryCommon* frmFFTchart::entry() const {
    if (iFftListIndex < 1 || iFftListIndex >= kListEntries) return nullptr;
    if (boFftIsMeasurement) return &g().MeasurementList[std::size_t(iFftListIndex)];
    return &g().InstrumentList[std::size_t(iFftListIndex)];
}

WindowSlot* frmFFTchart::slot() const {
    ListEntryCommon* e = entry();
    return e ? &e->FftWindowSlot : nullptr;
}

int frmFFTchart::displayMode() const {
    for (int i = 0; i < 5; ++i)
        if (Option1[std::size_t(i)]->isChecked()) return i;
    return 2;
}

fft::WindowFunction frmFFTchart::windowFunction() const {
    // The buttons decide, Hanning first; none selected is the rectangle.
    for (int i : {1, 2, 3})
        if (fenster[std::size_t(i)]->isChecked()) return fft::WindowFunction(i);
    return fft::WindowFunction::Rectangle;
}

bool frmFFTchart::logScale() const { return Check1->isChecked(); }

void frmFFTchart::subFormDataSetup(int iIndex) { subFormDataSetup(boFftIsMeasurement, int16_t(iIndex)); }

void frmFFTchart::subFormDataSetup(bool boViewSetup, int16_t iStruct_Index) {
    errorTrapVoid(fftSite(QStringLiteral("subFormDataSetup")), [&] {
        boFftIsMeasurement = boViewSetup;
        iFftListIndex = iStruct_Index;
        ListEntryCommon* e = entry();
        if (!e) throw ProcError(9, QStringLiteral("Subscript out of range"));
        const WindowSlot& s = e->FftWindowSlot;
        // The normal place and size first, so that a minimised or maximised
        // window comes back to them.
        subApplyPlacement(this, {s.lLeft, s.lTop, s.lWidth, s.lHeight, 0});
        if (s.bWindowState != 0) subApplyPlacement(this, {s.lLeft, s.lTop, s.lWidth, s.lHeight, s.bWindowState});
        if (e->bFftWindowFunction > 3) throw ProcError(380, QStringLiteral("Invalid property value"));
        fenster[e->bFftWindowFunction]->setChecked(true);
        Check1->setChecked(e->bFftOption != 0);
    });
}

void frmFFTchart::subChange_Language() {
    errorTrapVoid(fftSite(QStringLiteral("subChange_language"), QStringLiteral("fftchart")), [&] {
        setWindowTitle(requireText(400) + QStringLiteral(" - ") + QLatin1String(kFftVersion));
        SSTab1->setTabText(0, requireText(401));
        SSTab1->setTabText(1, requireText(402));
        for (int i = 0; i < 5; ++i) Option1[std::size_t(i)]->setText(requireText(403 + i));
        Check1->setText(requireText(408));
        F2->setTitle(requireText(409));
        Command8->setToolTip(requireText(119));
        Command11->setToolTip(requireText(120));
    });
}

void frmFFTchart::subChange_Color() {
    errorTrapVoid(fftSite(QStringLiteral("subChange_Color"), QStringLiteral("frmQVDarvo")).quiet(false), [&] {
        if (boFftComputed) paintScreen();
    });
}

void frmFFTchart::subGetSignalData(fft::FftInput in) {
    // Traces handed over while a transform runs wait for it; the latest count.
    if (computing_) {
        if (queued_) letGo(std::move(*queued_));
        queued_ = std::move(in);
        return;
    }
    const QPointer<frmFFTchart> self(this);
    takeSignalData(std::move(in));
    if (self) takeQueued();
}

void frmFFTchart::takeQueued() {
    const QPointer<frmFFTchart> self(this);
    // Closed while a transform ran: the window is gone or going.
    while (self && !unloaded_ && !computing_ && queued_) {
        fft::FftInput next = std::move(*queued_);
        queued_.reset();
        takeSignalData(std::move(next));
    }
}

bool frmFFTchart::showsSpectraOf(const SettingsRecord& r, const TraceData& t, bool boViewOnly,
                                 int16_t iListIndex) const {
    return boFftComputed && !computing_ && !queued_ && spectraWith_ == windowFunction() &&
           fft::madeOf(recordsFrom_, r, t, boViewOnly, iListIndex);
}

void frmFFTchart::takeSignalData(fft::FftInput in) {
    // Closing, or the records and spectra shown already: nothing changes.
    if (unloaded_ ||
        (boFftComputed && in.source.samples > 0 && in.source == recordsFrom_ && spectraWith_ == windowFunction())) {
        letGo(std::move(in));
        return;
    }
    const QPointer<frmFFTchart> self(this);
    errorTrapVoid(fftSite(QStringLiteral("subGetSignalData"), QStringLiteral("fftchart")), [&] {
        boFftIsMeasurement = in.boIsMeasurement;
        iFftListIndex = in.iListIndex;
        boFftComputed = false;
        const int64_t n = int64_t(in.lValueQuantity) + 1;
        if (n < fft::kMinFftSamples || n > fft::kMaxFftSamples || in.dSignalA.size() != std::size_t(n) ||
            in.dSignalB.size() != std::size_t(n))
            throw ProcError(5, QStringLiteral("Invalid procedure call or argument"));
        boFftViewSignalA = in.boViewSignalA;
        boFftViewSignalB = in.boViewSignalB;
        dFftSignalA_DC = in.dSignalA_DC;
        dFftSignalB_DC = in.dSignalB_DC;
        lFftValueQuantity = in.lValueQuantity;
        // The records are taken over, not copied: they may be long. The
        // last ones go with the next transform's work, off the window's
        // thread when it runs there.
        spent_.push_back(std::move(dFftSignalA));
        spent_.push_back(std::move(dFftSignalB));
        dFftSignalA = std::move(in.dSignalA);
        dFftSignalB = std::move(in.dSignalB);
        recordsFrom_ = std::move(in.source);
        spectraWith_.reset();
        const int32_t nfft = fft::fncTransformLength(n);
        tables_.keepFor(nfft);
        lFftMaxIndex = nfft - 1;
        lFftHalf = (nfft - 1) / 2;
        // Bin k stands for k / (NFFT × time step), padded records too.
        dFftTimestep = std::isfinite(in.dTimestep) ? in.dTimestep : 0;
        subApplyWindowFunctionAndFFT();
        if (!self || unloaded_) return;
        boFftComputed = true;
        // The cursors stay on bins the new spectrum has.
        for (const bool cursorB : {false, true})
            plot_->cursors().setPosition(cursorB, std::clamp(plot_->cursors().position(cursorB), 1, lFftHalf));
        paintScreen();
    });
}

void frmFFTchart::subApplyWindowFunctionAndFFT() {
    const QPointer<frmFFTchart> self(this);
    errorTrapVoid(fftSite(QStringLiteral("subApplyWindowFunctionAndFFT"), QStringLiteral("frmFFTchart")), [&] {
        if (lFftMaxIndex < 1 || computing_ || unloaded_) return;
        // Spectra of these records under this window function are there.
        if (spectraWith_ == windowFunction()) return;
        const int32_t nfft = lFftMaxIndex + 1;
        const bool doA = boFftViewSignalA, doB = boFftViewSignalB;
        const double dcA = dFftSignalA_DC, dcB = dFftSignalB_DC;
        // The transform reads the records from here, never from the window,
        // which may close meanwhile; they go back when it has ended.
        std::vector<double> signalA = std::move(dFftSignalA), signalB = std::move(dFftSignalB);
        struct GiveBack {
            const QPointer<frmFFTchart>& w;
            std::vector<double>& a;
            std::vector<double>& b;
            ~GiveBack() {
                if (!w) return;
                w->computing_ = false;
                w->dFftSignalA = std::move(a);
                w->dFftSignalB = std::move(b);
            }
        } giveBack{self, signalA, signalB};
        fft::Spectrum a, b;
        bool okA = true, okB = true;
        fft::WindowFunction f = windowFunction();
        // The spectra this transform replaces and the records replaced
        // before it: long ones are given back to the system off the
        // window's thread, by the work itself when it runs there.
        std::vector<std::vector<double>> spent = std::exchange(spent_, {});
        for (std::vector<double>* old : {&dFftSpectrumA, &dFftSpectrumB, &dFftRealOut, &dFftImagOut})
            if (!old->empty() && (nfft >= fft::kOffEventLoopLength || isLong(*old))) spent.push_back(std::move(*old));
        // Set when the window closes: the work ends within one pass over
        // the values, and what it made goes back to the system there.
        const auto stop = std::make_shared<std::atomic<bool>>(false);
        stopTransform_ = stop;
        for (;;) {
            // Whatever the work frees goes back to the system in slices.
            const auto work = [&] {
                freeInSlices(spent);
                if (doA) okA = fft::applyWindowFunctionAndFft(f, signalA, dcA, nfft, a, stop.get());
                if (okA && doB) okB = fft::applyWindowFunctionAndFft(f, signalB, dcB, nfft, b, stop.get());
                if (stop->load()) {
                    freeInSlices(a);
                    freeInSlices(b);
                    freeInSlices(signalA);
                    freeInSlices(signalB);
                    return;
                }
                // The window keeps the complex spectrum of the last trace.
                if (doA && doB && okB) {
                    freeInSlices(a.realOut);
                    freeInSlices(a.imagOut);
                }
            };
            if (nfft < fft::kOffEventLoopLength) {
                // A short transform runs here: long records or spectra it
                // replaces go to the release thread first.
                if (std::any_of(spent.begin(), spent.end(), isLong)) releaseOffThread(std::move(spent));
                work();
                break;
            }
            computing_ = true;
            WorkerJob::run(work);
            // Closed meanwhile: the window is gone, or goes without spectra.
            // What the work read and made goes back to the system off this
            // thread, whether it ended before the close or gave up.
            if (!self || stop->load()) {
                releaseOffThread(std::move(a), std::move(b), std::move(signalA), std::move(signalB));
                return;
            }
            computing_ = false;
            // A window function chosen meanwhile is the one shown.
            if (!okA || !okB || f == windowFunction()) break;
            f = windowFunction();
        }
        auto take = [&](fft::Spectrum& s, std::vector<double>& spectrum, double& peak, int32_t& bin) {
            spectrum = std::move(s.magnitude);
            dFftRealOut = std::move(s.realOut);
            dFftImagOut = std::move(s.imagOut);
            peak = s.peak;
            bin = s.peakBin;
        };
        if (doA) {
            if (!okA) throw ProcError(5, QStringLiteral("Invalid procedure call or argument"));
            take(a, dFftSpectrumA, dFftPeakA, lFftPeakBinA);
        }
        if (doB) {
            if (!okB) throw ProcError(5, QStringLiteral("Invalid procedure call or argument"));
            take(b, dFftSpectrumB, dFftPeakB, lFftPeakBinB);
        }
        spectraWith_ = f;
    });
    if (self) stopTransform_.reset();
}

void frmFFTchart::paintScreen() {
    // While a transform runs the box keeps its last picture: the new one follows.
    if (computing_) return;
    subFFT_PaintGrafik(Picture1->canvas(), false);
}

// ---------------------------------------------------------------- events

void frmFFTchart::Option1_Click(int) {
    if (SSTab1->currentIndex() == 1) subFFT_paint_win();
    else paintScreen();
}

void frmFFTchart::fenster_Click(int index) {
    if (ListEntryCommon* e = entry()) e->bFftWindowFunction = uint8_t(index);
    subFFT_paint_win();
}

void frmFFTchart::Check1_Click() {
    if (ListEntryCommon* e = entry()) e->bFftOption = Check1->isChecked() ? 1 : 0;
}

void frmFFTchart::SSTab1_Click() {
    if (SSTab1->currentIndex() == 1) {
        subFFT_paint_win();
        return;
    }
    // A long transform of another window function starts from an event of
    // the window's own, once the tab bar's click has ended: the window may
    // close while it runs.
    if (boFftComputed && !computing_ && lFftMaxIndex + 1 >= fft::kOffEventLoopLength &&
        spectraWith_ != windowFunction()) {
        QMetaObject::invokeMethod(this, [this] { applyChosenWindowFunction(); }, Qt::QueuedConnection);
        return;
    }
    applyChosenWindowFunction();
}

void frmFFTchart::applyChosenWindowFunction() {
    if (SSTab1->currentIndex() != 0) return;
    const QPointer<frmFFTchart> self(this);
    {
        // The window function chosen is applied by the same road as traces
        // handed over: a long transform off the event loop, the window
        // answering meanwhile; traces handed over while it runs are taken
        // up after it, by the same road.
        const WorkerJob::OffEventLoop offLoop;
        if (boFftComputed) subApplyWindowFunctionAndFFT();
        if (self) takeQueued();
    }
    if (self && !unloaded_) paintScreen();
}

void frmFFTchart::Command8_Click() {
    if (computing_) return;
    errorTrapVoid(fftSite(QStringLiteral("Command8_Click")), [&] {
        // A PDF file is offered under the name of the measurement shown.
        const ListEntryCommon* e = entry();
        PrintTarget target = choosePrintTarget(
            pdfNameFor(e ? e->shownFile() : QString(), QStringLiteral("FFT"), QDateTime::currentDateTime()));
        if (!target) return;
        // A PDF file takes the pages only when they ended whole.
        PrinterCanvas printer(target.printer());
        subFFT_PaintGrafik(printer, true);
        if (printer.finish()) target.commit();
    });
}

void frmFFTchart::Command11_Click() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(Picture1->picture());
}

void frmFFTchart::Picture1_Click() {
    if (!plot_->mouse().clickEditsTitle()) return;
    const std::optional<QString> answer =
        ui().inputBox(requireText(114), QCoreApplication::applicationName(), plot_->sTitle().trimmed());
    if (!answer || answer->isEmpty()) return;
    plot_->sTitle() = answer->left(80);
    paintScreen();
}

void frmFFTchart::subFFT_paint_win() {
    // Every step that fails is skipped.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (const std::exception&) {
        }
    };
    Canvas& c = Picture7->canvas();
    step([&] { c.Cls(); });
    std::vector<double> w(101, 1.0);
    step([&] {
        if (fenster[1]->isChecked()) fft::subHanning(100, w, 0, w);
        else if (fenster[2]->isChecked()) fft::subWelch(100, w, 0, w);
        else if (fenster[3]->isChecked()) fft::subBlackman(100, w, 0, w);
    });
    double m = 0;
    for (double v : w) m = std::max(m, v);
    step([&] { c.Scale(-2, m + 0.1, 102, -0.1); });
    step([&] { c.Cls(); });
    step([&] { c.setDrawWidth(2); });
    const ColorValue red = 0x0000FF;
    step([&] {
        c.Line(0, 0, 0, w[0], red);
        c.Line(100, 0, 100, w[100], red);
        for (int i = 1; i <= 100; ++i) c.Line(i - 1, w[std::size_t(i - 1)], i, w[std::size_t(i)], red);
    });
}

// ---------------------------------------------------------------- geometry

void frmFFTchart::writeGeometryBack() {
    WindowSlot* s = slot();
    if (!s) return;
    QWidget* frame = windowFrame(this);
    const bool minimised = frame ? frame->isMinimized() : isMinimized();
    if (minimised) {
        s->bWindowState = 1;
        return;
    }
    const WindowPlacement p = fncWindowPlacement(this);
    // A maximised window keeps its last normal place and size in the slot.
    if (p.bWindowState == 2) {
        s->bWindowState = 2;
        return;
    }
    s->lLeft = p.lLeft;
    s->lTop = p.lTop;
    s->lWidth = p.lWidth;
    s->lHeight = p.lHeight;
    s->bWindowState = p.bWindowState;
}

void frmFFTchart::Form_LostFocus() { writeGeometryBack(); }

void frmFFTchart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QWidget* frame = windowFrame(this);
    QWidget* outer = frame ? frame : this;
    if (!outer->isVisible()) return;
    if (outer->isMinimized()) {
        if (WindowSlot* s = slot()) s->bWindowState = 1;
        return;
    }
    // The least size: 8000 × 7000 twips, each dimension on its own.
    outer->setMinimumSize(twipsToPx(kMinWidth), twipsToPx(kMinHeight));
    if (!outer->isMaximized()) {
        const int w = std::max(outer->width(), twipsToPx(kMinWidth));
        const int h = std::max(outer->height(), twipsToPx(kMinHeight));
        if (w != outer->width() || h != outer->height()) outer->resize(w, h);
    }
    writeGeometryBack();
    // The spectrum is painted again once the plot box has its new size
    // (eventFilter).

    // The frame's deactivation is the window's LostFocus.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && !sub->property("trevioFftWatch").toBool()) {
        sub->setProperty("trevioFftWatch", true);
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates was, Qt::WindowStates now) {
                    if ((was & Qt::WindowActive) && !(now & Qt::WindowActive)) Form_LostFocus();
                    // Minimised: the state alone (the Resize event's half).
                    else if ((now & Qt::WindowMinimized) && !(was & Qt::WindowMinimized)) writeGeometryBack();
                });
    }
}

void frmFFTchart::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    // A transform running for the window stops: nothing will show it.
    if (stopTransform_) stopTransform_->store(true);
    WindowSlot* s = slot();
    if (!s) return;
    // The place and size it had when it closed.
    writeGeometryBack();
    const QString key = s->sKey.trimmed();
    if (!key.isEmpty()) {
        if (WindowHost* host = windowHost()) host->removeWindowNode(key);
    }
    // The slot is given back in any case: the window is gone. It lets go of
    // this window at once, not when the window is deleted later, so that a
    // project opened meanwhile into the same entry gets a window of its own.
    s->sKey.clear();
    s->sNodeText.clear();
    if (s->oWindow == this) s->oWindow = nullptr;
}

void frmFFTchart::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
    // Closed on its own, the window takes its frame with it.
    if (QWidget* frame = windowFrame(this)) frame->close();
}

// ---------------------------------------------------------------- mouse

double frmFFTchart::mouseX(double px) const {
    const Canvas& c = Picture1->canvas();
    const double w = c.deviceSize().width();
    return w > 0 ? c.ScaleLeft() + (px + 0.5) * c.ScaleWidth() / w : 0;
}

double frmFFTchart::mouseY(double py) const {
    const Canvas& c = Picture1->canvas();
    const double h = c.deviceSize().height();
    return h > 0 ? c.ScaleTop() + (py + 0.5) * c.ScaleHeight() / h : 0;
}

bool frmFFTchart::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Picture1) return QWidget::eventFilter(watched, event);
    // The cursors and the title wait for the spectrum a running transform makes.
    if (computing_) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: return true;
        default: break;
        }
    }
    auto state = [](Qt::MouseButtons b) {
        if (b == Qt::LeftButton) return 1;
        if (b == Qt::NoButton) return 0;
        return int(b & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) | 8;
    };
    auto shift = [](Qt::KeyboardModifiers m) {
        return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
    };
    switch (event->type()) {
    case QEvent::Resize: {
        // The box's layout gives it its new size after the window's own
        // resize: the spectrum is painted at that size, never the last one.
        QWidget* frame = windowFrame(this);
        QWidget* outer = frame ? frame : this;
        if (outer->isVisible() && !outer->isMinimized()) {
            Picture1->fitPictureToSize();
            paintScreen();
        }
        return QWidget::eventFilter(watched, event);
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        Picture1_MouseMove(state(e->buttons()), shift(e->modifiers()), mouseX(e->position().x()),
                           mouseY(e->position().y()));
        return true;
    }
    case QEvent::MouseButtonPress: {
        // A press reaches the plot as a move with its button held, as in the
        // instrument window: a cursor is taken (and a band started) where it
        // was pressed, not where the first move after it lands, which a
        // quick drag puts beside the line or on the other cursor.
        auto* e = static_cast<QMouseEvent*>(event);
        pressed_ = e->button() == Qt::LeftButton;
        Picture1_MouseMove(state(e->buttons()), shift(e->modifiers()), mouseX(e->position().x()),
                           mouseY(e->position().y()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // A release is seen as a move with the buttons left held.
        auto* e = static_cast<QMouseEvent*>(event);
        Picture1_MouseMove(state(e->buttons()), shift(e->modifiers()), mouseX(e->position().x()),
                           mouseY(e->position().y()));
        if (pressed_ && e->button() == Qt::LeftButton) {
            pressed_ = false;
            Picture1_Click();
        }
        return true;
    }
    default: return QWidget::eventFilter(watched, event);
    }
}

}  // namespace trevio
