// The settings readback of every model over USB (the test D2XX library) and
// over TCP (the simulator's TCP server on 127.0.0.1): the same queries reach
// the instrument and the same record comes back as over the serial line, and
// an instrument of another model is refused the same way.
#include "SettingsFixture.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "settings/ReadbackTables.h"

namespace trevio::test {
namespace {

struct WireCase {
    Wire wire;
    ModelId model;
    const char* mode;  // the simulator's ":INST:SEL" state
};

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// WireCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const WireCase& c, std::ostream* os) {
    *os << wireName(c.wire) << ' ' << trevio::model(c.model).tag.toStdString() << ' ' << c.mode;
}

class ReadbackOverEveryWire : public SettingsTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(ReadbackOverEveryWire, FillsTheRecordWithTheModelsQueries) {
    const WireCase c = GetParam();
    start(c.model, c.wire);
    // A fatal failure inside start() leaves only start(), not the test, so it has to be checked
    // here before the engine is used.
    ASSERT_FALSE(HasFatalFailure());
    sim::SimEngine& e = engine();
    // The simulator's state must be complete before fnc_ReadSettings(), which opens the link and
    // reads everything in one go.
    e.setSetting(":INST:SEL", c.mode);
    spreadNumbers(e);
    e.setSetting(":CHAN2:STAT", "ON");
    e.setSetting(":CHAN1:STAT", "OFF");

    ASSERT_TRUE(readback->fnc_ReadSettings());
    EXPECT_TRUE(conn->boLinkOpen);
    EXPECT_FALSE(ui().busy());
    EXPECT_TRUE(ui().messages().isEmpty());

    // Compares the whole list, so a missing, additional or reordered query fails on USB and TCP
    // just as on the serial line.
    EXPECT_EQ(linesAfterOpen(), expectedReadbackWire(c.model, QString::fromLatin1(c.mode)));

    const sim::ModelProfile& p = sim::modelProfile(simModelOf(c.model));
    EXPECT_EQ(id.sManufactor, QString::fromLatin1(p.manufacturer).toUpper());
    EXPECT_EQ(id.sInstrument, QString::fromLatin1(p.model).toUpper());
    EXPECT_EQ(id.sSerial, QString::fromLatin1(p.serial));
    EXPECT_EQ(id.sFirmware, QString::fromLatin1(p.firmware));
    EXPECT_EQ(id.sInstrumentInfo, QString::fromLatin1(e.identification()).toUpper());

    const QString mode = QString::fromLatin1(c.mode);
    const bool hasFft = trevio::model(c.model).caps.fftMode;
    EXPECT_EQ(rec.boDigitalMode, mode == QLatin1String("DSO"));
    EXPECT_EQ(rec.boFFTOn, hasFft && mode == QLatin1String("FFT"));
    // On a window without FFT mode the reply FFT counts as component tester, so exactly one of the
    // two flags is set for it.
    EXPECT_EQ(rec.boCombotestOn, mode == QLatin1String("CT") || (!hasFft && mode == QLatin1String("FFT")));
    if (!rec.boDigitalMode) {
        // Outside digital mode channel 2 shows whenever the component tester is off; its ON state
        // was set above.
        EXPECT_EQ(rec.boViewSignal_B, !rec.boCombotestOn);
    }

    expectRecordMatchesSim(rec, c.model, e);

