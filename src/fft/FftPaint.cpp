// The spectrum plot of the FFT window, its cursors and their readout.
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
constexpr int kModeA = 0, kModeB = 1, kModeAB = 2, kModeAminusB = 3, kModeBminusA = 4;

int32_t round32(double v) { return int32_t(roundHalfEven(v)); }

// log10 of a value below 1e-10 counts as that of 1e-10, on a copy.
double log10Of(double v) {
    double copy = v;
    return fnclog10(copy);
}

// A number as text, or "-" where it is not a finite number.
QString dbText(double v, const QString& pattern) {
    if (!std::isfinite(v)) return QStringLiteral("-");
    return formatNumber(v, pattern);
}

QString periodText(double period) {
    if (!std::isfinite(period)) return QStringLiteral("-");
    return fncPeriodToFreqText(period);
}

QString voltText(double v) {
    if (!std::isfinite(v)) return QStringLiteral("-");
    return fncVoltToText(v);
}

double at(const std::vector<double>& v, int32_t k) {
    return k >= 0 && std::size_t(k) < v.size() ? v[std::size_t(k)] : 0.0;
}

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

void frmFFTchart::computeLayout() {
    PlotLayout& L = layout;
    L.bLayoutPercentY = paintStyle.bPageHeightPercent;
    L.bLayoutPercentX = paintStyle.bPageWidthPercent;
    const double hp = paintStyle.bPageHeightPercent, wp = paintStyle.bPageWidthPercent;
    L.lPageHeight = round32(hp / 80 * lFftFullScale);
    L.lPageWidth = round32(wp / 80 * lFftHalf);
    L.lPageTop = L.lPageHeight - round32(1 / hp * L.lPageHeight);
    L.lMarginX = round32(1 / wp * L.lPageWidth);
    L.sngPageBottom = float(L.lPageTop - L.lPageHeight);
    L.sngPageLeft = float(-L.lMarginX);
    L.SignalArea = {0, 0, lFftHalf, lFftFullScale};
    L.ZoomStrip = {lFftFullScale + round32(0 / hp * L.lPageHeight), 0, lFftHalf,
                   round32(15.5 / hp * L.lPageHeight)};
    L.InfoColumn = {0, lFftHalf + round32(0 / wp * L.lPageWidth), round32(18 / wp * L.lPageWidth),
                    round32(L.lPageHeight - 2.0 * L.lPageHeight / hp)};
    L.TitleStrip.lTop = L.ZoomStrip.lTop + L.ZoomStrip.lHeight;
    L.TitleStrip.lLeft = L.SignalArea.lLeft;
    L.TitleStrip.lWidth = L.SignalArea.lWidth;
    L.TitleStrip.lHeight = L.InfoColumn.lHeight - L.InfoColumn.lTop - L.TitleStrip.lTop;
}

void frmFFTchart::subFFT_PaintGrafik(Canvas& hZiel, bool boprint) {
    if (lFftMaxIndex == 0 || !boFftComputed) return;
    if (painting_) return;
    painting_ = true;
    paintMemo_.entries.clear();
    const TrapSite site = TrapSite::form(QStringLiteral("subFFTPaintGrafik"), QStringLiteral("frmFFTChart"),
                                         QStringLiteral("-"));
    try {
        paintGrafik(hZiel, boprint);
    } catch (const std::exception& e) {
        // Every exit restores the pointer, ends no page half drawn and gives
        // the screen its style back.
        subBusyOff();
        if (boprint) {
            if (auto* printer = dynamic_cast<PrinterCanvas*>(&hZiel)) printer->abort();
            subPaintSet(true);
        }
        auto [number, text] = describeException(e);
        logTrappedError(site, number, text);
    }
    paintMemo_.entries.clear();
    painting_ = false;
}

