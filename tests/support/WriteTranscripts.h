// The settings write of the reference window as a user and the instrument
// see it, shared by the window's write tests over every interface: the
// controls as the user left them, the commands they give in wire order, the
// controls whose refresh shows another value than the one set, and the whole
// wire of one write.
#pragma once

#include <QByteArray>
#include <vector>

#include "model/ModelDescription.h"

namespace trevio::test {

// The controls of the reference window as a user left them, and the
// commands they give, row by row (the mode command first).
struct Setting {
    const char* control;
    const char* value;  // list entry or text; "1"/"0" for a box; "on" for an option
};

inline constexpr Setting kDarvoControls[] = {
    {"opScopeMode(0)", "on"},
    {"cbTimeDivA", "1ms"},         {"cbTimeDivB", "10us"},       {"cbTimeBState", "OFF"},
    {"txtZoomPos", "0"},           {"cbZoomScale", "1us"},       {"cbZoom", "OFF"},
    {"ckChAOn", "1"},              {"ckChBOn", "0"},             {"ckChCOn", "0"},
    {"ckChDOn", "1"},              {"ckCHBWLim", "1"},
    {"txtVoltDivA", "500mV"},      {"txtch1YposValue", "1.5"},   {"cbChACoupling", "DC"},
    {"ckChAInv", "0"},             {"cbProbeA", "10"},           {"ckProbeAutoA", "0"},
    {"txtVoltDivB", "2"},          {"txtch2YposValue", "-2"},    {"cbChBCoupling", "AC"},
    {"ckChBInv", "1"},             {"cbProbeB", "1"},            {"ckProbeAutoB", "1"},
    {"txtch3YposValue", "3"},      {"cbCH3Probe", "100"},        {"ckProbeCH3Auto", "0"},
    {"cbCH3Size", "SMAL"},         {"cbCH3Threshold", "TTL"},    {"txtCH3LogicThreholdU1", "1.5V"},
    {"txtCH3LogicThreholdU2", "2,5"}, {"txtCH3LogicThreholdU3", "-1"},
    {"txtch4YposValue", "-3"},     {"cbCH4Probe", "1000"},       {"ckProbeCH4Auto", "1"},
    {"cbCH4Size", "LARG"},         {"cbCH4Threshold", "USER1"},  {"txtCH4LogicThreholdU1", "0.5"},
    {"txtCH4LogicThreholdU2", "1"}, {"txtCH4LogicThreholdU3", "200mV"},
    {"ckXY", "0"},                 {"txtTriggerDelay", "2ms"},   {"opTriggermode(1)", "on"},
    {"cbTriggerMode", "NORM"},     {"cbTriggerSource", "CH2"},   {"cbTriggerSlope", "NEG"},
    {"cbTriggerCoupling", "HF"},   {"txtTriggerLevel", "100mV"}, {"opTriggerEdgeFilter(1)", "on"},
    {"cbTriggerVideoSource", "EXT"}, {"cbTriggerVideoField", "ALL LINES"},
    {"cbTriggerVideoStandard", "NTSC"}, {"cbTriggerVideoPolarity", "NEG"}, {"txtTriggerVideoLine", "21"},
    {"cbTriggerLogicFunction", "OR"}, {"cbTriggerLogicWhen", "FALSE"},
    {"opTrgLogCh(1)", "on"},       {"cbTrgLogCh(1)", "L"},       {"cbTrgLogCh(2)", "H"},
    {"cbTrgLogCh(3)", "X"},
    {"cbDisplayStyle", "VECT"},    {"ckDisplayTextState", "1"},  {"scTextInt", "40"},
    {"scSignalInt", "60"},         {"scZoomInt", "80"},          {"ckTraceMaxPoints", "1"},
    {"cbAcquireAverage", "16"},    {"ckAcquirePeakdetect", "1"}, {"ckAcquireRealtime", "1"},
    {"cbAcquireType", "AVER"},     {"ckAddCH1CH2", "0"},
    {"txtMathExpr(0)", "CH1+CH2"}, {"txtMathExpr(1)", "CH1-CH2"}, {"txtMathExpr(2)", "MA3"},
    {"txtMathExpr(3)", "MA4"},     {"txtMathExpr(4)", "MA5"},
};

// What the instrument receives of those controls: the mode, then rows 2 to
// 78 of the reference design's command table.
inline constexpr const char* kDarvoCommands[] = {
    ":INST:SEL DSO",
    ":hor:main:scal 0.001", ":hor:b:scal 1E-05", ":hor:b:stat OFF", ":hor:zoom:pos 0",
    ":hor:zoom:scal 1E-06", ":hor:zoom:stat OFF",
    ":CHAN1:STAT ON", ":CHAN2:STAT OFF", ":LOG1:STAT ON", ":CHAN1:BWL ON",
    ":CHAN1:SCAL 0.5", ":CHAN1:POS 1.5", ":CHAN1:COUP DC", ":CHAN1:POL NORM", ":CHAN1:PROB 0.1",
    ":CHAN1:PROB:AUTO OFF",
    ":CHAN2:SCAL 2", ":CHAN2:POS -2", ":CHAN2:COUP AC", ":CHAN2:POL INV", ":CHAN2:PROB 1",
    ":CHAN2:PROB:AUTO ON",
    ":LOG1:Pos 3", ":LOG1:PROB 0.01", ":LOG1:PROB:AUTO OFF", ":LOG1:SIZE SMAL", ":LOG1:THR TTL",
    ":LOG1:THR:UDL1 1.5", ":LOG1:THR:UDL2 2.5", ":LOG1:THR:UDL3 -1",
    ":LOG2:Pos -3", ":LOG2:PROB 0.001", ":LOG2:PROB:AUTO ON", ":LOG2:SIZE LARG", ":LOG2:THR USER1",
    ":LOG2:THR:UDL1 0.5", ":LOG2:THR:UDL2 1", ":LOG2:THR:UDL3 0.2",
    ":DISP:FORM YT", ":HOR:DEL:TIME 0.002", ":TRIG:A:TYPE VID", ":TRIG:A:MODE NORM",
    ":TRIG:A:EDGE:SOUR CH2", ":TRIG:A:EDGE:SLOP NEG", ":TRIG:A:EDGE:COUP HF", ":TRIG:A:EDGE:LEV 0.1",
    ":TRIG:A:EDGE:FILT:LPAS ON", ":TRIG:A:EDGE:FILT:NREJ OFF",
    ":TRIG:A:VID:SOUR EXT", ":TRIG:A:VID:FIELD ALLL", ":TRIG:A:VID:STAN NTSC", ":TRIG:A:VID:POL NEG",
    ":TRIG:A:VID:LINE  21", ":TRIG:A:LOG:FUNC OR", ":TRIG:A:LOG:WHEN FALSE", ":TRIG:A:LOG:SOUR \"XLHX\"",
    ":DISP:STYL VECT", ":DISP:TEXT:STAT ON", ":DISP:TEXT:INT 40", ":DISP:TRAC:INT 60",
    ":DISP:TRAC:ZOOM:INT 80", ":TRAC:POINT MAX", ":ACQ:AVER:COUN 16", ":ACQ:PEAK AUTO", ":ACQ:REAL OFF",
    ":ACQ:TYPE AVER", ":ADD:STAT OFF",
    ":MATH:EXPR1 CH1+CH2", ":MATH:EXPR2 CH1-CH2", ":MATH:EXPR3 MA3", ":MATH:EXPR4 MA4", ":MATH:EXPR5 MA5",
    ":MATH:EXPR1 CH1+CH2", ":MATH:EXPR2 CH1-CH2", ":MATH:EXPR3 MA3", ":MATH:EXPR4 MA4", ":MATH:EXPR5 MA5",
};

// The controls that a model's write does not send (the QVFosca window's
// logic channels 2 to 4 beyond the pod state, its hidden bandwidth box and
// the unsent third user level), and those whose refresh shows a state the
// record holds for more than one control: the pod's one state ticks both
// logic boxes of the reference design.
struct Shown {
    const char* control;
    const char* value;  // nullptr: the control is not sent
};
inline std::vector<Shown> shownAfterWrite(ModelId m) {
    if (m == ModelId::QVFosca)
        return {{"ckCHBWLim", nullptr},      {"ckChEOn", "1"},         {"ckChFOn", "1"},
                {"ckChCOn", "1"},            {"cbCH5Size", nullptr},   {"txtch5YposValue", nullptr},
                {"cbCH6Threshold", nullptr}, {"txtCH3LogicThreholdU3", nullptr},
                {"txtch4YposValue", nullptr}, {"cbCH4Probe", nullptr}, {"ckProbeCH4Auto", nullptr},
                {"cbCH4Size", nullptr},      {"cbCH4Threshold", nullptr}, {"txtCH4LogicThreholdU1", nullptr},
                {"txtCH4LogicThreholdU2", nullptr}, {"txtCH4LogicThreholdU3", nullptr}};
    return {{"ckChCOn", "1"}};
}

// The exchange that opens a link over every interface: the identification,
// the key lock and the error list read empty.
inline const std::vector<QByteArray> kLinkOpenLines = {"*idn?", ":SYST:LOCK ON", ":SYST:ELIST?"};

// The whole wire of one write started on a closed link, line by line: the
// open, the write's own error-list query where the window asks for it, the
// commands, the readback and the close.
inline std::vector<QByteArray> writeWire(const std::vector<QByteArray>& open, bool ownErrorList,
                                         const std::vector<QByteArray>& commands,
                                         const std::vector<QByteArray>& readback,
                                         const std::vector<QByteArray>& close) {
    std::vector<QByteArray> out = open;
    if (ownErrorList) out.push_back(":SYST:ELIST?");
    out.insert(out.end(), commands.begin(), commands.end());
    out.insert(out.end(), readback.begin(), readback.end());
    out.insert(out.end(), close.begin(), close.end());
    return out;
}

}  // namespace trevio::test
