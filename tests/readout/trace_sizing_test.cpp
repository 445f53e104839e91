// The sample arrays and display buffers after a settings load sized them
// for the stored counts, and the number of data rows a measurement file
// holds.
#include <gtest/gtest.h>

#include <vector>

#include "readout/TraceSizing.h"
#include "support/ErrorLogFile.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

// Each test starts from a new settings record and trace store, sets stored counts, runs the sizing
// and then looks at lengths and contents. Buffers are given marker values or odd lengths
// beforehand, so that a buffer emptied, kept, widened or never touched can be told apart
// afterwards. The last test needs no store: it reads the row count from the record alone.
class TraceSizing : public test::TrevioTest {};

// Sets the raw and the display count of every channel, logic and sum trace through pointers to the
// fields. Reference and math counts and all view flags stay as they were, so a test sets those
// itself.
void setSingleCounts(SettingsRecord& r, int32_t n) {
    for (int32_t* c : {&r.lSignal_A_Datencount, &r.lSignal_B_Datencount, &r.lSignal_C_Datencount,
                       &r.lSignal_D_Datencount, &r.lSignal_E_Datencount, &r.lSignal_F_Datencount,
                       &r.lSignal_ADD1_Datencount, &r.lSignal_A_ZoomDatencount, &r.lSignal_B_ZoomDatencount,
                       &r.lSignal_C_ZoomDatencount, &r.lSignal_D_ZoomDatencount, &r.lSignal_E_ZoomDatencount,
                       &r.lSignal_F_ZoomDatencount, &r.lSignal_ADD1_ZoomDatencount})
        *c = n;
}