void frmFFTchart::paintGrafik(Canvas& c, bool boprint) {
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

    if (!boprint) {
        boFftComputed = true;
        subPaintSet(true);
    } else {
        try {
            c.setOrientation(g().bPrnOrientation);
            c.setFontTransparent(true);
        } catch (const std::exception&) {
        }
        subPaintSet(false);
    }
    computeLayout();
    c.setDrawMode(kDrawModeCopyPen);
    c.setDrawStyle(kDrawStyleSolid);
    c.setFontName(paintStyle.sFontName.trimmed());
    if (!boprint) c.Cls();

    double x1 = -layout.lMarginX, y1 = layout.lPageTop, x2 = layout.lPageWidth - layout.lMarginX,
           y2 = layout.lPageTop - layout.lPageHeight;
    if (boprint && g().bPrnOrientation == 1) x1 -= 0.05 * (x2 - x1);
    if (boprint && g().bPrnOrientation == 2) y1 += 0.05 * (y1 - y2);
    c.Scale(x1, y1, x2, y2);

    enforceModes();
    zoomStrip(c);
    signalArea(c);

    const PlotRegion& T = layout.TitleStrip;
    c.setDrawMode(kDrawModeCopyPen);
    c.setDrawWidth(1);
    c.FilledBox(T.lLeft, T.lTop, T.lLeft + T.lWidth, T.lTop + T.lHeight, paintStyle.lColor[kColorInfoBackground]);
    c.setForeColor(textColorOn(paintStyle.lColor[kColorInfoBackground]));
    c.setFontSize(paintStyle.iFontSizeLabel);
    c.setCurrentX(roundHalfEven(T.lWidth * 0.01));
    c.setCurrentY(T.lTop + T.lHeight - 0.25 * paintStyle.dTextScale);
    c.Print(sFftTitle.trimmed());
    c.setDrawWidth(paintStyle.bWidthFrame);
    c.Box(T.lLeft, T.lTop, T.lLeft + T.lWidth, T.lTop + T.lHeight, paintStyle.lColor[kColorGrid2]);

    infoColumn(c);
    subFFT_PaintCursor(c, boprint, true, true);
    const PlotRegion& I = layout.InfoColumn;
    c.setDrawWidth(paintStyle.bWidthFrame);
    c.Box(I.lLeft, I.lTop, I.lLeft + I.lWidth, I.lTop + I.lHeight, paintStyle.lColor[kColorGrid2]);
    if (boprint) {
        c.EndDoc();
        subPaintSet(true);
    }
    subBusyOff();
}

// The height of trace which (0 A, 1 B, 3 A − B, 4 B − A) at bin k, in
// magnitude units above the lower edge.
double frmFFTchart::traceValue(int which, int32_t k) const {
    static constexpr SpectrumTrace traces[] = {SpectrumTrace::A, SpectrumTrace::B, SpectrumTrace::A,
                                               SpectrumTrace::AminusB, SpectrumTrace::BminusA};
    return spectrumHeight({dFftSpectrumA, dFftSpectrumB},
                          {traces[std::clamp(which, 0, 4)], logScale(), lFftFullScale / dFftUnits}, k);
}

void frmFFTchart::traceRuns(Canvas& c, const PlotRegion& r, double f, int32_t from, int32_t to, double x0,
                            double s) {
    const int mode = displayMode();
    struct Run {
        int which;
        ColorSlot color;
        bool on;
    };
    const bool both = boFftViewSignalA && boFftViewSignalB;
    const Run runs[] = {
        {0, kColorSignal1, (mode == kModeA || mode == kModeAB) && boFftViewSignalA},
        {1, kColorSignal2, (mode == kModeB || mode == kModeAB) && boFftViewSignalB},
        {3, kColorSignal3, mode == kModeAminusB && both},
        {4, kColorSignal3, mode == kModeBminusA && both},
    };
    static constexpr SpectrumTrace traces[] = {SpectrumTrace::A, SpectrumTrace::B, SpectrumTrace::A,
                                               SpectrumTrace::AminusB, SpectrumTrace::BminusA};
    const SpectrumValues values{dFftSpectrumA, dFftSpectrumB};
    for (const Run& run : runs) {
        if (!run.on) continue;
        const SpectrumHeights heights{traces[run.which], logScale(), lFftFullScale / dFftUnits};
        drawSpectrumRun(c, values, heights,
                        {double(r.lLeft), double(r.lTop), f, x0, s, from, to, paintStyle.lColor[std::size_t(run.color)]},
                        &paintMemo_);
    }
}

