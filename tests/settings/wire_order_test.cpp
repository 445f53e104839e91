// The exact queries of a readback, written out as the instrument must
// receive them, for the reference window and the QVArlen_2 design, and the
// places where the QVFosca window differs.
#include "SettingsFixture.h"
#include "support/ReadbackTranscripts.h"

namespace trevio::test {
namespace {

class WireOrder : public SettingsTest {};

TEST_F(WireOrder, ReferenceWindowInDigitalMode) {
    for (ModelId m : {ModelId::QVDarvo, ModelId::QVDarvo_2}) {
        // The framework sets the fixture up once per test, so the loop renews it for each model.
        // The first TearDown() matches the framework's SetUp(), and the last SetUp() is matched by
        // the framework's own TearDown().
        TearDown();
        SetUp();
        start(m);
        ASSERT_TRUE(readback->fnc_ReadSettings());
        EXPECT_EQ(linesAfterOpen(), transcriptLines(kDarvoDigital));
    }
}

TEST_F(WireOrder, ArlenDesignInAnalogMode) {
    for (ModelId m : {ModelId::QVArlen_2, ModelId::QVCendo_2, ModelId::QVElsin_2}) {
        TearDown();
        SetUp();
        start(m);
        // Set directly in the engine after the start and before the readback, which asks the
        // instrument for its mode and chooses its queries by the answer.
        sim->engine().setSetting(":INST:SEL", "AO");
        ASSERT_TRUE(readback->fnc_ReadSettings());
        EXPECT_EQ(linesAfterOpen(), transcriptLines(kArlenAnalog));
    }
}

TEST_F(WireOrder, FoscaAddsImpedanceOffsetAndTwoLogicBlocks) {
    start(ModelId::QVFosca);
    ASSERT_TRUE(readback->fnc_ReadSettings());
    std::vector<QByteArray> expected = transcriptLines(kDarvoDigital);
    // Inserts behind the first line equal to the anchor. The anchor must be in the list, as a
    // failed search would give end() and the step past it is invalid.
    auto after = [&expected](const char* anchor, std::vector<QByteArray> more) {
        auto at = std::find(expected.begin(), expected.end(), QByteArray(anchor));
        expected.insert(at + 1, more.begin(), more.end());
    };
    after(":CHAN1:BWL?", {":CHAN1:IMP?", ":CHAN1:OFFS?"});
    after(":CHAN2:BWL?", {":CHAN2:IMP?", ":CHAN2:OFFS?"});
    // The QVFosca has no third user threshold, so its LOG3 block follows directly on
    // :LOG2:THR:UDL2?.
    std::erase(expected, QByteArray(":LOG1:THR:UDL3?"));
    std::erase(expected, QByteArray(":LOG2:THR:UDL3?"));
    after(":LOG2:THR:UDL2?", transcriptLines(":LOG3:Pos? :LOG3:PROB? :LOG3:PROB:AUTO? :LOG3:SIZE? :LOG3:THR? :LOG3:THR:UDL1? "
                                   ":LOG3:THR:UDL2? :LOG4:Pos? :LOG4:PROB? :LOG4:PROB:AUTO? :LOG4:SIZE? :LOG4:THR? "
                                   ":LOG4:THR:UDL1? :LOG4:THR:UDL2?"));
    EXPECT_EQ(linesAfterOpen(), expected);
    // Four channel queries and fourteen logic queries come in and two go out, so the list is 16
    // lines longer than the reference: 73 become 89.
    EXPECT_EQ(expected.size(), 2u + 87u);
}

}  // namespace
}  // namespace trevio::test
