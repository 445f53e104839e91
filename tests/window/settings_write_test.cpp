// The settings write of the instrument windows against the simulator over a
// pseudo-terminal: "Set scope" and the settings controls' own user actions
// send the model's complete settings set from the controls, in the model's
// order, then the readback and the close; every row round-trips through the
// simulator into the settings record. Texts that would smuggle a line break,
// a control character or a second command, unbalanced quotes, logic levels
// other than H, L and X and texts that are no number send nothing at all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "core/Global.h"
#include "core/ValueText.h"
#include "link/Connection.h"
#include "link/SerialPort.h"
#include "settings/SettingsRecord.h"
#include "SimEngine.h"
#include "SimSerialInstrument.h"
#include "support/ControlValues.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/ReadbackTranscripts.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "support/WriteTranscripts.h"
#include "window/ControlBindings.h"
#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"
#include "window/WindowLink.h"

namespace trevio::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<QByteArray>;

// ---------------------------------------------------------------- golden transcripts

// The QVFosca window's own controls: bandwidth, impedance and offset per
// channel and the four logic-level boxes; the controls of logic channels
// 2 to 4 are set too and never sent.
const Setting kFoscaExtraControls[] = {
    {"ckCHABWLim", "1"},     {"opCHAIMP(0)", "on"},   {"txtCHAOffset", "250mV"},
    {"ckCHBBWLim", "0"},     {"opCHBIMP(1)", "on"},   {"txtCHBOffset", "-1,5"},
    {"ckCHBWLim", "0"},      {"ckChEOn", "0"},        {"ckChFOn", "0"},
    {"cbTrgLogCh(0)", "H"},  {"cbTrgLogCh(1)", "L"},  {"cbTrgLogCh(2)", "X"},  {"cbTrgLogCh(3)", "X"},
    {"cbCH5Size", "MED"},    {"txtch5YposValue", "1"}, {"cbCH6Threshold", "CMOS"},
};

// The readback of the QVFosca window in digital mode.
const char* const kFoscaReadback =
    "*idn? :INST:SEL? :hor:main:scal? :hor:b:scal? :hor:b:state? :hor:zoom:pos? :hor:zoom:scal? "
    ":hor:zoom:state? :HOR:DEL:TIME? :TRIG:A:TYPE? :TRIG:A:MODE? :TRIG:A:EDGE:SOUR? :TRIG:A:EDGE:SLOP? "
    ":TRIG:A:EDGE:COUP? :TRIG:A:EDGE:LEV? :TRIG:A:EDGE:FILT:LPAS? :TRIG:A:EDGE:FILT:NREJ? :TRIG:A:VID:SOUR? "
    ":TRIG:A:VID:FIELD? :TRIG:A:VID:STAN? :TRIG:A:VID:POL? :TRIG:A:VID:LINE? :TRIG:A:LOG:FUNC? "
    ":TRIG:A:LOG:SOUR? :TRIG:A:LOG:WHEN? :TRAC:SOUR:CAT? :ADD:STAT? :CHAN1:SCAL? :CHAN1:Pos? :CHAN1:COUP? "
    ":CHAN1:POL? :CHAN1:PROB? :CHAN1:PROB:AUTO? :CHAN1:BWL? :CHAN1:IMP? :CHAN1:OFFS? :CHAN2:SCAL? :CHAN2:Pos? "
    ":CHAN2:COUP? :CHAN2:POL? :CHAN2:PROB? :CHAN2:PROB:AUTO? :CHAN2:BWL? :CHAN2:IMP? :CHAN2:OFFS? "
    ":LOG1:Pos? :LOG1:PROB? :LOG1:PROB:AUTO? :LOG1:SIZE? :LOG1:THR? :LOG1:THR:UDL1? :LOG1:THR:UDL2? "
    ":LOG2:Pos? :LOG2:PROB? :LOG2:PROB:AUTO? :LOG2:SIZE? :LOG2:THR? :LOG2:THR:UDL1? :LOG2:THR:UDL2? "
    ":LOG3:Pos? :LOG3:PROB? :LOG3:PROB:AUTO? :LOG3:SIZE? :LOG3:THR? :LOG3:THR:UDL1? :LOG3:THR:UDL2? "
    ":LOG4:Pos? :LOG4:PROB? :LOG4:PROB:AUTO? :LOG4:SIZE? :LOG4:THR? :LOG4:THR:UDL1? :LOG4:THR:UDL2? "
    ":DISP:FORM? :DISP:STYL? :DISP:TEXT:STAT? :DISP:TEXT:INT? :DISP:TRAC:INT? :DISP:TRAC:ZOOM:INT? "
    ":TRAC:POIN? :ACQ:AVER:COUN? :ACQ:REAL? :ACQ:PEAK? :ACQ:TYPE? :MATH:EXPR1? :MATH:EXPR2? :MATH:EXPR3? "
    ":MATH:EXPR4? :MATH:EXPR5?";

// The QVArlen_2 design: analog mode, no zoom, logic, acquisition or maths;
// trigger B, magnifier, position and hold-off.
const Setting kArlenControls[] = {
    {"opScopeMode(1)", "on"},
    {"cbTimeDivA", "1ms"},         {"cbTimeDivB", "10us"},       {"cbTimeBState", "OFF"},
    {"ckChAOn", "1"},              {"ckChBOn", "0"},             {"ckCHBWLim", "1"},
    {"txtVoltDivA", "500mV"},      {"txtch1YposValue", "1.5"},   {"cbChACoupling", "DC"},
    {"ckChAInv", "0"},             {"cbProbeA", "10"},           {"ckProbeAutoA", "0"},
    {"txtVoltDivB", "2"},          {"txtch2YposValue", "-2"},    {"cbChBCoupling", "AC"},
    {"ckChBInv", "1"},             {"cbProbeB", "1"},            {"ckProbeAutoB", "1"},
    {"ckXY", "0"},                 {"txtTriggerDelay", "2ms"},   {"opTriggermode(1)", "on"},
    {"cbTriggerMode", "NORM"},     {"cbTriggerSource", "CH2"},   {"cbTriggerSlope", "NEG"},
    {"cbTriggerCoupling", "HF"},   {"txtTriggerLevel", "100mV"}, {"opTriggerEdgeFilter(1)", "on"},
    {"cbTriggerVideoSource", "EXT"}, {"cbTriggerVideoField", "ALL LINES"},
    {"cbTriggerVideoStandard", "NTSC"}, {"cbTriggerVideoPolarity", "NEG"}, {"txtTriggerVideoLine", "21"},
    {"ckMagnifyOn", "1"},          {"cbTriggerBSlope", "POS"},   {"txtTriggerBLevel", "-50mV"},
    {"ckTriggerBState", "1"},      {"txtHorPos", "2.5"},         {"scHoldOff", "50"},
    {"ckDisplayTextState", "1"},   {"scTextInt", "40"},          {"scSignalInt", "60"},
    {"scZoomInt", "80"},           {"ckAddCH1CH2", "0"},
};

const char* const kArlenCommands[] = {
    ":INST:SEL AO", ":hor:main:scal 0.001", ":hor:b:scal 1E-05", ":hor:b:stat OFF",
    ":CHAN1:STAT ON", ":CHAN2:STAT OFF", ":CHAN1:BWL ON",
    ":CHAN1:SCAL 0.5", ":CHAN1:POS 1.5", ":CHAN1:COUP DC", ":CHAN1:POL NORM", ":CHAN1:PROB 0.1",
    ":CHAN1:PROB:AUTO OFF",
    ":CHAN2:SCAL 2", ":CHAN2:POS -2", ":CHAN2:COUP AC", ":CHAN2:POL INV", ":CHAN2:PROB 1",
    ":CHAN2:PROB:AUTO ON",
    ":DISP:FORM YT", ":HOR:B:DEL:TIME 0.002", ":TRIG:A:TYPE VID", ":TRIG:A:MODE NORM",
    ":TRIG:A:EDGE:SOUR CH2", ":TRIG:A:EDGE:SLOP NEG", ":TRIG:A:EDGE:COUP HF", ":TRIG:A:EDGE:LEV 0.1",
    ":TRIG:A:EDGE:FILT:LPAS ON", ":TRIG:A:EDGE:FILT:NREJ OFF",
    ":TRIG:A:VID:SOUR EXT", ":TRIG:A:VID:FIELD ALLL", ":TRIG:A:VID:STAN NTSC", ":TRIG:A:VID:POL NEG",
    ":TRIG:A:VID:LINE  21",
    ":HOR:MAGN ON", ":TRIG:B:SLOP POS", ":TRIG:B:LEV -0.05", ":TRIG:B:STAT ON", ":HOR:POS 2.5",
    ":HOR:MAIN:HOLD  50",
    ":DISP:TEXT:STAT ON", ":DISP:TEXT:INT 40", ":DISP:TRAC:INT 60", ":DISP:TRAC:ZOOM:INT 80", ":ADD:STAT OFF",
};

