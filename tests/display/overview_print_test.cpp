// Printing the settings overview and the notes: the block on a recording
// (lines, bold headings, size, both languages, the notes rule), the page
// layout of a printout, the panel procedure's frame and trap, and whole
// printouts into PDF files (portrait, landscape, a page of its own).
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

#include "core/ErrorLog.h"
#include "core/Global.h"
#include "core/ValueText.h"
#include "display/overview/OverviewPrint.h"
#include "display/overview/OverviewText.h"
#include "display/canvas/PainterCanvas.h"
#include "display/canvas/RecordingCanvas.h"
#include "support/ModelParams.h"
#include "support/PdfPages.h"
#include "support/PrintedLines.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

// A landscape plot page with room on its right, as the plot routine scales it.
void landscapeScale(Canvas& c) { c.Scale(-50, 2660.95, 7950, -26); }

// Builds the print options by hand, without the program's globals. The information font size is
// fixed at 10, so tests can tell it from a size set on the canvas before. The default language
// offset of 2000 gives the English headings; GermanHeadings passes 1000 instead.
OverviewPrintOptions options(bool settings, bool notes, int32_t x, int32_t y, int16_t language = 2000) {
    OverviewPrintOptions o;
    o.boPrnSettings = settings;
    o.boPrnNotes = notes;
    o.lPrnBlockX = x;
    o.lPrnBlockY = y;
    o.iFontSizeInfo = 10;
    o.iLanguageOffset = language;
    return o;
}

// Three lines, the middle one empty, and a CR LF at the end. On paper that final CR LF shows up as
// one more empty line before the notes heading, so this text takes four printed lines.
const QString kOverview = QStringLiteral("TB A:1.0ms\r\n\r\nCH1:500.0mV +DC Probe:10 YPos:0.00 BW Limit OFF\r\n");

TEST(OverviewPrintBlock, BothBlocksLineByLineAtTheBlockEdge) {
    RecordingCanvas c;
    landscapeScale(c);
    // A size other than the 10 in the options, so the size checks below can pass only if the block
    // sets its own.
    c.setFontSize(7);
    // CR LF, LF alone and CR alone each end one line; a tab is dropped.
    printOverviewBlock(c, kOverview, QStringLiteral("Probe on TP3\r\nsecond\tline\nrun on\rend\r\n  last  "),
                       options(true, true, 4950, 2533));
    // Eleven lines: one heading, four from the overview, the notes heading, and five from the
    // notes. The tab goes without a blank in its place, while the blanks around the last line are
    // kept.
    const auto lines = printedLines(c);
    EXPECT_EQ(textsOf(lines), QStringList({"Settings overview:", "TB A:1.0ms", "",
                                           "CH1:500.0mV +DC Probe:10 YPos:0.00 BW Limit OFF", "", "Notes:",
                                           "Probe on TP3", "secondline", "run on", "end", "  last  "}));
    // ASSERT ends the test here when the count is wrong, so lines[0] and lines[1] exist for the
    // step below.
    ASSERT_EQ(lines.size(), 11u);
    // Every line starts at the block's left edge, the first at its top; the
    // block grows downward one text line at a time.
    const double step = lines[1].y - lines[0].y;
    // The scale runs from 2660.95 at the top to -26 at the bottom, so moving down the page makes y
    // smaller and the step is negative.
    EXPECT_LT(step, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(lines[i].x, 4950);
        // The expected y is worked out by multiplication and may differ from the canvas position
        // by rounding, hence a tolerance instead of an exact match.
        EXPECT_NEAR(lines[i].y, 2533 + double(i) * step, 1e-6);
        EXPECT_EQ(lines[i].size, 10);
        // Index 0 is the settings heading. Four overview lines follow at 1 to 4, which puts the
        // notes heading at 5.
        EXPECT_EQ(lines[i].bold, i == 0 || i == 5);
    }
    // The last notes line is not ended.
    EXPECT_FALSE(c.calls().back().flag);
    // The block leaves its own font size set on the canvas but switches bold off again, so
    // whatever is printed next comes out at size 10 in normal weight.
    EXPECT_EQ(c.FontSize(), 10);
    EXPECT_FALSE(c.FontBold());
}

