/*
 * Settles everything one paint of the spectrum works from, then scales the canvas so that x counts
 * bins and y counts level units upward. openPage drives it: the source puts its state right, the
 * style is loaded for the target, computeLayout turns bins and full scale into rectangles, and
 * currentParams gathers the result into spectrum_. The order matters, because currentParams copies
 * layout and pens as they stand. finishPrint ends the document before it reloads the screen style.
 */
#include "display/plot/SpectrumFrame.h"

#include "core/ValueText.h"
#include "core/Waits.h"
#include "display/plot/PlotPicture.h"

namespace trevio {

namespace {

int32_t round32(double v) { return int32_t(roundHalfEven(v)); }

}  // namespace

SpectrumFrame::SpectrumFrame(PlotPicture& box, SpectrumSource& source) : PlotFrame(box), source_(source) {}

TrapSite SpectrumFrame::trapSite(const QString& procedure) const {
    // The page is the FFT chart's; the cursors' steps are logged under the
    // form whose cursor procedures they share.
    QString owner = QStringLiteral("frmFFTchart");
    // Differs from the default owner in the capital C alone, and is passed on exactly as spelled.
    if (procedure == QLatin1String("subFFTPaintGrafik")) owner = QStringLiteral("frmFFTChart");
    else if (procedure == QLatin1String("subFFT_PaintCursor") || procedure == QLatin1String("subPaintCursText"))
        owner = QStringLiteral("frmQVDarvo");
    return TrapSite::form(procedure, owner, QStringLiteral("-"));
}

void SpectrumFrame::loadStyle(bool boScreen) {
    PaintSetWindow w;
    w.windowName = QStringLiteral("frmFFTChart");
    w.sInstrumentInfo = QStringLiteral("-");
    w.plotTwips = box().sizeTwips();
    w.pens = PaintSetWindow::Pens::Fft;
    subPaintSet(style(), boScreen, w);
}

void SpectrumFrame::finishPrint(Canvas& c) {
    c.EndDoc();
    loadStyle(true);
}

SpectrumParams SpectrumFrame::currentParams(bool boprint) const {
    SpectrumParams p = source_.spectrumParams(boprint);
    p.layout = layout();
    p.bWidthTrace = style().bWidthTrace;
    p.bWidthGroundMarker = style().bWidthGroundMarker;
    p.iFontSizeLabel = style().iFontSizeLabel;
    return p;
}

// At 100 percent the signal area takes 80 percent of the page each way: a full scale of 100 gives
// a page height of 125, and 512 bins a width of 640. Both percentages are divisors and must not be
// zero.
void SpectrumFrame::computeLayout(const SpectrumParams& p) {
    const PaintStyle& style = this->style();
    PlotLayout& L = layout();
    L.bLayoutPercentY = style.bPageHeightPercent;
    L.bLayoutPercentX = style.bPageWidthPercent;
    const double hp = style.bPageHeightPercent, wp = style.bPageWidthPercent;
    L.lPageHeight = round32(hp / 80 * p.fullScale);
    L.lPageWidth = round32(wp / 80 * p.half);
    L.lPageTop = L.lPageHeight - round32(1 / hp * L.lPageHeight);
    L.lMarginX = round32(1 / wp * L.lPageWidth);
    L.sngPageBottom = float(L.lPageTop - L.lPageHeight);
    L.sngPageLeft = float(-L.lMarginX);
    L.SignalArea = {0, 0, p.half, p.fullScale};
    L.ZoomStrip = {p.fullScale + round32(0 / hp * L.lPageHeight), 0, p.half, round32(15.5 / hp * L.lPageHeight)};
    L.InfoColumn = {0, p.half + round32(0 / wp * L.lPageWidth), round32(18 / wp * L.lPageWidth),
                    round32(L.lPageHeight - 2.0 * L.lPageHeight / hp)};
    // With a page height of 125 the zoom strip runs from 100 to 119 and the info column up to 122,
    // which leaves the title strip 3 units.
    L.TitleStrip.lTop = L.ZoomStrip.lTop + L.ZoomStrip.lHeight;
    L.TitleStrip.lLeft = L.SignalArea.lLeft;
    L.TitleStrip.lWidth = L.SignalArea.lWidth;
    L.TitleStrip.lHeight = L.InfoColumn.lHeight - L.InfoColumn.lTop - L.TitleStrip.lTop;
}

void SpectrumFrame::openPage(Canvas& c, bool boprint) {
    subBusyOn();
    source_.preparePaint(boprint);
    style().bPageHeightPercent = 100;
    style().bPageWidthPercent = 100;
    loadStyle(!boprint);
    const SpectrumParams state = source_.spectrumParams(boprint);
    if (state.print) {
        // A standard exception from either call is dropped, so the page is still drawn.
        try {
            c.setOrientation(state.orientation);
            c.setFontTransparent(true);
        } catch (const std::exception&) {
        }
    }
    computeLayout(state);
    spectrum_ = currentParams(boprint);
    params_ = spectrum_;
    const SpectrumParams& p = spectrum_;
    const PlotLayout& L = layout();
    c.setDrawMode(kDrawModeCopyPen);
    c.setDrawStyle(kDrawStyleSolid);
    c.setFontName(style().sFontName.trimmed());
    if (!p.print) c.Cls();

    double x1 = -L.lMarginX, y1 = L.lPageTop, x2 = L.lPageWidth - L.lMarginX, y2 = L.lPageTop - L.lPageHeight;
    // With a width of 640 and a margin of 6, the extra 5 percent moves the left edge from -6 to
    // -38.
    if (p.print && p.orientation == 1) x1 -= 0.05 * (x2 - x1);
    if (p.print && p.orientation == 2) y1 += 0.05 * (y1 - y2);
    c.Scale(x1, y1, x2, y2);
}

}  // namespace trevio
