// The spectra of the FFT window's plot as plain data, their heights (linear
// or logarithmic, one trace or the difference of both) and their runs of
// bins drawn onto a canvas. A long spectrum reaches a raster target per
// device column: the first, last, least and greatest bin of each column,
// which gives the pixels of every bin drawn on its own; the recording keeps
// every bin.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/Global.h"

namespace trevio {

class Canvas;

// Bin k of a spectrum; a bin past its end (or before it) reads as 0.
double binValue(std::span<const double> v, int64_t k);
// log10 of a value; one below 1e-10 counts as that of 1e-10.
double spectrumLog10(double v);

// The magnitude spectra, bins 0 ..; a bin past a spectrum's end reads as 0.
struct SpectrumValues {
    std::span<const double> a, b;
};

// The drawn trace: A, B, A − B or B − A.
enum class SpectrumTrace { A, B, AminusB, BminusA };

// How a bin's height comes from the spectra, in magnitude units above the
// lower edge (never below 0).
struct SpectrumHeights {
    SpectrumTrace trace = SpectrumTrace::A;
    bool log = false;
    // The full scale in magnitude units (the logarithmic scale's reference):
    // the window's full scale over its units.
    double fullScale = 0;
};

// The height of bin k.
double spectrumHeight(const SpectrumValues& v, const SpectrumHeights& h, int32_t k);

// One run of bins from .. to of a region: bin k at x = left + s·(k − x0)
// and y = top + f·height, both taken to float, as one point run.
struct SpectrumRun {
    double left = 0, top = 0;
    double f = 1;
    double x0 = 0, s = 1;
    int32_t from = 0, to = -1;
    ColorValue color = 0;
};

// What the runs of one paint share: the device columns of a run's bins and
// the extremes of their values, found once for the runs over the same bins,
// columns and trace (the zoom strip's and the unzoomed signal area's). It
// serves one paint of unchanged spectra.
class SpectrumColumnMemo {
public:
    struct Column {
        int64_t first, end;  // bins first .. end − 1
        bool whole;          // every bin a finite number: lo and hi hold
        double lo, hi;       // the least and greatest value that orders the heights
    };
    struct Entry {
        SpectrumTrace trace;
        bool log;
        int32_t from, to;
        double left, x0, s, columnLeft, sx;
        std::vector<Column> columns;
    };
    std::vector<Entry> entries;
};

// Draws the run: per device column on a target that draws point runs by
// columns, else a point per bin.
void drawSpectrumRun(Canvas& c, const SpectrumValues& v, const SpectrumHeights& h, const SpectrumRun& run,
                     SpectrumColumnMemo* memo = nullptr);

}  // namespace trevio
