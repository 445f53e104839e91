// The value tables of every model: what the settings combo boxes offer in
// each mode, and that the simulated instrument takes every offered token.
#include "SettingsFixture.h"
#include "settings/ScopeModeTables.h"
#include "SimSettings.h"
#include "support/ModelParams.h"

namespace trevio::test {
namespace {

// Three significant digits turn each step into a short text, so 5e-9 becomes "5e-09" and the lists
// can be compared as they would be written.
QStringList stepTexts(const std::vector<double>& steps) {
    QStringList out;
    for (double d : steps) out << QString::number(d, 'g', 3);
    return out;
}

// Each row gives the number of steps and the smallest one, first for digital mode and then for the
// other mode. The largest steps, 50 and 0.5, are the same for all rows and are checked in the
// loop.
TEST(ValueTables, TimeDivRangesPerModelAndMode) {
    struct Case {
        ModelId model;
        int digitalCount;
        double digitalFirst;
        int otherCount;
        double otherFirst;
    } cases[] = {
        {ModelId::QVDarvo, 31, 5e-9, 25, 5e-9},   {ModelId::QVBorla_2, 31, 5e-9, 25, 5e-9},
        {ModelId::QVFosca, 32, 2e-9, 23, 20e-9},  {ModelId::QVElsin_2, 31, 5e-9, 26, 2e-9},
        {ModelId::QVArlen_2, 31, 5e-9, 25, 5e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(trevio::model(c.model).tag.toStdString());
        const ScopeModeTables t = scopeModeTablesFor(c.model);
        const auto digital = t.TimeDivSteps.offered(true);
        const auto other = t.TimeDivSteps.offered(false);
        // The counts are asserted, not just expected, because front() and back() below need lists
        // that are not empty.
        ASSERT_EQ(static_cast<int>(digital.size()), c.digitalCount);
        ASSERT_EQ(static_cast<int>(other.size()), c.otherCount);
        EXPECT_EQ(digital.front(), c.digitalFirst);
        EXPECT_EQ(digital.back(), 50.0);
        EXPECT_EQ(other.front(), c.otherFirst);
        EXPECT_EQ(other.back(), 0.5);
        for (double d : digital) EXPECT_GT(d, 0);
    }
    const ScopeModeTables t = scopeModeTablesFor(ModelId::QVDarvo);
    EXPECT_EQ(stepTexts(t.TimeDivSteps.offered(false)).mid(0, 4),
              (QStringList{"5e-09", "1e-08", "2e-08", "5e-08"}));
    EXPECT_EQ(t.TimeDivSteps.dStep[17], 1e-6);
    // Slot 9 holds 0.0, and the loop above finds no step of 0 in the digital list, so an unused
    // slot like this one is left out of what is offered.
    EXPECT_EQ(t.TimeDivSteps.dStep[9], 0.0);
}

// The mode decides more than ALT on the QVFosca: digital mode puts LC0 to LC3 in front of the
// channels, and the other mode drops them again and adds ALT at the end.
TEST(ValueTables, TriggerSourcesNeverOfferAltInDigitalMode) {
    const ScopeModeTables darvo = scopeModeTablesFor(ModelId::QVDarvo);
    EXPECT_EQ(darvo.TriggerSourceList.offered(true), (QStringList{"CH1", "CH2", "CH3", "CH4", "EXT", "LINE"}));
    EXPECT_EQ(darvo.TriggerSourceList.offered(false), (QStringList{"CH1", "CH2", "CH3", "CH4", "EXT", "LINE", "ALT"}));
    const ScopeModeTables fosca = scopeModeTablesFor(ModelId::QVFosca);
    EXPECT_EQ(fosca.TriggerSourceList.offered(true),
              (QStringList{"LC0", "LC1", "LC2", "LC3", "CH1", "CH2", "EXT", "LINE"}));
    EXPECT_EQ(fosca.TriggerSourceList.offered(false), (QStringList{"CH1", "CH2", "EXT", "LINE", "ALT"}));
    for (ModelId m : {ModelId::QVBorla, ModelId::QVArlen_2, ModelId::QVCendo_2, ModelId::QVElsin_2}) {
        EXPECT_EQ(scopeModeTablesFor(m).TriggerSourceList.offered(true), (QStringList{"CH1", "CH2", "EXT", "LINE"}));
    }
}

TEST(ValueTables, ListsOfferTheirSlotsUpToTheLastIndex) {
    const ScopeModeTables darvo = scopeModeTablesFor(ModelId::QVDarvo);
    EXPECT_EQ(darvo.ProbeFactors.offered(), (QStringList{"1", "10", "100", "1000"}));
    // The items are powers of two from 2^1 to 2^9, nine entries ending in 512.
    EXPECT_EQ(darvo.averageItems(), (QStringList{"2", "4", "8", "16", "32", "64", "128", "256", "512"}));
    EXPECT_EQ(darvo.VideoFieldList.offered(), (QStringList{"ODD", "EVEN", "ALL", "LINE", "ALL LINES"}));
    EXPECT_EQ(darvo.LogicThresholdList.offered(), (QStringList{"TTL", "CMOS", "ECL", "USER1", "USER2", "USER3"}));
    EXPECT_EQ(darvo.TriggerModeList.offered(), (QStringList{"AUTO", "NORM", "SING"}));
    // A list the model has no use for offers nothing, where the QVArlen_2 below offers POS and
    // NEG.
    EXPECT_TRUE(darvo.TriggerBSlopeList.offered().isEmpty());

    const ScopeModeTables fosca = scopeModeTablesFor(ModelId::QVFosca);
    EXPECT_EQ(fosca.LogicThresholdList.offered(), (QStringList{"TTL", "CMOS", "ECL", "USER1", "USER2"}));
    // The raw slot is trimmed because slots can carry padding, while the texts from offered()
    // compare equal without it.
    EXPECT_EQ(fosca.LogicThresholdList.sToken[5].trimmed(), QStringLiteral("USER3"));  // in the slot, not offered

    const ScopeModeTables arlen = scopeModeTablesFor(ModelId::QVArlen_2);
    EXPECT_EQ(arlen.TriggerBSlopeList.offered(), (QStringList{"POS", "NEG"}));
    EXPECT_EQ(arlen.TriggerSlopeList.offered(), (QStringList{"POS", "NEG"}));
    EXPECT_EQ(arlen.TriggerModeList.offered(), (QStringList{"AUTO", "NORM"}));

    const ScopeModeTables borla = scopeModeTablesFor(ModelId::QVBorla);
    EXPECT_TRUE(borla.LogicSizeList.offered().isEmpty());
    EXPECT_TRUE(borla.LogicThresholdList.offered().isEmpty());
    EXPECT_TRUE(borla.LogicFunctionList.offered().isEmpty());
    EXPECT_TRUE(borla.LogicWhenList.offered().isEmpty());
    EXPECT_EQ(borla.CouplingList.offered(), (QStringList{"AC", "DC", "GND"}));
}

// What a combo box offers goes to the instrument as it stands: the simulated
// instrument of each model takes every token its window's tables offer.
class ValueTablesEveryModel : public ::testing::TestWithParam<ModelId> {};

TEST_P(ValueTablesEveryModel, TheSimulatedInstrumentTakesEveryOfferedToken) {
    const ModelId m = GetParam();
    const ScopeModeTables t = scopeModeTablesFor(m);
    sim::SimEngine e(simModelOf(m));
    auto sendAll = [&e](const char* header, const QStringList& tokens) {
        // Taken by value because the next line may replace the token.
        for (QString tok : tokens) {
            // The one offered text that is not sent as it stands: the video field "ALL LINES" goes
            // to the instrument as ALLL.
            if (tok == QLatin1String("ALL LINES")) tok = QStringLiteral("ALLL");
            e.handleLine(QByteArray(header) + ' ' + tok.toLatin1());
            EXPECT_TRUE(e.errors().empty()) << header << ' ' << tok.toStdString();
            // Clears the list after each token, so one refusal does not make the tokens after it
            // fail as well.
            e.clearErrors();
        }
    };
    sendAll(":CHAN1:COUP", t.CouplingList.offered());
    sendAll(":TRIG:A:EDGE:COUP", t.TriggerCouplingList.offered());
    // Both modes' sources are sent one after the other without switching the engine's mode, so the
    // simulator has to take them all in the mode it started in.
    sendAll(":TRIG:A:EDGE:SOUR", t.TriggerSourceList.offered(true) + t.TriggerSourceList.offered(false));
    sendAll(":TRIG:A:EDGE:SLOP", t.TriggerSlopeList.offered());
    sendAll(":TRIG:A:MODE", t.TriggerModeList.offered());
    sendAll(":TRIG:A:VID:STAN", t.VideoStandardList.offered());
    sendAll(":TRIG:A:VID:FIELD", t.VideoFieldList.offered());
    sendAll(":TRIG:A:VID:POL", t.VideoPolarityList.offered());
    sendAll(":TRIG:A:VID:SOUR", t.VideoSourceList.offered());
    sendAll(":HOR:B:STAT", t.ZoomStateList.offered());
    if (sim::modelProfile(simModelOf(m)).logicChannels > 0) {
        sendAll(":LOG1:SIZE", t.LogicSizeList.offered());
        sendAll(":LOG2:THR", t.LogicThresholdList.offered());
    }
    // Having logic channels is not enough for the logic trigger commands, so they are limited to
    // these three models by name.
    if (m == ModelId::QVDarvo || m == ModelId::QVDarvo_2 || m == ModelId::QVFosca) {
        sendAll(":TRIG:A:LOG:FUNC", t.LogicFunctionList.offered());
        sendAll(":TRIG:A:LOG:WHEN", t.LogicWhenList.offered());
    }
    // The three models named here get the B trigger slope in place of the zoom state, display
    // style and acquire type commands.
    if (m != ModelId::QVArlen_2 && m != ModelId::QVCendo_2 && m != ModelId::QVElsin_2) {
        sendAll(":HOR:ZOOM:STAT", t.ZoomStateList.offered());
        sendAll(":DISP:STYL", t.DisplayStyleList.offered());
        sendAll(":ACQ:TYPE", t.AcquireTypeList.offered());
    } else {
        sendAll(":TRIG:B:SLOP", t.TriggerBSlopeList.offered());
    }
    // The counter-check: a wrong token must fill the list that the last sendAll() left empty.
    // Without it, an engine that reports no errors would pass everything above.
    e.handleLine(":TRIG:A:MODE BOGUS");
    EXPECT_FALSE(e.errors().empty());
}

// Looks at the raw slots, which are padded to a fixed width. offered() gives the same tokens
// without padding, "ODD" with three characters for example.
TEST_P(ValueTablesEveryModel, VideoFieldTokensHaveTenCharacters) {
    const ScopeModeTables t = scopeModeTablesFor(GetParam());
    for (const QString& tok : t.VideoFieldList.sToken) EXPECT_EQ(tok.size(), 10);
}

INSTANTIATE_TEST_SUITE_P(AllModels, ValueTablesEveryModel, everyModel(), modelName);

class DefaultModes : public SettingsTest {};

TEST_F(DefaultModes, FillTheTablesAndTheStartValues) {
    ScopeModeTables t;
    // Both start values differ from the expected ones, so 5 and "No Instrumentinfo" can only come
    // from the call below.
    rec.lAutoRefreshTime = 0;
    id.sInstrumentInfo = QStringLiteral("OLD");
    subSetDefaultModes(ModelId::QVFosca, t, rec, id);
    EXPECT_EQ(rec.lAutoRefreshTime, 5);
    EXPECT_EQ(id.sInstrumentInfo, QStringLiteral("No Instrumentinfo"));
    EXPECT_EQ(t.TriggerSourceList.offered(true).front(), QStringLiteral("LC0"));
    // The largest average count is two to this power: 2^9 = 512.
    EXPECT_EQ(t.AverageExponentMax, 9);
}

}  // namespace
}  // namespace trevio::test