void frmFFTchart::zoomStrip(Canvas& c) {
    const PlotRegion& Z = layout.ZoomStrip;
    c.setDrawWidth(1);
    c.FilledBox(Z.lLeft, Z.lTop, Z.lLeft + Z.lWidth, Z.lTop + Z.lHeight, paintStyle.lColor[kColorZoomBackground]);
    c.setDrawWidth(paintStyle.bWidthGrid);
    for (int m = 1; m <= 9; ++m) {
        const double x = Z.lLeft + m * double(Z.lWidth) / 10;
        c.Line(x, Z.lTop, x, Z.lTop + Z.lHeight, paintStyle.lColor[m == 5 ? kColorGrid2 : kColorGrid]);
    }
    const float d = float(Z.lHeight) / 5;
    for (int k = 1; k <= 4; ++k) c.Line(Z.lLeft, Z.lTop + k * d, Z.lLeft + Z.lWidth, Z.lTop + k * d, paintStyle.lColor[kColorGrid]);
    const int mode = displayMode();
    const bool difference = mode == kModeAminusB || mode == kModeBminusA;
    if (difference)
        c.Line(Z.lLeft, Z.lTop + 2.5 * d, Z.lLeft + Z.lWidth, Z.lTop + 2.5 * d, paintStyle.lColor[kColorGrid2]);
    c.setDrawWidth(paintStyle.bWidthTrace);
    const float f = float(Z.lHeight) / (float(lFftFullScale) / float(dFftUnits));
    traceRuns(c, Z, f, 0, lFftHalf, 0, 1);
    c.setDrawWidth(paintStyle.bWidthFrame);
    c.Box(Z.lLeft, Z.lTop, Z.lLeft + Z.lWidth, Z.lTop + Z.lHeight, paintStyle.lColor[kColorGrid2]);
    if ((lFftStop < Z.lWidth - 1 || lFftStart != 0) && lFftStart >= 0 && lFftStop <= Z.lWidth) {
        c.setDrawMode(kDrawModeNotXorPen);
        c.FilledBox(lFftStart, Z.lTop, lFftStop, Z.lTop + Z.lHeight, paintStyle.lColor[kColorZoomMask]);
        c.setDrawMode(kDrawModeCopyPen);
    }
}

void frmFFTchart::signalArea(Canvas& c) {
    const PlotRegion& S = layout.SignalArea;
    c.setDrawMode(kDrawModeCopyPen);
    c.setDrawWidth(1);
    c.FilledBox(S.lLeft, S.lTop, S.lLeft + S.lWidth, S.lTop + S.lHeight, paintStyle.lColor[kColorSignalBackground]);
    c.setDrawWidth(paintStyle.bWidthGrid);
    const float s = binScale();
    const double g = double(S.lWidth) / 10;
    const int jFirst = int(lFftStart / g) + 1;
    const int jLast = std::min(int((lFftStop - lFftStart) / g) + jFirst, 9);
    for (int j = jFirst; j <= jLast; ++j) {
        const double x = (j * double(S.lWidth) / 10 - lFftStart) * s;
        c.Line(x, S.lTop, x, S.lTop + S.lHeight, paintStyle.lColor[j == 5 ? kColorGrid2 : kColorGrid]);
    }
    const float d = float(S.lHeight) / 5;
    for (int k = 0; k <= 4; ++k) c.Line(S.lLeft, S.lTop + k * d, S.lLeft + S.lWidth, S.lTop + k * d, paintStyle.lColor[kColorGrid]);
    const int mode = displayMode();
    if (mode == kModeAminusB || mode == kModeBminusA)
        c.Line(S.lLeft, S.lTop + 2.5 * d, S.lLeft + S.lWidth, S.lTop + 2.5 * d, paintStyle.lColor[kColorGrid2]);
    c.setDrawWidth(paintStyle.bWidthTrace);
    traceRuns(c, S, dFftUnits, lFftStart, lFftStop, lFftStart, s);
    c.setDrawWidth(paintStyle.bWidthFrame);
    c.Box(S.lLeft, S.lTop, S.lLeft + S.lWidth, S.lTop + S.lHeight, paintStyle.lColor[kColorGrid2]);
}

