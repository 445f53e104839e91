// The simulator's set commands, per model: every command of the model's
// settings write and of its single-value controls, as it goes out on the
// wire, changes the setting that its readback query reports; a token off the
// model's list or a number outside its range is refused with "OUT OF RANGE"
// and the old value stays.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include "SimEngine.h"
#include "SimModels.h"
#include "support/ModelParams.h"

namespace trevio::sim {

namespace {

// Models as bits, for the rows that belong to some of them.
enum : unsigned {
    kDarvo = 1u << 0,
    kDarvo2 = 1u << 1,
    kBorla = 1u << 2,
    kBorla2 = 1u << 3,
    kFosca = 1u << 4,
    kArlen = 1u << 5,
    kCendo = 1u << 6,
    kElsin = 1u << 7,
    kEvery = 0xffu,
    kDarvoPair = kDarvo | kDarvo2,
    kArlenDesign = kArlen | kCendo | kElsin,
    kNotArlen = kEvery & ~kArlenDesign,
    kLogic = kDarvoPair | kFosca,
    kNoFft = kDarvo | kBorla,
};

unsigned bitOf(ModelTag m) {
    return 1u << static_cast<unsigned>(m);
}

QByteArray ask(SimEngine& e, const QByteArray& line) {
    QByteArray out;
    for (const ReplyChunk& c : e.handleLine(line)) out += c.bytes;
    if (out.endsWith("\n\r")) out.chop(2);
    return out;
}

const QByteArray kNoError = "0,\"NO ERROR\"";
const QByteArray kOutOfRange = "-222,\"OUT OF RANGE\"";

class SimSetCommands : public ::testing::TestWithParam<ModelTag> {
protected:
    SimEngine e{GetParam()};
    bool mine(unsigned models) const { return (models & bitOf(GetParam())) != 0; }
};

// A command as the program sends it, the readback query of its setting and
// the reply that follows.
struct RoundTrip {
    const char* command;
    const char* query;
    const char* reply;
    unsigned models;
};

// The settings writes in their order, each value a change from the
// instrument's state at start, then the single-value controls.
const RoundTrip kRoundTrips[] = {
    {":INST:SEL CT", ":INST:SEL?", "CT", kEvery},
    {":INST:SEL AO", ":INST:SEL?", "AO", kEvery},
    {":INST:SEL FFT", ":INST:SEL?", "FFT", kEvery & ~kNoFft},
    {":INST:SEL DSO", ":INST:SEL?", "DSO", kEvery},
    {":hor:main:scal 0.002", ":hor:main:scal?", "0.002", kEvery},
    {":hor:b:scal 2E-05", ":hor:b:scal?", "2E-05", kEvery},
    {":hor:b:stat SEAR", ":hor:b:state?", "SEAR", kEvery},
    {":hor:zoom:pos 0.0005", ":hor:zoom:pos?", "0.0005", kNotArlen},
    {":hor:zoom:scal 5E-06", ":hor:zoom:scal?", "5E-06", kNotArlen},
    {":hor:zoom:stat ONLY", ":hor:zoom:state?", "ONLY", kNotArlen},
    {":CHAN1:STAT OFF", ":CHAN1:STAT?", "OFF", kEvery},
    {":CHAN2:STAT ON", ":CHAN2:STAT?", "ON", kEvery},
    {":CHAN1:BWL ON", ":CHAN1:BWL?", "ON", kEvery},
    {":CHAN1:SCAL 0.2", ":CHAN1:SCAL?", "0.2", kEvery},
    {":CHAN1:POS 1.5", ":CHAN1:Pos?", "1.5", kEvery},
    {":CHAN1:COUP GND", ":CHAN1:COUP?", "GND", kEvery},
    {":CHAN1:POL INV", ":CHAN1:POL?", "INV", kEvery},
    {":CHAN1:PROB 0.01", ":CHAN1:PROB?", "0.01", kEvery},
    {":CHAN1:PROB:AUTO ON", ":CHAN1:PROB:AUTO?", "ON", kEvery},
    {":CHAN1:IMP 50", ":CHAN1:IMP?", "50", kFosca},
    {":CHAN1:OFFS -0.25", ":CHAN1:OFFS?", "-0.25", kFosca},
    {":CHAN2:SCAL 5", ":CHAN2:SCAL?", "5", kEvery},
    {":CHAN2:POS -3.25", ":CHAN2:Pos?", "-3.25", kEvery},
    {":CHAN2:COUP DC", ":CHAN2:COUP?", "DC", kEvery},
    {":CHAN2:POL NORM", ":CHAN2:POL?", "NORM", kEvery},
    {":CHAN2:PROB 0.001", ":CHAN2:PROB?", "0.001", kEvery},
    {":CHAN2:PROB:AUTO OFF", ":CHAN2:PROB:AUTO?", "OFF", kEvery},
    {":CHAN2:BWL OFF", ":CHAN2:BWL?", "OFF", kFosca},
    {":CHAN2:IMP 1000000", ":CHAN2:IMP?", "1000000", kFosca},
    {":CHAN2:OFFS 1.5", ":CHAN2:OFFS?", "1.5", kFosca},
    {":LOG1:Pos 2.5", ":LOG1:Pos?", "2.5", kLogic},
    {":LOG1:PROB 0.001", ":LOG1:PROB?", "0.001", kLogic},
    {":LOG1:PROB:AUTO OFF", ":LOG1:PROB:AUTO?", "OFF", kLogic},
    {":LOG1:SIZE LARG", ":LOG1:SIZE?", "LARG", kLogic},
    {":LOG1:THR ECL", ":LOG1:THR?", "ECL", kLogic},
    {":LOG1:THR:UDL1 0.8", ":LOG1:THR:UDL1?", "0.8", kLogic},
    {":LOG1:THR:UDL2 -2.5", ":LOG1:THR:UDL2?", "-2.5", kLogic},
    {":LOG1:THR:UDL3 3.3", ":LOG1:THR:UDL3?", "3.3", kDarvoPair},
    {":LOG2:Pos -1", ":LOG2:Pos?", "-1", kDarvoPair},
    {":LOG2:PROB 0.01", ":LOG2:PROB?", "0.01", kDarvoPair},
    {":LOG2:PROB:AUTO ON", ":LOG2:PROB:AUTO?", "ON", kDarvoPair},
    {":LOG2:SIZE SMAL", ":LOG2:SIZE?", "SMAL", kDarvoPair},
    {":LOG2:THR USER3", ":LOG2:THR?", "USER3", kDarvoPair},
    {":LOG2:THR:UDL1 -0.5", ":LOG2:THR:UDL1?", "-0.5", kDarvoPair},
    {":LOG2:THR:UDL2 4", ":LOG2:THR:UDL2?", "4", kDarvoPair},
    {":LOG2:THR:UDL3 1E-01", ":LOG2:THR:UDL3?", "1E-01", kDarvoPair},
    {":DISP:FORM XY", ":DISP:FORM?", "XY", kEvery},
    {":HOR:DEL:TIME -0.001", ":HOR:DEL:TIME?", "-0.001", kNotArlen},
    {":HOR:B:DEL:TIME 0.0001", ":HOR:B:DEL:TIME?", "0.0001", kArlenDesign},
    {":TRIG:A:TYPE VID", ":TRIG:A:TYPE?", "VID", kEvery},
    {":TRIG:A:TYPE LOG", ":TRIG:A:TYPE?", "LOG", kLogic | kArlenDesign},
    {":TRIG:A:TYPE EDGE", ":TRIG:A:TYPE?", "EDGE", kEvery},
    {":TRIG:A:MODE NORM", ":TRIG:A:MODE?", "NORM", kEvery},
    {":TRIG:A:MODE SING", ":TRIG:A:MODE?", "SING", kNotArlen},
    {":TRIG:A:EDGE:SOUR EXT", ":TRIG:A:EDGE:SOUR?", "EXT", kEvery},
    {":TRIG:A:EDGE:SOUR CH4", ":TRIG:A:EDGE:SOUR?", "CH4", kDarvoPair | kBorla2},
    {":TRIG:A:EDGE:SOUR LC3", ":TRIG:A:EDGE:SOUR?", "LC3", kFosca},
    {":TRIG:A:EDGE:SLOP NEG", ":TRIG:A:EDGE:SLOP?", "NEG", kEvery},
    {":TRIG:A:EDGE:SLOP EITH", ":TRIG:A:EDGE:SLOP?", "EITH", kNotArlen},
    {":TRIG:A:EDGE:COUP HF", ":TRIG:A:EDGE:COUP?", "HF", kEvery},
    {":TRIG:A:EDGE:LEV -0.35", ":TRIG:A:EDGE:LEV?", "-0.35", kEvery},
    {":TRIG:A:EDGE:FILT:LPAS ON", ":TRIG:A:EDGE:FILT:LPAS?", "ON", kEvery},
    {":TRIG:A:EDGE:FILT:NREJ OFF", ":TRIG:A:EDGE:FILT:NREJ?", "OFF", kEvery},
    {":TRIG:A:VID:SOUR EXT", ":TRIG:A:VID:SOUR?", "EXT", kEvery},
    {":TRIG:A:VID:FIELD ODD", ":TRIG:A:VID:FIELD?", "ODD", kEvery},
    {":TRIG:A:VID:FIELD ALLL", ":TRIG:A:VID:FIELD?", "ALLL", kEvery},
    {":TRIG:A:VID:STAN NTSC", ":TRIG:A:VID:STAN?", "NTSC", kEvery},
    {":TRIG:A:VID:POL POS", ":TRIG:A:VID:POL?", "POS", kEvery},
    {":TRIG:A:VID:LINE  311", ":TRIG:A:VID:LINE?", "311", kEvery},
    {":TRIG:A:LOG:FUNC AND", ":TRIG:A:LOG:FUNC?", "AND", kLogic},
    {":TRIG:A:LOG:WHEN FALSE", ":TRIG:A:LOG:WHEN?", "FALSE", kLogic},
    {":TRIG:A:LOG:SOUR \"XLHX\"", ":TRIG:A:LOG:SOUR?", "\"XLHX\"", kLogic},
    {":HOR:MAGN OFF", ":HOR:MAGN?", "OFF", kArlenDesign},
    {":TRIG:B:SLOP POS", ":TRIG:B:SLOP?", "POS", kArlenDesign},
    {":TRIG:B:LEV 0.75", ":TRIG:B:LEV?", "0.75", kArlenDesign},
    {":TRIG:B:STAT ON", ":TRIG:B:STAT?", "ON", kArlenDesign},
    {":HOR:POS 2.5", ":HOR:POS?", "2.5", kArlenDesign},
    {":HOR:MAIN:HOLD  70", ":HOR:MAIN:HOLD?", "70", kArlenDesign},
    {":DISP:STYL DOTS", ":DISP:STYL?", "DOTS", kNotArlen},
    {":DISP:TEXT:STAT OFF", ":DISP:TEXT:STAT?", "OFF", kEvery & ~kBorla},
    {":DISP:TEXT:STAT OFF", ":DISP:TEXT:STATE?", "OFF", kBorla},
    {":DISP:TEXT:INT 37", ":DISP:TEXT:INT?", "37", kEvery},
    {":DISP:TRAC:INT 100", ":DISP:TRAC:INT?", "100", kEvery},
    {":DISP:TRAC:ZOOM:INT 0", ":DISP:TRAC:ZOOM:INT?", "0", kEvery},
    {":TRAC:POINT DEF", ":TRAC:POIN?", "DEF", kNotArlen},
    {":TRAC:POINT MAX", ":TRAC:POIN?", "MAX", kNotArlen},
    {":ACQ:AVER:COUN 512", ":ACQ:AVER:COUN?", "512", kNotArlen & ~kBorla},
    {":ACQ:AVER:COUN 2", ":ACQ:AVER:COUNT?", "2", kBorla},
    {":ACQ:PEAK OFF", ":ACQ:PEAK?", "OFF", kNotArlen},
    {":ACQ:REAL ON", ":ACQ:REAL?", "ON", kNotArlen},
    {":ACQ:TYPE AVER", ":ACQ:TYPE?", "AVER", kNotArlen},
    {":ADD:STAT ON", ":ADD:STAT?", "ON", kEvery},
    {":MATH:EXPR1 CH1-CH2", ":MATH:EXPR1?", "CH1-CH2", kNotArlen},
    {":MATH:EXPR2 CH1 * 2", ":MATH:EXPR2?", "CH1 * 2", kNotArlen},
    {":MATH:EXPR3 SQRT(CH2)", ":MATH:EXPR3?", "SQRT(CH2)", kNotArlen},
    {":MATH:EXPR4 CH1+CH2", ":MATH:EXPR4?", "CH1+CH2", kNotArlen},
    {":MATH:EXPR5 -CH2", ":MATH:EXPR5?", "-CH2", kNotArlen},
    // The position, intensity and hold-off bars, at their ends.
    {":CHAN1:POS 11.47", ":CHAN1:Pos?", "11.47", kEvery},
    {":CHAN2:POS -11.97", ":CHAN2:Pos?", "-11.97", kEvery},
    {":CHAN1:POS 0", ":CHAN1:Pos?", "0", kEvery},
    {":LOG1:POS 11.47", ":LOG1:Pos?", "11.47", kLogic},
    {":LOG2:POS -11.97", ":LOG2:Pos?", "-11.97", kLogic},
    {":LOG3:POS 0.5", ":LOG3:Pos?", "0.5", kFosca},
    {":LOG4:POS -0.5", ":LOG4:Pos?", "-0.5", kFosca},
    {":DISP:TRAC:INT 0", ":DISP:TRAC:INT?", "0", kEvery},
    {":DISP:TEXT:INT 100", ":DISP:TEXT:INT?", "100", kEvery},
    {":DISP:TRAC:ZOOM:INT 63", ":DISP:TRAC:ZOOM:INT?", "63", kEvery},
    {":HOR:MAIN:HOLD  0", ":HOR:MAIN:HOLD?", "0", kArlenDesign},
    {":HOR:MAIN:HOLD  100", ":HOR:MAIN:HOLD?", "100", kArlenDesign},
};

TEST_P(SimSetCommands, EverySetCommandComesBackThroughItsQuery) {
    int checked = 0;
    for (const RoundTrip& r : kRoundTrips) {
        if (!mine(r.models)) continue;
        SCOPED_TRACE(r.command);
        const QByteArray before = ask(e, r.query);
        EXPECT_NE(before, QByteArray(r.reply)) << "no change to see";
        EXPECT_TRUE(ask(e, r.command).isEmpty());
        EXPECT_EQ(ask(e, r.query), QByteArray(r.reply));
        EXPECT_EQ(ask(e, ":SYST:ELIST?"), kNoError);
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

TEST_P(SimSetCommands, LogicStateSwitchesThePod) {
    if (!mine(kLogic)) {
        // No logic probe: the command is unknown.
        ask(e, ":LOG1:STAT ON");
        EXPECT_EQ(ask(e, ":SYST:ELIST?"), "-113,\"UNDEFINED HEADER\"");
        EXPECT_FALSE(ask(e, ":TRAC:SOUR:CAT?").contains("POD"));
        return;
    }
    ASSERT_TRUE(ask(e, ":TRAC:SOUR:CAT?").contains("POD1"));
    ask(e, ":LOG1:STAT OFF");
    EXPECT_FALSE(ask(e, ":TRAC:SOUR:CAT?").contains("POD1"));
    EXPECT_EQ(ask(e, ":LOG1:STAT?"), QByteArray("OFF"));
    ask(e, ":LOG1:STAT ON");
    EXPECT_TRUE(ask(e, ":TRAC:SOUR:CAT?").contains("POD1"));
    EXPECT_EQ(ask(e, ":SYST:ELIST?"), kNoError);
}

// The lists of the model, each token sent and read back.
struct TokenList {
    const char* header;
    const char* query;
    const char* tokens;  // separated by blanks
    unsigned models;
};

const TokenList kTokenLists[] = {
    {":INST:SEL", ":INST:SEL?", "DSO AO CT", kNoFft},
    {":INST:SEL", ":INST:SEL?", "DSO AO FFT CT", kEvery & ~kNoFft},
    {":CHAN1:COUP", ":CHAN1:COUP?", "AC DC GND", kEvery},
    {":CHAN2:PROB", ":CHAN2:PROB?", "1 0.1 0.01 0.001", kEvery},
    {":LOG1:PROB", ":LOG1:PROB?", "1 0.1 0.01 0.001", kLogic},
    {":LOG1:SIZE", ":LOG1:SIZE?", "SMAL MED LARG", kLogic},
    {":TRIG:A:EDGE:COUP", ":TRIG:A:EDGE:COUP?", "AC DC HF", kEvery},
    {":TRIG:A:EDGE:SOUR", ":TRIG:A:EDGE:SOUR?", "CH1 CH2 CH3 CH4 EXT LINE ALT", kDarvoPair | kBorla2},
    {":TRIG:A:EDGE:SOUR", ":TRIG:A:EDGE:SOUR?", "CH1 CH2 EXT LINE ALT", kBorla | kArlenDesign},
    {":TRIG:A:EDGE:SOUR", ":TRIG:A:EDGE:SOUR?", "LC0 LC1 LC2 LC3 CH1 CH2 EXT LINE ALT", kFosca},
    {":TRIG:A:EDGE:SLOP", ":TRIG:A:EDGE:SLOP?", "POS NEG EITH", kNotArlen},
    {":TRIG:A:EDGE:SLOP", ":TRIG:A:EDGE:SLOP?", "POS NEG", kArlenDesign},
    {":TRIG:B:SLOP", ":TRIG:B:SLOP?", "POS NEG", kArlenDesign},
    {":TRIG:A:MODE", ":TRIG:A:MODE?", "AUTO NORM SING", kNotArlen},
    {":TRIG:A:MODE", ":TRIG:A:MODE?", "AUTO NORM", kArlenDesign},
    {":TRIG:A:VID:STAN", ":TRIG:A:VID:STAN?", "PAL NTSC", kEvery},
    {":TRIG:A:VID:FIELD", ":TRIG:A:VID:FIELD?", "ODD EVEN ALL LINE ALLL", kEvery},
    {":TRIG:A:VID:POL", ":TRIG:A:VID:POL?", "POS NEG", kEvery},
    {":TRIG:A:VID:SOUR", ":TRIG:A:VID:SOUR?", "CH1 CH2 EXT", kEvery},
    {":LOG1:THR", ":LOG1:THR?", "TTL CMOS ECL USER1 USER2 USER3", kDarvoPair},
    {":LOG1:THR", ":LOG1:THR?", "TTL CMOS ECL USER1 USER2", kFosca},
    {":TRIG:A:LOG:FUNC", ":TRIG:A:LOG:FUNC?", "AND OR", kLogic},
    {":TRIG:A:LOG:WHEN", ":TRIG:A:LOG:WHEN?", "TRUE FALSE", kLogic},
    {":hor:b:stat", ":hor:b:state?", "ONLY SEAR OFF", kEvery},
    {":hor:zoom:stat", ":hor:zoom:state?", "ONLY SEAR OFF", kNotArlen},
    {":DISP:STYL", ":DISP:STYL?", "DOTS VECT OPT", kNotArlen},
    {":ACQ:TYPE", ":ACQ:TYPE?", "REFR ROLL ENV AVER", kNotArlen},
    {":ACQ:AVER:COUN", ":ACQ:AVER:COUN?", "2 4 8 16 32 64 128 256 512", kNotArlen},
};

TEST_P(SimSetCommands, EveryTokenOfTheModelsListsIsTaken) {
    for (const TokenList& l : kTokenLists) {
        if (!mine(l.models)) continue;
        for (const QByteArray& token : QByteArray(l.tokens).split(' ')) {
            const QByteArray command = QByteArray(l.header) + ' ' + token;
            SCOPED_TRACE(command.toStdString());
            ask(e, command);
            EXPECT_EQ(ask(e, l.query), token);
        }
    }
    EXPECT_EQ(ask(e, ":SYST:ELIST?"), kNoError);
}

// A command the model refuses and the query of its setting.
struct Refusal {
    const char* command;
    const char* query;
    unsigned models;
};

const Refusal kRefusals[] = {
    {":INST:SEL FFT", ":INST:SEL?", kNoFft},
    {":INST:SEL SCOPE", ":INST:SEL?", kEvery},
    {":hor:main:scal 2E-09", ":hor:main:scal?", kEvery & ~(kFosca | kElsin)},
    {":hor:main:scal 1E-09", ":hor:main:scal?", kEvery},
    {":hor:main:scal 100", ":hor:main:scal?", kEvery},
    {":hor:b:scal 0", ":hor:b:scal?", kEvery},
    {":hor:b:stat ON", ":hor:b:state?", kEvery},
    {":hor:zoom:pos 600", ":hor:zoom:pos?", kNotArlen},
    {":hor:zoom:scal 60", ":hor:zoom:scal?", kNotArlen},
    {":hor:zoom:stat SEARCH", ":hor:zoom:state?", kNotArlen},
    {":CHAN1:STAT TRUE", ":CHAN1:STAT?", kEvery},
    {":CHAN1:BWL 20MHZ", ":CHAN1:BWL?", kEvery},
    {":CHAN1:SCAL 0.0005", ":CHAN1:SCAL?", kEvery},
    {":CHAN1:SCAL 500", ":CHAN1:SCAL?", kEvery},
    {":CHAN1:SCAL 1,5", ":CHAN1:SCAL?", kEvery},
    {":CHAN1:POS 12.5", ":CHAN1:Pos?", kEvery},
    {":CHAN2:POS -13", ":CHAN2:Pos?", kEvery},
    {":CHAN1:COUP AC50", ":CHAN1:COUP?", kEvery},
    {":CHAN1:POL INVERS", ":CHAN1:POL?", kEvery},
    {":CHAN1:PROB 0", ":CHAN1:PROB?", kEvery},
    {":CHAN1:PROB 10", ":CHAN1:PROB?", kEvery},
    {":CHAN2:PROB:AUTO AUTO", ":CHAN2:PROB:AUTO?", kEvery},
    {":CHAN3:SCAL 1", ":CHAN3:SCAL?", kEvery},
    {":CHAN1:IMP 75", ":CHAN1:IMP?", kFosca},
    {":CHAN2:OFFS 25", ":CHAN2:OFFS?", kFosca},
    {":LOG1:STAT HALF", ":TRAC:SOUR:CAT?", kLogic},
    {":LOG3:STAT OFF", ":TRAC:SOUR:CAT?", kDarvoPair},
    {":LOG5:STAT OFF", ":TRAC:SOUR:CAT?", kFosca},
    {":LOG1:Pos 12.5", ":LOG1:Pos?", kLogic},
    {":LOG1:PROB 2", ":LOG1:PROB?", kLogic},
    {":LOG1:SIZE HUGE", ":LOG1:SIZE?", kLogic},
    {":LOG1:THR CMOS5", ":LOG1:THR?", kLogic},
    {":LOG1:THR USER3", ":LOG1:THR?", kFosca},
    {":LOG1:THR:UDL1 25", ":LOG1:THR:UDL1?", kLogic},
    {":LOG1:THR:UDL3 1", ":LOG1:THR:UDL3?", kFosca},
    {":LOG3:POS 1", ":LOG3:Pos?", kDarvoPair},
    {":DISP:FORM XT", ":DISP:FORM?", kEvery},
    {":HOR:DEL:TIME -600", ":HOR:DEL:TIME?", kNotArlen},
    {":TRIG:A:TYPE PULSE", ":TRIG:A:TYPE?", kEvery},
    {":TRIG:A:MODE SING", ":TRIG:A:MODE?", kArlenDesign},
    {":TRIG:A:EDGE:SOUR LC0", ":TRIG:A:EDGE:SOUR?", kEvery & ~kFosca},
    {":TRIG:A:EDGE:SOUR CH3", ":TRIG:A:EDGE:SOUR?", kBorla | kFosca | kArlenDesign},
    {":TRIG:A:EDGE:SOUR CH5", ":TRIG:A:EDGE:SOUR?", kEvery},
    {":TRIG:A:EDGE:SLOP EITH", ":TRIG:A:EDGE:SLOP?", kArlenDesign},
    {":TRIG:A:EDGE:COUP LF", ":TRIG:A:EDGE:COUP?", kEvery},
    {":TRIG:A:EDGE:LEV 250", ":TRIG:A:EDGE:LEV?", kEvery},
    {":TRIG:A:EDGE:FILT:LPAS AUTO", ":TRIG:A:EDGE:FILT:LPAS?", kEvery},
    {":TRIG:A:VID:SOUR CH3", ":TRIG:A:VID:SOUR?", kEvery},
    {":TRIG:A:VID:FIELD ALL LINES", ":TRIG:A:VID:FIELD?", kEvery},
    {":TRIG:A:VID:STAN SECAM", ":TRIG:A:VID:STAN?", kEvery},
    {":TRIG:A:VID:POL BOTH", ":TRIG:A:VID:POL?", kEvery},
    {":TRIG:A:VID:LINE  626", ":TRIG:A:VID:LINE?", kEvery},
    {":TRIG:A:VID:LINE  0", ":TRIG:A:VID:LINE?", kEvery},
    {":TRIG:A:VID:LINE  23.5", ":TRIG:A:VID:LINE?", kEvery},
    {":TRIG:A:LOG:FUNC XOR", ":TRIG:A:LOG:FUNC?", kLogic},
    {":TRIG:A:LOG:WHEN MAYBE", ":TRIG:A:LOG:WHEN?", kLogic},
    {":TRIG:A:LOG:SOUR \"HXLZ\"", ":TRIG:A:LOG:SOUR?", kLogic},
    {":TRIG:A:LOG:SOUR \"HXL\"", ":TRIG:A:LOG:SOUR?", kLogic},
    {":TRIG:A:LOG:SOUR \"HXLLH\"", ":TRIG:A:LOG:SOUR?", kLogic},
    {":TRIG:A:LOG:SOUR HXLL", ":TRIG:A:LOG:SOUR?", kLogic},
    {":HOR:MAGN X10", ":HOR:MAGN?", kArlenDesign},
    {":TRIG:B:SLOP EITH", ":TRIG:B:SLOP?", kArlenDesign},
    {":TRIG:B:LEV -250", ":TRIG:B:LEV?", kArlenDesign},
    {":TRIG:B:STAT YES", ":TRIG:B:STAT?", kArlenDesign},
    {":HOR:POS 11", ":HOR:POS?", kArlenDesign},
    {":HOR:MAIN:HOLD  101", ":HOR:MAIN:HOLD?", kArlenDesign},
    {":HOR:MAIN:HOLD  -1", ":HOR:MAIN:HOLD?", kArlenDesign},
    {":HOR:B:DEL:TIME 1000", ":HOR:B:DEL:TIME?", kArlenDesign},
    {":DISP:STYL LINE", ":DISP:STYL?", kNotArlen},
    {":DISP:TEXT:STAT DIM", ":DISP:TEXT:STAT?", kEvery},
    {":DISP:TEXT:INT 101", ":DISP:TEXT:INT?", kEvery},
    {":DISP:TEXT:INT nan", ":DISP:TEXT:INT?", kEvery},
    {":DISP:TRAC:INT -1", ":DISP:TRAC:INT?", kEvery},
    {":DISP:TRAC:INT inf", ":DISP:TRAC:INT?", kEvery},
    {":DISP:TRAC:ZOOM:INT 150", ":DISP:TRAC:ZOOM:INT?", kEvery},
    {":TRAC:POINT ALL", ":TRAC:POIN?", kNotArlen},
    {":ACQ:AVER:COUN 3", ":ACQ:AVER:COUN?", kNotArlen},
    {":ACQ:AVER:COUN 1", ":ACQ:AVER:COUN?", kNotArlen},
    {":ACQ:AVER:COUN 1024", ":ACQ:AVER:COUN?", kNotArlen},
    {":ACQ:PEAK ON", ":ACQ:PEAK?", kNotArlen},
    {":ACQ:REAL AUTO", ":ACQ:REAL?", kNotArlen},
    {":ACQ:TYPE SAMPLE", ":ACQ:TYPE?", kNotArlen},
    {":ADD:STAT SUM", ":ADD:STAT?", kEvery},
    {":MATH:EXPR1 ", ":MATH:EXPR1?", kNotArlen},
    {":MATH:EXPR6 CH1", ":MATH:EXPR6?", kNotArlen},
};

TEST_P(SimSetCommands, RefusedValuesAreOutOfRangeAndKeepTheOldValue) {
    int checked = 0;
    for (const Refusal& r : kRefusals) {
        if (!mine(r.models)) continue;
        SCOPED_TRACE(r.command);
        const QByteArray before = ask(e, r.query);
        EXPECT_TRUE(ask(e, r.command).isEmpty());
        EXPECT_EQ(ask(e, ":SYST:ELIST?"), kOutOfRange);
        EXPECT_EQ(ask(e, r.query), before);
        ++checked;
    }
    EXPECT_GT(checked, 30);
}

// The fastest time per division of each model's time/div steps and the
// slowest, 50 s, are taken by every time base.
TEST_P(SimSetCommands, TimeBasesSpanTheModelsSteps) {
    const QByteArray fastest = mine(kFosca | kElsin) ? "2E-09" : "5E-09";
    QList<QByteArray> headers = {":hor:main:scal", ":hor:b:scal"};
    if (mine(kNotArlen)) headers << ":hor:zoom:scal";
    for (const QByteArray& h : headers) {
        SCOPED_TRACE(h.toStdString());
        for (const QByteArray& v : {fastest, QByteArray("50"), QByteArray("1E-06")}) {
            ask(e, h + ' ' + v);
            EXPECT_EQ(ask(e, h + '?'), v);
        }
    }
    EXPECT_EQ(ask(e, ":SYST:ELIST?"), kNoError);
}

// The instrument's state at start is one it would take from the program:
// each setting sent back unchanged is accepted.
TEST_P(SimSetCommands, EverySettingAtStartIsAValueTheModelTakes) {
    for (const auto& [key, value] : e.settings()) {
        SCOPED_TRACE(key.toStdString() + " " + value.toStdString());
        ask(e, key + ' ' + value);
        EXPECT_EQ(ask(e, ":SYST:ELIST?"), kNoError);
        EXPECT_EQ(e.setting(key), value.trimmed());
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SimSetCommands, test::everySimModel(), test::simModelName);

}  // namespace
}  // namespace trevio::sim
