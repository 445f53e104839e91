// The table export: the shown traces in volts (logic channels as 0/1)
// against a time column, every field followed by "," and every line by
// CR LF, numbers as "1.E-2" whatever the locale.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <clocale>

#include "core/ErrorTrap.h"
#include "files/Exporter.h"
#include "files/FileSchema.h"
#include "model/ModelDescription.h"
#include "readout/TraceSizing.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

// Checks the text of the table export by filling a settings record and a trace store by hand and
// comparing the exporter's output with the expected bytes. Each test first sets which traces are
// shown, their sample counts, scaling and time bases in r, then sets fill_ to write raw codes,
// then calls table(), which sizes d, runs fill_ and exports. The tests that loop over cases or
// windows reset r and d each time round, as both are members that would otherwise carry settings
// and samples over.
class TableExportTest : public test::TrevioTest {
protected:
    SettingsRecord r;
    TraceData d;
    // A channel holding 8-bit codes at 4 mV per code around code 128.
    static void volts(int16_t& yRes, double& yPos, int16_t& yRef, double& yInc, double& yOrigin) {
        // 25 codes make one vertical division, so a position of 1 shifts a trace by 25 * 0.004 =
        // 0.1 V. With position 0, code 153 gives (153 - 128) * 0.004 = 0.1 V and code 103 gives
        // -0.1 V.
        yRes = 25;
        yPos = 0;
        yRef = 128;
        yInc = 0.004;
        yOrigin = 0;
    }
    // The settings in r must be complete before the call, since the arrays of d are sized from
    // them.
    QByteArray table(ModelId id) {
        EXPECT_TRUE(subRedimDataFields(r, d, model(id)));
        // Runs after the sizing, because the arrays have no room for samples before it.
        fill_(d);
        return CsvExporter(*fileProfile(id), r, d).table();
    }
    // Does nothing by default; a test replaces it before it calls table(). It stays set between
    // calls, so a later call with fewer samples needs a new one.
    std::function<void(TraceData&)> fill_ = [](TraceData&) {};
};

TEST_F(TableExportTest, TwoChannelsAtOneMillisecondPerDivision) {
    r.boViewSignal_A = r.boViewSignal_B = true;
    r.lSignal_A_Datencount = r.lSignal_B_Datencount = 4;
    r.boTimebaseAOn = true;
    // The screen is ten divisions wide, so the last row stands at 10 * 0.001 = 0.01 s and four
    // rows are 0.01 / 3 = 3.33333E-3 s apart.
    r.dTimebase_A = 0.001;
    volts(r.iSignal_A_YResolution, r.dSignal_A_YPos, r.iSignal_A_YReference, r.dSignal_A_YIncrement, r.dSignal_A_YOrigin);
    volts(r.iSignal_B_YResolution, r.dSignal_B_YPos, r.iSignal_B_YReference, r.dSignal_B_YIncrement, r.dSignal_B_YOrigin);
    fill_ = [](TraceData& t) {
        // In volts A is 0.1, 0.2, -0.1, 0.1 and B is 0, 0.02, -0.1, 0.4; the 133 in B is five
        // codes above the reference, 5 * 0.004 = 0.02.
        const int16_t a[] = {153, 178, 103, 153}, b[] = {128, 133, 103, 228};
        for (int i = 0; i < 4; ++i) {
            t.iInstData_Signal_A[i] = a[i];
            t.iInstData_Signal_B[i] = b[i];
        }
    };
    const QByteArray expected = "Time,CH A,CH B,\r\n"
                                "0.E+0,1.E-1,0.E+0,\r\n"
                                "3.33333E-3,2.E-1,2.E-2,\r\n"
                                "6.66667E-3,-1.E-1,-1.E-1,\r\n"
                                "1.E-2,1.E-1,4.E-1,\r\n";
    EXPECT_EQ(table(ModelId::QVDarvo), expected);
    // The same bytes under a locale with the decimal comma.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Exports r and d as the first call left them, without sizing or filling again, so the locale
    // is the one thing that differs.
    EXPECT_EQ(CsvExporter(*fileProfile(ModelId::QVDarvo), r, d).table(), expected);
    // The check above is an EXPECT, which goes on after a mismatch, so both locales are put back
    // for the tests that follow.
    std::setlocale(LC_ALL, cBefore.c_str());
    QLocale::setDefault(before);
}

