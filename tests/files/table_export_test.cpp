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

class TableExportTest : public test::TrevioTest {
protected:
    SettingsRecord r;
    TraceData d;
    // A channel holding 8-bit codes at 4 mV per code around code 128.
    static void volts(int16_t& yRes, double& yPos, int16_t& yRef, double& yInc, double& yOrigin) {
        yRes = 25;
        yPos = 0;
        yRef = 128;
        yInc = 0.004;
        yOrigin = 0;
    }
    QByteArray table(ModelId id) {
        EXPECT_TRUE(subRedimDataFields(r, d, model(id)));
        fill_(d);
        return CsvExporter(*fileProfile(id), r, d).table();
    }
    std::function<void(TraceData&)> fill_ = [](TraceData&) {};
};

TEST_F(TableExportTest, TwoChannelsAtOneMillisecondPerDivision) {
    r.boViewSignal_A = r.boViewSignal_B = true;
    r.lSignal_A_Datencount = r.lSignal_B_Datencount = 4;
    r.boTimebaseAOn = true;
    r.dTimebase_A = 0.001;
    volts(r.iSignal_A_YResolution, r.dSignal_A_YPos, r.iSignal_A_YReference, r.dSignal_A_YIncrement, r.dSignal_A_YOrigin);
    volts(r.iSignal_B_YResolution, r.dSignal_B_YPos, r.iSignal_B_YReference, r.dSignal_B_YIncrement, r.dSignal_B_YOrigin);
    fill_ = [](TraceData& t) {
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
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(CsvExporter(*fileProfile(ModelId::QVDarvo), r, d).table(), expected);
    std::setlocale(LC_ALL, cBefore.c_str());
    QLocale::setDefault(before);
}

TEST_F(TableExportTest, FoscaLogicChannelsAndAShortTraceStretched) {
    r.boViewSignal_A = r.boViewSignal_C = r.boViewSignal_E = true;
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
    r.boViewSignal_A = r.boViewSignal_B = r.boViewSignal_ADD1 = true;
    r.boViewSignal_C = true;  // no logic column in this window
    r.lSignal_A_Datencount = r.lSignal_ADD1_Datencount = 2;
    r.lSignal_C_Datencount = 2;
    r.boTimebaseBOn = true;
    r.dTimebase_A = 0.001;
    r.dTimebase_B = 0.002;
    volts(r.iSignal_A_YResolution, r.dSignal_A_YPos, r.iSignal_A_YReference, r.dSignal_A_YIncrement, r.dSignal_A_YOrigin);
    volts(r.iSignal_ADD1_YResolution, r.dSignal_ADD1_YPos, r.iSignal_ADD1_YReference, r.dSignal_ADD1_YIncrement,
          r.dSignal_ADD1_YOrigin);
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
        r.dTimebase_B = 5;
        volts(r.iSignal_A_YResolution, r.dSignal_A_YPos, r.iSignal_A_YReference, r.dSignal_A_YIncrement,
              r.dSignal_A_YOrigin);
        fill_ = [](TraceData& t) {
            t.iInstData_Signal_A[0] = 153;
            t.iInstData_Signal_A[1] = 178;
        };
        EXPECT_EQ(table(ModelId::QVDarvo), c.expected);
    }
}

TEST_F(TableExportTest, NumbersAsTheTableWritesThem) {
    const std::vector<std::pair<double, QString>> cases{
        {0.0, "0.E+0"},          {0.1, "1.E-1"},        {-0.1, "-1.E-1"},      {1.0, "1.E+0"},
        {123456.7, "1.23457E+5"}, {1e-12, "1.E-12"},     {2.5e100, "2.5E+100"}, {-0.00123, "-1.23E-3"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(tableNumber(value), text) << value;
    EXPECT_THROW(tableNumber(std::numeric_limits<double>::infinity()), ProcError);
}

}  // namespace
}  // namespace trevio
