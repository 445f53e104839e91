// The simulator's settings state: set commands change what the queries
// answer, wrong values are refused through the error list, the catalogue
// follows the trace states, Auto Set and the memories change the state.
#include <gtest/gtest.h>

#include "SimEngine.h"
#include "SimSettings.h"

namespace trevio::sim {
namespace {

// Joins the chunks of a reply and cuts the closing LF CR. No reply at all also gives an empty
// array, so tests for an unknown query look at handleLine() itself instead.
QByteArray ask(SimEngine& e, const QByteArray& line) {
    QByteArray out;
    for (const ReplyChunk& c : e.handleLine(line)) out += c.bytes;
    if (out.endsWith("\n\r")) out.chop(2);
    return out;
}

// Goes through the error query, as a program on the line would, and searches the whole answer, so
// other entries in the list do not matter.
bool outOfRange(SimEngine& e) {
    const bool found = ask(e, ":SYST:ELIST?").contains("OUT OF RANGE");
    return found;
}

TEST(SimSettings, SetCommandsChangeTheStateInShortAndLongForms) {
    SimEngine e(ModelTag::QVDarvo);
    // Headers are taken in long or short form and in either case: the long upper-case set command
    // and the short lower-case query below reach the same setting.
    ask(e, ":HORIZONTAL:MAIN:SCALE 2.000E-06");
    EXPECT_EQ(ask(e, ":hor:main:scal?"), QByteArray("2.000E-06"));
    ask(e, ":chan2:coup gnd");
    EXPECT_EQ(ask(e, ":CHAN2:COUP?"), QByteArray("GND"));
    ask(e, ":LOG2:THR:UDL3 0.7");
    EXPECT_EQ(ask(e, ":LOG2:THR:UDL3?"), QByteArray("0.7"));
    // The same threshold of the other pod keeps its start value, so the number in the header
    // selects a separate setting.
    EXPECT_EQ(ask(e, ":LOG1:THR:UDL3?"), QByteArray("-1.300E+00"));
    ask(e, ":MATH:EXPR3 CH1/CH2");
    EXPECT_EQ(ask(e, ":MATH:EXPR3?"), QByteArray("CH1/CH2"));
    ask(e, ":DISP:TEXT:STATE OFF");
    EXPECT_EQ(ask(e, ":DISP:TEXT:STAT?"), QByteArray("OFF"));
    EXPECT_FALSE(outOfRange(e));

    // The parameter has to be the exact token: SING is what the QVDarvo's trigger mode table
    // offers, and SINGLE is refused. The queries below show that refused commands leave the old
    // values, AUTO and DSO, in place.
    ask(e, ":TRIG:A:MODE SINGLE");
    ask(e, ":CHAN3:SCAL 1");  // a channel the instrument does not have
    ask(e, ":INST:SEL FFT");  // no FFT mode in this model
    EXPECT_TRUE(outOfRange(e));
    EXPECT_EQ(ask(e, ":TRIG:A:MODE?"), QByteArray("AUTO"));
    EXPECT_EQ(ask(e, ":INST:SEL?"), QByteArray("DSO"));
    EXPECT_TRUE(e.handleLine(":CHAN3:SCAL?").empty());
}

TEST(SimSettings, ModelsKnowOnlyTheirOwnSettings) {
    SimEngine fosca(ModelTag::QVFosca);
    EXPECT_EQ(ask(fosca, ":CHAN2:IMP?"), QByteArray("50"));
    EXPECT_EQ(ask(fosca, ":LOG4:SIZE?"), QByteArray("MED"));
    ask(fosca, ":TRIG:A:EDGE:SOUR LC2");
    // The QVFosca takes the FFT mode that the QVDarvo refuses in the test above, and a logic
    // channel as trigger source.
    ask(fosca, ":INST:SEL FFT");
    EXPECT_FALSE(outOfRange(fosca));

    SimEngine arlen(ModelTag::QVArlen_2);
    EXPECT_EQ(ask(arlen, ":HOR:MAIN:HOLD?"), QByteArray("25"));
    EXPECT_TRUE(arlen.handleLine(":LOG1:POS?").empty());
    EXPECT_TRUE(arlen.handleLine(":HOR:ZOOM:STAT?").empty());
    // SING is a valid trigger mode on the QVDarvo but not here, where the value table offers just
    // AUTO and NORM.
    ask(arlen, ":TRIG:A:MODE SING");
    EXPECT_TRUE(outOfRange(arlen));

    SimEngine borla(ModelTag::QVBorla);
    EXPECT_TRUE(borla.handleLine(":TRIG:A:LOG:FUNC?").empty());
    ask(borla, ":TRIG:A:EDGE:SOUR CH3");
    EXPECT_TRUE(outOfRange(borla));
}

TEST(SimSettings, CatalogueFollowsTheTraceStates) {
    SimEngine e(ModelTag::QVDarvo);
    // The start state has one trace of each kind switched on. The catalogue lists channels, pods,
    // references and maths in that order, with REF3 shortened to RE3 and MATH2 to MA2.
    EXPECT_EQ(ask(e, ":TRAC:SOUR:CAT?"), QByteArray("CH1,POD1,RE3,MA2"));
    ask(e, ":CHAN2:STAT ON");
    ask(e, ":POD1:STAT OFF");
    ask(e, ":REF3:STAT OFF");
    ask(e, ":MATH2:STAT OFF");
    EXPECT_EQ(ask(e, ":TRAC:SOUR:CAT?"), QByteArray("CH1,CH2"));
    SimEngine borla(ModelTag::QVBorla_2);
    EXPECT_EQ(ask(borla, ":TRAC:SOUR:CAT?"), QByteArray("CH1,RE3,MA2"));
}

TEST(SimSettings, AutoSetAndTheMemories) {
    SimEngine e(ModelTag::QVDarvo_2);
    ask(e, ":SYST:SET:AUTO");
    // Compares every pair of the expected Auto Set state with the engine's stored setting, and the
    // trace names the key that differs.
    for (const auto& [key, value] : autoSetState()) EXPECT_EQ(e.setting(key), value) << key.toStdString();

    // The scale goes from 5 to 0.01 after the save, so reading 5 again can only come from memory
    // 9.
    ask(e, ":CHAN1:SCAL 5");
    ask(e, ":SYST:FPAN:SAVE 9");
    ask(e, ":CHAN1:SCAL 0.01");
    ask(e, ":SYST:FPAN:REC 9");
    EXPECT_EQ(ask(e, ":CHAN1:SCAL?"), QByteArray("5"));
    EXPECT_FALSE(outOfRange(e));

    ask(e, ":SYST:FPAN:REC 2");   // never saved
    EXPECT_TRUE(outOfRange(e));
    ask(e, ":SYST:FPAN:SAVE 10");  // no such memory
    EXPECT_TRUE(outOfRange(e));
    // Reference memories are the QVFosca's.
    ask(e, ":TRAC:REF:SAVE 1");
    EXPECT_FALSE(e.errors().empty());
}

}  // namespace
}  // namespace trevio::sim
