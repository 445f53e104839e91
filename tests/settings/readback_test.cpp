// The settings readback of every model against the simulator over a
// pseudo-terminal: the queries on the wire, the record they fill, the model,
// firmware and mode checks, and the ways a readback ends early.
#include <QRegularExpression>

#include "SettingsFixture.h"
#include "settings/ReadbackTables.h"
#include "strings/StringTable.h"
#include "workspace/Global.h"

namespace trevio::test {
namespace {

using R = SettingsRecord;

// The simulator's key of a query: its header in capitals without '?'.
QByteArray simKey(const QString& query) {
    QByteArray k = query.toUpper().toLatin1();
    k.chop(1);
    if (k.endsWith(":STATE")) k.chop(1);
    if (k == ":ACQ:AVER:COUNT") return ":ACQ:AVER:COUN";
    return k;
}

// The readback's queries in a mode, as the Parts spell them.
std::vector<QByteArray> expectedWire(ScopeModel m, const QString& mode) {
    std::vector<QByteArray> out = {"*idn?", ":INST:SEL?"};
    const bool fft = scopeModelInfo(m).hasFftMode && mode == QLatin1String("FFT");
    for (const ReadbackQuery& q : readbackProfile(m).sequence) {
        if (q.rule != ReadRule::Visibility) {
            out.push_back(q.query.toLatin1());
        } else if (mode == QLatin1String("DSO")) {
            out.push_back(":TRAC:SOUR:CAT?");
        } else if (mode == QLatin1String("AO") || fft) {
            out.push_back(":CHAN1:STAT?");
            out.push_back(":CHAN2:STAT?");
        }
    }
    return out;
}

// Gives every plain numeric setting of the simulator a value of its own, so
// that a reply stored in the wrong field shows.
void spreadNumbers(sim::SimEngine& e) {
    int n = 1;
    for (const auto& [key, value] : e.settings()) {
        if (key == ":TRIG:A:VID:LINE" || key == ":ACQ:AVER:COUN" || key.endsWith(":IMP")) continue;
        bool ok = false;
        value.toDouble(&ok);
        if (ok) e.setSetting(key, QByteArray::number(0.125 * n++, 'E', 4));
    }
    e.setSetting(":TRIG:A:VID:LINE", "311");
    e.setSetting(":ACQ:AVER:COUN", "64");
}

void expectRecordMatchesSim(const R& rec, ScopeModel m, const sim::SimEngine& e) {
    for (const ReadbackQuery& q : readbackProfile(m).sequence) {
        if (q.rule == ReadRule::Visibility) continue;
        const QByteArray v = e.setting(simKey(q.query));
        const QString s = QString::fromLatin1(v);
        SCOPED_TRACE(q.query.toStdString() + " = " + v.toStdString());
        switch (q.rule) {
        case ReadRule::Number:
            EXPECT_DOUBLE_EQ(rec.*std::get<double R::*>(q.field), v.toDouble());
            break;
        case ReadRule::Int16:
            EXPECT_EQ(rec.*std::get<int16_t R::*>(q.field), v.toInt());
            break;
        case ReadRule::Int32:
            EXPECT_EQ(rec.*std::get<int32_t R::*>(q.field), v.toInt());
            break;
        case ReadRule::Token:
            EXPECT_EQ(rec.*std::get<QString R::*>(q.field), s.trimmed());
            break;
        case ReadRule::TokenUpper:
        case ReadRule::ZoomState:
            EXPECT_EQ(rec.*std::get<QString R::*>(q.field), s.trimmed().toUpper());
            break;
        case ReadRule::Equals:
            EXPECT_EQ(rec.*std::get<bool R::*>(q.field), s.toUpper() == q.x);
            break;
        case ReadRule::NotEquals:
            EXPECT_EQ(rec.*std::get<bool R::*>(q.field), s.toUpper() != q.x);
            break;
        case ReadRule::Contains:
            EXPECT_EQ(rec.*std::get<bool R::*>(q.field), s.toUpper().contains(q.x));
            break;
        case ReadRule::Text:
            EXPECT_EQ(rec.*std::get<QString R::*>(q.field), s);
            break;
        case ReadRule::TriggerType:
            EXPECT_EQ(rec.boTrigger_A_Edge_On, s == QLatin1String("EDGE"));
            EXPECT_EQ(rec.boTrigger_A_Video_On, s == QLatin1String("VID"));
            EXPECT_EQ(rec.boTrigger_A_Logic_On, s == QLatin1String("LOG"));
            break;
        case ReadRule::DisplayFormat:
            EXPECT_EQ(rec.boViewSignal_XY, s != QLatin1String("YT"));
            EXPECT_EQ(rec.boCursorOn, s == QLatin1String("YT"));
            break;
        case ReadRule::FiftyOhm:
            EXPECT_EQ(rec.*std::get<bool R::*>(q.field), s == QLatin1String("50"));
            break;
        case ReadRule::Visibility:
            break;
        }
    }
}

struct ModeCase {
    ScopeModel model;
    const char* mode;  // the simulator's ":INST:SEL" state
    int settingsQueries;  // as the Parts count them
};

class ReadbackEveryModelAndMode : public SettingsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ReadbackEveryModelAndMode, FillsTheRecordFromTheInstrumentWithTheModelsQueries) {
    const ModeCase c = GetParam();
    start(c.model);
    sim->engine.setSetting(":INST:SEL", c.mode);
    spreadNumbers(sim->engine);
    // Something to tell the modes apart: channel 2 and reference 3 on, the
    // logic flags and the sum trace set beforehand.
    sim->engine.setSetting(":CHAN2:STAT", "ON");
    sim->engine.setSetting(":CHAN1:STAT", "OFF");
    rec.boViewSignal_C = rec.boViewSignal_D = rec.boViewSignal_E = rec.boViewSignal_F = true;
    rec.Ref[5].boViewSignal = true;
    rec.dSignal_C_Thres_Lev_3 = 7.75;
    rec.sHorizontal_Zoom_State = QStringLiteral("KEEP");