TEST(OverviewPrintBlock, GermanHeadings) {
    RecordingCanvas c;
    landscapeScale(c);
    printOverviewBlock(c, kOverview, QStringLiteral("Messung 3\r\n"), options(true, true, 4950, 2533, 1000));
    const QStringList texts = textsOf(printedLines(c));
    // Seven lines: heading, four overview lines, heading, one notes line. The CR LF that ends the
    // notes adds no empty line, unlike the one that ends the overview text.
    ASSERT_EQ(texts.size(), 7);
    EXPECT_EQ(texts[0], QStringLiteral("Geräteeinstellungen als Übersicht:"));
    EXPECT_EQ(texts[5], QStringLiteral("Notizen:"));
    EXPECT_EQ(texts[6], QStringLiteral("Messung 3"));
}

// Notes are printed when more than three characters remain after the outer blanks are trimmed. CR
// and LF count as characters and are not trimmed, so "ab" is left out while "ab" with a CR LF has
// four and is printed.
TEST(OverviewPrintBlock, NotesRule) {
    struct Case {
        const char* notes;
        QStringList printed;  // after the heading, empty when the notes are not printed
    };
    const Case cases[] = {
        {"-\r\n", {}},                      // the notes box's initial text, three characters
        {"-", {}},                          // what a loaded file brings for empty notes
        {"ab", {}},                         // a two-letter word
        {"  abc  ", {}},                    // three characters once the blanks are trimmed
        {"       ", {}},                    // blanks only
        {"ab\r\n", {"Notes:", "ab"}},       // four characters
        {"abcd", {"Notes:", "abcd"}},
        {"\r\n\r\n", {"Notes:", "", ""}},    // two empty lines, four characters
        {"a\rbc\td", {"Notes:", "a", "bcd"}},  // a CR alone ends the line, a TAB is dropped
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.notes);
        // A new canvas for each case, so the recorded lines belong to that case alone. With the
        // settings option off, an empty list means that the notes heading is left out as well.
        RecordingCanvas c;
        landscapeScale(c);
        printOverviewBlock(c, kOverview, QString::fromLatin1(cs.notes), options(false, true, 0, -26));
        EXPECT_EQ(textsOf(printedLines(c)), cs.printed);
    }
}

TEST(OverviewPrintBlock, OnlyNotesPutTheirHeadingAtTheCorner) {
    RecordingCanvas c;
    // The portrait scale with room below the plot: the bottom lies at -1561.4 and the block starts
    // at y -26. With no settings part before it, the notes heading must stand exactly on that
    // corner, without an empty line above.
    c.Scale(-300, 2533, 4950, -1561.4);
    printOverviewBlock(c, kOverview, QStringLiteral("Note text\r\n"), options(false, true, 0, -26));
    const auto lines = printedLines(c);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Notes:");
    EXPECT_TRUE(lines[0].bold);
    EXPECT_DOUBLE_EQ(lines[0].x, 0);
    EXPECT_DOUBLE_EQ(lines[0].y, -26);
}

// With both options off the block still sets the font size and moves to its corner. The move
// leaves no entry in the recording, so the position is read from the canvas.
TEST(OverviewPrintBlock, BothOptionsOffSetsOnlyTheSize) {
    RecordingCanvas c;
    landscapeScale(c);
    printOverviewBlock(c, kOverview, QStringLiteral("Some notes\r\n"), options(false, false, 4950, 2533));
    EXPECT_EQ(c.describeAll(), QStringList({"Scale -50 2660.95 7950 -26", "FontSize 10"}));
    EXPECT_DOUBLE_EQ(c.CurrentX(), 4950);
    EXPECT_DOUBLE_EQ(c.CurrentY(), 2533);
}

TEST(OverviewPrintBlock, BoldOnlyAroundTheHeadings) {
    RecordingCanvas c;
    landscapeScale(c);
    printOverviewBlock(c, kOverview, QStringLiteral("Some notes"), options(true, true, 4950, 2533));
    // Bold goes on and off once per heading, after the size is set. A bold switch left on would
    // carry over into the lines below the heading.
    EXPECT_EQ(c.describe({CanvasOp::FontSize, CanvasOp::FontBold}),
              QStringList({"FontSize 10", "FontBold 1", "FontBold 0", "FontBold 1", "FontBold 0"}));
}

