// Opening the serial link: the identification exchange, the model check of
// every window against every instrument model, the split of the reply into
// the identity fields and the limit on the whole reply.
#include <QFile>

#include <map>
#include <tuple>
#include <thread>

#include "core/Global.h"
#include "core/Texts.h"
#include "link/SerialPort.h"
#include "link/SerialTransport.h"
#include "LinkFixture.h"
#include "PtyInstrument.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"

namespace trevio::test {
namespace {

class IdentificationTest : public LinkTest {};

// A window of a model and the instrument it finds: one of the eight models
// by its tag, or one that reports a wrong model.
using WindowAndInstrument = std::tuple<ModelId, const char*>;
constexpr const char* kWrongModel = "wrong_model";

class IdentificationEveryWindow : public IdentificationTest, public ::testing::WithParamInterface<WindowAndInstrument> {};

TEST_P(IdentificationEveryWindow, AcceptsItsOwnModelsAndRefusesTheOthers) {
    // The model an instrument reports must occur in the window's model
    // identification text; "QVDarvo" occurs in "QVDarvo-2 (DEVELOP)...".
    const std::map<QString, QStringList> accepted = {
        {"QVDarvo", {"QVDarvo"}},
        {"QVDarvo_2", {"QVDarvo", "QVDarvo_2"}},
        {"QVBorla", {"QVBorla"}},
        {"QVBorla_2", {"QVBorla", "QVBorla_2"}},
        {"QVFosca", {"QVFosca"}},
        {"QVArlen_2", {"QVArlen_2"}},
        {"QVCendo_2", {"QVCendo_2"}},
        {"QVElsin_2", {"QVElsin_2"}},
    };
    const QString window = model(std::get<0>(GetParam())).tag;
    const QString instrument = QString::fromLatin1(std::get<1>(GetParam()));
    const bool wrong = instrument == QLatin1String(kWrongModel);
    auto sim = simOn(3, wrong ? sim::ModelTag::QVDarvo : simModelOf(instrument));
    ASSERT_TRUE(sim->isReady());
    sim::SimFaults faults;
    faults.wrongModel = wrong;
    sim->engine().setFaults(faults);

    auto conn = makeConnection(window);
    auto* serial = static_cast<SerialTransport*>(conn->transport());
    const bool expected = !wrong && accepted.at(window).contains(instrument);
    EXPECT_EQ(serial->fnc_Com_open(), expected);
    EXPECT_EQ(sim->engine().receivedBytes(), QByteArray("*idn?\r"));

    const QList<QByteArray> fields = sim->engine().identification().split(',');
    const InstrumentIdentity& id = conn->identity();
    EXPECT_EQ(id.sInstrument, QString::fromLatin1(fields[1])) << "the identity shows the instrument";
    EXPECT_EQ(id.sInstrumentInfo, QString::fromLatin1(sim->engine().identification()));
    const ComPortEntry& port = g().ComPortTable[3];
    if (expected) {
        EXPECT_TRUE(port.boInUse);
        EXPECT_EQ(port.lOwnerToken, conn->ownerToken());
        EXPECT_TRUE(ui().messages().isEmpty());
        EXPECT_TRUE(serial->fnc_Com_close());
    } else {
        EXPECT_FALSE(port.boInUse) << "a refused instrument leaves the port closed";
        ASSERT_EQ(ui().messages().size(), 1);
        // What answered, and what the window supports without the padding
        // of its identification text.
        QStringList answered;
        for (const QByteArray& f : fields) answered << QString::fromLatin1(f);
        EXPECT_EQ(ui().messages()[0].text, "The instrument connected is not supported by this window.\r\n"
                                           "The instrument answered: " + answered.join(", ") +
                                               "\r\nThis window supports: " +
                                               modelIdOf(window).remove(QLatin1Char('#')).trimmed());
        EXPECT_FALSE(ui().messages()[0].text.contains(QLatin1Char('#')));
    }
    EXPECT_TRUE(errorLogText().isEmpty()) << "a refusal is shown, not logged";
}

// Every window against the instrument of each model and a wrong one, each
// case named "<window>_window_<instrument>": "QVDarvo_2_window_QVBorla".
INSTANTIATE_TEST_SUITE_P(AllModels, IdentificationEveryWindow,
                         ::testing::Combine(everyModel(),
                                            ::testing::Values("QVDarvo", "QVDarvo_2", "QVBorla", "QVBorla_2",
                                                              "QVFosca", "QVArlen_2", "QVCendo_2", "QVElsin_2",
                                                              kWrongModel)),
                         [](const ::testing::TestParamInfo<WindowAndInstrument>& info) {
                             return modelTagOf(std::get<0>(info.param)) + "_window_" + std::get<1>(info.param);
                         });

TEST_F(IdentificationTest, TheReplyIsSplitIntoTheIdentityFields) {
    struct Case {
        const char* name;
        QByteArray reply;
        bool result;
        QStringList fields;  // manufacturer, model, serial, hardware, firmware
        QString info;
    };
    const QStringList old = {"oldM", "oldI", "oldS", "oldH", "oldF"};
    const Case cases[] = {
        {"five fields with blanks", " VORLAN , QVDarvo ,0815, A2 , 05.108 \n\r", true,
         {"VORLAN", "QVDarvo", "0815", "A2", "05.108"}, "VORLAN , QVDarvo ,0815, A2 , 05.108"},
        {"seven fields", "V,qvdarvo,1,2,F5,F6,F7\n\r", true, {"V", "qvdarvo", "1", "2", "F5,F6,F7"},
         "V,qvdarvo,1,2,F5,F6,F7"},
        {"an empty model field passes", "V,,1,2,3\n\r", true, {"V", "", "1", "2", "3"}, "V,,1,2,3"},
        {"three commas", "V,QVDarvo,1,2\n\r", false, {"V", "QVDarvo", "1", "oldH", "oldF"}, "V,QVDarvo,1,2"},
        {"no comma", "HELLO\n\r", false, old, "HELLO"},
        {"LF CR alone", "\n\r", false, old, "No Instrumentinfo"},
        {"LF and its next byte dropped", "V,QVDarvo,1,2,3\nX\n\r", true, {"V", "QVDarvo", "1", "2", "3"},
         "V,QVDarvo,1,2,3"},
    };
    PtyInstrument pty(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearErrorLog();
        ui().clear();
        auto conn = makeConnection();
        InstrumentIdentity& id = conn->identity();
        id.sManufactor = old[0], id.sInstrument = old[1], id.sSerial = old[2], id.sHardware = old[3],
        id.sFirmware = old[4];
        const QByteArray reply = c.reply;
        pty.setHandler([reply](const QByteArray&) { return Chunks{{reply}}; });

        EXPECT_EQ(static_cast<SerialTransport*>(conn->transport())->fnc_Com_open(), c.result);
        EXPECT_EQ(QStringList({id.sManufactor, id.sInstrument, id.sSerial, id.sHardware, id.sFirmware}), c.fields);
        EXPECT_EQ(id.sInstrumentInfo, c.info);
        EXPECT_EQ(g().ComPortTable[3].boInUse, c.result);
        if (c.result) fnc_Com_Sio_close(3, conn->ownerToken());

        const bool splitFails = QByteArray(c.name) == "three commas" || QByteArray(c.name) == "no comma";
        const QStringList entries = errorLogEntries();
        if (splitFails) {
            ASSERT_EQ(entries.size(), 1);
            EXPECT_TRUE(entries[0].contains("\tError in procedure fnc_Com_open of Formular frmQVDarvo - Filename: "));
            EXPECT_TRUE(entries[0].contains("\t9 -> Subscript out of range\t" + c.info));
            EXPECT_EQ(ui().messages().size(), 1);
        } else {
            EXPECT_TRUE(entries.isEmpty()) << errorLogText().toStdString();
            EXPECT_TRUE(ui().messages().isEmpty());
        }
    }
}

TEST_F(IdentificationTest, TheWholeReplyHasOneLimit) {
    struct Case {
        const char* name;
        Chunks reply;
    };
    // Never ends, never pauses long; lasts thirty times the whole limit.
    Chunks trickle;
    for (int i = 0; i < 150; ++i) trickle.push_back({"V", 20});
    const Case cases[] = {{"no reply", {}}, {"a byte every 20 ms without end", trickle}};
    PtyInstrument pty(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearErrorLog();
        ui().clear();
        auto conn = makeConnection();
        // The whole reply's limit is short; the byte gap the program's own,
        // far above the trickle's pauses however late a loaded machine
        // makes them.
        conn->setTimeouts({std::chrono::milliseconds(5000), std::chrono::milliseconds(100)});
        const Chunks reply = c.reply;
        pty.setHandler([reply](const QByteArray&) { return reply; });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(static_cast<SerialTransport*>(conn->transport())->fnc_Com_open());
        // Given up at the limit, long before the trickle ends (a limit that
        // started again at each byte would wait for all of it, 3 s).
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
        EXPECT_FALSE(g().ComPortTable[3].boInUse);
        const QStringList entries = errorLogEntries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(entries[0].contains("\tTimeout Error in procedure fnc_Com_Sendcmd of Modul QVDarvo - Filename: "));
        EXPECT_TRUE(entries[0].contains(QLatin1Char('\t') + fncText(904) + "( Com:3 : *idn?"));
        EXPECT_TRUE(entries[0].endsWith("\tNo Instrumentinfo")) << "the context before the identification";
        EXPECT_FALSE(entries[0].contains("VVV")) << "the bytes received are not logged";
        EXPECT_EQ(ui().messages().size(), 1);
        pty.setHandler({});
        ASSERT_TRUE(pty.waitForReplies(30000)) << "the trickle ended";
    }
}

TEST_F(IdentificationTest, APortHeldByAnotherWindowStaysWithIt) {
    PtyInstrument pty(3);
    ASSERT_TRUE(fnc_Com_Sio_open(0x4242, 3, 115200, 8, 0, 0, false, true));
    auto conn = makeConnection();
    EXPECT_FALSE(static_cast<SerialTransport*>(conn->transport())->fnc_Com_open());
    const QStringList entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(QLatin1Char('\t') + fncText(901) + "( COM3: )\tGlobal"));
    EXPECT_TRUE(g().ComPortTable[3].boInUse);
    EXPECT_EQ(g().ComPortTable[3].lOwnerToken, 0x4242);
    // Nor may this window close it.
    EXPECT_FALSE(static_cast<SerialTransport*>(conn->transport())->fnc_Com_close());
    EXPECT_TRUE(g().ComPortTable[3].boInUse);
    EXPECT_TRUE(pty.received().isEmpty());
}

}  // namespace
}  // namespace trevio::test