    ASSERT_TRUE(readback->fnc_ReadSettings());
    EXPECT_TRUE(conn->boLinkOpen);
    EXPECT_FALSE(ui().busy());

    const std::vector<QByteArray> wire = linesAfterOpen();
    EXPECT_EQ(wire, expectedWire(c.model, QString::fromLatin1(c.mode)));
    EXPECT_EQ(static_cast<int>(wire.size()) - 2, c.settingsQueries);

    // Identification: five fields in capitals.
    const sim::ModelProfile& p = sim::modelProfile(simModelOf(c.model));
    EXPECT_EQ(id.sManufactor, QString::fromLatin1(p.manufacturer).toUpper());
    EXPECT_EQ(id.sInstrument, QString::fromLatin1(p.model).toUpper());
    EXPECT_EQ(id.sSerial, QString::fromLatin1(p.serial));
    EXPECT_EQ(id.sFirmware, QString::fromLatin1(p.firmware));
    EXPECT_EQ(id.sInstrumentInfo, QString::fromLatin1(sim->engine.identification()).toUpper());

    const QString mode = QString::fromLatin1(c.mode);
    const bool hasFft = scopeModelInfo(c.model).hasFftMode;
    EXPECT_EQ(rec.boDigitalMode, mode == QLatin1String("DSO"));
    EXPECT_EQ(rec.boFFTOn, hasFft && mode == QLatin1String("FFT"));
    EXPECT_EQ(rec.boCombotestOn, mode == QLatin1String("CT") || (!hasFft && mode == QLatin1String("FFT")));
    EXPECT_TRUE(rec.boTimebaseAOn);

    expectRecordMatchesSim(rec, c.model, sim->engine);

    // Trace visibility.
    if (rec.boDigitalMode) {
        EXPECT_FALSE(rec.boViewSignal_A);
        EXPECT_TRUE(rec.boViewSignal_B);
        // The simulated QVArlen_2 design has no reference or math traces.
        const bool refsAndMath = c.model < ScopeModel::QVArlen_2;
        EXPECT_EQ(rec.Ref[3].boViewSignal, refsAndMath);
        EXPECT_FALSE(rec.Ref[5].boViewSignal);
        EXPECT_EQ(rec.Math[2].boViewSignal, refsAndMath);
        const bool pod = sim->engine.setting(":POD1:STAT") == "ON";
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
    if (c.model == ScopeModel::QVFosca) {
        EXPECT_EQ(rec.dSignal_C_Thres_Lev_3, 7.75);
    }
    if (readbackProfile(c.model).pod == PodRule::CD && c.model >= ScopeModel::QVArlen_2) {
        EXPECT_EQ(rec.sHorizontal_Zoom_State, QStringLiteral("KEEP"));
    }
}

// Settings query counts of the Parts: digital, analog (and FFT), component tester.
INSTANTIATE_TEST_SUITE_P(
    Models, ReadbackEveryModelAndMode,
    ::testing::Values(ModeCase{ScopeModel::QVDarvo, "DSO", 71}, ModeCase{ScopeModel::QVDarvo, "AO", 72},
                      ModeCase{ScopeModel::QVDarvo, "CT", 70}, ModeCase{ScopeModel::QVDarvo, "FFT", 70},
                      ModeCase{ScopeModel::QVDarvo_2, "DSO", 71}, ModeCase{ScopeModel::QVDarvo_2, "FFT", 72},
                      ModeCase{ScopeModel::QVDarvo_2, "CT", 70}, ModeCase{ScopeModel::QVBorla, "DSO", 52},
                      ModeCase{ScopeModel::QVBorla, "AO", 53}, ModeCase{ScopeModel::QVBorla, "CT", 51},
                      ModeCase{ScopeModel::QVBorla_2, "DSO", 52}, ModeCase{ScopeModel::QVBorla_2, "AO", 53},
                      ModeCase{ScopeModel::QVBorla_2, "FFT", 53}, ModeCase{ScopeModel::QVBorla_2, "CT", 51},
                      ModeCase{ScopeModel::QVFosca, "DSO", 87}, ModeCase{ScopeModel::QVFosca, "AO", 88},
                      ModeCase{ScopeModel::QVFosca, "FFT", 88}, ModeCase{ScopeModel::QVFosca, "CT", 86},
                      ModeCase{ScopeModel::QVArlen_2, "DSO", 44}, ModeCase{ScopeModel::QVArlen_2, "FFT", 45},
                      ModeCase{ScopeModel::QVCendo_2, "AO", 45}, ModeCase{ScopeModel::QVCendo_2, "CT", 43},
                      ModeCase{ScopeModel::QVElsin_2, "DSO", 44}, ModeCase{ScopeModel::QVElsin_2, "FFT", 45}),
    [](const auto& info) {
        return scopeModelInfo(info.param.model).modelTag.toStdString() + "_" + info.param.mode;
    });

}  // namespace
}  // namespace trevio::test
