// The pens, colours and fonts with which a window draws its plots, cursors
// and printed settings, and the one loader that fills them for the screen or
// the printer (subPaintSet) in every instrument window.
#pragma once

#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>

#include "core/Global.h"

namespace trevio {

struct PaintStyle {
    uint8_t bWidthCentreLine = 0;     // horizontal centre line of the signal area
    uint8_t bWidthGrid = 0;           // grid lines
    uint8_t bWidthTrace = 0;          // traces
    uint8_t bWidthFrame = 0;          // frames of the plot regions
    uint8_t bWidthGroundMarker = 0;   // 0 V markers and cursor lines
    uint8_t bWidthTriggerMarker = 0;  // trigger cross
    uint8_t bPageHeightPercent = 0;   // set by the plot routines, not by the loader
    uint8_t bPageWidthPercent = 0;
    std::array<ColorValue, kColorSlotsUsed> lColor{};  // by ColorSlot
    QString sFontName;
    int16_t iFontSizeLabel = 0;  // trace labels and the plot title
    int16_t iFontSizeInfo = 0;   // info column, cursor readout, printed settings
    double dTextScale = 0;       // plot box against 8000 x 7000 twips; screen loads only
};

// The colour of the plot's plain texts (title, info column, cursor readout)
// on a background: black or white, whichever contrasts more with it by
// relative luminance, so that a text stays readable on a light, a dark, a
// near-black or a dark-blue scheme alike.
ColorValue textColorOn(ColorValue background);

// What the loader needs of its window.
struct PaintSetWindow {
    QString windowName;       // the window's name in the error text ("frmQVDarvo")
    QString sInstrumentInfo;  // context of the error entry
    bool boViewOnly = false;
    QSizeF plotTwips;         // outer size of the plot box Picture2, in twips
    // The pen set: the instrument windows' or the FFT window's, whose cursor
    // pen (bWidthGroundMarker) is 2 on the screen and 8 on paper.
    enum class Pens { Instrument, Fft } pens = Pens::Instrument;
};

// The toolbar buttons that act on a painted plot and that the load enables;
// the window enables them (a false one is left as it is).
struct PlotButtonsEnabled {
    bool Command3 = false;   // Store data: not in a view-only window
    bool Command8 = false;   // Print
    bool Command11 = false;  // copy the plot to the clipboard
};

// Loads the style for the plot box (boScreen true) or the printer (false)
// from the current colour scheme. A failure (a scheme index outside the
// table) is logged and shown as "Error in procedure subPaintSet of Formular "
// and the window's name; the fields loaded before it keep their new values.
// The buttons are given back in every case.
PlotButtonsEnabled subPaintSet(PaintStyle& style, bool boScreen, const PaintSetWindow& window);

}  // namespace trevio