// The readback of the two windows without logic probe in digital mode; the
// QVBorla window spells two queries its own way.
const char* const kBorlaReadback =
    "*idn? :INST:SEL? :hor:main:scal? :hor:b:scal? :hor:b:state? :hor:zoom:pos? :hor:zoom:scal? "
    ":hor:zoom:state? :HOR:DEL:TIME? :TRIG:A:TYPE? :TRIG:A:MODE? :TRIG:A:EDGE:SOUR? :TRIG:A:EDGE:SLOP? "
    ":TRIG:A:EDGE:COUP? :TRIG:A:EDGE:LEV? :TRIG:A:EDGE:FILT:LPAS? :TRIG:A:EDGE:FILT:NREJ? :TRIG:A:VID:SOUR? "
    ":TRIG:A:VID:FIELD? :TRIG:A:VID:STAN? :TRIG:A:VID:POL? :TRIG:A:VID:LINE? "
    ":TRAC:SOUR:CAT? :ADD:STAT? :CHAN1:SCAL? :CHAN1:Pos? :CHAN1:COUP? "
    ":CHAN1:POL? :CHAN1:PROB? :CHAN1:PROB:AUTO? :CHAN1:BWL? :CHAN2:SCAL? :CHAN2:Pos? :CHAN2:COUP? "
    ":CHAN2:POL? :CHAN2:PROB? :CHAN2:PROB:AUTO? :CHAN2:BWL? :DISP:FORM? "
    ":DISP:STYL? :DISP:TEXT:STAT? :DISP:TEXT:INT? :DISP:TRAC:INT? :DISP:TRAC:ZOOM:INT? :TRAC:POIN? "
    ":ACQ:AVER:COUN? :ACQ:REAL? :ACQ:PEAK? :ACQ:TYPE? :MATH:EXPR1? :MATH:EXPR2? :MATH:EXPR3? :MATH:EXPR4? "
    ":MATH:EXPR5?";

bool isArlen(ModelId m) { return m == ModelId::QVArlen_2 || m == ModelId::QVCendo_2 || m == ModelId::QVElsin_2; }

// One model's transcript: its controls, the commands they give and its readback.
struct Golden {
    bool ownErrorList = true;  // the write queries the error list itself
    std::vector<Setting> controls;
    Lines commands;
    Lines readback;
    QString trapText;  // the first text of the write's error-log entry
};

Golden golden(ModelId m) {
    Golden g;
    g.trapText = QStringLiteral("Error in procedure fnc_SendSettings of Formular frm") +
                 (m == ModelId::QVBorla ? QStringLiteral("QVGaldo") : model(m).tag);
    if (m == ModelId::QVBorla || m == ModelId::QVBorla_2) {
        const bool original = m == ModelId::QVBorla;
        g.ownErrorList = !original;
        // The reference controls without the logic channels and the logic trigger.
        for (const Setting& st : kDarvoControls) {
            const QByteArray name(st.control);
            if (name.contains("CH3") || name.contains("CH4") || name.contains("ch3") || name.contains("ch4") ||
                name.startsWith("ckChC") || name.startsWith("ckChD") || name.contains("TrgLogCh") ||
                name.startsWith("cbTriggerLogic"))
                continue;
            g.controls.push_back(st);
        }
        // The reference commands without pod state, logic channels and logic
        // trigger; the QVBorla window sends the math expressions once.
        int math = 0;
        for (const char* c : kDarvoCommands) {
            const QByteArray cmd(c);
            if (cmd.startsWith(":LOG") || cmd.startsWith(":TRIG:A:LOG")) continue;
            if (cmd.startsWith(":MATH:") && original && ++math > 5) continue;
            g.commands.push_back(cmd);
        }
        QByteArray readback(kBorlaReadback);
        if (original) {
            readback.replace(":DISP:TEXT:STAT?", ":DISP:TEXT:STATE?");
            readback.replace(":ACQ:AVER:COUN?", ":ACQ:AVER:COUNT?");
        }
        g.readback = transcriptLines(readback.constData());
        return g;
    }
    if (isArlen(m)) {
        g.controls.assign(std::begin(kArlenControls), std::end(kArlenControls));
        for (const char* c : kArlenCommands) g.commands.push_back(c);
        g.readback = transcriptLines(kArlenAnalog);
        return g;
    }
    if (m != ModelId::QVFosca) {
        g.controls.assign(std::begin(kDarvoControls), std::end(kDarvoControls));
        for (const char* c : kDarvoCommands) g.commands.push_back(c);
        g.readback = transcriptLines(kDarvoDigital);
        return g;
    }
    // The reference controls without the channel option of the logic
    // pattern and its three boxes, then the window's own.
    for (const Setting& st : kDarvoControls) {
        const QByteArray name(st.control);
        if (!name.startsWith("opTrgLogCh") && !name.startsWith("cbTrgLogCh")) g.controls.push_back(st);
    }
    g.controls.insert(g.controls.end(), std::begin(kFoscaExtraControls), std::end(kFoscaExtraControls));
    // The reference commands with the pod state from four boxes, no shared
    // bandwidth command, bandwidth, impedance and offset after each
    // channel's probe-auto command, logic channel 1 alone without UDL3, and
    // the pattern of the four level boxes.
    for (const char* c : kDarvoCommands) {
        const QByteArray cmd(c);
        if (cmd == ":CHAN1:BWL ON" || cmd.startsWith(":LOG2:") || cmd.startsWith(":LOG1:THR:UDL3")) continue;
        if (cmd.startsWith(":TRIG:A:LOG:SOUR")) {
            g.commands.push_back(":TRIG:A:LOG:SOUR \"HLXX\"");
            continue;
        }
        g.commands.push_back(cmd);
        if (cmd == ":CHAN1:PROB:AUTO OFF") {
            for (const char* more : {":CHAN1:BWL ON", ":CHAN1:IMP 50", ":CHAN1:OFFS 0.25"}) g.commands.push_back(more);
        }
        if (cmd == ":CHAN2:PROB:AUTO ON") {
            for (const char* more : {":CHAN2:BWL OFF", ":CHAN2:IMP 1000000", ":CHAN2:OFFS -1.5"})
                g.commands.push_back(more);
        }
    }
    g.readback = transcriptLines(kFoscaReadback);
    return g;
}

sim::ModelTag simTag(ModelId m) { return static_cast<sim::ModelTag>(static_cast<int>(m)); }

QString field(const QString& s, int width) { return s.leftJustified(width, QLatin1Char(' '), true); }

// ---------------------------------------------------------------- fixture

class SettingsWrite : public TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    static constexpr int kSlot = 1;
    static constexpr int kPort = 3;

    void SetUp() override {
        TrevioTest::SetUp();
        setSerialSettleMs(10);
        InstListEntry& e = g().InstrumentList[kSlot];
        e.sKey = QStringLiteral("K1");
        e.bInterfaceMode = kInterfaceSerial;
        e.bComPort = kPort;
        e.lBaudrate = 115200;
        e.bDataBits = 8;
        e.boCtsRts = false;
        e.lIPPort = 50000;
        e.sSerialNo = field(QString(), 40);
        e.sDeviceName = field(QString(), 40);
        e.sIPAdress = field(QString(), 80);
        g().boCommBusy = false;

        gold_ = golden(GetParam());
        sim_ = std::make_unique<sim::SimSerialInstrument>(simTag(GetParam()), folder(), kPort);
        ASSERT_TRUE(sim_->isReady()) << sim_->errorString().toStdString();
        openWindow();
        closeExchange_ = {":SYST:LOCK OFF"};
        if (connection().profile().link.restartOnClose) closeExchange_.push_back(":ACQ:STAT RUN");
        closeExchange_.push_back(":SYST:ELIST?");
        setControls(gold_.controls);
        // Code that sets the controls starts no write.
        ASSERT_TRUE(lines().empty());
    }
    void TearDown() override {
        delete window_.data();
        sim_.reset();
        g().boCommBusy = false;
        setSerialSettleMs(300);
        TrevioTest::TearDown();
    }

    // A new window of the model on the fixture's port, in place of the one before.
    void openWindow() {
        delete window_.data();
        auto* w = new InstrumentWindow(model(GetParam()));
        window_ = w;
        w->subFormDataSetup(kSlot);
        w->show();
        ASSERT_NE(w->parts().link(), nullptr);
        connection().setPollIntervalMs(10);
    }

    InstrumentWindow& w() { return *window_; }
    Connection& connection() { return w().parts().link()->connection(); }
    ControlBindings& bindings() { return w().parts().actions()->bindings(); }
    template <typename T> T* c(const char* name) { return w().control<T>(QString::fromLatin1(name)); }
    Lines lines() const { return sim_->engine().receivedLines(); }

    void set(const char* name, const QString& value) { setControl(w(), name, value); }
    void setControls(const std::vector<Setting>& settings) { trevio::test::setControls(w(), settings); }

    // The whole wire of one write of these commands started on a closed link.
    Lines expectedWire(const Lines& commands) const {
        return writeWire(kLinkOpenLines, gold_.ownErrorList, commands, gold_.readback, closeExchange_);
    }
    static Lines lowerFirst(Lines l) {
        if (!l.empty()) l[0] = l[0].toLower();
        return l;
    }

    // "Set scope", enabled as after the window's first read.
    void clickSetScope() {
        c<QPushButton>("Command7")->setEnabled(true);
        c<QPushButton>("Command7")->click();
    }

    void expectRefusedWithNothingSent() {
        EXPECT_EQ(lines(), Lines{});
        EXPECT_TRUE(loggedOrShown(ui(), gold_.trapText));
        EXPECT_FALSE(w().boSendingSettings);
        EXPECT_FALSE(bindings().writer()->running());
        EXPECT_FALSE(connection().boLinkOpen);
        EXPECT_FALSE(ui().busy());
    }

    // Lets the events run until the wire holds what `sent` looks for and the
    // exchange that sent it has ended (its link closed); false when that
    // does not come.
    bool waitForWire(const std::function<bool(const Lines&)>& sent) {
        return waitFor([&] { return sent(lines()) && !connection().boLinkOpen && !w().boSendingSettings; });
    }
    bool waitForWire(const QByteArray& line) {
        return waitForWire([&](const Lines& l) { return std::find(l.begin(), l.end(), line) != l.end(); });
    }

    Golden gold_;
    QPointer<InstrumentWindow> window_;
    std::unique_ptr<sim::SimSerialInstrument> sim_;
    Lines closeExchange_;
};