    // The link closes over the same wire afterwards.
    EXPECT_TRUE(conn->fnc_Communication_close());
    EXPECT_FALSE(conn->boLinkOpen);
    // After the lock is released, closing ends with an error list query, so that is the last line
    // the instrument sees.
    EXPECT_EQ(lines().back(), ":SYST:ELIST?");
}

// Every model once in digital mode and once in another of its modes, over
// both wires.
std::vector<WireCase> wireCases() {
    const std::pair<ModelId, const char*> models[] = {
        {ModelId::QVDarvo, "AO"},    {ModelId::QVDarvo_2, "FFT"}, {ModelId::QVBorla, "CT"},
        {ModelId::QVBorla_2, "FFT"}, {ModelId::QVFosca, "AO"},    {ModelId::QVArlen_2, "FFT"},
        {ModelId::QVCendo_2, "CT"},  {ModelId::QVElsin_2, "FFT"},
    };
    std::vector<WireCase> out;
    for (Wire w : {Wire::Usb, Wire::Tcp}) {
        for (const auto& [m, other] : models) {
            // QVCendo_2 gets only its CT case. The other seven models give two cases each, so
            // there are 15 per wire and 30 in all.
            if (m != ModelId::QVCendo_2) out.push_back({w, m, "DSO"});
            out.push_back({w, m, other});
        }
    }
    return out;
}

// The names join wire, model tag and mode, for example a wire name followed by "_QVBorla_CT". They
// must be unique and hold only letters, digits and underscores, or the framework rejects them.
INSTANTIATE_TEST_SUITE_P(Models, ReadbackOverEveryWire, ::testing::ValuesIn(wireCases()), [](const auto& info) {
    return std::string(wireName(info.param.wire)) + "_" + trevio::model(info.param.model).tag.toStdString() +
           "_" + info.param.mode;
});

class ReadbackRefusesAnotherModel : public SettingsTest, public ::testing::WithParamInterface<Wire> {};

// In both cases the answered name does not occur in the window's model text: "QVBorla-2" is longer
// than what the QVBorla window accepts, and "QVZento" is no model of these windows.
TEST_P(ReadbackRefusesAnotherModel, OverTheWire) {
    struct Case {
        ModelId window;
        const char* model;
    } cases[] = {{ModelId::QVBorla, "QVBorla-2"}, {ModelId::QVDarvo, "QVZento"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " in " + trevio::model(c.window).tag.toStdString());
        // Each case starts from a fresh fixture, since the refusal before it closed the link and
        // left a message behind.
        TearDown();
        SetUp();
        start(c.window, GetParam());
        ASSERT_FALSE(HasFatalFailure());
        // The link's own identification is the instrument's; the readback's
        // names another model.
        const sim::ModelProfile& p = sim::modelProfile(simModelOf(c.window));
        // Shared by all copies of the handler, so that the first identification, made while the
        // link opens, gets the normal reply and the readback's own gets the other model.
        auto count = std::make_shared<int>(0);
        const QByteArray normal = engine().identification();
        // Serial, hardware and firmware stay those of the right model, so only the model name can
        // cause the refusal.
        const QByteArray other = "Vorlan," + QByteArray(c.model) + "," + p.serial + "," + p.hardware + "," + p.firmware;
        engine().addCommand("*IDN?", [count, normal, other](sim::SimEngine&, const sim::SimCommand&)
                                         -> std::optional<sim::SimReply> { return sim::SimReply((*count)++ == 0 ? normal : other); });

        EXPECT_FALSE(readback->fnc_ReadSettings());
        EXPECT_FALSE(conn->boLinkOpen);
        EXPECT_FALSE(ui().busy());
        EXPECT_EQ(id.sInstrument, QString::fromLatin1(c.model).toUpper());
        ASSERT_EQ(ui().messages().size(), 1);
        // The reply has no blanks after its commas, so putting them in gives the same text as the
        // message's joined fields.
        EXPECT_EQ(ui().messages()[0].text,
                  "The instrument connected is not supported by this window.\r\nThe instrument answered: " +
                      QString::fromLatin1(other).toUpper().replace(",", ", ") + "\r\nThis window supports: " +
                      modelIdOf(c.window).remove(QLatin1Char('#')).trimmed());
        const std::vector<QByteArray> wire = linesAfterOpen();
        EXPECT_EQ(std::count(wire.begin(), wire.end(), QByteArray(":INST:SEL?")), 0);
        // Exactly one unlock: the refusal closes the link once, and the instrument's keys are free
        // again afterwards.
        EXPECT_EQ(std::count(wire.begin(), wire.end(), QByteArray(":SYST:LOCK OFF")), 1);
        EXPECT_FALSE(engine().keysLocked());
    }
}

INSTANTIATE_TEST_SUITE_P(Wires, ReadbackRefusesAnotherModel, ::testing::Values(Wire::Usb, Wire::Tcp),
                         [](const auto& info) { return std::string(wireName(info.param)); });

}  // namespace
}  // namespace trevio::test