TEST(OverviewPrintBlock, GlobalOptionsFollowTheProgramSettings) {
    // The global settings are shared by the tests in this program. They are reset before use, so
    // values from an earlier test don't count, and again at the end, so the German offset and the
    // options don't reach a later one.
    resetGlobal();
    g().boPrnSettings = false;
    g().boPrnNotes = true;
    g().iLanguageOffset = 1000;
    const OverviewPrintOptions o = globalPrintOptions(4950, 2533, 10);
    EXPECT_FALSE(o.boPrnSettings);
    EXPECT_TRUE(o.boPrnNotes);
    EXPECT_EQ(o.lPrnBlockX, 4950);
    EXPECT_EQ(o.lPrnBlockY, 2533);
    EXPECT_EQ(o.iFontSizeInfo, 10);
    RecordingCanvas c;
    landscapeScale(c);
    // The options read from the globals go through a real printout too: offset 1000 gives the
    // German heading, and the settings part stays away.
    printOverviewBlock(c, kOverview, QStringLiteral("Notiz 1\r\n"), o);
    EXPECT_EQ(textsOf(printedLines(c)), QStringList({"Notizen:", "Notiz 1"}));
    resetGlobal();
}

// --- The page layout ------------------------------------------------------------

TEST(PrintLayout, BlockBelowBesideOrOnAPageOfItsOwn) {
    // The first fields are the arguments of printPageLayout, the others its expected result: the
    // scale's four edges, the block's corner, and which page takes the block.
    struct Case {
        const char* name;
        uint8_t orientation;
        bool twoPages, settings, notes;
        int expOrientation;
        double left, top, right, bottom;
        int32_t x, y;
        bool onPlotPage, ownPage;
    };
    // Room for the block comes from stretching the scale: portrait moves the bottom from -26 to
    // -1561.4, landscape moves the right edge from 4950 to 7950. Without a block on the plot page
    // the scale keeps the small edges and the corner is -50, 2533. The two-page flag alone asks
    // for an own page, even with both options off, as the second own-page case shows.
    const Case cases[] = {
        {"portrait, same page", 1, false, true, false, kOrientationPortrait, -300, 2533, 4950, -1561.4, 0, -26, true,
         false},
        {"landscape, same page", 2, false, false, true, kOrientationLandscape, -50, 2660.95, 7950, -26, 4950, 2533,
         true, false},
        {"portrait, own page", 1, true, true, true, kOrientationPortrait, -300, 2533, 4950, -26, -50, 2533, false,
         true},
        {"landscape, own page", 2, true, false, false, kOrientationLandscape, -50, 2660.95, 4950, -26, -50, 2533,
         false, true},
        {"portrait, no block", 1, false, false, false, kOrientationPortrait, -300, 2533, 4950, -26, -50, 2533, false,
         false},
        {"any other value is landscape", 0, false, true, true, kOrientationLandscape, -50, 2660.95, 7950, -26, 4950,
         2533, true, false},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        const PrintPageLayout l = printPageLayout(cs.orientation, cs.twoPages, cs.settings, cs.notes);
        EXPECT_EQ(l.orientation, cs.expOrientation);
        EXPECT_NEAR(l.left, cs.left, 1e-3);
        EXPECT_NEAR(l.top, cs.top, 1e-3);
        EXPECT_NEAR(l.right, cs.right, 1e-3);
        EXPECT_NEAR(l.bottom, cs.bottom, 1e-3);
        EXPECT_EQ(l.lPrnBlockX, cs.x);
        EXPECT_EQ(l.lPrnBlockY, cs.y);
        EXPECT_EQ(l.blockOnPlotPage, cs.onPlotPage);
        EXPECT_EQ(l.blockOnOwnPage, cs.ownPage);
    }
}

TEST(PrintLayout, CompletionEndsThePlotDocumentBeforeAPageOfItsOwn) {
    const auto run = [](const PrintPageLayout& layout) {
        RecordingCanvas c;
        beginPrintedPage(c, layout);
        c.Print(QStringLiteral("plot"));
        completePrintedPage(c, layout, [&] { c.Print(QStringLiteral("block")); });
        return c.describe({CanvasOp::Orientation, CanvasOp::Scale, CanvasOp::EndDoc, CanvasOp::NewPage});
    };
    // Runs completion alone on a fresh canvas, so the list shows where the block's Print stands
    // among the document ends. Nothing has set a scale or position, hence the 0 0 in the Print
    // entry.
    const auto prints = [](const PrintPageLayout& layout) {
        RecordingCanvas c;
        completePrintedPage(c, layout, [&] { c.Print(QStringLiteral("block")); });
        return c.describe({CanvasOp::Print, CanvasOp::EndDoc});
    };
    const PrintPageLayout own = printPageLayout(2, true, true, true);
    // Two EndDoc entries and no NewPage: the plot is closed as a document of its own before the
    // block is printed, and the block then ends a second one.
    EXPECT_EQ(run(own), QStringList({"Orientation 2", "Scale -50 2660.95 4950 -26", "EndDoc", "EndDoc"}));
    EXPECT_EQ(prints(own).join('|'), "EndDoc|Print 0 0 'block' end|EndDoc");
    const PrintPageLayout same = printPageLayout(1, false, false, true);
    EXPECT_EQ(run(same), QStringList({"Orientation 1", "Scale -300 2533 4950 -1561.4", "EndDoc"}));
    EXPECT_EQ(prints(same).join('|'), "Print 0 0 'block' end|EndDoc");
    // Without a block the callback isn't called, but the document must still be ended.
    EXPECT_EQ(prints(printPageLayout(1, false, false, false)).join('|'), "EndDoc");
}