// The models with zoom, logic channels, logic trigger, acquisition and maths.
class SettingsWriteFull : public SettingsWrite {};
// The models with math expressions.
class SettingsWriteMath : public SettingsWrite {};

// ---------------------------------------------------------------- the whole write

TEST_P(SettingsWrite, SetScopeSendsEveryRowInOrderThenReadsBackAndCloses) {
    clickSetScope();
    EXPECT_EQ(lowerFirst(lines()), expectedWire(gold_.commands));
    EXPECT_FALSE(connection().boLinkOpen);
    EXPECT_FALSE(connection().boOutOfRange);
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(w().boSendingSettings);
    EXPECT_TRUE(w().boSettingsSent);
    EXPECT_FALSE(sim_->engine().keysLocked());
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
}

TEST_P(SettingsWriteFull, EveryRowRoundTripsIntoTheRecord) {
    clickSetScope();
    const SettingsRecord& s = w().settings();
    EXPECT_TRUE(s.boDigitalMode);
    EXPECT_TRUE(s.boTimebaseAOn);
    EXPECT_DOUBLE_EQ(s.dTimebase_A, 0.001);
    EXPECT_DOUBLE_EQ(s.dTimebase_B, 1e-5);
    EXPECT_EQ(s.sTimebase_B_State, QStringLiteral("OFF"));
    EXPECT_DOUBLE_EQ(s.dHorizontal_Zoom_Scale, 1e-6);
    EXPECT_TRUE(s.boViewSignal_A);
    EXPECT_FALSE(s.boViewSignal_B);
    EXPECT_TRUE(s.boViewSignal_C);
    EXPECT_TRUE(s.boViewSignal_D);
    EXPECT_TRUE(s.boSignal_A_BWLimit);
    EXPECT_DOUBLE_EQ(s.dSignal_A_VoltMult, 0.5);
    EXPECT_DOUBLE_EQ(s.dSignal_A_YPos_Div, 1.5);
    EXPECT_EQ(s.sSignal_A_Coupling, QStringLiteral("DC"));
    EXPECT_FALSE(s.boSignal_A_Inverted);
    EXPECT_DOUBLE_EQ(s.dSignal_A_Probe, 0.1);
    EXPECT_FALSE(s.boSignal_A_ProbeAuto);
    EXPECT_DOUBLE_EQ(s.dSignal_B_VoltMult, 2);
    EXPECT_DOUBLE_EQ(s.dSignal_B_YPos_Div, -2);
    EXPECT_EQ(s.sSignal_B_Coupling, QStringLiteral("AC"));
    EXPECT_TRUE(s.boSignal_B_Inverted);
    EXPECT_TRUE(s.boSignal_B_ProbeAuto);
    EXPECT_DOUBLE_EQ(s.dSignal_C_YPos, 3);
    EXPECT_DOUBLE_EQ(s.dSignal_C_Probe, 0.01);
    EXPECT_EQ(s.sSignal_C_Height, QStringLiteral("SMAL"));
    EXPECT_EQ(s.sSignal_C_Threshold, QStringLiteral("TTL"));
    EXPECT_DOUBLE_EQ(s.dSignal_C_Thres_Lev_1, 1.5);
    EXPECT_DOUBLE_EQ(s.dSignal_C_Thres_Lev_2, 2.5);
    if (GetParam() == ModelId::QVFosca) {
        EXPECT_TRUE(s.boSignal_A_BWLimit);
        EXPECT_FALSE(s.boSignal_B_BWLimit);
        EXPECT_TRUE(s.boSignal_A_50Ohm);
        EXPECT_FALSE(s.boSignal_B_50Ohm);
        EXPECT_DOUBLE_EQ(s.dSignal_A_Offset, 0.25);
        EXPECT_DOUBLE_EQ(s.dSignal_B_Offset, -1.5);
        EXPECT_EQ(s.sTrigger_A_Logic_Source, QStringLiteral("\"HLXX\""));
    } else {
        EXPECT_DOUBLE_EQ(s.dSignal_C_Thres_Lev_3, -1);
        EXPECT_DOUBLE_EQ(s.dSignal_D_Probe, 0.001);
        EXPECT_TRUE(s.boSignal_D_ProbeAuto);
        EXPECT_EQ(s.sSignal_D_Threshold, QStringLiteral("USER1"));
        EXPECT_DOUBLE_EQ(s.dSignal_D_Thres_Lev_3, 0.2);
        EXPECT_EQ(s.sTrigger_A_Logic_Source, QStringLiteral("\"XLHX\""));
    }
    EXPECT_FALSE(s.boViewSignal_XY);
    EXPECT_DOUBLE_EQ(s.dTrigger_A_Delay_Time, 0.002);
    EXPECT_TRUE(s.boTrigger_A_Video_On);
    EXPECT_EQ(s.sTrigger_A_Mode, QStringLiteral("NORM"));
    EXPECT_EQ(s.sTrigger_A_Edge_Source, QStringLiteral("CH2"));
    EXPECT_EQ(s.sTrigger_A_Edge_Slope, QStringLiteral("NEG"));
    EXPECT_EQ(s.sTrigger_A_Edge_Coupling, QStringLiteral("HF"));
    EXPECT_DOUBLE_EQ(s.dTrigger_A_Edge_Level, 0.1);
    EXPECT_TRUE(s.boTrigger_A_Edge_Filter_LPass);
    EXPECT_FALSE(s.boTrigger_A_Edge_Filter_NReject);
    EXPECT_EQ(s.sTrigger_A_Video_Source, QStringLiteral("EXT"));
    EXPECT_EQ(s.sTrigger_A_Video_Field, QStringLiteral("ALLL"));
    EXPECT_EQ(s.sTrigger_A_Video_Standard, QStringLiteral("NTSC"));
    EXPECT_EQ(s.sTrigger_A_Video_Polarity, QStringLiteral("NEG"));
    EXPECT_EQ(s.iTrigger_A_Video_Line, 21);
    EXPECT_EQ(s.sTrigger_A_Logic_Function, QStringLiteral("OR"));
    EXPECT_FALSE(s.boTrigger_A_Logic_When);
    EXPECT_EQ(s.sDisplay_Style, QStringLiteral("VECT"));
    EXPECT_TRUE(s.boDisplay_Text_State);
    EXPECT_DOUBLE_EQ(s.dDisplay_Text_Intensity, 40);
    EXPECT_DOUBLE_EQ(s.dDisplay_Trace_Intensity, 60);
    EXPECT_DOUBLE_EQ(s.dDisplay_Trace_Zoom_Intensity, 80);
    EXPECT_TRUE(s.boTrace_Max_Points);
    EXPECT_EQ(s.lAcquire_Average_Count, 16);
    EXPECT_TRUE(s.boAcquire_Peakdetect);
    EXPECT_FALSE(s.boAcquire_Realtime);
    EXPECT_EQ(s.sAcquire_Type, QStringLiteral("AVER"));
    EXPECT_FALSE(s.boViewSignal_ADD1);
    EXPECT_EQ(s.sMathfunction_1, QStringLiteral("CH1+CH2"));
    EXPECT_EQ(s.sMathfunction_5, QStringLiteral("MA5"));
    EXPECT_FALSE(connection().boOutOfRange);
}

TEST_P(SettingsWrite, AnOffListTokenLeavesOutOfRangeAndTheOldValue) {
    const QByteArray before = sim_->engine().setting(":CHAN1:COUP");
    set("cbChACoupling", QStringLiteral("XX"));
    clickSetScope();
    // The report shows in the window; the refresh that showed it has used it up.
    EXPECT_FALSE(c<QWidget>("imOutOfRange")->isHidden());
    EXPECT_FALSE(connection().boOutOfRange);
    EXPECT_EQ(c<QComboBox>("cbChACoupling")->currentText(), QString::fromLatin1(before).trimmed());
    EXPECT_EQ(sim_->engine().setting(":CHAN1:COUP"), before);
    EXPECT_EQ(w().settings().sSignal_A_Coupling, QString::fromLatin1(before));
}

// After "Set scope" the write's refresh shows in every control what the
// instrument took: the value the user left there.
TEST_P(SettingsWrite, AfterTheWriteEveryControlShowsWhatTheInstrumentHolds) {
    clickSetScope();
    ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    expectControlsShow(w(), gold_.controls, shownAfterWrite(GetParam()));
    // The refresh moved the bars and sent nothing of its own.
    EXPECT_EQ(lowerFirst(lines()), expectedWire(gold_.commands));
}