void frmFFTchart::infoColumn(Canvas& c) {
    const PlotRegion& I = layout.InfoColumn;
    c.setDrawMode(kDrawModeCopyPen);
    c.setDrawWidth(1);
    c.FilledBox(I.lLeft, I.lTop, I.lLeft + I.lWidth, I.lTop + I.lHeight, paintStyle.lColor[kColorInfoBackground]);
    c.setFontSize(paintStyle.iFontSizeInfo);
    c.setCurrentY(I.lTop + I.lHeight);
    const double x = I.lLeft + roundHalfEven(0.02 * I.lWidth);
    auto line = [&](const QString& text) {
        c.setCurrentX(x);
        c.Print(text);
    };
    const double nfft = double(lFftMaxIndex) + 1;
    const double K = levelDivisor();
    line(QStringLiteral("f/div:") + periodText(nfft * dFftTimestep / (lFftHalf / 10.0)));
    const int mode = displayMode();
    const double level = lFftFullScale / (dFftUnits * K);
    if (!logScale()) {
        line(QStringLiteral("L/div:") + voltText(level));
    } else if (mode == kModeAminusB || mode == kModeBminusA) {
        line(QStringLiteral("Rl: 50dB"));
        line(QStringLiteral("20dB/div"));
    } else {
        line(QStringLiteral("Rl:") + dbText(20 * log10Of(level), QStringLiteral("0.0dBV")));
        line(QStringLiteral("10dB/div"));
    }
    auto block = [&](bool present, ColorSlot color, double dc, int32_t bin, double peak) {
        if (!present) return;
        line(QString());
        c.setForeColor(paintStyle.lColor[std::size_t(color)]);
        line(QStringLiteral("DC:") + voltText(dc));
        line(QStringLiteral("Mf:") + (bin > 0 ? periodText(nfft * dFftTimestep / bin) : QStringLiteral("-")));
        if (!logScale()) line(QStringLiteral("Ml:") + voltText(peak / K));
        else line(QStringLiteral("Ml:") + dbText(20 * log10Of(peak / K), QStringLiteral("0.0dBV")));
    };
    block(boFftViewSignalA, kColorSignal1, dFftSignalA_DC, lFftPeakBinA, dFftPeakA);
    block(boFftViewSignalB, kColorSignal2, dFftSignalB_DC, lFftPeakBinB, dFftPeakB);
}

// ---------------------------------------------------------------- cursors

float frmFFTchart::binScale() const {
    const float span = float(lFftStop) - float(lFftStart);
    return span != 0 ? float(lFftHalf) / span : 1.0f;
}

int32_t frmFFTchart::screenX(int32_t bin) const {
    return round32(double(float(binScale() * (float(bin) - float(lFftStart)))));
}

double frmFFTchart::tickHeight(int which, int32_t b) const { return traceValue(which, b); }