// --- The panel procedure --------------------------------------------------------

class OverviewPanel : public test::TrevioTest {
protected:
    // The base set-up runs first. The record then gets one visible channel whose probe field of
    // 0.1 is shown as its reciprocal, 10. The US locale gives the decimal point that the expected
    // texts contain.
    void SetUp() override {
        TrevioTest::SetUp();
        setFormatLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        record.boDigitalMode = true;
        record.dTimebase_A = 0.001;
        record.sTimebase_B_State = QStringLiteral("OFF");
        record.boViewSignal_A = true;
        record.dSignal_A_VoltMult = 0.5;
        record.sSignal_A_Coupling = QStringLiteral("DC");
        record.dSignal_A_Probe = 0.1;
        record.sAcquire_Type = QStringLiteral("REFR");
        record.boAcquire_Realtime = true;
    }
    void TearDown() override {
        resetFormatLocale();
        TrevioTest::TearDown();
    }
    // The tests read box and the two flags from the fixture after the call and find them changed,
    // so the window must refer to these members and not hold copies. The fixture therefore has to
    // outlive it.
    OverviewWindow window(ModelId id) {
        return {id, record, box, boSendingSettings, boOutOfRange, sInstrumentInfo};
    }

    SettingsRecord record;
    // Old content on purpose: the comparison with the whole expected text fails if the procedure
    // appends to the box instead of replacing what is there.
    QString box = QStringLiteral("old text");
    bool boSendingSettings = false;
    // Starts as true so that a test can see the procedure clear it.
    bool boOutOfRange = true;
    QString sInstrumentInfo = QStringLiteral("QVDarvo_2 on COM3");
};

// The empty line after the delay is the trigger line, as no trigger type is on. The last line
// joins five empty maths functions with " / ", which leaves just the four separators.
const char* const kDarvo2Text =
    "TB A:1.0ms\r\n\r\nCH1:500.0mV +DC Probe:10 YPos:0.00 BW Limit OFF\r\n\r\nTrg-delay:0s\r\n\r\n"
    "Acquire Type:REFR\r\n /  /  /  / \r\n";

