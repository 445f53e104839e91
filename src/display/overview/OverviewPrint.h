// The settings overview panel procedure subPaintSettings (its frame: the
// send guard, the rebuilt overview text, then the printed block or the
// control refresh, and its error trap), the print path that puts the
// overview and the notes under their headings onto a printed page, and the
// page layout that a printing plot routine gives that block: orientation,
// scale, the block's corner lPrnBlockX / lPrnBlockY, and the page of its own.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "display/canvas/Canvas.h"
#include "model/ModelDescription.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// What the print path reads besides the two texts.
struct OverviewPrintOptions {
    bool boPrnSettings = false;  // print the overview
    bool boPrnNotes = false;     // print the notes
    int32_t lPrnBlockX = 0;      // left edge of the block, in the page's scale units
    int32_t lPrnBlockY = 0;      // top of the block
    int16_t iFontSizeInfo = 10;  // the paint style's info font size (10 with the printer style)
    int16_t iLanguageOffset = 2000;
};

// The print options of the program settings and the language, with the
// block's corner and the font size that the plot routine gives.
OverviewPrintOptions globalPrintOptions(int32_t lPrnBlockX, int32_t lPrnBlockY, int16_t iFontSizeInfo);

// The print path: font size, print position at the block's corner, then the
// overview under the bold heading "Settings overview:" (text 106) followed by
// one empty line, when its text without its outer blanks is longer than 3
// characters and boPrnSettings is set; then the notes under "Notes:" (text
// 105) by the same test with boPrnNotes. Each line break of a text (CR LF, CR
// or LF) ends a printed line, which starts again at lPrnBlockX; other
// characters below code 14 are dropped. No page or document is begun or ended. A heading missing from the
// string table throws ProcError 326; failures of the target pass through.
void printOverviewBlock(Canvas& hZiel, const QString& settingsText, const QString& notesText,
                        const OverviewPrintOptions& options);

// --- The printed page ----------------------------------------------------

// The plot page's corners in logical units (the standard page: x −50 at its
// left edge to 4950 at its right edge, y 2533 at its top to −26 at its bottom).
struct PlotPage {
    double x1 = -50, y1 = 2533, x2 = 4950, y2 = -26;
};

// Where a printing plot routine puts the settings and notes block.
struct PrintPageLayout {
    int orientation = kOrientationPortrait;  // of the printed pages
    // The printer's scale: (left, top) to (right, bottom).
    double left = 0, top = 0, right = 0, bottom = 0;
    int32_t lPrnBlockX = 0, lPrnBlockY = 0;
    // The block goes under or beside the plot on its page, or on a page of its
    // own after it; with neither the printout is the plot alone.
    bool blockOnPlotPage = false;
    bool blockOnOwnPage = false;
};

// The layout of a printout: bPrnOrientation 1 portrait, any other value
// landscape. With the block on the plot's page (boPrnTwoPages off and one of
// the print options on) the page grows by 60 % of the plot page's height below
// the plot (portrait, block at 0 / bottom) or by 60 % of its width to its right
// (landscape, block at right / top); otherwise the block's corner is the plot
// page's top-left corner. Every page has 5 % of the plot page's width as extra
// margin on the left (portrait) or 5 % of its height on top (landscape).
PrintPageLayout printPageLayout(uint8_t bPrnOrientation, bool boPrnTwoPages, bool boPrnSettings,
                                bool boPrnNotes, const PlotPage& page = {});

// Sets the printer's orientation and scale for the page of the layout; the
// plot routine draws its plot after it.
void beginPrintedPage(Canvas& printer, const PrintPageLayout& layout);

// Completes a printout after the plot is drawn: the block onto the plot's
// page, or the plot's document ended and the block printed after it (a page
// of its own), and the document ended. printBlock prints the block (the
// print call of subPaintSettings); it is not called when the layout has no
// block.
void completePrintedPage(Canvas& printer, const PrintPageLayout& layout, const std::function<void()>& printBlock);

// --- The panel procedure ---------------------------------------------------

// What subPaintSettings reads and writes of its window.
struct OverviewWindow {
    ModelId model;
    const SettingsRecord& record;
    QString& TxtBoxSettings;  // the text of the overview box
    bool& boSendingSettings;  // the settings-send guard
    bool& boOutOfRange;       // the instrument's out-of-range report
    const QString& sInstrumentInfo;  // context of the error-log entry
};

// The printing call: the printer, the notes and the print options.
struct OverviewPrintRequest {
    Canvas& hZiel;
    QString TxtBoxNotes;
    OverviewPrintOptions options;
};

// subPaintSettings: sets the send guard, empties the overview box and writes
// the overview text into it, then prints the block (print given, the call
// with boprint True) or runs refreshControls (the control refresh; nothing
// when empty), and clears boOutOfRange and the guard. Any failure on the way
// clears both, is logged and shown as "Error in procedure subPaintSettings of
// Formular " and the window's name, and leaves the box with the text built
// so far; the result is then false.
bool subPaintSettings(const OverviewWindow& window, const OverviewPrintRequest* print,
                      const std::function<void()>& refreshControls);

}  // namespace trevio