// Replies that are not understood, in every window: a number reply of
// "JUNK" leaves the setting as it was. Before any value was read the control
// shows none and "Set scope" sends nothing for that setting; once a value was
// read, the control keeps showing it and "Set scope" sends it. Each such
// reply is logged once, without a box, for as long as the instrument keeps
// giving it, and nothing is computed from it (no division by zero).
TEST_P(SettingsWrite, AReplyNotUnderstoodKeepsTheValueReadBeforeAndNoOtherIsSent) {
    struct Case {
        const char* setting;  // the simulator's setting, its query's reply
        const char* query;
        const char* control;
        const char* good;     // a reply understood
        const char* shown;    // what the control shows of it
        const char* sent;     // what "Set scope" sends of it
    };
    std::vector<Case> cases = {
        {":CHAN2:PROB", ":CHAN2:PROB?", "cbProbeB", "1.000E-01", "10", ":CHAN2:PROB 0.1"},
        {":CHAN1:PROB", ":CHAN1:PROB?", "cbProbeA", "1.000E-02", "100", ":CHAN1:PROB 0.01"},
    };
    if (std::count(gold_.readback.begin(), gold_.readback.end(), QByteArray(":LOG1:Pos?")) == 1)
        cases.push_back({":LOG1:POS", ":LOG1:Pos?", "txtch3YposValue", "1.500E+00", "1.50", ":LOG1:Pos 1.5"});
    auto controlText = [&](const Case& k) {
        if (auto* cb = w().control<QComboBox>(QString::fromLatin1(k.control))) return cb->currentText();
        return c<QLineEdit>(k.control)->text();
    };
    auto readScope = [&](const char* trace) {
        SCOPED_TRACE(trace);
        clearErrorLog();
        c<QPushButton>("Command6")->click();
        ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
        const QStringList log = errorLogEntries();
        EXPECT_FALSE(log.join('\n').contains(QStringLiteral("Division by zero"))) << log.join('\n').toStdString();
    };
    auto expectGarbageLoggedOnce = [&] {
        const QStringList log = errorLogEntries();
        ASSERT_EQ(log.size(), static_cast<qsizetype>(cases.size())) << log.join('\n').toStdString();
        for (const Case& k : cases) {
            const QString line = QStringLiteral("Reply not understood to query ") + QLatin1String(k.query) +
                                 QStringLiteral(" -> JUNK");
            EXPECT_EQ(log.filter(line).size(), 1) << k.query << "\n" << log.join('\n').toStdString();
        }
    };
    auto setScope = [&] {
        sim_->engine().clearLog();
        clickSetScope();
        EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
        return lines();
    };

    // Never read: no value shown, none sent.
    for (const Case& k : cases) sim_->engine().setSetting(k.setting, "JUNK");
    readScope("first read");
    expectGarbageLoggedOnce();
    for (const Case& k : cases) EXPECT_EQ(controlText(k), QString()) << k.control;
    readScope("the same replies again");
    EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogEntries().join('\n').toStdString();
    Lines wire = setScope();
    for (const Case& k : cases) {
        const QByteArray header = QByteArray(k.sent).left(QByteArray(k.sent).indexOf(' ') + 1);
        EXPECT_EQ(std::count_if(wire.begin(), wire.end(), [&](const QByteArray& l) { return l.startsWith(header); }), 0)
            << header.toStdString();
    }

    // Read once, then not understood: the value read stays and goes out.
    for (const Case& k : cases) sim_->engine().setSetting(k.setting, k.good);
    readScope("good read");
    EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogEntries().join('\n').toStdString();
    for (const Case& k : cases) EXPECT_EQ(controlText(k), QLatin1String(k.shown)) << k.control;
    for (const Case& k : cases) sim_->engine().setSetting(k.setting, "JUNK");
    readScope("read after");
    expectGarbageLoggedOnce();
    EXPECT_DOUBLE_EQ(w().settings().dSignal_B_Probe, 0.1);
    EXPECT_DOUBLE_EQ(w().settings().dSignal_A_Probe, 0.01);
    for (const Case& k : cases) EXPECT_EQ(controlText(k), QLatin1String(k.shown)) << k.control;
    wire = setScope();
    for (const Case& k : cases) {
        EXPECT_EQ(std::count(wire.begin(), wire.end(), QByteArray(k.sent)), 1) << k.sent;
    }
    EXPECT_EQ(std::count(wire.begin(), wire.end(), QByteArray(":CHAN2:PROB 0")), 0);
}

// A reply to a token query that is no setting at all (bytes that begin with
// a NUL): the display style keeps the value read before, its list shows it,
// "Set scope" sends that value and nothing of the reply, and the reply is
// logged once, without a box, as the other replies not understood are.
class SettingsWriteStyle : public SettingsWrite {};

TEST_P(SettingsWriteStyle, ATokenReplyThatIsNoSettingKeepsTheValueReadBefore) {
    ASSERT_EQ(std::count(gold_.readback.begin(), gold_.readback.end(), QByteArray(":DISP:STYL?")), 1);
    auto* style = c<QComboBox>("cbDisplayStyle");
    c<QPushButton>("Command6")->click();
    ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    const QString before = style->currentText();
    ASSERT_FALSE(before.isEmpty());
    sim_->engine().setSetting(":DISP:STYL", QByteArray("\0\x01VECT", 6));
    clearErrorLog();
    c<QPushButton>("Command6")->click();
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    const QStringList log = errorLogEntries();
    EXPECT_EQ(log.filter(QStringLiteral("Reply not understood to query :DISP:STYL? -> ")).size(), 1)
        << log.join('\n').toStdString();
    EXPECT_EQ(w().settings().sDisplay_Style.trimmed(), before);
    EXPECT_EQ(style->currentText(), before);
    sim_->engine().clearLog();
    clickSetScope();
    const Lines wire = lines();
    const auto styles = std::count_if(wire.begin(), wire.end(), [](const QByteArray& l) { return l.startsWith(":DISP:STYL "); });
    EXPECT_EQ(styles, 1);
    EXPECT_EQ(std::count(wire.begin(), wire.end(), ":DISP:STYL " + before.toLatin1()), 1);
}

// A TAB inside the reply to a token query (the trigger mode) or a text
// query (a math expression) is a control character like any other: neither
// reply is a setting. Each setting keeps the value read before, each reply
// is logged once, without a box, "Set scope" sends the values read before
// and nothing of the replies, and Save writes those values. A math
// expression with blanks inside and before it is a text the instrument
// holds, and is taken.
class SettingsWriteTab : public SettingsWrite {};

TEST_P(SettingsWriteTab, ATabInATokenOrTextReplyIsNoSetting) {
    sim_->engine().setSetting(":TRIG:A:MODE", "NORM");
    sim_->engine().setSetting(":MATH:EXPR1", "CH1+CH2");
    sim_->engine().setSetting(":MATH:EXPR2", "  CH1 * CH2");
    c<QPushButton>("Command6")->click();
    ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    ASSERT_EQ(w().settings().sTrigger_A_Mode.trimmed(), "NORM");
    ASSERT_EQ(w().settings().sMathfunction_1, "CH1+CH2");
    EXPECT_EQ(w().settings().sMathfunction_2, "  CH1 * CH2");

    const QString third = w().settings().sMathfunction_3;
    sim_->engine().setSetting(":TRIG:A:MODE", "VE\tCT");
    sim_->engine().setSetting(":MATH:EXPR1", "VE\tCT");
    sim_->engine().setSetting(":MATH:EXPR3", "CH1\t");  // a text is taken as it comes, its end too
    clearErrorLog();
    c<QPushButton>("Command6")->click();
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    const QStringList log = errorLogEntries();
    EXPECT_EQ(log.size(), 3) << log.join('\n').toStdString();
    for (const char* query : {":TRIG:A:MODE?", ":MATH:EXPR1?"}) {
        const QString line = QStringLiteral("Reply not understood to query %1 -> VE<09>CT").arg(QLatin1String(query));
        EXPECT_EQ(log.filter(line).size(), 1) << query << "\n" << log.join('\n').toStdString();
    }
    EXPECT_EQ(log.filter(QStringLiteral("Reply not understood to query :MATH:EXPR3? -> CH1")).size(), 1);
    EXPECT_EQ(w().settings().sTrigger_A_Mode.trimmed(), "NORM");
    EXPECT_EQ(w().settings().sMathfunction_1, "CH1+CH2");
    EXPECT_EQ(w().settings().sMathfunction_2, "  CH1 * CH2");
    EXPECT_EQ(w().settings().sMathfunction_3, third);

    sim_->engine().clearLog();
    clickSetScope();
    const Lines wire = lines();
    EXPECT_EQ(std::count(wire.begin(), wire.end(), QByteArray(":TRIG:A:MODE NORM")), 1);
    EXPECT_GE(std::count(wire.begin(), wire.end(), QByteArray(":MATH:EXPR1 CH1+CH2")), 1);
    EXPECT_EQ(std::count_if(wire.begin(), wire.end(), [](const QByteArray& l) { return l.contains('\t'); }), 0);
}

// A reply not understood is logged once for as long as the instrument keeps
// giving it, whichever command reads the settings back: "Read scope" logs
// it, the readback of the "Set scope" that follows does not. Once the
// instrument has given a reply understood, the next reply not understood is
// logged again.
TEST_P(SettingsWrite, AReplyNotUnderstoodIsLoggedOnceByReadAndSetScope) {
    const QString line = QStringLiteral("Reply not understood to query :CHAN2:PROB? -> JUNK");
    sim_->engine().setSetting(":CHAN2:PROB", "JUNK");
    clearErrorLog();
    c<QPushButton>("Command6")->click();
    clickSetScope();
    c<QPushButton>("Command6")->click();
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    EXPECT_EQ(errorLogEntries().filter(line).size(), 1) << errorLogEntries().join('\n').toStdString();

    sim_->engine().setSetting(":CHAN2:PROB", "1.000E-01");
    clickSetScope();
    sim_->engine().setSetting(":CHAN2:PROB", "JUNK");
    c<QPushButton>("Command6")->click();
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    EXPECT_EQ(errorLogEntries().filter(line).size(), 2) << errorLogEntries().join('\n').toStdString();
}

