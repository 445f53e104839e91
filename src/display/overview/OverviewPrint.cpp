#include "display/overview/OverviewPrint.h"

#include <cmath>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "display/overview/OverviewText.h"
#include "link/EthCommon.h"  // trimBlanks: the texts are measured without their blanks

namespace trevio {

namespace {

constexpr int kTextSettingsHeading = 106;  // "Settings overview:"
constexpr int kTextNotesHeading = 105;     // "Notes:"

// Ends the printed line: the position goes one line of the current font down.
void endLine(Canvas& c) { c.Print(QString(), LineEnd::End); }

// Prints a text by the block's line rule: a line break (CR LF, CR or LF
// alone) ends the line and the next one starts at x; characters above code
// 13 are printed at the position; the other control characters (TAB, ...)
// are dropped. Runs of printed characters go out as one text, which leaves
// the position where printing them one by one would.
void printByLineRule(Canvas& c, const QString& text, double x) {
    QString run;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar ch = text[i];
        if (ch.unicode() == 13 || ch.unicode() == 10) {
            // CR LF is one line break.
            if (ch.unicode() == 13 && i + 1 < length && text[i + 1].unicode() == 10) ++i;
            c.Print(run, LineEnd::End);
            run.clear();
            c.setCurrentX(x);
        } else if (ch.unicode() > 13) {
            run += ch;
        }
    }
    if (!run.isEmpty()) c.Print(run, LineEnd::Stay);
}

// A heading in bold at the block's left edge, its line ended, then bold off
// and the position back at the left edge.
void printHeading(Canvas& c, const QString& heading, double x) {
    c.setFontBold(true);
    c.setCurrentX(x);
    c.Print(heading, LineEnd::End);
    c.setFontBold(false);
    c.setCurrentX(x);
}

}  // namespace

OverviewPrintOptions globalPrintOptions(int32_t lPrnBlockX, int32_t lPrnBlockY, int16_t iFontSizeInfo) {
    OverviewPrintOptions o;
    o.boPrnSettings = g().boPrnSettings;
    o.boPrnNotes = g().boPrnNotes;
    o.lPrnBlockX = lPrnBlockX;
    o.lPrnBlockY = lPrnBlockY;
    o.iFontSizeInfo = iFontSizeInfo;
    o.iLanguageOffset = g().iLanguageOffset;
    return o;
}

void printOverviewBlock(Canvas& hZiel, const QString& settingsText, const QString& notesText,
                        const OverviewPrintOptions& options) {
    const double x = options.lPrnBlockX;
    hZiel.setFontSize(options.iFontSizeInfo);
    hZiel.setCurrentY(options.lPrnBlockY);
    hZiel.setCurrentX(x);

    if (trimBlanks(settingsText).size() > 3 && options.boPrnSettings) {
        printHeading(hZiel, requireResString(options.iLanguageOffset + kTextSettingsHeading), x);
        printByLineRule(hZiel, settingsText, x);
        // The overview ends with a line end, so this leaves one empty line.
        endLine(hZiel);
    }
    if (trimBlanks(notesText).size() > 3 && options.boPrnNotes) {
        printHeading(hZiel, requireResString(options.iLanguageOffset + kTextNotesHeading), x);
        printByLineRule(hZiel, notesText, x);
    }
}

PrintPageLayout printPageLayout(uint8_t bPrnOrientation, bool boPrnTwoPages, bool boPrnSettings,
                                bool boPrnNotes, const PlotPage& page) {
    PrintPageLayout l;
    const bool portrait = bPrnOrientation == 1;
    l.orientation = portrait ? kOrientationPortrait : kOrientationLandscape;
    l.blockOnPlotPage = !boPrnTwoPages && (boPrnSettings || boPrnNotes);
    l.blockOnOwnPage = boPrnTwoPages;

    const double width = page.x2 - page.x1;
    const double height = page.y1 - page.y2;
    // The plot page with its extra margin: on the left in portrait, on top in
    // landscape.
    l.left = portrait ? page.x1 - 0.05 * width : page.x1;
    l.top = portrait ? page.y1 : page.y1 + 0.05 * height;
    l.right = page.x2;
    l.bottom = page.y2;
    double blockX = page.x1, blockY = page.y1;
    if (l.blockOnPlotPage) {
        if (portrait) {
            // 60 % of the page's height below the plot, the block under the
            // left edge of the signal area.
            l.bottom = page.y2 - double(float(0.6 * height));
            blockX = 0;
            blockY = page.y2;
        } else {
            // 60 % of the page's width right of the plot.
            l.right = page.x2 + double(float(0.6 * width));
            blockX = page.x2;
            blockY = page.y1;
        }
    }
    l.lPrnBlockX = int32_t(std::lround(blockX));
    l.lPrnBlockY = int32_t(std::lround(blockY));
    return l;
}

void beginPrintedPage(Canvas& printer, const PrintPageLayout& layout) {
    printer.setOrientation(layout.orientation);
    printer.Scale(layout.left, layout.top, layout.right, layout.bottom);
}

void completePrintedPage(Canvas& printer, const PrintPageLayout& layout, const std::function<void()>& printBlock) {
    if (layout.blockOnOwnPage) {
        // The plot's document ends first; the block's output starts the next page.
        printer.EndDoc();
        if (printBlock) printBlock();
    } else if (layout.blockOnPlotPage) {
        if (printBlock) printBlock();
    }
    printer.EndDoc();
}

bool subPaintSettings(const OverviewWindow& w, const OverviewPrintRequest* print,
                      const std::function<void()>& refreshControls) {
    const TrapSite site = TrapSite::form(QStringLiteral("subPaintSettings"),
                                         model(w.model).errorName(QStringLiteral("subPaintSettings")),
                                         w.sInstrumentInfo);
    TrapSteps steps;
    steps.beforeLog = [&w] {
        w.boOutOfRange = false;
        w.boSendingSettings = false;
    };
    return errorTrapSteps(site, [&] {
        w.boSendingSettings = true;
        w.TxtBoxSettings.clear();
        appendOverviewText(w.TxtBoxSettings, w.model, w.record);
        if (print) {
            printOverviewBlock(print->hZiel, w.TxtBoxSettings, print->TxtBoxNotes, print->options);
        } else if (refreshControls) {
            refreshControls();
        }
        w.boOutOfRange = false;
        w.boSendingSettings = false;
    }, steps);
}

}  // namespace trevio
