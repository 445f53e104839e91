// The frame of the FFT window's plot: the FFT window's trap sites and pen
// set, the window's state as the spectrum's paint value (the paint value of
// every plot with the spectra and the state that draws them), built once per
// paint, and opening the spectrum's page on the plot box or the printer.
#pragma once

#include <QString>

#include <cstdint>

#include "display/canvas/Canvas.h"
#include "display/canvas/PaintParams.h"
#include "display/plot/PlotFrame.h"
#include "display/columns/SpectrumColumns.h"

namespace trevio {

class PlotPicture;

// The paint value of the spectrum: the page, the zoom window (the zoomed
// bins, in signal-area units) and the pens of a plot paint, with what only
// the spectrum reads.
struct SpectrumParams : PaintParams {
    SpectrumValues values;
    bool hasA = false, hasB = false;  // the traces present
    int mode = 2;                     // 0 A, 1 B, 2 A and B, 3 A − B, 4 B − A
    bool log = false;
    int32_t half = 0;          // the spectrum's last bin: the signal area's width
    double nfft = 0;           // the transform length
    double levelDivisor = 1;   // the level texts' divisor
    double timestep = 0;       // between samples
    int32_t fullScale = 100;   // the signal area's height
    double units = 100;        // vertical units of one magnitude unit
    double dcA = 0, dcB = 0, peakA = 0, peakB = 0;
    int32_t peakBinA = 0, peakBinB = 0;
    bool print = false;
    int orientation = 1;  // of a printed page
};

// What the spectrum's frame reads of its window: the spectra and the state
// that draws them, and where a chosen zoom window goes.
class SpectrumSource {
public:
    virtual ~SpectrumSource() = default;
    // Puts the state right for a paint on the target: the zoomed bins cut to
    // the spectrum, the full scale from the present traces' peaks, the modes
    // the present traces offer.
    virtual void preparePaint(bool boprint) = 0;
    // The spectra and the state as they stand now, the zoomed bins as the
    // zoom window; the page and the pens are the frame's.
    virtual SpectrumParams spectrumParams(bool boprint) const = 0;
    // The zoomed bins chosen.
    virtual void zoomTo(int32_t from, int32_t to) = 0;
};

class SpectrumFrame : public PlotFrame {
public:
    SpectrumFrame(PlotPicture& box, SpectrumSource& source);

    TrapSite trapSite(const QString& procedure) const override;
    void loadStyle(bool boScreen) override;
    // The document ended, the screen's pens loaded again.
    void finishPrint(Canvas& hZiel) override;

    // The paint value as the window's state stands now, on the page of the
    // last paint, with the style's pens.
    SpectrumParams currentParams(bool boprint) const;
    // The paint value of the paint in progress (or of the last one), built
    // once when its page was opened.
    const SpectrumParams& spectrumParams() const { return spectrum_; }

    // Opens a paint on its target: the busy pointer, the window's state put
    // right, the style of the target, on the printer its orientation and
    // text without a background, the page laid out over the spectrum's bins
    // and full scale, the drawing state, the plot box cleared, the scale of
    // the screen or of the printed page, and the paint value of the paint.
    void openPage(Canvas& hZiel, bool boprint);

private:
    void computeLayout(const SpectrumParams& p);

    SpectrumSource& source_;
    SpectrumParams spectrum_;
};

}  // namespace trevio