// A new window whose first reply to a token or text query is no setting
// (garbage bytes) holds no value of that setting. "Set scope" leaves that
// setting's row out and sends every other row in the model's order, and the
// instrument refuses nothing; the row stays out while the instrument goes
// on giving such replies, the write's own readback included. Once a reply
// understood came, the row goes out with that value, and a later reply not
// understood leaves the value read to go out.
class SettingsWriteNeverRead : public SettingsWrite {
protected:
    // The command part of the wire of one write started on a closed link:
    // after the opening and the write's error-list query, up to the
    // readback's first query.
    Lines writeCommands() const {
        const Lines wire = lines();
        const std::size_t from = kLinkOpenLines.size() + (gold_.ownErrorList ? 1 : 0);
        Lines out;
        for (std::size_t i = from; i < wire.size() && wire[i].toLower() != "*idn?"; ++i) out.push_back(wire[i]);
        return out;
    }
    static QByteArray headerOf(const QByteArray& command) {
        const qsizetype blank = command.indexOf(' ');
        return blank < 0 ? command : command.left(blank);
    }
    static Lines headersOf(const Lines& commands, const QByteArray& without = {}) {
        Lines out;
        for (const QByteArray& c : commands)
            if (headerOf(c) != without) out.push_back(headerOf(c));
        return out;
    }
};

TEST_P(SettingsWriteNeverRead, ASettingNeverReadIsLeftOutUntilAReplyIsUnderstood) {
    struct Case {
        const char* query;    // the readback's query of the setting
        const char* command;  // its row's set command, up to the value
        const char* value;    // a value the instrument holds later
    };
    const Case cases[] = {
        {":hor:b:state?", ":hor:b:stat ", "SEAR"},
        {":hor:zoom:state?", ":hor:zoom:stat ", "SEAR"},
        {":CHAN1:COUP?", ":CHAN1:COUP ", "GND"},
        {":CHAN2:COUP?", ":CHAN2:COUP ", "GND"},
        {":LOG1:SIZE?", ":LOG1:SIZE ", "LARG"},
        {":LOG1:THR?", ":LOG1:THR ", "ECL"},
        {":LOG2:SIZE?", ":LOG2:SIZE ", "SMAL"},
        {":LOG2:THR?", ":LOG2:THR ", "ECL"},
        {":TRIG:A:MODE?", ":TRIG:A:MODE ", "NORM"},
        {":TRIG:A:EDGE:SOUR?", ":TRIG:A:EDGE:SOUR ", "CH2"},
        {":TRIG:A:EDGE:SLOP?", ":TRIG:A:EDGE:SLOP ", "NEG"},
        {":TRIG:A:EDGE:COUP?", ":TRIG:A:EDGE:COUP ", "HF"},
        {":TRIG:A:VID:SOUR?", ":TRIG:A:VID:SOUR ", "EXT"},
        {":TRIG:A:VID:FIELD?", ":TRIG:A:VID:FIELD ", "ODD"},
        {":TRIG:A:VID:STAN?", ":TRIG:A:VID:STAN ", "NTSC"},
        {":TRIG:A:VID:POL?", ":TRIG:A:VID:POL ", "POS"},
        {":TRIG:A:LOG:FUNC?", ":TRIG:A:LOG:FUNC ", "AND"},
        {":TRIG:A:LOG:SOUR?", ":TRIG:A:LOG:SOUR ", "\"LXHX\""},
        {":TRIG:B:SLOP?", ":TRIG:B:SLOP ", "POS"},
        {":DISP:STYL?", ":DISP:STYL ", "DOTS"},
        {":ACQ:TYPE?", ":ACQ:TYPE ", "ENV"},
        {":MATH:EXPR1?", ":MATH:EXPR1 ", "CH2-CH1"},
        {":MATH:EXPR2?", ":MATH:EXPR2 ", "CH1*CH1"},
        {":MATH:EXPR3?", ":MATH:EXPR3 ", "-CH2"},
        {":MATH:EXPR4?", ":MATH:EXPR4 ", "CH1+CH1"},
        {":MATH:EXPR5?", ":MATH:EXPR5 ", "INT(CH2)"},
    };
    int tried = 0;
    for (const Case& k : cases) {
        const QByteArray query(k.query), command(k.command), header = headerOf(command);
        const auto rows = std::count_if(gold_.commands.begin(), gold_.commands.end(),
                                        [&](const QByteArray& c) { return c.startsWith(command); });
        if (rows == 0 || std::count(gold_.readback.begin(), gold_.readback.end(), query) == 0) continue;
        SCOPED_TRACE(k.query);
        ++tried;
        openWindow();
        sim::SimFaults garbage;
        garbage.reply = sim::ReplyFault::Garbage;
        garbage.replyFaultFor = query.toUpper();
        auto readScope = [&](int garbageReplies) {
            garbage.replyFaultCount = garbageReplies;
            sim_->engine().setFaults(garbage);
            clearErrorLog();
            c<QPushButton>("Command6")->click();
            EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
            // The one reply not understood is all the log holds.
            const QStringList log = errorLogEntries();
            ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
            EXPECT_TRUE(log.front().contains(QStringLiteral("Reply not understood to query ") +
                                             QString::fromLatin1(query) + QStringLiteral(" -> ")))
                << log.front().toStdString();
            clearErrorLog();
        };
        auto setScope = [&] {
            sim_->engine().clearLog();
            clickSetScope();
            EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
            EXPECT_TRUE(c<QWidget>("imOutOfRange")->isHidden()) << "the instrument refused a value";
            return writeCommands();
        };
        auto expectLeftOut = [&](const char* when) {
            SCOPED_TRACE(when);
            const Lines sent = setScope();
            EXPECT_EQ(headersOf(sent), headersOf(gold_.commands, header));
            EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [&](const QByteArray& l) { return headerOf(l) == header; }),
                      0);
        };
        auto expectSent = [&](const char* when) {
            SCOPED_TRACE(when);
            const Lines sent = setScope();
            EXPECT_EQ(headersOf(sent), headersOf(gold_.commands));
            EXPECT_EQ(std::count(sent.begin(), sent.end(), command + k.value), rows);
        };

        // The first reply and the write's readback after it are garbage.
        readScope(2);
        expectLeftOut("never read");
        EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogEntries().join('\n').toStdString();
        sim_->engine().setSetting(header.toUpper(), k.value);
        expectLeftOut("its readback not understood either");
        // That write's readback was understood.
        expectSent("read by the write before");
        // Understood once, then not: the value read goes out.
        readScope(1);
        expectSent("read before a reply not understood");
    }
    EXPECT_GT(tried, 0);
}

// A value the instrument refuses: the write's close reads "OUT OF RANGE",
// and its refresh shows the out-of-range image and the instrument's value
// in the box, marked light red; the next refresh takes the mark away.
TEST_P(SettingsWrite, ARefusedValueIsMarkedWithTheWriteThatCausedIt) {
    set("txtVoltDivA", QStringLiteral("900"));
    clickSetScope();
    auto* box = c<QLineEdit>("txtVoltDivA");
    EXPECT_FALSE(c<QWidget>("imOutOfRange")->isHidden());
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 128, 128));
    EXPECT_EQ(fncVoltTextToDouble(box->text()), w().settings().dSignal_A_VoltMult);
    EXPECT_NE(fncVoltTextToDouble(box->text()), 900.0);
    // The other value boxes held what the record holds: no mark.
    EXPECT_NE(c<QLineEdit>("txtTriggerLevel")->palette().color(QPalette::Base), QColor(255, 128, 128));
    EXPECT_FALSE(connection().boOutOfRange);
    w().parts().overview().subPaintSettings();
    EXPECT_TRUE(c<QWidget>("imOutOfRange")->isHidden());
    EXPECT_NE(box->palette().color(QPalette::Base), QColor(255, 128, 128));
}

// ---------------------------------------------------------------- the controls' own actions

class SettingsWriteReference : public SettingsWrite {};
class SettingsWriteFosca : public SettingsWrite {};

TEST_P(SettingsWrite, APickedListEntryStartsOneWriteWithTheNewValue) {
    auto* cb = c<QComboBox>("cbChACoupling");
    cb->addItem(QStringLiteral("GND"));
    cb->setCurrentIndex(1);
    EXPECT_TRUE(lines().empty());  // set from code: no write
    emit cb->activated(1);
    Lines commands = gold_.commands;
    std::replace(commands.begin(), commands.end(), QByteArray(":CHAN1:COUP DC"), QByteArray(":CHAN1:COUP GND"));
    EXPECT_EQ(lowerFirst(lines()), expectedWire(commands));
    EXPECT_EQ(w().settings().sSignal_A_Coupling, QStringLiteral("GND"));
}

TEST_P(SettingsWrite, EnterInATextBoxStartsOneWrite) {
    auto* box = c<QLineEdit>("txtTriggerLevel");
    box->setText(QStringLiteral("-0,25V"));
    emit box->returnPressed();
    Lines commands = gold_.commands;
    std::replace(commands.begin(), commands.end(), QByteArray(":TRIG:A:EDGE:LEV 0.1"),
                 QByteArray(":TRIG:A:EDGE:LEV -0.25"));
    EXPECT_EQ(lowerFirst(lines()), expectedWire(commands));
}

TEST_P(SettingsWriteReference, AClickOnEitherLogicBoxTicksBothAndStartsOneWrite) {
    set("ckChCOn", QStringLiteral("0"));
    set("ckChDOn", QStringLiteral("0"));
    c<QCheckBox>("ckChDOn")->click();
    EXPECT_TRUE(c<QCheckBox>("ckChCOn")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("ckChDOn")->isChecked());
    EXPECT_EQ(lowerFirst(lines()), expectedWire(gold_.commands));
}

TEST_P(SettingsWriteReference, NeitherLogicBoxTickedSendsPodOff) {
    set("ckChCOn", QStringLiteral("1"));
    set("ckChDOn", QStringLiteral("1"));
    c<QCheckBox>("ckChCOn")->click();  // clears both
    Lines commands = gold_.commands;
    std::replace(commands.begin(), commands.end(), QByteArray(":LOG1:STAT ON"), QByteArray(":LOG1:STAT OFF"));
    EXPECT_EQ(lowerFirst(lines()), expectedWire(commands));
}

