/*
 * Fills a window's plot style in one pass: pen widths first, then the colours of the current
 * scheme, then the font and, for the screen, a text scale with its font sizes. The order matters
 * because an error thrown by a helper ends the load inside the trap, and the steps after it leave
 * their fields as they were. Choosing a readable text colour is a separate calculation that reads
 * no shared state.
 */
#include "display/canvas/PaintStyle.h"

#include <cmath>

#include "core/ErrorTrap.h"

namespace trevio {

namespace {

// The tables below fill these fields by position and all have one type, so a changed order here
// would silently swap widths.
struct PenWidths {
    uint8_t centreLine, grid, trace, frame, groundMarker, triggerMarker;
};
constexpr PenWidths kScreenWidths{1, 1, 1, 1, 3, 3};
constexpr PenWidths kPrinterWidths{6, 4, 4, 8, 16, 16};
constexpr PenWidths kFftScreenWidths{1, 1, 1, 1, 2, 3};
constexpr PenWidths kFftPrinterWidths{6, 4, 4, 8, 8, 16};

constexpr int16_t kScreenFontSize = 7;
constexpr int16_t kPrinterLabelFontSize = 9;
constexpr int16_t kPrinterInfoFontSize = 10;

// The reference plot box of text scale 1, in twips.
constexpr double kReferenceWidth = 8000;
constexpr double kReferenceHeight = 7000;

void setWidths(PaintStyle& style, const PenWidths& w) {
    style.bWidthCentreLine = w.centreLine;
    style.bWidthGrid = w.grid;
    style.bWidthTrace = w.trace;
    style.bWidthFrame = w.frame;
    style.bWidthGroundMarker = w.groundMarker;
    style.bWidthTriggerMarker = w.triggerMarker;
}

// Slot k of the current scheme's screen or printer list, for k = 0..13; the
// scheme index is tested before every read.
void copyColors(PaintStyle& style, bool screen) {
    // A bad scheme index throws on the first pass, before any colour is overwritten.
    for (int k = 0; k < kColorSlotsUsed; ++k) {
        const int16_t scheme = g().iColorScheme;
        if (scheme < 0 || scheme >= kColorSchemes) throw ProcError(9, QStringLiteral("Subscript out of range"));
        const ColorScheme& s = g().ColorSchemeTable[std::size_t(scheme)];
        style.lColor[std::size_t(k)] = screen ? s.lScreenColor[std::size_t(k)] : s.lPrinterColor[std::size_t(k)];
    }
}

// 7 points, or the integer part of 7 x the text scale above 1.
int16_t screenFontSize(double textScale) {
    // The negated test also sends a NaN scale to 7 points. A scale of 1.5 gives 10.5, cut to 10.
    if (!(textScale > 1)) return kScreenFontSize;
    const double size = std::floor(textScale * kScreenFontSize);
    if (size > INT16_MAX) throw ProcError(6, QStringLiteral("Overflow"));
    return int16_t(size);
}

// One sRGB channel (0..255) in linear light.
double linearChannel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

ColorValue textColorOn(ColorValue background) {
    const double luminance = 0.2126 * linearChannel(background & 0xFF) +
                             0.7152 * linearChannel((background >> 8) & 0xFF) +
                             0.0722 * linearChannel((background >> 16) & 0xFF);
    // Contrast ratios (L1 + 0.05) / (L2 + 0.05) against white (1) and black (0).
    const double onWhite = 1.05 / (luminance + 0.05);
    const double onBlack = (luminance + 0.05) / 0.05;
    // White wins below a luminance of about 0.179. Pure blue (0.0722) gives about 8.6 against 2.4,
    // so white; a tie goes to black.
    return onWhite > onBlack ? ColorValue(0xFFFFFF) : ColorValue(0);
}

PlotButtonsEnabled subPaintSet(PaintStyle& style, bool boScreen, const PaintSetWindow& window) {
    PlotButtonsEnabled buttons;
    // Set ahead of the trap, so a failed load still returns them.
    buttons.Command3 = !window.boViewOnly;
    buttons.Command8 = true;
    buttons.Command11 = true;
    const TrapSite site = TrapSite::form(QStringLiteral("subPaintSet"), window.windowName, window.sInstrumentInfo);
    errorTrapVoid(site, [&] {
        if (!boScreen) {
            setWidths(style, window.pens == PaintSetWindow::Pens::Fft ? kFftPrinterWidths : kPrinterWidths);
            copyColors(style, false);
            style.sFontName = QStringLiteral("Courier New");
            style.iFontSizeLabel = kPrinterLabelFontSize;
            style.iFontSizeInfo = kPrinterInfoFontSize;
            // Paper sizes are fixed, so dTextScale keeps its earlier value.
            return;
        }
        setWidths(style, window.pens == PaintSetWindow::Pens::Fft ? kFftScreenWidths : kScreenWidths);
        copyColors(style, true);
        style.sFontName = QStringLiteral("Courier New");
        const auto height = float(window.plotTwips.height());
        const auto width = float(window.plotTwips.width());
        style.dTextScale = double(height) / kReferenceHeight;
        // The tighter side decides: 16000 x 10500 twips gives 2.0 and 1.5, so 1.5 is kept.
        if (double(width) / kReferenceWidth < style.dTextScale) style.dTextScale = double(width) / kReferenceWidth;
        style.iFontSizeLabel = screenFontSize(style.dTextScale);
        style.iFontSizeInfo = screenFontSize(style.dTextScale);
    });
    return buttons;
}

}  // namespace trevio
