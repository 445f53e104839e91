// The exact queries of a readback, written out as the instrument must
// receive them, for the reference window and the QVArlen_2 design, and the
// places where the QVFosca window differs.
#include "SettingsFixture.h"
#include "support/ReadbackTranscripts.h"

namespace trevio::test {
namespace {

std::vector<QByteArray> split(const char* text) {
    std::vector<QByteArray> out;
    for (const QByteArray& l : QByteArray(text).split(' ')) {
        if (!l.isEmpty()) out.push_back(l);
    }
    return out;
}

const char* const kArlenAnalog =
    "*idn? :INST:SEL? :hor:main:scal? :hor:b:scal? :hor:b:state? :TRIG:A:TYPE? :TRIG:A:MODE? "
    ":TRIG:A:EDGE:SOUR? :TRIG:A:EDGE:SLOP? :TRIG:A:EDGE:COUP? :TRIG:A:EDGE:LEV? :TRIG:A:EDGE:FILT:LPAS? "
    ":TRIG:A:EDGE:FILT:NREJ? :TRIG:A:VID:SOUR? :TRIG:A:VID:FIELD? :TRIG:A:VID:STAN? :TRIG:A:VID:POL? "
    ":TRIG:A:VID:LINE? :HOR:MAGN? :TRIG:B:SLOP? :TRIG:B:LEV? :TRIG:B:STAT? :HOR:POS? :HOR:MAIN:HOLD? "
    ":HOR:B:DEL:TIME? :CHAN1:STAT? :CHAN2:STAT? :ADD:STAT? :CHAN1:SCAL? :CHAN1:Pos? :CHAN1:COUP? :CHAN1:POL? "
    ":CHAN1:PROB? :CHAN1:PROB:AUTO? :CHAN1:BWL? :CHAN2:SCAL? :CHAN2:Pos? :CHAN2:COUP? :CHAN2:POL? "
    ":CHAN2:PROB? :CHAN2:PROB:AUTO? :CHAN2:BWL? :DISP:FORM? :DISP:TEXT:STAT? :DISP:TEXT:INT? :DISP:TRAC:INT? "
    ":DISP:TRAC:ZOOM:INT?";

class WireOrder : public SettingsTest {};

TEST_F(WireOrder, ReferenceWindowInDigitalMode) {
    for (ModelId m : {ModelId::QVDarvo, ModelId::QVDarvo_2}) {
        TearDown();
        SetUp();
        start(m);
        ASSERT_TRUE(readback->fnc_ReadSettings());
        EXPECT_EQ(linesAfterOpen(), split(kDarvoDigital));
    }
}

TEST_F(WireOrder, ArlenDesignInAnalogMode) {
    for (ModelId m : {ModelId::QVArlen_2, ModelId::QVCendo_2, ModelId::QVElsin_2}) {
        TearDown();
        SetUp();
        start(m);
        sim->engine().setSetting(":INST:SEL", "AO");
        ASSERT_TRUE(readback->fnc_ReadSettings());
        EXPECT_EQ(linesAfterOpen(), split(kArlenAnalog));
    }
}

TEST_F(WireOrder, FoscaAddsImpedanceOffsetAndTwoLogicBlocks) {
    start(ModelId::QVFosca);
    ASSERT_TRUE(readback->fnc_ReadSettings());
    std::vector<QByteArray> expected = split(kDarvoDigital);
    auto after = [&expected](const char* anchor, std::vector<QByteArray> more) {
        auto at = std::find(expected.begin(), expected.end(), QByteArray(anchor));
        expected.insert(at + 1, more.begin(), more.end());
    };
    after(":CHAN1:BWL?", {":CHAN1:IMP?", ":CHAN1:OFFS?"});
    after(":CHAN2:BWL?", {":CHAN2:IMP?", ":CHAN2:OFFS?"});
    std::erase(expected, QByteArray(":LOG1:THR:UDL3?"));
    std::erase(expected, QByteArray(":LOG2:THR:UDL3?"));
    after(":LOG2:THR:UDL2?", split(":LOG3:Pos? :LOG3:PROB? :LOG3:PROB:AUTO? :LOG3:SIZE? :LOG3:THR? :LOG3:THR:UDL1? "
                                   ":LOG3:THR:UDL2? :LOG4:Pos? :LOG4:PROB? :LOG4:PROB:AUTO? :LOG4:SIZE? :LOG4:THR? "
                                   ":LOG4:THR:UDL1? :LOG4:THR:UDL2?"));
    EXPECT_EQ(linesAfterOpen(), expected);
    EXPECT_EQ(expected.size(), 2u + 87u);
}

}  // namespace
}  // namespace trevio::test