TEST_P(SettingsWriteReference, ClickedOptionsAndTheChannel1LevelGiveTheirCommands) {
    QTest::mouseClick(c<QRadioButton>("opScopeMode(1)"), Qt::LeftButton);
    ASSERT_TRUE(waitForWire(":INST:SEL AO"));
    Lines commands = gold_.commands;
    commands[0] = ":INST:SEL AO";
    Lines wire = lines();
    ASSERT_GE(wire.size(), 5u);
    EXPECT_EQ(wire[4], QByteArray(":INST:SEL AO"));
    EXPECT_EQ(std::count(wire.begin(), wire.end(), QByteArray(":INST:SEL AO")), 1);

    sim_->engine().clearLog();
    set("opTrgLogCh(0)", QStringLiteral("on"));
    set("cbTrgLogCh(1)", QStringLiteral("H"));
    set("cbTrgLogCh(2)", QStringLiteral("X"));
    set("cbTrgLogCh(3)", QStringLiteral("X"));
    set("opTriggerEdgeFilter(2)", QStringLiteral("on"));
    set("opScopeMode(2)", QStringLiteral("on"));
    c<QRadioButton>("opTriggermode(0)")->click();
    wire = lines();
    EXPECT_NE(std::find(wire.begin(), wire.end(), QByteArray(":INST:SEL CT")), wire.end());
    EXPECT_NE(std::find(wire.begin(), wire.end(), QByteArray(":TRIG:A:TYPE EDGE")), wire.end());
    EXPECT_NE(std::find(wire.begin(), wire.end(), QByteArray(":TRIG:A:LOG:SOUR \"HXXX\"")), wire.end());
    const auto lpas = std::find(wire.begin(), wire.end(), QByteArray(":TRIG:A:EDGE:FILT:LPAS OFF"));
    ASSERT_NE(lpas, wire.end());
    EXPECT_EQ(*(lpas + 1), QByteArray(":TRIG:A:EDGE:FILT:NREJ ON"));
}

TEST_P(SettingsWrite, NoWriteWhileTheProgramIsBusyOrAWriteRuns) {
    g().boCommBusy = true;
    c<QCheckBox>("ckChAOn")->click();
    emit c<QLineEdit>("txtTriggerLevel")->returnPressed();
    EXPECT_TRUE(lines().empty());
    g().boCommBusy = false;

}

// A control changed while a write of its own runs starts no second write;
// the write's refresh then shows the instrument's value again.
TEST_P(SettingsWrite, AControlChangedDuringAWriteStartsNoWrite) {
    sim_->engine().setReplyDelayMs(15);
    // Changed once the write's first command is on the wire, while it runs.
    bool changedDuring = false;
    test::When writing([&] { return bindings().writer()->running() && !lines().empty(); }, [&] {
        changedDuring = bindings().writer()->running();
        c<QCheckBox>("ckChAOn")->click();
        emit c<QLineEdit>("txtTriggerLevel")->returnPressed();
    });
    c<QCheckBox>("ckChBOn")->click();  // the user's change: channel 2 on
    ASSERT_TRUE(writing.ran());
    ASSERT_TRUE(changedDuring);
    Lines commands = gold_.commands;
    for (QByteArray& cmd : commands)
        if (cmd == ":CHAN2:STAT OFF") cmd = ":CHAN2:STAT ON";
    EXPECT_EQ(lowerFirst(lines()), expectedWire(commands));
    EXPECT_TRUE(c<QCheckBox>("ckChAOn")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("ckChBOn")->isChecked());
    EXPECT_FALSE(w().boSendingSettings);
}

// ---------------------------------------------------------------- refusals: nothing sent

TEST_P(SettingsWrite, LineBreaksControlCharactersAndSemicolonsInATextSendNothing) {
    for (const char* text : {"DC\r:SYST:LOCK OFF", "DC\n", "D\x01" "C", "DC;:SYST:LOCK OFF"}) {
        SCOPED_TRACE(text);
        set("cbChACoupling", QString::fromLatin1(text));
        clickSetScope();
        expectRefusedWithNothingSent();
    }
}

TEST_P(SettingsWriteMath, ASemicolonInAMathExpressionSendsNothing) {
    set("txtMathExpr(1)", QStringLiteral("CH1;*RST"));
    clickSetScope();
    expectRefusedWithNothingSent();
}

TEST_P(SettingsWriteMath, AMathExpressionWithAnOddNumberOfQuotesSendsNothing) {
    set("txtMathExpr(2)", QStringLiteral("\"CH1"));
    clickSetScope();
    expectRefusedWithNothingSent();
}

TEST_P(SettingsWriteFull, ALogicLevelOtherThanHLXSendsNothing) {
    set("cbTrgLogCh(2)", QStringLiteral("Q"));
    clickSetScope();
    expectRefusedWithNothingSent();
}

TEST_P(SettingsWrite, ATextThatIsNoNumberSendsNothing) {
    for (const char* box : {"txtch1YposValue", "txtTriggerVideoLine"}) {
        SCOPED_TRACE(box);
        set(box, QStringLiteral("abc"));
        clickSetScope();
        expectRefusedWithNothingSent();
        set(box, QStringLiteral("1"));
    }
    set("cbProbeA", QStringLiteral("x"));  // a probe factor of 0
    clickSetScope();
    expectRefusedWithNothingSent();
}

TEST_P(SettingsWriteFosca, TheFirstOnBoxSwitchesAllFourAndStartsOneWrite) {
    for (const char* n : {"ckChCOn", "ckChDOn", "ckChEOn", "ckChFOn"}) set(n, QStringLiteral("0"));
    c<QCheckBox>("ckChCOn")->click();
    for (const char* n : {"ckChCOn", "ckChDOn", "ckChEOn", "ckChFOn"}) EXPECT_TRUE(c<QCheckBox>(n)->isChecked()) << n;
    EXPECT_EQ(lowerFirst(lines()), expectedWire(gold_.commands));

    // The other three boxes start nothing of their own.
    sim_->engine().clearLog();
    for (const char* n : {"ckChDOn", "ckChEOn", "ckChFOn"}) c<QCheckBox>(n)->click();
    EXPECT_TRUE(lines().empty());
}

TEST_P(SettingsWriteFosca, OnlyTheOtherOnBoxTickedStillSwitchesThePodOn) {
    for (const char* n : {"ckChCOn", "ckChDOn", "ckChEOn"}) set(n, QStringLiteral("0"));
    set("ckChFOn", QStringLiteral("1"));
    clickSetScope();
    EXPECT_EQ(lowerFirst(lines()), expectedWire(gold_.commands));
}

TEST_P(SettingsWriteFosca, TheImpedanceOptionsAndOffsetBoxesStartAWrite) {
    c<QRadioButton>("opCHAIMP(1)")->click();
    Lines commands = gold_.commands;
    std::replace(commands.begin(), commands.end(), QByteArray(":CHAN1:IMP 50"), QByteArray(":CHAN1:IMP 1000000"));
    EXPECT_EQ(lowerFirst(lines()), expectedWire(commands));
    EXPECT_FALSE(w().settings().boSignal_A_50Ohm);

    sim_->engine().clearLog();
    c<QLineEdit>("txtCHBOffset")->setText(QStringLiteral("2V"));
    emit c<QLineEdit>("txtCHBOffset")->returnPressed();
    std::replace(commands.begin(), commands.end(), QByteArray(":CHAN2:OFFS -1.5"), QByteArray(":CHAN2:OFFS 2"));
    EXPECT_EQ(lowerFirst(lines()), expectedWire(commands));
}

class SettingsWriteBorla : public SettingsWrite {};

TEST_P(SettingsWriteBorla, ATriggerTypeOptionSwitchesTheTriggerControlsAndSendsNothing) {
    c<QRadioButton>("opTriggermode(1)")->click();
    EXPECT_TRUE(lines().empty());
    for (const char* n : {"cbTriggerVideoSource", "cbTriggerVideoField", "cbTriggerVideoStandard",
                          "cbTriggerVideoPolarity", "txtTriggerVideoLine"})
        EXPECT_TRUE(w().control(QString::fromLatin1(n))->isEnabled()) << n;
    for (const char* n : {"cbTriggerSource", "cbTriggerSlope", "cbTriggerCoupling"})
        EXPECT_FALSE(w().control(QString::fromLatin1(n))->isEnabled()) << n;
    c<QRadioButton>("opTriggermode(0)")->click();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(c<QComboBox>("cbTriggerSource")->isEnabled());
    EXPECT_FALSE(c<QComboBox>("cbTriggerVideoSource")->isEnabled());

    // The chosen type goes out with the next write.
    c<QRadioButton>("opTriggermode(1)")->click();
    emit c<QComboBox>("cbTriggerVideoStandard")->activated(0);
    EXPECT_EQ(lowerFirst(lines()), expectedWire(gold_.commands));
}

class SettingsWriteArlen : public SettingsWrite {};

TEST_P(SettingsWriteArlen, TriggerBMagnifierPositionAndHoldOffRoundTrip) {
    clickSetScope();
    const SettingsRecord& s = w().settings();
    EXPECT_FALSE(s.boDigitalMode);
    EXPECT_TRUE(s.boViewSignal_A);
    EXPECT_FALSE(s.boViewSignal_B);
    EXPECT_DOUBLE_EQ(s.dHorizontal_B_DelayTime, 0.002);
    EXPECT_TRUE(s.boHorizontal_MagnifyOn);
    EXPECT_EQ(s.sTrigger_B_Slope, QStringLiteral("POS"));
    EXPECT_DOUBLE_EQ(s.dTrigger_B_Level, -0.05);
    EXPECT_TRUE(s.boTrigger_B_On);
    EXPECT_DOUBLE_EQ(s.dHorizontal_Pos, 2.5);
    EXPECT_DOUBLE_EQ(s.dHorizontal_Holdoff, 50);
    EXPECT_TRUE(s.boTrigger_A_Video_On);
    EXPECT_EQ(s.sTrigger_A_Video_Field, QStringLiteral("ALLL"));
    EXPECT_FALSE(connection().boOutOfRange);
}