void frmFFTchart::cursorMarks(Canvas& c, bool cursorA) {
    const PlotRegion& S = layout.SignalArea;
    const PlotRegion& Z = layout.ZoomStrip;
    const int32_t b = cursorA ? lFftCursorA : lFftCursorB;
    const ColorValue color = paintStyle.lColor[cursorA ? kColorCursorA : kColorCursorB];
    const int32_t xs = screenX(b);
    (cursorA ? lFftCursorA_ScreenX : lFftCursorB_ScreenX) = xs;
    c.Line(b, Z.lTop, b, Z.lTop + Z.lHeight, color);
    if (b < lFftStart || b > lFftStop) return;
    if (cursorA) {
        c.Line(xs, layout.sngPageBottom, xs, S.lTop + S.lHeight, color);
    } else {
        c.Line(xs, S.lTop, xs, S.lTop + S.lHeight, color);
        const float w = 0.25f / 100 * float(lFftHalf);
        c.Line(xs - w, S.lTop, xs - w, layout.sngPageBottom, color);
        c.Line(xs + w, S.lTop, xs + w, layout.sngPageBottom, color);
    }
    float x1 = float(xs) - 2.0f / 100 * float(lFftHalf);
    float x2 = float(xs) + 2.0f / 100 * float(lFftHalf);
    if (x1 < S.lLeft) x1 = float(S.lLeft);
    if (x2 > S.lLeft + S.lWidth) x2 = float(S.lLeft + S.lWidth);
    const int mode = displayMode();
    const bool both = boFftViewSignalA && boFftViewSignalB;
    struct Tick {
        int which;
        ColorSlot color;
        bool on;
    };
    const Tick ticks[] = {
        {0, kColorSignal1, (mode == kModeA || mode == kModeAB) && boFftViewSignalA},
        {1, kColorSignal2, (mode == kModeB || mode == kModeAB) && boFftViewSignalB},
        {3, kColorSignal3, mode == kModeAminusB && both},
        {4, kColorSignal3, mode == kModeBminusA && both},
    };
    for (const Tick& t : ticks) {
        if (!t.on) continue;
        const double y = std::max(float(tickHeight(t.which, b) * dFftUnits + S.lTop), 0.0f);
        c.Line(x1, y, x2, y, paintStyle.lColor[std::size_t(t.color)]);
    }
}

void frmFFTchart::subFFT_PaintCursor(Canvas& hZiel, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    (void)boprint;
    errorTrapVoid(TrapSite::form(QStringLiteral("subFFT_PaintCursor"), QStringLiteral("frmQVDarvo"),
                                 QStringLiteral("-")),
                  [&] {
                      hZiel.setDrawMode(kDrawModeNotXorPen);
                      hZiel.setDrawWidth(paintStyle.bWidthGroundMarker);
                      if (boPaintCurA) cursorMarks(hZiel, true);
                      if (boPaintCurB) cursorMarks(hZiel, false);
                      hZiel.setDrawMode(kDrawModeCopyPen);
                      subFFT_PaintCursText(hZiel);
                  });
}

