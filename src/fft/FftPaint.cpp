// The FFT window over its spectrum plot: the paint value, the zoom and full
// scale put right before a paint, the plot's faults logged, and the mouse.
#include <QCoreApplication>
#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "display/PainterCanvas.h"
#include "display/PlotPicture.h"
#include "display/SpectrumPlot.h"
#include "fft/frmFFTchart.h"

namespace trevio {

namespace {

// The display modes.
constexpr int kModeA = 0, kModeB = 1;

int32_t round32(double v) { return int32_t(roundHalfEven(v)); }

}  // namespace

void frmFFTchart::enforceModes() {
    // Which traces are present decides the modes offered; the selection is
    // corrected without a paint of its own.
    if (boFftViewSignalA && boFftViewSignalB) {
        for (auto* o : Option1) o->setEnabled(true);
        return;
    }
    const int only = boFftViewSignalB ? kModeB : kModeA;
    for (int i = 0; i < 5; ++i) Option1[std::size_t(i)]->setEnabled(i == only);
    Option1[std::size_t(only)]->setChecked(true);
}

SpectrumPage frmFFTchart::spectrumPage(bool boprint) const {
    SpectrumPage p;
    p.values = {dFftSpectrumA, dFftSpectrumB};
    p.hasA = boFftViewSignalA;
    p.hasB = boFftViewSignalB;
    p.mode = displayMode();
    p.log = logScale();
    p.half = lFftHalf;
    p.nfft = double(lFftMaxIndex) + 1;
    p.levelDivisor = levelDivisor();
    p.timestep = dFftTimestep;
    p.fullScale = lFftFullScale;
    p.units = dFftUnits;
    p.dcA = dFftSignalA_DC;
    p.dcB = dFftSignalB_DC;
    p.peakA = dFftPeakA;
    p.peakB = dFftPeakB;
    p.peakBinA = lFftPeakBinA;
    p.peakBinB = lFftPeakBinB;
    p.start = lFftStart;
    p.stop = lFftStop;
    p.cursorA = lFftCursorA;
    p.cursorB = lFftCursorB;
    p.title = sFftTitle;
    p.print = boprint;
    p.orientation = g().bPrnOrientation;
    return p;
}

TrapSite frmFFTchart::plotSite(SpectrumPlot::Step step) const {
    switch (step) {
    case SpectrumPlot::Step::Paint:
        return TrapSite::form(QStringLiteral("subFFTPaintGrafik"), QStringLiteral("frmFFTChart"), QStringLiteral("-"));
    case SpectrumPlot::Step::Cursor:
        return TrapSite::form(QStringLiteral("subFFT_PaintCursor"), QStringLiteral("frmQVDarvo"), QStringLiteral("-"));
    default:
        return TrapSite::form(QStringLiteral("subPaintCursText"), QStringLiteral("frmQVDarvo"), QStringLiteral("-"));
    }
}

bool frmFFTchart::logFaults(const std::vector<SpectrumPlot::StepFault>& faults) {
    lFftCursorA_ScreenX = spectrumPlot.screenA();
    lFftCursorB_ScreenX = spectrumPlot.screenB();
    bool pageFailed = false;
    for (const SpectrumPlot::StepFault& f : faults) {
        logTrappedError(plotSite(f.step), f.fault.number, f.fault.cause);
        pageFailed = pageFailed || f.step == SpectrumPlot::Step::Paint;
    }
    return !pageFailed;
}

void frmFFTchart::subFFT_PaintGrafik(Canvas& hZiel, bool boprint) {
    if (lFftMaxIndex == 0 || !boFftComputed) return;
    if (painting_) return;
    painting_ = true;
    bool ok = true;
    try {
        ok = paintGrafik(hZiel, boprint);
    } catch (const std::exception& e) {
        auto [number, text] = describeException(e);
        logTrappedError(plotSite(SpectrumPlot::Step::Paint), number, text);
        ok = false;
    }
    if (!ok) {
        // Every exit restores the pointer, ends no page half drawn and gives
        // the screen its style back.
        subBusyOff();
        if (boprint) {
            if (auto* printer = dynamic_cast<PrinterCanvas*>(&hZiel)) printer->abort();
            try {
                subPaintSet(true);
            } catch (const std::exception&) {
            }
        }
    }
    painting_ = false;
}

bool frmFFTchart::paintGrafik(Canvas& c, bool boprint) {
    subBusyOn();
    // The zoomed bins, cut to this spectrum.
    if (lFftStop == 0) lFftStop = lFftHalf;
    if (lFftStop > lFftHalf) lFftStop = lFftHalf;
    if (lFftStart < 0) lFftStart = 0;
    if (lFftStart >= lFftStop) {
        lFftStart = 0;
        lFftStop = lFftHalf;
    }
    // The full scale: 110 % of the larger peak of the present traces, in
    // units of a hundredth of a magnitude unit, or finer for small peaks.
    double m = 0;
    if (boFftViewSignalA) m = std::max(m, dFftPeakA);
    if (boFftViewSignalB) m = std::max(m, dFftPeakB);
    dFftUnits = 100;
    if (m > 0 && std::isfinite(m)) {
        auto scaled = [&] { return (m + m / 10) * dFftUnits; };
        while (scaled() < 99.5 && dFftUnits < 1e300) dFftUnits *= 10;
        while (scaled() > 1e9) dFftUnits /= 10;
        lFftFullScale = round32(scaled());
    } else {
        lFftFullScale = 100;  // no peak: the frame and texts over an empty signal
    }
    paintStyle.bPageHeightPercent = 100;
    paintStyle.bPageWidthPercent = 100;
    if (!boprint) boFftComputed = true;
    subPaintSet(!boprint);
    enforceModes();
    if (!logFaults(spectrumPlot.paint(c, spectrumPage(boprint), paintStyle))) return false;
    if (boprint) subPaintSet(true);
    subBusyOff();
    return true;
}

// ---------------------------------------------------------------- cursors

float frmFFTchart::binScale() const { return SpectrumPlot::binScale(spectrumPage(false)); }

int32_t frmFFTchart::screenX(int32_t bin) const { return SpectrumPlot::screenX(spectrumPage(false), bin); }

void frmFFTchart::subFFT_PaintCursor(Canvas& hZiel, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    logFaults(spectrumPlot.paintCursors(hZiel, spectrumPage(boprint), paintStyle, boPaintCurA, boPaintCurB));
}

void frmFFTchart::subFFT_PaintCursText(Canvas& c) {
    logFaults(spectrumPlot.paintCursorText(c, spectrumPage(false), paintStyle));
}

// ---------------------------------------------------------------- mouse

void frmFFTchart::drawBand(Canvas& c, int32_t from, int32_t to) { spectrumPlot.zoomBand(c, paintStyle, from, to); }

void frmFFTchart::Picture1_MouseMove(int button, int shift, double X, double Y) {
    (void)shift;
    if (lFftHalf == 0 || !boFftComputed) return;
    errorTrapVoid(TrapSite::form(QStringLiteral("Picture1_MouseMove"), QStringLiteral("frmFFTchart"),
                                 QStringLiteral("-")),
                  [&] {
        Canvas& c = Picture1->canvas();
        lFftCursorA_ScreenX = screenX(lFftCursorA);
        lFftCursorB_ScreenX = screenX(lFftCursorB);
        // The plot's mouse over the spectrum: the signal area's units are
        // bins, the zoom window the zoomed bins, the cursors always shown.
        MouseWorld world;
        world.boGraphPainted = true;
        world.boCursorOn = true;
        world.layout = layout;
        world.lZoom_Start = lFftStart;
        world.lZoom_Stop = lFftStop;
        world.lCursorA_XPos = lFftCursorA;
        world.lCursorB_XPos = lFftCursorB;
        for (const MouseAction& a : mouse_.move(button, float(X), float(Y), world)) {
            switch (a.kind) {
            case MouseAction::Pointer:
                setPointer(a.pointer == PlotPointer::Own        ? Qt::CrossCursor
                           : a.pointer == PlotPointer::TextBar  ? Qt::IBeamCursor
                           : a.pointer == PlotPointer::WestEast ? Qt::SizeHorCursor
                                                                : Qt::ArrowCursor);
                break;
            case MouseAction::MoveCursor: {
                // Taken away, moved (never onto bin 0, the mean), drawn again.
                subFFT_PaintCursor(c, false, !a.cursorB, a.cursorB);
                (a.cursorB ? lFftCursorB : lFftCursorA) = std::max(a.position, 1);
                subFFT_PaintCursor(c, false, !a.cursorB, a.cursorB);
                break;
            }
            case MouseAction::Band:
                c.setDrawMode(kDrawModeNotXorPen);
                drawBand(c, a.x1, a.x2);
                c.setDrawMode(kDrawModeCopyPen);
                break;
            case MouseAction::Zoom:
                lFftStart = a.x1;
                lFftStop = a.x2;
                subFFT_PaintGrafik(c, false);
                break;
            case MouseAction::Fault: break;  // the cursors wait for a zoom window that holds bins
            }
        }
    });
}

}  // namespace trevio