TEST_F(TraceSizing, SingleTraceBuffersHoldTheCountAndThreeSpares) {
    struct Case {
        int32_t count;
        std::size_t elements;  // indices 0 .. count + 2, at least 0 .. 5
    };
    // The three spares come on top of the count only in the last two cases: 6 gives 9 and 1000
    // gives 1003. Counts 0, 3 and 5 all end at six elements, so 5 does not grow to 8.
    const Case cases[] = {{0, 6}, {3, 6}, {5, 6}, {6, 9}, {1000, 1003}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        SettingsRecord r;
        TraceData d;
        setSingleCounts(r, c.count);
        // Old samples that must not survive: for count 0 the three sevens have to become six
        // zeros.
        d.iInstData_Signal_A = {7, 7, 7};
        d.bZoomData_Signal_C = {7, 7, 7};
        ASSERT_TRUE(subRedimDataFields(r, d, model(ModelId::QVDarvo)));
        // Comparing with a whole vector of zeros checks the length and the cleared contents at
        // once.
        const std::vector<int16_t> zeros16(c.elements, 0);
        const std::vector<uint8_t> zeros8(c.elements, 0);
        EXPECT_EQ(d.iInstData_Signal_A, zeros16);
        EXPECT_EQ(d.iInstData_Signal_B, zeros16);
        EXPECT_EQ(d.bInstData_Signal_C, zeros8);
        EXPECT_EQ(d.bInstData_Signal_D, zeros8);
        EXPECT_EQ(d.iInstData_Signal_ADD1, zeros16);
        EXPECT_EQ(d.iZoomData_Signal_A, zeros16);
        EXPECT_EQ(d.iZoomData_Signal_B, zeros16);
        EXPECT_EQ(d.bZoomData_Signal_C, zeros8);
        EXPECT_EQ(d.bZoomData_Signal_D, zeros8);
        EXPECT_EQ(d.bZoomData_Signal_ADD1, zeros8);
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

TEST_F(TraceSizing, LogicChannelsThreeAndFourBelongToTheQVFoscaSetOnly) {
    struct Case {
        ModelId id;
        std::size_t elements;  // of E and F after sizing for 1000
    };
    // With a count of 1000 a sized buffer has 1003 elements; 2 is the length put in below, which
    // stays where the model's sizing passes E and F over.
    const Case cases[] = {{ModelId::QVFosca, 1003}, {ModelId::QVDarvo, 2}, {ModelId::QVBorla, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(model(c.id).tag.toStdString());
        SettingsRecord r;
        TraceData d;
        setSingleCounts(r, 1000);
        // Two elements match neither an empty buffer nor a sized one, so a length of 2 afterwards
        // proves the buffer was left alone.
        d.bInstData_Signal_E = d.bInstData_Signal_F = d.bZoomData_Signal_E = d.bZoomData_Signal_F = {1, 1};
        ASSERT_TRUE(subRedimDataFields(r, d, model(c.id)));
        EXPECT_EQ(d.bInstData_Signal_E.size(), c.elements);
        EXPECT_EQ(d.bInstData_Signal_F.size(), c.elements);
        EXPECT_EQ(d.bZoomData_Signal_E.size(), c.elements);
        EXPECT_EQ(d.bZoomData_Signal_F.size(), c.elements);
        // Logic channels 1 and 2 are sized in every window.
        EXPECT_EQ(d.bInstData_Signal_C.size(), 1003u);
        EXPECT_EQ(d.bZoomData_Signal_D.size(), 1003u);
    }
}

TEST_F(TraceSizing, TablesFollowTheirLongestTraceAndKeepTheirSamples) {
    struct Case {
        const char* name;
        int refTrace;     // trace whose raw count is set (0: none)
        int32_t refCount;
        int32_t mathZoomCount;  // display count of math trace 5
        int64_t refWidth;       // raw reference table
        int64_t mathZoomWidth;  // math display table
    };
    // One width serves all rows of a table, so a single long trace widens it for the others: 2048
    // + 3 = 2051 and 4000 + 3 = 4003. Counts of 2 and 1 fall back to the smallest width, 6.
    const Case cases[] = {
        {"all counts 0", 0, 0, 0, 6, 6},
        {"one reference of 2048", 7, 2048, 0, 2051, 6},
        {"hidden first reference", 1, 2048, 0, 2051, 6},
        {"math display of 4000", 0, 0, 4000, 6, 4003},
        {"counts below 3", 4, 2, 1, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRecord r;
        TraceData d;
        // Trace numbers start at 1 here, which leaves 0 free to mean that no reference count is
        // set.
        if (c.refTrace) r.Ref[std::size_t(c.refTrace)].lSignal_Datencount = c.refCount;
        r.Math[5].lSignal_ZoomDatencount = c.mathZoomCount;
        // The tables start narrower than the smallest width, so every case has to widen them. The
        // marked samples include the last old column, where a wrong copy would show first.
        d.iInstData_Ref.resizeKeeping(4);
        d.iInstData_Ref.at(7, 3) = 99;
        d.iInstData_Ref.at(1, 0) = 5;
        d.iZoomData_Math.resizeKeeping(3);
        d.iZoomData_Math.at(5, 2) = 12;
        ASSERT_TRUE(subRedimDataFields(r, d, model(ModelId::QVDarvo)));
        EXPECT_EQ(d.iInstData_Ref.width(), c.refWidth);
        EXPECT_EQ(d.iInstData_Ref.at(7, 3), 99);
        EXPECT_EQ(d.iInstData_Ref.at(1, 0), 5);
        // Column 4 is the first one added to the old width of 4 and must read as zero.
        EXPECT_EQ(d.iInstData_Ref.at(7, 4), 0);
        // No case sets a raw math count or a display reference count, so these two tables stay at
        // the smallest width whatever the others need.
        EXPECT_EQ(d.iInstData_Math.width(), 6);
        EXPECT_EQ(d.iZoomData_Ref.width(), 6);
        EXPECT_EQ(d.iZoomData_Math.width(), c.mathZoomWidth);
        EXPECT_EQ(d.iZoomData_Math.at(5, 2), 12);
    }
}

TEST_F(TraceSizing, QVBorlaCreatesTheMathDisplayTableAnew) {
    SettingsRecord r;
    TraceData d;
    r.Math[2].lSignal_ZoomDatencount = 1000;
    r.Ref[2].lSignal_ZoomDatencount = 1000;
    // The table already has the width that a count of 1000 asks for (1000 + 3), so the width
    // cannot tell a new table from a kept one; only the sample at 500 can.
    d.iZoomData_Math.resizeKeeping(1003);
    d.iZoomData_Math.at(2, 500) = 40;
    d.iZoomData_Ref.resizeKeeping(1003);
    d.iZoomData_Ref.at(2, 500) = 41;
    ASSERT_TRUE(subRedimDataFields(r, d, model(ModelId::QVBorla)));
    EXPECT_EQ(d.iZoomData_Math.width(), 1003);
    EXPECT_EQ(d.iZoomData_Math.at(2, 500), 0);
    // The reference display table goes through the same sizing but keeps its sample.
    EXPECT_EQ(d.iZoomData_Ref.at(2, 500), 41);
}

TEST_F(TraceSizing, CountPastTheRecordLimitSizesNothingAndIsShown) {
    struct Case {
        ModelId id;
        const char* field;
        const char* window;
    };
    // The window name in the log is expected per model and need not resemble the model's id, as
    // the QVBorla case shows.
    const Case cases[] = {
        {ModelId::QVDarvo, "lSignal_Ref3_Datencount", "frmQVDarvo"},
        {ModelId::QVBorla, "lSignal_A_Datencount", "frmQVGaldo"},
        {ModelId::QVFosca, "lSignal_F_ZoomDatencount", "frmQVFosca"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Exactly one log entry and one message are expected per case, so those of the case before
        // must go first.
        test::clearErrorLog();
        ui().clear();
        SettingsRecord r;
        TraceData d;
        // The other counts are small and valid and would give buffers of 13 elements, so any
        // buffer sized despite the one bad count would be noticed.
        setSingleCounts(r, 10);
        const QString field = QString::fromLatin1(c.field);
        // One count is made too large: 2^24 + 1, or the largest 32-bit value, to which the three
        // spares could not be added without overflow.
        if (field.startsWith(QStringLiteral("lSignal_Ref3")))
            r.Ref[3].lSignal_Datencount = 16777217;
        else if (field.startsWith(QStringLiteral("lSignal_A")))
            r.lSignal_A_Datencount = 2147483647;
        else
            r.lSignal_F_ZoomDatencount = 16777217;
        d.iInstData_Signal_A = {1, 2};
        d.iInstData_Signal_B = {1, 2};
        d.iInstData_Ref.resizeKeeping(4);

        EXPECT_FALSE(subRedimDataFields(r, d, model(c.id), QStringLiteral("QV 1.0")));

        // Even when the bad count belongs to a later trace, such as F's display count, the buffers
        // of A and B must be unchanged: a refusal leaves no half-sized store.
        EXPECT_EQ(d.iInstData_Signal_A, (std::vector<int16_t>{1, 2}));
        EXPECT_EQ(d.iInstData_Signal_B, (std::vector<int16_t>{1, 2}));
        EXPECT_EQ(d.iInstData_Ref.width(), 4);
        EXPECT_TRUE(d.iZoomData_Signal_A.empty());
        const QStringList entries = test::errorLogEntries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(entries[0].contains(QStringLiteral("Error in procedure subRedimDataFields of Formular ") +
                                        QLatin1String(c.window) + QStringLiteral(" - Filename: ")));
        EXPECT_TRUE(entries[0].contains(QStringLiteral("6 -> Overflow: ") + field));
        EXPECT_TRUE(entries[0].contains(QStringLiteral("QV 1.0")));
        ASSERT_EQ(ui().messages().size(), 1);
        EXPECT_TRUE(ui().messages()[0].text.contains(field));
    }
}

TEST_F(TraceSizing, DataRowsFollowTheLongestShownChannelLogicOrSumTrace) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture anything.
        void (*set)(SettingsRecord&);
        int32_t rows;
    };
    const Case cases[] = {
        {"nothing shown", [](SettingsRecord& r) { setSingleCounts(r, 500); }, 0},
        {"channel 2 and the sum trace",
         [](SettingsRecord& r) {
             // Channel 1 has the longest record but its view flag is not set, so 4000 must not win
             // over 2048.
             r.lSignal_A_Datencount = 4000;
             r.boViewSignal_B = true;
             r.lSignal_B_Datencount = 2048;
             r.boViewSignal_ADD1 = true;
             r.lSignal_ADD1_Datencount = 1024;
         },
         2048},
        {"only references and math traces",
         [](SettingsRecord& r) {
             // Shown references and math traces add no rows, however long they are.
             r.Ref[1].boViewSignal = true;
             r.Ref[1].lSignal_Datencount = 5000;
             r.Math[2].boViewSignal = true;
             r.Math[2].lSignal_Datencount = 6000;
         },
         0},
        {"logic channel 1 over channel 1",
         [](SettingsRecord& r) {
             r.boViewSignal_A = true;
             r.lSignal_A_Datencount = 100;
             r.boViewSignal_C = true;
             r.lSignal_C_Datencount = 4000;
         },
         4000},
        {"logic channels 3 and 4 do not count",
         [](SettingsRecord& r) {
             r.boViewSignal_D = true;
             r.lSignal_D_Datencount = 300;
             // Shown and far longer than D, yet the result stays at D's 300.
             r.boViewSignal_E = r.boViewSignal_F = true;
             r.lSignal_E_Datencount = r.lSignal_F_Datencount = 9000;
         },
         300},
        {"sum trace last",
         [](SettingsRecord& r) {
             // The sum trace's 20 must beat channel 1's 10, so the search may not stop at the
             // first shown trace.
             r.boViewSignal_A = true;
             r.lSignal_A_Datencount = 10;
             r.boViewSignal_ADD1 = true;
             r.lSignal_ADD1_Datencount = 20;
         },
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRecord r;
        c.set(r);
        EXPECT_EQ(fncCalcMaxDataCount(r), c.rows);
    }
}

}  // namespace
}  // namespace trevio