void frmFFTchart::subFFT_PaintCursText(Canvas& c) {
    errorTrapVoid(TrapSite::form(QStringLiteral("subPaintCursText"), QStringLiteral("frmQVDarvo"),
                                 QStringLiteral("-")),
                  [&] {
        const double K = levelDivisor();
        const double nfft = double(lFftMaxIndex) + 1;
        const bool log = logScale();
        const int mode = displayMode();
        const double floorDb = 20 * log10Of(lFftFullScale / (K * dFftUnits)) - 50;
        const PlotRegion& I = layout.InfoColumn;
        const double x0 = roundHalfEven(I.lLeft + 0.01 * I.lWidth);
        const double y0 = roundHalfEven(0.6 * I.lHeight) + I.lTop;
        c.setDrawMode(kDrawModeCopyPen);
        c.setDrawWidth(1);
        c.FilledBox(x0, y0, x0 + roundHalfEven(0.98 * I.lWidth), I.lTop + 1, paintStyle.lColor[kColorSignalBackground]);
        c.setForeColor(paintStyle.lColor[kColorCursorA]);
        c.setFontSize(paintStyle.iFontSizeInfo);
        c.setCurrentX(x0);
        c.setCurrentY(y0);
        auto line = [&](const QString& text) {
            c.setCurrentX(x0);
            c.Print(text);
        };
        auto levelDb = [&](double S) { return 20 * log10Of(S / K); };
        const bool both = boFftViewSignalA && boFftViewSignalB;
        double P[2] = {0, 0}, Q[2] = {0, 0}, f[2] = {0, 0};
        auto block = [&](int k, int32_t b) {
            const double SA = at(dFftSpectrumA, b), SB = at(dFftSpectrumB, b);
            line(k == 0 ? QStringLiteral("Cursor 1:") : QStringLiteral("Cursor 2:"));
            const double T = b != 0 ? nfft * dFftTimestep / b : 0;
            f[k] = (T != 0 && std::isfinite(T)) ? 1 / std::abs(T) : 0;
            line(periodText(T));
            if ((mode == kModeA || mode == kModeAB) && boFftViewSignalA) {
                if (!log) {
                    P[k] = SA / K;
                    line(QStringLiteral("A: ") + voltText(P[k]));
                } else {
                    P[k] = std::max(levelDb(SA), floorDb);
                    line(QStringLiteral("A: ") + dbText(P[k], QStringLiteral("0.0dBV")));
                }
            }
            if ((mode == kModeB || mode == kModeAB) && boFftViewSignalB) {
                if (!log) {
                    Q[k] = SB / K;
                    line(QStringLiteral("B: ") + voltText(Q[k]));
                } else {
                    Q[k] = std::max(levelDb(SB), floorDb);
                    line(QStringLiteral("B: ") + dbText(Q[k], QStringLiteral("0.0dBV")));
                }
            }
            if ((mode == kModeAminusB || mode == kModeBminusA) && both) {
                const double sign = mode == kModeAminusB ? 1 : -1;
                if (!log) {
                    P[k] = sign * (SA - SB) / K;
                    line(voltText(P[k]));
                } else {
                    P[k] = sign * (levelDb(SA) - levelDb(SB));
                    line(dbText(P[k], QStringLiteral("0.0dB")));
                }
            }
        };
        block(0, lFftCursorA);
        c.setForeColor(paintStyle.lColor[kColorCursorB]);
        c.setFontSize(paintStyle.iFontSizeInfo);
        line(QString());
        block(1, lFftCursorB);
        c.setForeColor(textColorOn(paintStyle.lColor[kColorSignalBackground]));
        line(QString());
        line(QStringLiteral("Cursor 1-2"));
        const bool aColoured = (mode == kModeB || mode == kModeAB || mode == kModeAminusB) && boFftViewSignalA;
        c.setForeColor(paintStyle.lColor[aColoured ? kColorSignal1 : kColorSignal3]);
        auto diff = [&](double v) { return log ? dbText(v, QStringLiteral("0.0dB")) : voltText(v).trimmed(); };
        line(QStringLiteral("Div A:") + diff(P[0] - P[1]));
        if ((mode == kModeB || mode == kModeAB) && boFftViewSignalB) {
            c.setForeColor(paintStyle.lColor[kColorSignal2]);
            line(QStringLiteral("Div B:") + diff(Q[0] - Q[1]));
        }
        c.setForeColor(textColorOn(paintStyle.lColor[kColorSignalBackground]));
        line(QString());
        line(QStringLiteral("df:") + fncFreqToText(f[0] - f[1]));
    });
}

// ---------------------------------------------------------------- mouse

void frmFFTchart::drawBand(Canvas& c, int32_t from, int32_t to) {
    const PlotRegion& Z = layout.ZoomStrip;
    c.FilledBox(from, Z.lTop, to, Z.lTop + Z.lHeight, paintStyle.lColor[kColorZoomMask]);
}

