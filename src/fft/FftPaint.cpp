// The FFT window as the source of its spectrum plot: the paint value, the
// zoom and full scale put right before a paint, the mouse's zoom; and the
// window's plot procedures, painted through its plot host.
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "display/canvas/PlotLayout.h"
#include "display/plot/SpectrumFrame.h"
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

SpectrumParams frmFFTchart::spectrumParams(bool boprint) const {
    SpectrumParams p;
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
    p.lZoom_Start = lFftStart;
    p.lZoom_Stop = lFftStop;
    p.print = boprint;
    p.orientation = g().bPrnOrientation;
    return p;
}

void frmFFTchart::subFFT_PaintGrafik(Canvas& hZiel, bool boprint) {
    if (lFftMaxIndex == 0 || !boFftComputed) return;
    plot_->paint(hZiel, boprint);
}

void frmFFTchart::preparePaint(bool boprint) {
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
    if (!boprint) boFftComputed = true;
    enforceModes();
}

void frmFFTchart::zoomTo(int32_t from, int32_t to) {
    lFftStart = from;
    lFftStop = to;
}

// ---------------------------------------------------------------- cursors

void frmFFTchart::subFFT_PaintCursor(Canvas& hZiel, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    plot_->paintCursors(hZiel, boprint, boPaintCurA, boPaintCurB);
}

void frmFFTchart::subFFT_PaintCursText(Canvas& c) { plot_->paintCursorText(c); }

// ---------------------------------------------------------------- mouse

void frmFFTchart::Picture1_MouseMove(int button, int shift, double X, double Y) {
    (void)shift;
    if (lFftHalf == 0 || !boFftComputed) return;
    errorTrapVoid(TrapSite::form(QStringLiteral("Picture1_MouseMove"), QStringLiteral("frmFFTchart"),
                                 QStringLiteral("-")),
                  [&] { plot_->mouseMove(button, float(X), float(Y)); });
}

}  // namespace trevio