TEST_F(TableExportTest, FoscaLogicChannelsAndAShortTraceStretched) {
    r.boViewSignal_A = r.boViewSignal_C = r.boViewSignal_E = true;
    // The longest shown trace sets the five rows, and A's three samples are spread over them. Row
    // i falls at i * 2 / 4 in A: rows 0 to 4 at 0, 0.5, 1, 1.5 and 2 take samples 0, 0, 1, 2 and
    // 2, which fits halves going to the even index.
    r.lSignal_A_Datencount = 3;
    r.lSignal_C_Datencount = 5;
    r.lSignal_E_Datencount = 5;
    r.boTimebaseAOn = true;
    r.dTimebase_A = 0.001;
    volts(r.iSignal_A_YResolution, r.dSignal_A_YPos, r.iSignal_A_YReference, r.dSignal_A_YIncrement, r.dSignal_A_YOrigin);
    fill_ = [](TraceData& t) {
        const int16_t a[] = {153, 178, 103};
        const uint8_t c[] = {0, 1, 0, 1, 1}, e[] = {1, 1, 0, 0, 1};
        for (int i = 0; i < 5; ++i) {
            // A has three samples, so its writes stop before those of the logic channels.
            if (i < 3) t.iInstData_Signal_A[i] = a[i];
            t.bInstData_Signal_C[i] = c[i];
            t.bInstData_Signal_E[i] = e[i];
        }
    };
    EXPECT_EQ(table(ModelId::QVFosca), QByteArray("Time,CH A,LP 1,LP 3,\r\n"
                                                  "0.E+0,1.E-1,0,1,\r\n"
                                                  "2.5E-3,1.E-1,1,1,\r\n"
                                                  "5.E-3,2.E-1,0,0,\r\n"
                                                  "7.5E-3,-1.E-1,1,0,\r\n"
                                                  "1.E-2,-1.E-1,1,1,\r\n"));
}

TEST_F(TableExportTest, BorlaSumTraceAnEmptyChannelAndTimeBaseB) {
    // B is shown but keeps a count of 0: its heading stays and its field is empty in each row, so
    // the columns after it don't move.
    r.boViewSignal_A = r.boViewSignal_B = r.boViewSignal_ADD1 = true;
    r.boViewSignal_C = true;  // no logic column in this window
    r.lSignal_A_Datencount = r.lSignal_ADD1_Datencount = 2;
    r.lSignal_C_Datencount = 2;
    r.boTimebaseBOn = true;
    r.dTimebase_A = 0.001;
    // Time base B is the one switched on, so the second of the two rows stands at 10 * 0.002 =
    // 0.02 s; time base A would give 0.01 s.
    r.dTimebase_B = 0.002;
    volts(r.iSignal_A_YResolution, r.dSignal_A_YPos, r.iSignal_A_YReference, r.dSignal_A_YIncrement, r.dSignal_A_YOrigin);
    volts(r.iSignal_ADD1_YResolution, r.dSignal_ADD1_YPos, r.iSignal_ADD1_YReference, r.dSignal_ADD1_YIncrement,
          r.dSignal_ADD1_YOrigin);
    // Must follow volts(), which sets the position to 0. One division up takes 0.1 V off the
    // reading: code 178 gives 0.2 - 0.1 = 0.1 V and code 153 gives 0.
    r.dSignal_ADD1_YPos = 1;
    fill_ = [](TraceData& t) {
        t.iInstData_Signal_A[0] = 153;
        t.iInstData_Signal_A[1] = 178;
        t.iInstData_Signal_ADD1[0] = 178;
        t.iInstData_Signal_ADD1[1] = 153;
    };
    EXPECT_EQ(table(ModelId::QVBorla), QByteArray("Time,CH A,CH B,ADD,\r\n"
                                                  "0.E+0,1.E-1,,1.E-1,\r\n"
                                                  "2.E-2,2.E-1,,0.E+0,\r\n"));
}