TEST_P(SettingsWriteArlen, TheHoldOffEndsAtBothEndsOfTheBar) {
    for (const char* v : {"0", "100"}) {
        SCOPED_TRACE(v);
        sim_->engine().clearLog();
        set("scHoldOff", QString::fromLatin1(v));
        clickSetScope();
        const Lines wire = lines();
        EXPECT_NE(std::find(wire.begin(), wire.end(), QByteArray(":HOR:MAIN:HOLD  ") + v), wire.end());
    }
}

TEST_P(SettingsWriteArlen, TheNewControlsStartAWrite) {
    c<QCheckBox>("ckTriggerBState")->click();
    Lines commands = gold_.commands;
    std::replace(commands.begin(), commands.end(), QByteArray(":TRIG:B:STAT ON"), QByteArray(":TRIG:B:STAT OFF"));
    EXPECT_EQ(lowerFirst(lines()), expectedWire(commands));
    sim_->engine().clearLog();
    c<QLineEdit>("txtHorPos")->setText(QStringLiteral("-1"));
    emit c<QLineEdit>("txtHorPos")->returnPressed();
    std::replace(commands.begin(), commands.end(), QByteArray(":HOR:POS 2.5"), QByteArray(":HOR:POS -1"));
    EXPECT_EQ(lowerFirst(lines()), expectedWire(commands));
}

INSTANTIATE_TEST_SUITE_P(ArlenDesign, SettingsWriteArlen,
                         ::testing::Values(ModelId::QVArlen_2, ModelId::QVCendo_2, ModelId::QVElsin_2), modelName);
INSTANTIATE_TEST_SUITE_P(Models, SettingsWrite, everyModel(), modelName);
INSTANTIATE_TEST_SUITE_P(Models, SettingsWriteMath,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVDarvo_2, ModelId::QVBorla, ModelId::QVBorla_2,
                                           ModelId::QVFosca),
                         modelName);
// The windows that read the display style.
INSTANTIATE_TEST_SUITE_P(Models, SettingsWriteStyle,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVDarvo_2, ModelId::QVBorla, ModelId::QVBorla_2,
                                           ModelId::QVFosca),
                         modelName);
// The reference window and its second design.
INSTANTIATE_TEST_SUITE_P(Models, SettingsWriteTab, ::testing::Values(ModelId::QVDarvo, ModelId::QVDarvo_2), modelName);
INSTANTIATE_TEST_SUITE_P(BorlaWindow, SettingsWriteBorla, ::testing::Values(ModelId::QVBorla), modelName);
INSTANTIATE_TEST_SUITE_P(Models, SettingsWriteFull,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVDarvo_2, ModelId::QVFosca), modelName);
INSTANTIATE_TEST_SUITE_P(ReferenceDesign, SettingsWriteReference,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVDarvo_2), modelName);
INSTANTIATE_TEST_SUITE_P(FoscaWindow, SettingsWriteFosca, ::testing::Values(ModelId::QVFosca), modelName);
// The reference window and one window of each other design.
INSTANTIATE_TEST_SUITE_P(Designs, SettingsWriteNeverRead,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVFosca, ModelId::QVBorla, ModelId::QVArlen_2),
                         modelName);

// ---------------------------------------------------------------- typed keys and the channel frame

TEST_P(SettingsWrite, NumberBoxesTypeTheLocalesSeparatorForBothKeys) {
    const QString sep = formatDecimalSeparator();
    const QString other = sep == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
    auto* level = c<QLineEdit>("txtTriggerLevel");
    level->clear();
    QTest::keyClicks(level, QStringLiteral("1") + other + QStringLiteral("5"));
    EXPECT_EQ(level->text(), QStringLiteral("1") + sep + QStringLiteral("5"));
    auto* volts = c<QLineEdit>("txtVoltDivA");
    volts->clear();
    QTest::keyClicks(volts, QStringLiteral("1") + other + QStringLiteral("5"));
    // The volts-per-division boxes keep the key as typed, except in the QVBorla window.
    EXPECT_EQ(volts->text(),
              QStringLiteral("1") + (GetParam() == ModelId::QVBorla ? sep : other) + QStringLiteral("5"));
    EXPECT_TRUE(lines().empty());
}

TEST_P(SettingsWrite, AClickOnTheChannelFramesOwnSurfaceStartsAWrite) {
    QWidget* frame = w().control(QStringLiteral("frmChAB"));
    ASSERT_NE(frame, nullptr);
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(2, 2));
    if (GetParam() == ModelId::QVBorla) {
        EXPECT_TRUE(lines().empty());
    } else {
        EXPECT_EQ(lowerFirst(lines()), expectedWire(gold_.commands));
    }
}

// ---------------------------------------------------------------- bars that send alone

class SingleValueBars : public SettingsWrite {
protected:
    // One command on a link opened and closed for it.
    Lines alone(const char* command) const {
        Lines out = {"*idn?", ":SYST:LOCK ON", ":SYST:ELIST?", command};
        out.insert(out.end(), closeExchange_.begin(), closeExchange_.end());
        return out;
    }
};

TEST_P(SingleValueBars, APositionBarSendsTheShownPositionAlone) {
    auto* bar = c<QScrollBar>("scCh1YPos");
    const struct { int value; const char* shown; const char* sent; } cases[] = {
        {1234, "1.23", ":CHAN1:POS 1.23"}, {11473, "11.47", ":CHAN1:POS 11.47"},
        {-11971, "-11.97", ":CHAN1:POS -11.97"}, {0, "0.00", ":CHAN1:POS 0"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        sim_->engine().clearLog();
        bar->setValue(k.value);
        EXPECT_EQ(c<QLineEdit>("txtch1YposValue")->text(), QString::fromLatin1(k.shown));
        EXPECT_EQ(lowerFirst(lines()), alone(k.sent));
        EXPECT_EQ(bar->value(), k.value);
        EXPECT_FALSE(connection().boLinkOpen);
        EXPECT_FALSE(connection().boOutOfRange);
    }
    // The value it already has sends nothing.
    sim_->engine().clearLog();
    bar->setValue(0);
    EXPECT_TRUE(lines().empty());
}

TEST_P(SingleValueBars, IntensityBarsSendTheirValueAlone) {
    c<QScrollBar>("scTextInt")->setValue(37);
    EXPECT_EQ(lowerFirst(lines()), alone(":DISP:TEXT:INT 37"));
    sim_->engine().clearLog();
    c<QScrollBar>("scZoomInt")->setValue(100);
    EXPECT_EQ(lowerFirst(lines()), alone(":DISP:TRAC:ZOOM:INT 100"));
    sim_->engine().clearLog();
    c<QScrollBar>("scSignalInt")->setValue(0);
    if (GetParam() == ModelId::QVBorla_2) {
        EXPECT_TRUE(lines().empty());  // its trace intensity goes out with the next write only
    } else {
        EXPECT_EQ(lowerFirst(lines()), alone(":DISP:TRAC:INT 0"));
    }
}

TEST_P(SingleValueBars, NothingWhileAnInstrumentActionRuns) {
    const QString shown = c<QLineEdit>("txtch2YposValue")->text();
    g().boCommBusy = true;
    c<QScrollBar>("scCh2YPos")->setValue(500);
    c<QScrollBar>("scTextInt")->setValue(11);
    g().boCommBusy = false;
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(c<QLineEdit>("txtch2YposValue")->text(), shown);
}

TEST_P(SingleValueBars, LogicAndHoldOffBarsSendTheirOwnCommands) {
    if (auto* logic = c<QScrollBar>(GetParam() == ModelId::QVFosca ? "scCh6YPos" : "scCh3YPos")) {
        logic->setValue(-250);
        EXPECT_EQ(lowerFirst(lines()), alone(GetParam() == ModelId::QVFosca ? ":LOG4:POS -0.25" : ":LOG1:POS -0.25"));
        sim_->engine().clearLog();
    }
    if (auto* hold = c<QScrollBar>("scHoldOff")) {
        hold->setValue(100);
        EXPECT_EQ(lowerFirst(lines()), alone(":HOR:MAIN:HOLD  100"));
        sim_->engine().clearLog();
        hold->setValue(0);
        EXPECT_EQ(lowerFirst(lines()), alone(":HOR:MAIN:HOLD  0"));
    }
    // The simulator takes every one of them.
    EXPECT_FALSE(connection().boOutOfRange);
    EXPECT_TRUE(ui().messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Models, SingleValueBars, everyModel(), modelName);

// The thumb of a bar as the toolkit's style places it.
QRect thumbRect(QScrollBar* bar) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
}

class PositionBarUse : public SingleValueBars {
protected:
    // The channel tab after a read, in a window large enough for the bars.
    QScrollBar* shownBar(const char* name) {
        w().resize(1400, 1000);
        QTest::mouseClick(c<QPushButton>("Command6"), Qt::LeftButton);
        EXPECT_TRUE(w().tabs()->isTabVisible(w().profile().tabs.channels));
        w().tabs()->setCurrentIndex(w().profile().tabs.channels);
        QApplication::processEvents();
        sim_->engine().clearLog();
        auto* bar = c<QScrollBar>(name);
        EXPECT_NE(bar, nullptr);
        if (bar) { EXPECT_TRUE(bar->isVisible()); }
        return bar;
    }
};

// Up raises: the upper arrow, the Up and Page Up keys and the trough above
// the thumb move the thumb up and send the higher position; the lower ones
// lower it.
TEST_P(PositionBarUse, UpRaisesThePositionDownLowersIt) {
    QScrollBar* bar = shownBar("scCh1YPos");
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->height(), 60);
    bar->setValue(1000);
    QApplication::processEvents();
    const int x = bar->width() / 2;
    const int arrow = bar->width();  // the arrows are square
    // A single step moves the thumb by less than a pixel: only a page step
    // must move it visibly.
    const struct { const char* step; std::function<void()> act; const char* shown; const char* sent; bool up; } steps[] = {
        {"upper arrow", [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, 2)); }, "1.01", ":CHAN1:POS 1.01", true},
        {"Up key", [&] { QTest::keyClick(bar, Qt::Key_Up); }, "1.02", ":CHAN1:POS 1.02", true},
        {"trough above", [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, (arrow + thumbRect(bar).top()) / 2)); }, "2.02",
         ":CHAN1:POS 2.02", true},
        {"Page Up key", [&] { QTest::keyClick(bar, Qt::Key_PageUp); }, "3.02", ":CHAN1:POS 3.02", true},
        {"Down key", [&] { QTest::keyClick(bar, Qt::Key_Down); }, "3.01", ":CHAN1:POS 3.01", false},
        {"lower arrow", [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() - 3)); }, "3.00",
         ":CHAN1:POS 3", false},
        {"trough below",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, (thumbRect(bar).bottom() + bar->height() - arrow) / 2)); },
         "2.00",
         ":CHAN1:POS 2", false},
    };
    for (const auto& k : steps) {
        SCOPED_TRACE(k.step);
        sim_->engine().clearLog();
        const int thumbTop = thumbRect(bar).top();
        k.act();
        EXPECT_TRUE(waitForWire(k.sent));
        EXPECT_EQ(c<QLineEdit>("txtch1YposValue")->text(), QString::fromLatin1(k.shown));
        EXPECT_EQ(lowerFirst(lines()), alone(k.sent));
        const bool page = std::string(k.step).find("trough") != std::string::npos ||
                          std::string(k.step).find("Page") != std::string::npos;
        if (k.up) {
            EXPECT_LE(thumbRect(bar).top(), thumbTop - (page ? 1 : 0));
        } else {
            EXPECT_GE(thumbRect(bar).top(), thumbTop + (page ? 1 : 0));
        }
    }
    EXPECT_TRUE(ui().messages().isEmpty());
}

