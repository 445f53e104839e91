// The settings overview text of the eight windows: the lines for each model
// family in digital, analog and component-tester mode, the line rules one by
// one, and the text left behind when a probe of 0 stops it.
#include <gtest/gtest.h>

#include <QLocale>

#include "core/ErrorTrap.h"
#include "core/ValueText.h"
#include "display/overview/OverviewText.h"
#include "support/ModelParams.h"

namespace trevio {
namespace {

// The tests read their numbers with a point as the decimal separator unless a
// test sets another locale.
class OverviewText : public ::testing::Test {
protected:
    // The locale set here stays in force until it is reset, also across tests. TearDown puts it
    // back, even after a test has switched to German in between.
    void SetUp() override { setFormatLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { resetFormatLocale(); }
};

class OverviewTextAllModels : public OverviewText, public ::testing::WithParamInterface<ModelId> {};

// In these three models the text closes with trigger B, magnifier and hold-off lines, where the
// others have the acquisition and maths lines.
bool isArlenFamily(ModelId id) {
    return id == ModelId::QVArlen_2 || id == ModelId::QVCendo_2 || id == ModelId::QVElsin_2;
}

// A record with many settings on, tokens padded with blanks as the files'
// fixed-width columns hold them.
SettingsRecord fullRecord() {
    // The values are picked so that each shown field can be told apart in the output. Tests change
    // their own copy, and the expected texts further down depend on the numbers here.
    SettingsRecord r;
    r.boDigitalMode = true;
    r.dTimebase_A = 0.001;
    r.sTimebase_B_State = QStringLiteral("RUNS      ");
    // Shown as 10.0µs in digital mode. The zoom values below are set at the same time but appear
    // only when digital mode is off, so a mix-up of the two would show.
    r.dTimebase_B = 1e-5;
    r.sHorizontal_Zoom_State = QStringLiteral("SEAR");
    r.dHorizontal_Zoom_Scale = 1e-4;
    r.dHorizontal_Zoom_Pos = 0.002;

    r.boViewSignal_A = true;
    r.dSignal_A_VoltMult = 0.5;
    r.sSignal_A_Coupling = QStringLiteral("DC        ");
    // The probe field holds the factor's reciprocal: 0.1 is shown as "Probe:10", and 1 as
    // "Probe:1".
    r.dSignal_A_Probe = 0.1;
    r.dSignal_A_YPos_Div = 0;
    r.boViewSignal_B = true;
    r.dSignal_B_VoltMult = 1;
    // An inverted channel has a minus before its coupling, "-AC", where a normal one has a plus.
    r.boSignal_B_Inverted = true;
    r.sSignal_B_Coupling = QStringLiteral("AC");
    r.dSignal_B_Probe = 1;
    r.dSignal_B_YPos_Div = -1.25;
    r.boSignal_B_BWLimit = true;
    // Offset and input impedance appear only in the QVFosca channel lines; the other windows must
    // ignore both values.
    r.dSignal_B_Offset = 0.1;
    r.boSignal_B_50Ohm = true;

    r.boViewSignal_C = true;
    r.sSignal_C_Threshold = QStringLiteral("TTL");
    r.dSignal_C_Probe = 1;
    r.dSignal_C_YPos = 0.5;
    r.boViewSignal_E = true;  // a third logic channel: only the QVFosca window has one
    r.sSignal_E_Threshold = QStringLiteral("CMOS");
    r.dSignal_E_Probe = 0.1;
    r.dSignal_E_YPos = -2;

    // The index is the number shown, so these two give " Ref: 2 On Ref: 7 On".
    r.Ref[2].boViewSignal = true;
    r.Ref[7].boViewSignal = true;
    r.Math[3].boViewSignal = true;

    // Two different delays, because the families read different fields: the QVArlen_2 family shows
    // the second as 500.0ns, the other models the first as 2.0µs.
    r.dTrigger_A_Delay_Time = 2e-6;
    r.dHorizontal_B_DelayTime = 5e-7;
    r.boTrigger_A_Edge_On = true;
    r.sTrigger_A_Edge_Source = QStringLiteral("CH1");
    r.sTrigger_A_Edge_Coupling = QStringLiteral("DC");
    r.sTrigger_A_Edge_Slope = QStringLiteral("POS");
    r.sTrigger_A_Mode = QStringLiteral("AUTO      ");
    r.dTrigger_A_Edge_Level = 0.5;
    r.boTrigger_A_Edge_Filter_LPass = true;

    r.sAcquire_Type = QStringLiteral("AVER");
    r.lAcquire_Average_Count = 16;
    r.boAcquire_Peakdetect = true;
    // With realtime off the acquisition line gets "Random Auto" at its end.
    r.boAcquire_Realtime = false;
    // Blanks behind this function and in front of the third one; the expected line has neither, so
    // both ends must be trimmed.
    r.sMathfunction_1 = QStringLiteral("CH1+CH2   ");
    r.sMathfunction_3 = QStringLiteral("  CH1*CH2");

    r.boTrigger_B_On = true;
    r.sTrigger_B_Slope = QStringLiteral("NEG");
    r.dTrigger_B_Level = 1.5;
    r.boHorizontal_MagnifyOn = true;
    r.dHorizontal_Pos = -1.5;
    // Shown as a whole percentage: 12.6 becomes 13%.
    r.dHorizontal_Holdoff = 12.6;
    return r;
}

// A record with nothing shown and every optional setting off.
SettingsRecord quietRecord(bool digital) {
    // Several fields must be set to keep the text quiet. An empty time base B state would be
    // shown, since only OFF hides it, and realtime left at false would add "Random Auto".
    SettingsRecord r;
    r.boDigitalMode = digital;
    r.dTimebase_A = 0.5;
    r.sTimebase_B_State = QStringLiteral("OFF       ");
    r.sHorizontal_Zoom_State = QStringLiteral("OFF");
    r.sAcquire_Type = QStringLiteral("REFR");
    r.boAcquire_Realtime = true;
    return r;
}

// The last line is ended too, so one more CR LF follows the joined lines.
QString joined(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// --- Whole texts, typed from the line lists --------------------------------

TEST_F(OverviewText, DarvoDigitalModeFullText) {
    const QStringList expected = {
        "TB A:1.0ms     TB B State:RUNS Scale:10.0µs",
        "",
        "CH1:500.0mV +DC Probe:10 YPos:0.00 BW Limit OFF",
        "CH2:1.0V -AC Probe:1 YPos:-1.25 BW Limit ON",
        "CH3:On Thres:TTLProbe:1 YPos:0.50",
        "",
        " Ref: 2 On Ref: 7 On",
        " Math: 3 On",
        "Trg-delay:2.0µs",
        "Edge_A Source:CH1 Copl.:DC Slope:POS Mode:AUTO Lev:500.0mVLPass ON",
        "Acquire Type:AVER Aver.: 16 Peakdetect On Random Auto",
        "CH1+CH2 /  / CH1*CH2 /  / ",
    };
    // The same record goes through both functions: the text with its final CR LF, and the list of
    // lines, which must not end in an extra empty entry.
    EXPECT_EQ(overviewText(ModelId::QVDarvo, fullRecord()), joined(expected));
    EXPECT_EQ(overviewLines(ModelId::QVDarvo, fullRecord()), expected);
}

TEST_F(OverviewText, FoscaChannelsCarryOffsetAndImpedanceAndFourLogicLines) {
    // Adds a fourth logic line to the copy. Its probe field of 0.01 is shown as 100.
    SettingsRecord r = fullRecord();
    r.boViewSignal_F = true;
    r.sSignal_F_Threshold = QStringLiteral("USER1");
    r.dSignal_F_Probe = 0.01;
    r.dSignal_F_YPos = 1;
    // The LP number belongs to the channel and is not a running count: signals C, E and F give
    // LP1, LP3 and LP4, with a gap where the channel between them is off. The impedance reads 50
    // Ohm for channel 2, whose flag is set, and 1 MOhm for channel 1.
    const QStringList expected = {
        "TB A:1.0ms     TB B State:RUNS Scale:10.0µs",
        "",
        "CH1:500.0mV Offset:0V +DC Probe:10 YPos:0.00 BW Limit OFF Imp: 1 MOhm",
        "CH2:1.0V Offset:100.0mV -AC Probe:1 YPos:-1.25 BW Limit ON Imp: 50 Ohm",
        "LP1:On Thres:TTL Probe:1 YPos:0.50",
        "LP3:On Thres:CMOS Probe:10 YPos:-2.00",
        "LP4:On Thres:USER1 Probe:100 YPos:1.00",
        "",
        " Ref: 2 On Ref: 7 On",
        " Math: 3 On",
        "Trg-delay:2.0µs",
        "Edge_A Source:CH1 Copl.:DC Slope:POS Mode:AUTO Lev:500.0mVLPass ON",
        "Acquire Type:AVER Aver.: 16 Peakdetect On Random Auto",
        "CH1+CH2 /  / CH1*CH2 /  / ",
    };
    EXPECT_EQ(overviewLines(ModelId::QVFosca, r), expected);
}

TEST_F(OverviewText, BorlaHasNoLogicLinesAndNoLogicTrigger) {
    SettingsRecord r = fullRecord();
    // Edge has to be off here, as it would win over the logic trigger and hide what the test is
    // after.
    r.boTrigger_A_Edge_On = false;
    r.boTrigger_A_Logic_On = true;
    r.sTrigger_A_Logic_Function = QStringLiteral("AND");
    r.sTrigger_A_Logic_Source = QStringLiteral("1X0X");
    // The logic trigger is on, but this window shows an empty line for it. The line itself stays,
    // so the acquisition and maths lines keep their place. Signals C and E are on in the record
    // and give no line either.
    const QStringList expected = {
        "TB A:1.0ms     TB B State:RUNS Scale:10.0µs",
        "",
        "CH1:500.0mV +DC Probe:10 YPos:0.00 BW Limit OFF",
        "CH2:1.0V -AC Probe:1 YPos:-1.25 BW Limit ON",
        "",
        " Ref: 2 On Ref: 7 On",
        " Math: 3 On",
        "Trg-delay:2.0µs",
        "",
        "Acquire Type:AVER Aver.: 16 Peakdetect On Random Auto",
        "CH1+CH2 /  / CH1*CH2 /  / ",
    };
    EXPECT_EQ(overviewLines(ModelId::QVBorla, r), expected);
}

TEST_F(OverviewText, SecondGenerationShowsTheAverageCountOfAver) {
    // QVDarvo_2 and QVBorla_2: the same lines, the logic lines kept in both.
    const QStringList expected = {
        "TB A:1.0ms     TB B State:RUNS Scale:10.0µs",
        "",
        "CH1:500.0mV +DC Probe:10 YPos:0.00 BW Limit OFF",
        "CH2:1.0V -AC Probe:1 YPos:-1.25 BW Limit ON",
        "CH3:On Thres:TTLProbe:1 YPos:0.50",
        "",
        " Ref: 2 On Ref: 7 On",
        " Math: 3 On",
        "Trg-delay:2.0µs",
        "Edge_A Source:CH1 Copl.:DC Slope:POS Mode:AUTO Lev:500.0mVLPass ON",
        "Acquire Type:AVER Aver.: 16 Peakdetect On Random Auto",
        "CH1+CH2 /  / CH1*CH2 /  / ",
    };
    // One list serves both models, so a difference between their texts fails the test. QVBorla_2
    // shows the CH3 line that QVBorla leaves out.
    EXPECT_EQ(overviewLines(ModelId::QVDarvo_2, fullRecord()), expected);
    EXPECT_EQ(overviewLines(ModelId::QVBorla_2, fullRecord()), expected);
}

TEST_F(OverviewText, ArlenFamilyEndsWithTriggerBMagnifierAndHoldoff) {
    // The delay here is dHorizontal_B_DelayTime, 5e-7 s or 500.0ns. No acquisition or maths line
    // follows the trigger; the three closing lines take their place.
    const QStringList expected = {
        "TB A:1.0ms     TB B State:RUNS Scale:10.0µs",
        "",
        "CH1:500.0mV +DC Probe:10 YPos:0.00 BW Limit OFF",
        "CH2:1.0V -AC Probe:1 YPos:-1.25 BW Limit ON",
        "CH3:On Thres:TTLProbe:1 YPos:0.50",
        "",
        " Ref: 2 On Ref: 7 On",
        " Math: 3 On",
        "Trg-delay:500.0ns",
        "Edge_A Source:CH1 Copl.:DC Slope:POS Mode:AUTO Lev:500.0mVLPass ON",
        "Trigger B Slope:NEG Lev:1.5V",
        "Hor. x10 On   Hor. pos: -1.50div",
        "Holdoff: 13%",
    };
    for (ModelId id : {ModelId::QVArlen_2, ModelId::QVCendo_2, ModelId::QVElsin_2}) {
        SCOPED_TRACE(model(id).tag.toStdString());
        EXPECT_EQ(overviewLines(id, fullRecord()), expected);
    }
}

// --- Models × modes ---------------------------------------------------------

struct ModeCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores only.
    const char* name;
    ModelId model;
    // 0 digital, 1 analog, 2 component tester
    int mode;
    QStringList lines;
};

// Mode 0 alone sets the digital flag, and mode 2 alone sets the tester flag. In mode 1 both are
// off, which makes the zoom part appear with its SEAR state.
SettingsRecord recordInMode(int mode) {
    SettingsRecord r = fullRecord();
    r.boDigitalMode = mode == 0;
    r.boCombotestOn = mode == 2;
    // Outside digital mode a zoom state other than OFF is shown, so it is switched off here to
    // leave "TB A:1.0ms" alone on the line. The padding also checks that the comparison with OFF
    // ignores trailing blanks.
    if (mode == 2) r.sHorizontal_Zoom_State = QStringLiteral("OFF       ");
    // Only channel 1 and the edge trigger, to keep the table short.
    r.boViewSignal_B = r.boViewSignal_C = r.boViewSignal_E = false;
    // With no reference or maths trace shown, their lines disappear altogether instead of staying
    // empty, which is why firstLines and arlenLines have none.
    r.Ref[2].boViewSignal = r.Ref[7].boViewSignal = r.Math[3].boViewSignal = false;
    return r;
}

// These strings are set up in the order they are written, and kModeCases copies them while it is
// being built. They have to stay above that table, or it would take them before they have a value.
const QString kCh1 = QStringLiteral("CH1:500.0mV +DC Probe:10 YPos:0.00 BW Limit OFF");
const QString kFoscaCh1 = QStringLiteral("CH1:500.0mV Offset:0V +DC Probe:10 YPos:0.00 BW Limit OFF Imp: 1 MOhm");
const QString kEdge = QStringLiteral("Edge_A Source:CH1 Copl.:DC Slope:POS Mode:AUTO Lev:500.0mVLPass ON");
const QString kTbDigital = QStringLiteral("TB A:1.0ms     TB B State:RUNS Scale:10.0µs");
const QString kTbAnalog = QStringLiteral("TB A:1.0ms     Zoom State:SEAR Scale:100.0µs Pos:2.0ms");
const QString kTbTester = QStringLiteral("TB A:1.0ms");
const QString kMaths = QStringLiteral("CH1+CH2 /  / CH1*CH2 /  / ");
// "AVER" shows the average count in every window.
const QString kAcq = QStringLiteral("Acquire Type:AVER Aver.: 16 Peakdetect On Random Auto");

// Eight lines for the models outside the QVArlen_2 family. The channel line is a parameter because
// QVFosca adds offset and impedance; the delay is the record's 2e-6 s.
QStringList firstLines(const QString& tb, const QString& ch1, const QString& acq) {
    return {tb, "", ch1, "", "Trg-delay:2.0µs", kEdge, acq, kMaths};
}
// Nine lines for the QVArlen_2 family. Only the time base line depends on the mode, so it is the
// one parameter.
QStringList arlenLines(const QString& tb) {
    return {tb, "", kCh1, "", "Trg-delay:500.0ns", kEdge, "Trigger B Slope:NEG Lev:1.5V",
            "Hor. x10 On   Hor. pos: -1.50div", "Holdoff: 13%"};
}

class OverviewModes : public OverviewText, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(OverviewModes, LinesOfTheModelInTheMode) {
    const ModeCase& c = GetParam();
    // Compares the whole list, so an extra, missing or misplaced line fails as well as a wrong
    // word.
    EXPECT_EQ(overviewLines(c.model, recordInMode(c.mode)), c.lines);
}

// Within a model, the mode changes only the time base line; the channel, trigger and closing lines
// are the same in each row. A new row needs a name of its own and the list that fits its family.
const ModeCase kModeCases[] = {
    {"QVDarvo_Digital", ModelId::QVDarvo, 0, firstLines(kTbDigital, kCh1, kAcq)},
    {"QVDarvo_Analog", ModelId::QVDarvo, 1, firstLines(kTbAnalog, kCh1, kAcq)},
    {"QVDarvo_Tester", ModelId::QVDarvo, 2, firstLines(kTbTester, kCh1, kAcq)},
    {"QVFosca_Digital", ModelId::QVFosca, 0, firstLines(kTbDigital, kFoscaCh1, kAcq)},
    {"QVFosca_Analog", ModelId::QVFosca, 1, firstLines(kTbAnalog, kFoscaCh1, kAcq)},
    {"QVFosca_Tester", ModelId::QVFosca, 2, firstLines(kTbTester, kFoscaCh1, kAcq)},
    {"QVBorla_Digital", ModelId::QVBorla, 0, firstLines(kTbDigital, kCh1, kAcq)},
    {"QVBorla_Analog", ModelId::QVBorla, 1, firstLines(kTbAnalog, kCh1, kAcq)},
    {"QVBorla_Tester", ModelId::QVBorla, 2, firstLines(kTbTester, kCh1, kAcq)},
    {"QVDarvo_2_Digital", ModelId::QVDarvo_2, 0, firstLines(kTbDigital, kCh1, kAcq)},
    {"QVDarvo_2_Analog", ModelId::QVDarvo_2, 1, firstLines(kTbAnalog, kCh1, kAcq)},
    {"QVDarvo_2_Tester", ModelId::QVDarvo_2, 2, firstLines(kTbTester, kCh1, kAcq)},
    {"QVBorla_2_Digital", ModelId::QVBorla_2, 0, firstLines(kTbDigital, kCh1, kAcq)},
    {"QVBorla_2_Analog", ModelId::QVBorla_2, 1, firstLines(kTbAnalog, kCh1, kAcq)},
    {"QVBorla_2_Tester", ModelId::QVBorla_2, 2, firstLines(kTbTester, kCh1, kAcq)},
    {"QVArlen_2_Digital", ModelId::QVArlen_2, 0, arlenLines(kTbDigital)},
    {"QVArlen_2_Analog", ModelId::QVArlen_2, 1, arlenLines(kTbAnalog)},
    {"QVArlen_2_Tester", ModelId::QVArlen_2, 2, arlenLines(kTbTester)},
    {"QVCendo_2_Digital", ModelId::QVCendo_2, 0, arlenLines(kTbDigital)},
    {"QVCendo_2_Analog", ModelId::QVCendo_2, 1, arlenLines(kTbAnalog)},
    {"QVElsin_2_Digital", ModelId::QVElsin_2, 0, arlenLines(kTbDigital)},
    {"QVElsin_2_Tester", ModelId::QVElsin_2, 2, arlenLines(kTbTester)},
};

INSTANTIATE_TEST_SUITE_P(ModelsAndModes, OverviewModes, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// --- Line rules on every model ------------------------------------------------

TEST_P(OverviewTextAllModels, NothingShownGivesTheShortestText) {
    const QString tb = QStringLiteral("TB A:500.0ms\r\n");
    // Both modes must give the same text: time base B and the zoom are both OFF in this record, so
    // neither adds to the first line.
    for (bool digital : {true, false}) {
        SCOPED_TRACE(digital);
        const QString text = overviewText(GetParam(), quietRecord(digital));
        if (isArlenFamily(GetParam())) {
            // Eight lines: time base, two empty lines, delay, three empty lines, hold-off.
            EXPECT_EQ(text, tb + "\r\n\r\nTrg-delay:0s\r\n\r\n\r\n\r\nHoldoff: 0%\r\n");
        } else {
            // The time-base line, then three CR LF pairs and the delay line.
            EXPECT_EQ(text, tb + "\r\n\r\nTrg-delay:0s\r\n\r\nAcquire Type:REFR\r\n /  /  /  / \r\n");
        }
    }
}

TEST_P(OverviewTextAllModels, SumTraceAloneBringsBothChannelLines) {
    SettingsRecord r = quietRecord(true);
    // Channels A and B stay off themselves; the sum trace alone must bring both lines.
    r.boViewSignal_ADD1 = true;
    r.dSignal_A_VoltMult = 0.002;
    r.sSignal_A_Coupling = QStringLiteral("GND");
    r.dSignal_A_Probe = 0.001;
    // Shown as 50.0uV, with a plain u, whereas times use µ as in 10.0µs. The two units must not be
    // made alike without changing the expected texts.
    r.dSignal_B_VoltMult = 5e-5;
    r.sSignal_B_Coupling = QStringLiteral("DC");
    r.dSignal_B_Probe = 10;  // reciprocal 0.1 rounds to nothing
    // An exact tie between 0.12 and 0.13; the text shows 0.13, so the half is rounded up and not
    // to the even digit.
    r.dSignal_B_YPos_Div = 0.125;
    const QStringList lines = overviewLines(GetParam(), r);
    ASSERT_GE(lines.size(), 4);
    if (GetParam() == ModelId::QVFosca) {
        EXPECT_EQ(lines[2], "CH1:2.0mV Offset:0V +GND Probe:1000 YPos:0.00 BW Limit OFF Imp: 1 MOhm");
        EXPECT_EQ(lines[3], "CH2:50.0uV Offset:0V +DC Probe: YPos:0.13 BW Limit OFF Imp: 1 MOhm");
    } else {
        EXPECT_EQ(lines[2], "CH1:2.0mV +GND Probe:1000 YPos:0.00 BW Limit OFF");
        EXPECT_EQ(lines[3], "CH2:50.0uV +DC Probe: YPos:0.13 BW Limit OFF");
    }
    // No logic, reference or maths line is on, so the empty line that closes the channel lines
    // follows directly.
    EXPECT_EQ(lines[4], "");
}

TEST_P(OverviewTextAllModels, XYDisplayRelabelsTheChannelLines) {
    SettingsRecord r = quietRecord(true);
    r.boViewSignal_XY = true;
    r.boViewSignal_A = r.boViewSignal_B = true;
    r.dSignal_A_VoltMult = r.dSignal_B_VoltMult = 2;
    r.sSignal_A_Coupling = r.sSignal_B_Coupling = QStringLiteral("AC");
    r.dSignal_A_Probe = r.dSignal_B_Probe = 1;
    const QStringList lines = overviewLines(GetParam(), r);
    // Only the start of each line is compared, since what follows the voltage differs between
    // QVFosca and the other models.
    EXPECT_TRUE(lines[2].startsWith("CHX:2.0V ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("CHY:2.0V ")) << lines[3].toStdString();
}

TEST_P(OverviewTextAllModels, ReferencesAndMathsEachOnOneLine) {
    SettingsRecord r = quietRecord(true);
    r.Ref[3].boViewSignal = r.Ref[9].boViewSignal = true;
    QStringList lines = overviewLines(GetParam(), r);
    // With no trace on, the delay line has index 3. The reference line pushes it to 4, and both
    // references share that one line.
    EXPECT_EQ(lines[3], " Ref: 3 On Ref: 9 On");
    EXPECT_EQ(lines[4], "Trg-delay:0s");

    // A fresh record drops the references, so that only the maths traces count. It is also not
    // digital, which shows that the line doesn't depend on the mode.
    r = quietRecord(false);
    r.Math[1].boViewSignal = r.Math[5].boViewSignal = true;
    lines = overviewLines(GetParam(), r);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], " Math: 1 On Math: 5 On");
    EXPECT_EQ(lines[4], "Trg-delay:0s");
}

TEST_P(OverviewTextAllModels, TriggerLineTakesTheFirstTypeThatIsOn) {
    SettingsRecord r = quietRecord(true);
    r.sTrigger_A_Mode = QStringLiteral("SING");
    r.boTrigger_A_Video_On = true;
    r.sTrigger_A_Video_Source = QStringLiteral("CH2");
    r.sTrigger_A_Video_Standard = QStringLiteral("PAL");
    r.sTrigger_A_Video_Field = QStringLiteral("ALLL");
    r.sTrigger_A_Video_Polarity = QStringLiteral("NEG");
    r.iTrigger_A_Video_Line = 625;
    // Two types on at once test the order: edge is taken first, then video, then logic.
    r.boTrigger_A_Logic_On = true;  // video comes first
    EXPECT_EQ(overviewLines(GetParam(), r)[4], "Video_A Source:CH2 Stand.:PAL Field:ALLL Pol.:NEG Line:625 Mode:SING");

    // The logic flag is still set from above, so switching video off is enough to bring the logic
    // line up, except in QVBorla, where the line is empty.
    r.boTrigger_A_Video_On = false;
    r.sTrigger_A_Mode = QStringLiteral("NORM");
    r.sTrigger_A_Logic_Function = QStringLiteral("OR");
    r.boTrigger_A_Logic_When = false;
    r.sTrigger_A_Logic_Source = QStringLiteral("10XX");
    const QString logic = overviewLines(GetParam(), r)[4];
    if (GetParam() == ModelId::QVBorla)
        EXPECT_EQ(logic, "");
    else
        EXPECT_EQ(logic, "Logic_A Mode:NORM Function:OR When:False Source:10XX");

    r.boTrigger_A_Logic_When = true;
    r.boTrigger_A_Edge_On = true;  // edge before everything
    r.sTrigger_A_Edge_Source = QStringLiteral("EXT");
    r.sTrigger_A_Edge_Coupling = QStringLiteral("HF");
    r.sTrigger_A_Edge_Slope = QStringLiteral("EITH");
    r.dTrigger_A_Edge_Level = -0.02;
    // Each filter flag adds its own piece after the level, low-pass first. The second check
    // switches that one off and expects the other to stay.
    r.boTrigger_A_Edge_Filter_LPass = r.boTrigger_A_Edge_Filter_NReject = true;
    EXPECT_EQ(overviewLines(GetParam(), r)[4],
              "Edge_A Source:EXT Copl.:HF Slope:EITH Mode:NORM Lev:-20.0mVLPass ONNReject ON");
    r.boTrigger_A_Edge_Filter_LPass = false;
    EXPECT_EQ(overviewLines(GetParam(), r)[4],
              "Edge_A Source:EXT Copl.:HF Slope:EITH Mode:NORM Lev:-20.0mVNReject ON");
}

TEST_P(OverviewTextAllModels, DigitalModeShowsTimeBaseBAndOtherModesTheZoom) {
    SettingsRecord r = quietRecord(true);
    r.sTimebase_B_State = QStringLiteral("");  // any state but OFF shows, an empty one too
    r.dTimebase_B = 2e-9;
    // Has no effect while digital mode is on. The first check would show the word ONLY if the mode
    // were not looked at.
    r.sHorizontal_Zoom_State = QStringLiteral("ONLY");
    EXPECT_EQ(overviewLines(GetParam(), r)[0], "TB A:500.0ms     TB B State: Scale:2.0ns");
    // From here the time base B values are the ones to be ignored. The zoom scale of 5 is shown as
    // 5.0s and the position of -0.0015 as -1.5ms.
    r.boDigitalMode = false;
    r.dHorizontal_Zoom_Scale = 5;
    r.dHorizontal_Zoom_Pos = -0.0015;
    EXPECT_EQ(overviewLines(GetParam(), r)[0], "TB A:500.0ms     Zoom State:ONLY Scale:5.0s Pos:-1.5ms");
}

TEST_P(OverviewTextAllModels, TwoRunsGiveTheSameText) {
    // A second run must start from an empty text and not add to the first. Each call also gets a
    // newly built record.
    EXPECT_EQ(overviewText(GetParam(), fullRecord()), overviewText(GetParam(), fullRecord()));
}

// A probe field of 0 (never read, or read as 0) shows no probe number; the
// rest of the line and of the text follow.
TEST_P(OverviewTextAllModels, ProbeOfZeroShowsNoProbeNumber) {
    SettingsRecord r = quietRecord(true);
    r.boViewSignal_A = true;
    r.dSignal_A_VoltMult = 0.5;
    r.sSignal_A_Coupling = QStringLiteral("DC");
    // Taking the reciprocal would mean dividing by zero, so this value must be caught before the
    // division.
    r.dSignal_A_Probe = 0;
    QString box;
    // Appending directly to a string shows that no error is raised; the box is then searched for
    // the delay line to see that the text went on past the channel.
    EXPECT_NO_THROW(appendOverviewText(box, GetParam(), r));
    const QStringList lines = overviewLines(GetParam(), r);
    ASSERT_GE(lines.size(), 4);
    if (GetParam() == ModelId::QVFosca)
        EXPECT_EQ(lines[2], "CH1:500.0mV Offset:0V +DC Probe: YPos:0.00 BW Limit OFF Imp: 1 MOhm");
    else
        EXPECT_EQ(lines[2], "CH1:500.0mV +DC Probe: YPos:0.00 BW Limit OFF");
    EXPECT_TRUE(box.contains(QStringLiteral("Trg-delay:")));
}

INSTANTIATE_TEST_SUITE_P(AllModels, OverviewTextAllModels, test::everyModel(), test::modelName);

// --- Single rules -------------------------------------------------------------

TEST_F(OverviewText, LogicProbeOfZeroShowsNoProbeNumber) {
    SettingsRecord r = quietRecord(true);
    r.boViewSignal_C = true;
    r.sSignal_C_Threshold = QStringLiteral("ECL");
    r.dSignal_C_Probe = 0;
    // In these models signal C is the CH3 line, while QVFosca calls it LP1, hence the separate
    // check below.
    for (ModelId id : {ModelId::QVDarvo_2, ModelId::QVArlen_2, ModelId::QVCendo_2, ModelId::QVElsin_2})
        EXPECT_EQ(overviewLines(id, r)[2], "CH3:On Thres:ECLProbe: YPos:0.00") << test::modelTagOf(id);
    EXPECT_EQ(overviewLines(ModelId::QVFosca, r)[2], "LP1:On Thres:ECL Probe: YPos:0.00");
}

TEST_F(OverviewText, ProbeTooSmallToInvertOverflows) {
    SettingsRecord r = quietRecord(true);
    r.boViewSignal_B = true;
    r.dSignal_B_VoltMult = 1;
    r.sSignal_B_Coupling = QStringLiteral("AC");
    // Not zero, so it gets past the rule for an empty probe number, but its reciprocal would be
    // 1e320, beyond the largest double of about 1.8e308. This must end as error 6 and not print an
    // infinite value.
    r.dSignal_B_Probe = 1e-320;
    QString box;
    // Caught by hand because the error number has to be checked. If nothing is thrown, FAIL
    // records the failure and leaves the test.
    try {
        appendOverviewText(box, ModelId::QVArlen_2, r);
        FAIL() << "no error";
    } catch (const ProcError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    // What was written before the error stays in the caller's string. It ends after the coupling,
    // so the probe number must be worked out before "Probe:" is appended, and the text must go
    // straight into the box, not into a local string copied at the end.
    EXPECT_EQ(box, "TB A:500.0ms\r\n\r\nCH2:1.0V +AC");
}

// The instrument's "AVER" and the long "AVERAGE" both show the count, in
// every window with an acquisition line.
TEST_F(OverviewText, BothTypeWordsShowTheAverageCount) {
    SettingsRecord r = quietRecord(true);
    r.lAcquire_Average_Count = 2;
    for (const char* type : {"AVERAGE", "AVER"}) {
        r.sAcquire_Type = QString::fromLatin1(type);
        for (ModelId id : {ModelId::QVDarvo, ModelId::QVFosca, ModelId::QVBorla, ModelId::QVDarvo_2, ModelId::QVBorla_2})
            EXPECT_EQ(overviewLines(id, r)[5], QStringLiteral("Acquire Type:") + QLatin1String(type) + " Aver.: 2")
                << test::modelTagOf(id);
    }
    r.sAcquire_Type = QStringLiteral("AVER");
    // A minus takes the place of the blank, giving "Aver.:-3" where a positive count reads "Aver.:
    // 2".
    r.lAcquire_Average_Count = -3;
    EXPECT_EQ(overviewLines(ModelId::QVDarvo_2, r)[5], "Acquire Type:AVER Aver.:-3");
    // One of the two words must match as a whole; this one only begins like them and gets no
    // count.
    r.sAcquire_Type = QStringLiteral("AVERA");
    EXPECT_EQ(overviewLines(ModelId::QVDarvo, r)[5], "Acquire Type:AVERA");
}

TEST_F(OverviewText, AcquisitionFlagsAreIndependent) {
    SettingsRecord r = quietRecord(true);
    // Peak detection is shown when its flag is set, "Random Auto" when the realtime flag is not.
    // The second check clears the first flag alone and expects the other piece to remain.
    r.boAcquire_Peakdetect = true;
    r.boAcquire_Realtime = false;
    EXPECT_EQ(overviewLines(ModelId::QVDarvo, r)[5], "Acquire Type:REFR Peakdetect On Random Auto");
    r.boAcquire_Peakdetect = false;
    EXPECT_EQ(overviewLines(ModelId::QVDarvo, r)[5], "Acquire Type:REFR Random Auto");
}

TEST_F(OverviewText, ArlenMagnifierAndTriggerBFollowTheirOwnFlags) {
    SettingsRecord r = quietRecord(true);
    r.boHorizontal_MagnifyOn = true;
    r.dHorizontal_Pos = 3;
    // Rounds down to 0%, and the hold-off line is still shown: it depends on no flag and closes
    // the text in this family.
    r.dHorizontal_Holdoff = 0.4;
    r.sTrigger_B_Slope = QStringLiteral("POS");  // trigger B off: its line stays empty
    r.dTrigger_B_Level = 2;
    // The two empty lines after the delay are the main trigger and trigger B. Both keep their line
    // while off, so the magnifier line stays where it is.
    EXPECT_EQ(overviewText(ModelId::QVCendo_2, r),
              "TB A:500.0ms\r\n\r\n\r\nTrg-delay:0s\r\n\r\n\r\nHor. x10 On   Hor. pos: 3.00div\r\nHoldoff: 0%\r\n");
}

TEST_F(OverviewText, PatternsUseTheLocaleDecimalSeparator) {
    // Replaces the locale from SetUp for this test only; TearDown resets it.
    setFormatLocale(QLocale(QLocale::German, QLocale::Germany));
    SettingsRecord r = quietRecord(true);
    r.boViewSignal_A = true;
    r.dSignal_A_VoltMult = 0.5;
    r.sSignal_A_Coupling = QStringLiteral("DC");
    r.dSignal_A_Probe = 0.1;
    r.dSignal_A_YPos_Div = -1.25;
    // The separator changes in the voltage and in the position, and the units and words stay as
    // they are in the English texts.
    EXPECT_EQ(overviewLines(ModelId::QVDarvo, r)[2], "CH1:500,0mV +DC Probe:10 YPos:-1,25 BW Limit OFF");
    r.boHorizontal_MagnifyOn = true;
    r.dHorizontal_Pos = -1.5;
    // The channel line moves everything below it down by one: the delay is at 4, the empty trigger
    // lines are at 5 and 6, and the magnifier is at 7.
    EXPECT_EQ(overviewLines(ModelId::QVElsin_2, r)[7], "Hor. x10 On   Hor. pos: -1,50div");
}

}  // namespace
}  // namespace trevio