void frmFFTchart::Picture1_MouseMove(int button, int shift, double X, double Y) {
    (void)shift;
    if (lFftHalf == 0 || !boFftComputed) return;
    errorTrapVoid(TrapSite::form(QStringLiteral("Picture1_MouseMove"), QStringLiteral("frmFFTchart"),
                                 QStringLiteral("-")),
                  [&] {
        Canvas& c = Picture1->canvas();
        const float scale = binScale();
        lFftCursorA_ScreenX = screenX(lFftCursorA);
        lFftCursorB_ScreenX = screenX(lFftCursorB);
        boFftTitleHover = false;
        const PlotRegion& Z = layout.ZoomStrip;
        const PlotRegion& T = layout.TitleStrip;
        const PlotRegion& S = layout.SignalArea;
        const bool levelWithZoom = Z.lTop <= Y && Y <= Z.lTop + Z.lHeight;
        const bool inZoom = Z.lLeft <= X && X <= Z.lLeft + Z.lWidth && levelWithZoom;
        if (inZoom || (bFftDragZoom == 1 && button == 0 && levelWithZoom)) {
            setPointer(Qt::CrossCursor);
            if (button == 1) {
                if (bFftDragZoom == 0) {
                    bFftDragZoom = 1;
                    lFftZoomBandFrom = round32(X);
                    lFftZoomBandTo = -1;
                } else {
                    c.setDrawMode(kDrawModeNotXorPen);
                    if (lFftZoomBandTo != -1) drawBand(c, lFftZoomBandFrom, lFftZoomBandTo);
                    lFftZoomBandTo = round32(X);
                    drawBand(c, lFftZoomBandFrom, lFftZoomBandTo);
                    c.setDrawMode(kDrawModeCopyPen);
                }
            } else if (bFftDragZoom != 1) {
                bFftDragZoom = 0;
            } else {
                bFftDragZoom = 0;
                lFftZoomBandTo = round32(X);
                const int32_t m = round32(Z.lWidth / 10.0);
                const int32_t lo = std::min(lFftZoomBandFrom, lFftZoomBandTo);
                const int32_t hi = std::max(lFftZoomBandFrom, lFftZoomBandTo);
                lFftStart = lo;
                lFftStop = hi - lo > m ? hi : lo + m;
                if (double(lFftStart) < S.lWidth / 200.0) lFftStart = 0;
                if (double(lFftHalf - lFftStop) < S.lWidth / 200.0 || lFftStop > lFftHalf - 1) lFftStop = lFftHalf - 1;
                subFFT_PaintGrafik(c, false);
            }
            return;
        }
        if (T.lLeft <= X && X <= T.lLeft + T.lWidth && T.lTop <= Y && Y <= T.lTop + T.lHeight) {
            setPointer(Qt::IBeamCursor);
            boFftTitleHover = true;
            return;
        }
        const double tol = 0.5 / 100 * lFftHalf;
        const bool level = S.lTop <= Y && Y <= S.lTop + S.lHeight;
        auto handle = [&](bool a) {
            int32_t& bin = a ? lFftCursorA : lFftCursorB;
            uint8_t& drag = a ? bFftDragCursorA : bFftDragCursorB;
            if (S.lLeft <= bin && bin <= S.lLeft + S.lWidth) {
                setPointer(Qt::SizeHorCursor);
                if (button == 1 && drag == 0) {
                    drag = 1;
                } else if (drag == 1) {
                    subFFT_PaintCursor(c, false, a, !a);
                    bin = lFftStart + round32(X / double(scale));
                    if (bin < 1) bin = 1;
                    if (bin < lFftStart) bin = lFftStart;
                    if (bin > lFftStop) bin = lFftStop;
                    subFFT_PaintCursor(c, false, a, !a);
                }
            }
            if (button != 1) drag = 0;
        };
        if (bFftDragCursorA == 1 ||
            (bFftDragCursorB == 0 && std::abs(X - lFftCursorA_ScreenX) <= tol && level)) {
            handle(true);
        } else if (bFftDragCursorB == 1 ||
                   (bFftDragCursorA == 0 && std::abs(X - lFftCursorB_ScreenX) <= tol && level)) {
            handle(false);
        } else {
            setPointer(Qt::ArrowCursor);
        }
    });
}

}  // namespace trevio