TEST_F(OverviewPanel, ScreenCallRefreshesUnderTheGuard) {
    bool guardDuringRefresh = false, outOfRangeDuringRefresh = false;
    QString textDuringRefresh;
    // A null print request makes this a screen call. The callback copies the state in the middle
    // of the call: the text is already complete, the guard is up, and the out-of-range flag is
    // still set. Both flags are cleared after the callback returns.
    const bool ok = subPaintSettings(window(ModelId::QVDarvo_2), nullptr, [&] {
        guardDuringRefresh = boSendingSettings;
        outOfRangeDuringRefresh = boOutOfRange;
        textDuringRefresh = box;
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(guardDuringRefresh);
    EXPECT_TRUE(outOfRangeDuringRefresh);  // the refresh still sees the report
    EXPECT_EQ(textDuringRefresh, kDarvo2Text);
    EXPECT_EQ(box, kDarvo2Text);
    EXPECT_FALSE(boSendingSettings);
    EXPECT_FALSE(boOutOfRange);
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(OverviewPanel, PrintCallPrintsTheRebuiltTextAndRefreshesNothing) {
    boSendingSettings = true;  // a caller that held the guard finds it cleared
    RecordingCanvas c;
    landscapeScale(c);
    // The request carries the canvas, the notes and the options. Passing it sends the rebuilt text
    // to paper, and the refresh callback is left alone.
    const OverviewPrintRequest print{c, QStringLiteral("Bench A\r\n"), options(true, true, 4950, 2533)};
    bool refreshed = false;
    EXPECT_TRUE(subPaintSettings(window(ModelId::QVDarvo_2), &print, [&] { refreshed = true; }));
    EXPECT_FALSE(refreshed);
    EXPECT_EQ(box, kDarvo2Text);
    EXPECT_EQ(textsOf(printedLines(c)),
              QStringList({"Settings overview:", "TB A:1.0ms", "", "CH1:500.0mV +DC Probe:10 YPos:0.00 BW Limit OFF",
                           "", "Trg-delay:0s", "", "Acquire Type:REFR", " /  /  /  / ", "", "Notes:", "Bench A"}));
    EXPECT_FALSE(boSendingSettings);
    EXPECT_FALSE(boOutOfRange);
}

// A probe field of 0 shows no probe number: the text goes on to its end and
// the controls are refreshed, without a log entry or a box.
TEST_F(OverviewPanel, ProbeOfZeroShowsNoProbeNumberAndTheRefreshGoesOn) {
    for (ModelId id : {ModelId::QVBorla, ModelId::QVDarvo, ModelId::QVFosca, ModelId::QVBorla_2, ModelId::QVElsin_2}) {
        SCOPED_TRACE(test::modelTagOf(id));
        // The log file and the messages are removed in each round, so that the checks at the end
        // speak for this model and not for an earlier one.
        QFile::remove(errorLogPath());
        ui().clear();
        record.dSignal_A_Probe = 0;
        // The call in the previous round cleared this flag, so it has to be set again or the check
        // below would prove nothing.
        boOutOfRange = true;
        bool refreshed = false;
        EXPECT_TRUE(subPaintSettings(window(id), nullptr, [&] { refreshed = true; }));
        EXPECT_TRUE(refreshed);
        EXPECT_FALSE(boSendingSettings);
        EXPECT_FALSE(boOutOfRange);
        // Nothing stands between "Probe:" and the position that follows. The next check looks for
        // the delay line, which comes after the channel lines, to show that the text was not cut
        // off at the probe.
        EXPECT_TRUE(box.contains(QStringLiteral("+DC Probe: YPos:"))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("Trg-delay:"))) << box.toStdString();
        EXPECT_FALSE(QFile::exists(errorLogPath()));
        EXPECT_TRUE(ui().messages().isEmpty());
    }
}

// --- Whole printouts into PDF files ------------------------------------------

TEST_F(OverviewPanel, PrintoutsIntoPdf) {
    // The first two values go into the layout; the last two are what the finished PDF must show,
    // its page count and whether its pages are wider than high.
    struct Case {
        const char* name;
        uint8_t orientation;
        bool twoPages;
        std::size_t pages;
        bool landscape;
    };
    const Case cases[] = {
        {"portrait", 1, false, 1, false},
        {"landscape", 2, false, 1, true},
        {"portrait, two pages", 1, true, 2, false},
        {"landscape, two pages", 2, true, 2, true},
    };
    QTemporaryDir dir;
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        const QString path = dir.filePath(QStringLiteral("overview.pdf"));
        // The cases share one file name. Removing the file first keeps a failed printout from
        // passing on the PDF of the case before it.
        QFile::remove(path);
        auto printer = makePdfPrinter(path);
        {
            // The inner scope ends the canvas before the PDF is read back. The printer is declared
            // outside it, so it outlives the canvas that draws on it.
            PrinterCanvas c(*printer);
            const PrintPageLayout layout = printPageLayout(cs.orientation, cs.twoPages, true, true);
            beginPrintedPage(c, layout);
            c.setFontName(QStringLiteral("Courier New"));
            c.setFontTransparent(true);
            // The plot's frame stands in for the plot.
            c.setDrawWidth(8);
            c.Box(0, 0, 4000, 2047, 0x00808080);
            // The block's corner comes from the layout that also set the scale. Fixed numbers
            // would fit one page form and miss the others.
            const OverviewPrintRequest print{
                c, QStringLiteral("Bench A\r\nsecond line\r\n"),
                options(true, true, layout.lPrnBlockX, layout.lPrnBlockY)};
            bool printed = false;
            // The block is printed from inside completion, because that is where a two-page layout
            // has already closed the plot's page. The refresh callback can be empty, since a print
            // call doesn't use it.
            completePrintedPage(c, layout, [&] {
                printed = subPaintSettings(window(ModelId::QVArlen_2), &print, {});
            });
            EXPECT_TRUE(printed);
            c.finish();
            EXPECT_EQ(c.pagesBegun(), int(cs.pages));
        }
        const auto pages = pdfPages(path);
        ASSERT_EQ(pages.size(), cs.pages);
        // Every page is checked, so in the two-page cases the block's page must keep the
        // orientation chosen for the plot.
        for (const PdfPage& p : pages) EXPECT_EQ(p.width > p.height, cs.landscape);
    }
}

}  // namespace
}  // namespace trevio
