// The settings readback of every model against the simulator over a
// pseudo-terminal: the queries on the wire, the record they fill, the model,
// firmware and mode checks, and the ways a readback ends early.
#include <QRegularExpression>

#include "core/Global.h"
#include "settings/ReadbackTables.h"
#include "SettingsFixture.h"
#include "strings/StringTable.h"

namespace trevio::test {
namespace {

struct ModeCase {
    ModelId model;
    const char* mode;  // the simulator's ":INST:SEL" state
    int settingsQueries;  // as the instrument sees them
};

class ReadbackEveryModelAndMode : public SettingsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ReadbackEveryModelAndMode, FillsTheRecordFromTheInstrumentWithTheModelsQueries) {
    const ModeCase c = GetParam();
    start(c.model);
    sim->engine().setSetting(":INST:SEL", c.mode);
    spreadNumbers(sim->engine());
    // Something to tell the modes apart: channel 2 and reference 3 on, the
    // logic flags and the sum trace set beforehand.
    sim->engine().setSetting(":CHAN2:STAT", "ON");
    sim->engine().setSetting(":CHAN1:STAT", "OFF");
    rec.boViewSignal_C = rec.boViewSignal_D = rec.boViewSignal_E = rec.boViewSignal_F = true;
    rec.Ref[5].boViewSignal = true;
    rec.dSignal_C_Thres_Lev_3 = 7.75;
    rec.sHorizontal_Zoom_State = QStringLiteral("KEEP");

    ASSERT_TRUE(readback->fnc_ReadSettings());
    EXPECT_TRUE(conn->boLinkOpen);
    EXPECT_FALSE(ui().busy());

    const std::vector<QByteArray> wire = linesAfterOpen();
    EXPECT_EQ(wire, expectedReadbackWire(c.model, QString::fromLatin1(c.mode)));
    EXPECT_EQ(static_cast<int>(wire.size()) - 2, c.settingsQueries);

    // Identification: five fields in capitals.
    const sim::ModelProfile& p = sim::modelProfile(simModelOf(c.model));
    EXPECT_EQ(id.sManufactor, QString::fromLatin1(p.manufacturer).toUpper());
    EXPECT_EQ(id.sInstrument, QString::fromLatin1(p.model).toUpper());
    EXPECT_EQ(id.sSerial, QString::fromLatin1(p.serial));
    EXPECT_EQ(id.sFirmware, QString::fromLatin1(p.firmware));
    EXPECT_EQ(id.sInstrumentInfo, QString::fromLatin1(sim->engine().identification()).toUpper());

    const QString mode = QString::fromLatin1(c.mode);
    const bool hasFft = trevio::model(c.model).caps.fftMode;
    EXPECT_EQ(rec.boDigitalMode, mode == QLatin1String("DSO"));
    EXPECT_EQ(rec.boFFTOn, hasFft && mode == QLatin1String("FFT"));
    EXPECT_EQ(rec.boCombotestOn, mode == QLatin1String("CT") || (!hasFft && mode == QLatin1String("FFT")));
    EXPECT_TRUE(rec.boTimebaseAOn);

    expectRecordMatchesSim(rec, c.model, sim->engine());

    // Trace visibility.
    if (rec.boDigitalMode) {
        EXPECT_FALSE(rec.boViewSignal_A);
        EXPECT_TRUE(rec.boViewSignal_B);
        // The simulated QVArlen_2 design has no reference or math traces.
        const bool refsAndMath = c.model < ModelId::QVArlen_2;
        EXPECT_EQ(rec.Ref[3].boViewSignal, refsAndMath);
        EXPECT_FALSE(rec.Ref[5].boViewSignal);
        EXPECT_EQ(rec.Math[2].boViewSignal, refsAndMath);
        const bool pod = sim->engine().setting(":POD1:STAT") == "ON";
        switch (readbackProfile(c.model).pod) {
        case PodRule::CD:
            EXPECT_EQ(rec.boViewSignal_C, pod);
            EXPECT_TRUE(rec.boViewSignal_E);  // not this model's
            break;
        case PodRule::CDEF:
            EXPECT_TRUE(rec.boViewSignal_C && rec.boViewSignal_D && rec.boViewSignal_E && rec.boViewSignal_F);
            break;
        case PodRule::Clear:
            EXPECT_FALSE(rec.boViewSignal_C || rec.boViewSignal_D);
            break;
        case PodRule::Untouched:
            EXPECT_TRUE(rec.boViewSignal_C && rec.boViewSignal_D);
            break;
        }
    } else {
        const bool channels = !rec.boCombotestOn;
        EXPECT_FALSE(rec.boViewSignal_A);
        EXPECT_EQ(rec.boViewSignal_B, channels);
        EXPECT_FALSE(rec.Ref[3].boViewSignal || rec.Ref[5].boViewSignal || rec.Math[2].boViewSignal);
        EXPECT_TRUE(rec.boViewSignal_C && rec.boViewSignal_D);  // logic flags change in digital mode only
    }

    // Fields this model's readback never writes keep their values.
    if (c.model == ModelId::QVFosca) {
        EXPECT_EQ(rec.dSignal_C_Thres_Lev_3, 7.75);
    }
    if (readbackProfile(c.model).pod == PodRule::CD && c.model >= ModelId::QVArlen_2) {
        EXPECT_EQ(rec.sHorizontal_Zoom_State, QStringLiteral("KEEP"));
    }
}

// Settings query counts: digital, analog (and FFT), component tester.
INSTANTIATE_TEST_SUITE_P(
    Models, ReadbackEveryModelAndMode,
    ::testing::Values(ModeCase{ModelId::QVDarvo, "DSO", 71}, ModeCase{ModelId::QVDarvo, "AO", 72},
                      ModeCase{ModelId::QVDarvo, "CT", 70}, ModeCase{ModelId::QVDarvo, "FFT", 70},
                      ModeCase{ModelId::QVDarvo_2, "DSO", 71}, ModeCase{ModelId::QVDarvo_2, "FFT", 72},
                      ModeCase{ModelId::QVDarvo_2, "CT", 70}, ModeCase{ModelId::QVBorla, "DSO", 52},
                      ModeCase{ModelId::QVBorla, "AO", 53}, ModeCase{ModelId::QVBorla, "CT", 51},
                      ModeCase{ModelId::QVBorla_2, "DSO", 52}, ModeCase{ModelId::QVBorla_2, "AO", 53},
                      ModeCase{ModelId::QVBorla_2, "FFT", 53}, ModeCase{ModelId::QVBorla_2, "CT", 51},
                      ModeCase{ModelId::QVFosca, "DSO", 87}, ModeCase{ModelId::QVFosca, "AO", 88},
                      ModeCase{ModelId::QVFosca, "FFT", 88}, ModeCase{ModelId::QVFosca, "CT", 86},
                      ModeCase{ModelId::QVArlen_2, "DSO", 44}, ModeCase{ModelId::QVArlen_2, "FFT", 45},
                      ModeCase{ModelId::QVCendo_2, "AO", 45}, ModeCase{ModelId::QVCendo_2, "CT", 43},
                      ModeCase{ModelId::QVElsin_2, "DSO", 44}, ModeCase{ModelId::QVElsin_2, "FFT", 45}),
    [](const auto& info) {
        return trevio::model(info.param.model).tag.toStdString() + "_" + info.param.mode;
    });

}  // namespace
}  // namespace trevio::test