// A drag of the thumb over eight steps: the text box follows every step,
// and one command goes out, on release, with the position shown.
TEST_P(PositionBarUse, ADragSendsOneCommandOnRelease) {
    QScrollBar* bar = shownBar("scCh1YPos");
    ASSERT_NE(bar, nullptr);
    QPoint p = thumbRect(bar).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, p);
    QStringList shown;
    for (int i = 0; i < 8; ++i) {
        p.ry() -= 2;
        QTest::mouseMove(bar, p);
        QApplication::processEvents();
        shown << c<QLineEdit>("txtch1YposValue")->text();
    }
    EXPECT_TRUE(lines().empty());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, p);
    EXPECT_TRUE(waitForWire([](const Lines& l) {
        return std::any_of(l.begin(), l.end(), [](const QByteArray& s) { return s.startsWith(":CHAN1:POS "); });
    }));
    const QString last = c<QLineEdit>("txtch1YposValue")->text();
    EXPECT_EQ(shown.size(), 8);
    EXPECT_EQ(shown.last(), last);
    EXPECT_EQ(shown.removeDuplicates(), 0) << "the box follows every step";
    EXPECT_GT(bar->value(), 0);
    bool ok = false;
    const double shownValue = last.toDouble(&ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(lowerFirst(lines()), alone((":CHAN1:POS " + Connection::fncValueText(shownValue)).toLatin1().constData()));
    EXPECT_TRUE(ui().messages().isEmpty());
}

// A key held down: the steps that arrive while the first step's link opens
// go out as one command, the position shown once it is open; nothing
// enters the exchange that runs.
TEST_P(PositionBarUse, StepsDuringAnExchangeFollowItAsOneCommand) {
    QScrollBar* bar = shownBar("scCh1YPos");
    ASSERT_NE(bar, nullptr);
    bar->setValue(1000);
    QApplication::processEvents();
    sim_->engine().clearLog();
    int repeats = 0;
    QTimer::singleShot(1, bar, [&] {
        for (; repeats < 7; ++repeats) QTest::keyClick(bar, Qt::Key_Up, {}, -1);
    });
    QTest::keyClick(bar, Qt::Key_Up);
    EXPECT_TRUE(waitForWire(":CHAN1:POS 1.08"));
    EXPECT_EQ(repeats, 7);
    EXPECT_EQ(bar->value(), 1080);
    EXPECT_EQ(c<QLineEdit>("txtch1YposValue")->text(), QStringLiteral("1.08"));
    EXPECT_EQ(lowerFirst(lines()), alone(":CHAN1:POS 1.08"));

    // Steps after that exchange send their own commands again.
    sim_->engine().clearLog();
    QTest::keyClick(bar, Qt::Key_Down);
    EXPECT_TRUE(waitForWire(":CHAN1:POS 1.07"));
    EXPECT_EQ(lowerFirst(lines()), alone(":CHAN1:POS 1.07"));
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_FALSE(connection().boLinkOpen);
    EXPECT_FALSE(g().ComPortTable[kPort].boInUse);
}

INSTANTIATE_TEST_SUITE_P(Models, PositionBarUse, everyModel(), modelName);

// The mode options: a keyboard move of the selection sends nothing; a
// mouse button released over an option starts one write with the mode
// shown. (The QVBorla window's options answer every click.)
class ModeOptionKeys : public SettingsWrite {
protected:
    // The writes on a wire: each sends the mode once.
    static long writes(const Lines& wire) {
        return std::count_if(wire.begin(), wire.end(), [](const QByteArray& l) { return l.startsWith(":INST:SEL "); });
    }
};

TEST_P(ModeOptionKeys, ArrowKeysMoveTheSelectionWithoutAWrite) {
    if (GetParam() == ModelId::QVBorla) GTEST_SKIP() << "its mode options write on every click";
    w().resize(1400, 1000);
    QTest::mouseClick(c<QPushButton>("Command6"), Qt::LeftButton);
    ASSERT_TRUE(w().tabs()->isTabVisible(w().profile().tabs.channels));
    w().tabs()->setCurrentIndex(w().profile().tabs.channels);
    QApplication::processEvents();
    sim_->engine().clearLog();
    std::vector<QRadioButton*> usable;
    for (int i = 0; i < 4; ++i)
        if (auto* o = c<QRadioButton>(QStringLiteral("opScopeMode(%1)").arg(i).toLatin1().constData()))
            if (o->isVisible() && o->isEnabled()) usable.push_back(o);
    ASSERT_GE(usable.size(), 2u);
    // A click writes the mode it selects.
    const int first = usable[0]->objectName().section(QLatin1Char('('), 1).chopped(1).toInt();
    const char* const modeCommand[] = {":INST:SEL DSO", ":INST:SEL AO", ":INST:SEL CT"};
    ASSERT_LT(first, 3);
    QTest::mouseClick(usable[0], Qt::LeftButton, {}, QPoint(8, usable[0]->height() / 2));  // on its button
    EXPECT_TRUE(waitForWire(modeCommand[first]));
    Lines wire = lines();
    EXPECT_EQ(writes(wire), 1);
    EXPECT_NE(std::find(wire.begin(), wire.end(), QByteArray(modeCommand[first])), wire.end());

    sim_->engine().clearLog();
    w().activateWindow();
    (void)QTest::qWaitForWindowActive(&w());
    usable[0]->setFocus();
    auto key = [&](Qt::Key k) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : usable[0], k);
        QApplication::processEvents();
    };
    key(Qt::Key_Down);
    if (usable[0]->isChecked()) key(Qt::Key_Right);  // options side by side
    EXPECT_TRUE(std::any_of(usable.begin() + 1, usable.end(), [](QRadioButton* o) { return o->isChecked(); }))
        << "the key moved the selection";
    key(Qt::Key_Up);
    key(Qt::Key_Right);
    EXPECT_TRUE(lines().empty());

    // A right-button release over the selected option writes the mode unchanged.
    QRadioButton* selected = nullptr;
    for (QRadioButton* o : usable)
        if (o->isChecked()) selected = o;
    ASSERT_NE(selected, nullptr);
    QTest::mouseClick(selected, Qt::RightButton);
    EXPECT_TRUE(waitForWire([](const Lines& l) { return writes(l) >= 1; }));
    EXPECT_TRUE(selected->isChecked());
    wire = lines();
    EXPECT_EQ(writes(wire), 1);
    EXPECT_TRUE(ui().messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Models, ModeOptionKeys, everyModel(), modelName);



// ---------------------------------------------------------------- FFT mode

class SettingsWriteFft : public SettingsWrite {};

TEST_P(SettingsWriteFft, InFftModeNoModeCommandGoesOut) {
    set("opScopeMode(3)", QStringLiteral("on"));
    clickSetScope();
    Lines commands(gold_.commands.begin() + 1, gold_.commands.end());
    EXPECT_EQ(lowerFirst(lines()), expectedWire(commands));
}

INSTANTIATE_TEST_SUITE_P(FftOption, SettingsWriteFft,
                         ::testing::Values(ModelId::QVDarvo_2, ModelId::QVBorla_2, ModelId::QVFosca), modelName);

}  // namespace
}  // namespace trevio::test