TEST_F(TableExportTest, NoRowsOneRowAndNoTimeBaseOn) {
    struct Case {
        const char* what;
        bool showA;
        int32_t count;
        bool timebaseA;
        QByteArray expected;
    };
    // Hidden traces add neither a column nor rows, whatever their count. A single row has the time
    // 0, where a step over count - 1 intervals would divide by zero.
    const std::vector<Case> cases{
        {"nothing shown", false, 4, true, "Time,\r\n"},
        {"a shown trace without samples", true, 0, true, "Time,CH A,\r\n"},
        {"one row", true, 1, true, "Time,CH A,\r\n0.E+0,1.E-1,\r\n"},
        {"no time base on", true, 2, false, "Time,CH A,\r\n0.E+0,1.E-1,\r\n1.E-2,2.E-1,\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r = SettingsRecord{};
        d = TraceData{};
        r.boViewSignal_A = c.showA;
        r.lSignal_A_Datencount = c.count;
        r.boTimebaseAOn = c.timebaseA;
        r.dTimebase_A = 0.001;
        // Far from time base A, so that a wrong choice shows: the last row would stand at 50 s
        // instead of 0.01 s.
        r.dTimebase_B = 5;
        volts(r.iSignal_A_YResolution, r.dSignal_A_YPos, r.iSignal_A_YReference, r.dSignal_A_YIncrement,
              r.dSignal_A_YOrigin);
        // Writes two samples in every case, also for counts of 0 and 1, so it relies on the sized
        // arrays holding at least two elements.
        fill_ = [](TraceData& t) {
            t.iInstData_Signal_A[0] = 153;
            t.iInstData_Signal_A[1] = 178;
        };
        EXPECT_EQ(table(ModelId::QVDarvo), c.expected);
    }
}

// The five windows with the QVDarvo_2 table (the QVArlen_2 design
// included): the worked example of 2000 samples at 0.5 ms per division,
// then no samples and one, each under both locales.
TEST_F(TableExportTest, FiveWindowsWriteTheSameTable) {
    const ModelId five[] = {ModelId::QVDarvo_2, ModelId::QVBorla_2, ModelId::QVArlen_2, ModelId::QVCendo_2,
                            ModelId::QVElsin_2};
    // Sets everything anew, so each use below starts from 2000 samples and then changes just the
    // counts.
    auto example = [](SettingsRecord& r, TraceData& d) {
        r = SettingsRecord{};
        d = TraceData{};
        r.boViewSignal_A = r.boViewSignal_B = true;
        r.lSignal_A_Datencount = r.lSignal_B_Datencount = 2000;
        r.boTimebaseAOn = true;
        r.dTimebase_A = 0.0005;
        r.iSignal_A_YResolution = 25;
        r.dSignal_A_YPos = 0;
        r.iSignal_A_YReference = 128;
        r.dSignal_A_YIncrement = 0.01;
        r.iSignal_B_YResolution = 25;
        // One division up on B: code 100 gives (100 - 128) * 0.004 - 0.1 = -0.212 V.
        r.dSignal_B_YPos = 1;
        r.iSignal_B_YReference = 128;
        r.dSignal_B_YIncrement = 0.004;
    };
    const QByteArray german = "de_DE.UTF-8";
    for (bool deDE : {false, true}) {
        const QLocale before;
        const std::string cBefore = std::setlocale(LC_ALL, nullptr);
        if (deDE) {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            std::setlocale(LC_ALL, german.constData());
        }
        // Starts empty for each locale, so windows are compared within one pass; the fixed lines
        // checked below tie the two passes together.
        QByteArray first;
        for (ModelId id : five) {
            SCOPED_TRACE(model(id).tag.toStdString() + (deDE ? " de_DE" : ""));
            example(r, d);
            fill_ = [](TraceData& t) {
                t.iInstData_Signal_A[1] = 148;
                t.iInstData_Signal_B[1] = 100;
            };
            const QByteArray bytes = table(id);
            const QList<QByteArray> lines = bytes.split('\n');
            ASSERT_EQ(lines.size(), 2002);  // 2001 lines and the empty rest after the last CR LF
            EXPECT_EQ(lines[0], "Time,CH A,CH B,\r");
            EXPECT_EQ(lines[2], "2.50125E-6,2.E-1,-2.12E-1,\r");
            EXPECT_TRUE(lines[1].startsWith("0.E+0,"));
            EXPECT_TRUE(lines[2000].startsWith("5.E-3,")) << lines[2000].toStdString();
            EXPECT_TRUE(lines[2001].isEmpty());
            if (first.isEmpty()) first = bytes;
            EXPECT_EQ(bytes, first) << "the same bytes from every window";

            example(r, d);
            r.lSignal_A_Datencount = r.lSignal_B_Datencount = 0;
            // Replaces the filling from above, which writes sample 1 of both channels.
            fill_ = [](TraceData&) {};
            EXPECT_EQ(table(id), QByteArray("Time,CH A,CH B,\r\n"));

            example(r, d);
            r.lSignal_A_Datencount = r.lSignal_B_Datencount = 1;
            fill_ = [](TraceData& t) {
                t.iInstData_Signal_A[0] = 148;
                t.iInstData_Signal_B[0] = 100;
            };
            EXPECT_EQ(table(id), QByteArray("Time,CH A,CH B,\r\n0.E+0,2.E-1,-2.12E-1,\r\n"));
        }
        if (deDE) {
            std::setlocale(LC_ALL, cBefore.c_str());
            QLocale::setDefault(before);
        }
    }
}

// The logic channels and the sum trace stand in their fixed order; with
// neither time base on the time runs over time base A.
TEST_F(TableExportTest, LogicChannelsOfTheSecondGenerationWindows) {
    for (ModelId id : {ModelId::QVDarvo_2, ModelId::QVBorla_2, ModelId::QVCendo_2}) {
        SCOPED_TRACE(model(id).tag.toStdString());
        r = SettingsRecord{};
        d = TraceData{};
        r.boViewSignal_C = r.boViewSignal_D = r.boViewSignal_ADD1 = true;
        r.lSignal_C_Datencount = r.lSignal_D_Datencount = r.lSignal_ADD1_Datencount = 3;
        r.dTimebase_A = 0.001;
        // Would put the last row at 70 s if time base B were taken.
        r.dTimebase_B = 7;
        volts(r.iSignal_ADD1_YResolution, r.dSignal_ADD1_YPos, r.iSignal_ADD1_YReference, r.dSignal_ADD1_YIncrement,
              r.dSignal_ADD1_YOrigin);
        fill_ = [](TraceData& t) {
            const uint8_t c[] = {1, 0, 1}, dd[] = {0, 0, 1};
            const int16_t add[] = {128, 153, 103};
            for (int i = 0; i < 3; ++i) {
                t.bInstData_Signal_C[i] = c[i];
                t.bInstData_Signal_D[i] = dd[i];
                t.iInstData_Signal_ADD1[i] = add[i];
            }
        };
        EXPECT_EQ(table(id), QByteArray("Time,CH C,CH D,ADD,\r\n"
                                        "0.E+0,1,0,0.E+0,\r\n"
                                        "5.E-3,0,0,1.E-1,\r\n"
                                        "1.E-2,1,1,-1.E-1,\r\n"));
    }
}

TEST_F(TableExportTest, NumbersAsTheTableWritesThem) {
    // Six significant digits with trailing zeros dropped but the point kept. The exact halves tell
    // the rounding apart: 1.015625 gives 1.01563, where rounding to even would give 1.01562. In
    // 999999.5 the carry runs through all the digits and raises the exponent, giving 1.E+6.
    const std::vector<std::pair<double, QString>> cases{
        {0.0, "0.E+0"},          {0.1, "1.E-1"},        {-0.1, "-1.E-1"},      {1.0, "1.E+0"},
        {123456.7, "1.23457E+5"}, {1e-12, "1.E-12"},     {2.5e100, "2.5E+100"}, {-0.00123, "-1.23E-3"},
        // Halves, held exactly, go away from zero.
        {1.015625, "1.01563E+0"}, {-1.015625, "-1.01563E+0"}, {1234565.0, "1.23457E+6"}, {999999.5, "1.E+6"},
        {5e-324, "4.94066E-324"}, {-1.7976931348623157e308, "-1.79769E+308"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(tableNumber(value), text) << value;
    // Infinity has no table form and must raise the program's error rather than write text into a
    // field.
    EXPECT_THROW(tableNumber(std::numeric_limits<double>::infinity()), ProcError);
}

}  // namespace
}  // namespace trevio
