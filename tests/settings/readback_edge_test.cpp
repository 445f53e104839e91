// How a readback ends early or reads unusual replies: model and firmware
// refused, broken identification, empty replies where they end the readback
// and where they do not, numbers that do not fit, and the reply rules.
#include <atomic>

#include "core/Global.h"
#include "core/Texts.h"
#include "SettingsFixture.h"
#include "support/ErrorLogFile.h"

namespace trevio::test {
namespace {

// Answers the link's own identification normally and every later "*idn?"
// with the given reply.
void identifyLaterAs(sim::SimEngine& e, const QByteArray& reply) {
    // The counter sits behind a shared pointer because the handler outlives this function and all
    // copies of it must count together. Call 0 gets the normal reply and uses up the link's own
    // identification, call 1 and later get the given one. The handler must therefore be installed
    // before the link opens, that is, before the first fnc_ReadSettings().
    auto count = std::make_shared<int>(0);
    const QByteArray normal = e.identification();
    e.addCommand("*IDN?", [count, normal, reply](sim::SimEngine&, const sim::SimCommand&)
                              -> std::optional<sim::SimReply> { return sim::SimReply((*count)++ == 0 ? normal : reply); });
}

// Answers one query empty: the pattern's query with these numeric suffixes;
// the others of the pattern answer the setting stored under key.
void answerEmpty(sim::SimEngine& e, const QByteArray& pattern, const QByteArray& key, std::vector<int> suffixes) {
    e.addCommand(pattern, [key, suffixes](sim::SimEngine& en, const sim::SimCommand& c) -> std::optional<sim::SimReply> {
        // The whole suffix list has to match: {4, 2} empties :LOG4:THR:UDL2? but not
        // :LOG4:THR:UDL1?. A pattern without suffixes is matched by {}, so its key is never looked
        // up.
        if (c.suffixes == suffixes) return sim::SimReply("");
        QByteArray k = key;
        // Each suffix replaces the first '#' still left, from left to right: ":LOG#:THR:UDL#" with
        // 4 and 1 becomes ":LOG4:THR:UDL1". The key needs one '#' for each suffix.
        for (int s : c.suffixes) k.replace(k.indexOf('#'), 1, QByteArray::number(s));
        return sim::SimReply(en.setting(k));
    });
}

// Compares whole lines with their case, so ":DISP:TEXT:STAT?" is not found in a log that holds
// only ":DISP:TEXT:STATE?".
bool sent(const std::vector<QByteArray>& lines, const QByteArray& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ReadbackEdge : public SettingsTest {};

// The check asks whether the window's model text contains the answered model, ignoring case, not
// whether the two are equal. So "QVBorla" passes in the QVBorla_2 window while "QVBorla-2" fails
// in the QVBorla window, and an empty field passes because every text contains the empty one.
TEST_F(ReadbackEdge, ModelCheckAcceptsTheModelFieldWhereverItOccursInTheModelText) {
    struct Case {
        ModelId window;
        const char* model;
        bool accepted;
    } cases[] = {
        {ModelId::QVDarvo, "qvDaRvO", true},     {ModelId::QVDarvo, "", true},
        {ModelId::QVBorla, "QVBorla-2", false},  {ModelId::QVBorla_2, "QVBorla", true},
        {ModelId::QVCendo_2, "QVElsin-2", false}, {ModelId::QVDarvo, "QVZento", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " in " + trevio::model(c.window).tag.toStdString());
        // Each case needs a fresh simulator, link and record. The first TearDown() undoes the
        // SetUp() the test framework ran before the body, and the framework's own TearDown() ends
        // the last case.
        TearDown();
        SetUp();
        start(c.window);
        const sim::ModelProfile& p = sim::modelProfile(simModelOf(c.window));
        // The blanks around the model field are deliberate input: the checks below expect the
        // field without them.
        identifyLaterAs(sim->engine(), "Vorlan, " + QByteArray(c.model) + " ,123," + p.hardware + "," + p.firmware);

        EXPECT_EQ(readback->fnc_ReadSettings(), c.accepted);
        EXPECT_EQ(conn->boLinkOpen, c.accepted);
        EXPECT_FALSE(ui().busy());
        EXPECT_EQ(id.sManufactor, QStringLiteral("VORLAN"));
        EXPECT_EQ(id.sInstrument, QString::fromLatin1(c.model).toUpper());
        // The mode query is asked only once the model has been accepted, so a refused instrument
        // is not asked for its mode.
        EXPECT_EQ(sent(linesAfterOpen(), ":INST:SEL?"), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(ui().messages().isEmpty());
        } else {
            ASSERT_EQ(ui().messages().size(), 1);
            // The message is built from the separated fields, in capitals and joined with ", ",
            // not from the raw reply. The window's model text loses its '#' marks and outer blanks
            // first.
            EXPECT_EQ(ui().messages()[0].text,
                      "The instrument connected is not supported by this window.\r\nThe instrument answered: VORLAN, " +
                          QString::fromLatin1(c.model).toUpper() + ", 123, " + QString::fromLatin1(p.hardware) + ", " +
                          QString::fromLatin1(p.firmware) + "\r\nThis window supports: " +
                          modelIdOf(c.window).remove(QLatin1Char('#')).trimmed());
            EXPECT_TRUE(sent(linesAfterOpen(), ":SYST:LOCK OFF"));  // the link was closed
        }
    }
}

// Only the digits count, without leading zeros. "05.108-02.007" becomes 510802007 and is accepted,
// "V0000510802006" becomes 510802006, one too low, and "BETA" becomes 0. The 29-digit number would
// overflow a 64-bit integer but is accepted because it is compared as text.
TEST_F(ReadbackEdge, FirmwareIsComparedAsADigitStringOfAnyLength) {
    struct Case {
        ModelId window;
        const char* firmware;
        bool accepted;
    } cases[] = {
        {ModelId::QVDarvo, "05.108-02.007", true},
        {ModelId::QVDarvo, "05.108-02.006", false},
        {ModelId::QVDarvo, "05.108-02.00,7", true},  // a sixth field stays in the firmware
        {ModelId::QVDarvo, "V0000510802006", false},
        {ModelId::QVDarvo, "BETA", false},
        {ModelId::QVDarvo, "98765432109876543210987654321", true},
        {ModelId::QVFosca, "05.303-02.010", true},
        {ModelId::QVFosca, "05.303-02.009", false},
        {ModelId::QVElsin_2, "05.501-02.014", true},
        {ModelId::QVArlen_2, "05.501-02.013", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.firmware) + " in " + trevio::model(c.window).tag.toStdString());
        TearDown();
        SetUp();
        start(c.window);
        const sim::ModelProfile& p = sim::modelProfile(simModelOf(c.window));
        identifyLaterAs(sim->engine(), p.manufacturer + "," + p.model + "," + p.serial + "," + p.hardware + "," +
                                         QByteArray(c.firmware));

        EXPECT_EQ(readback->fnc_ReadSettings(), c.accepted);
        EXPECT_EQ(conn->boLinkOpen, c.accepted);
        // The identification keeps the firmware as answered, in capitals and with its punctuation;
        // the digits alone serve the comparison. For "05.108-02.00,7" that includes the comma.
        EXPECT_EQ(id.sFirmware, QString::fromLatin1(c.firmware).toUpper());
        if (!c.accepted) {
            ASSERT_EQ(ui().messages().size(), 1);
            EXPECT_EQ(ui().messages()[0].text, fncText(911) + QStringLiteral("\r\n( Version: ") +
                                                   QString::fromLatin1(c.firmware).toUpper() + QStringLiteral(")"));
            // The firmware check also comes before the mode query, so a refusal leaves the
            // settings unasked.
            EXPECT_FALSE(sent(linesAfterOpen(), ":INST:SEL?"));
        }
    }
}

TEST_F(ReadbackEdge, OldFirmwareOfTheSimulatorIsRefused) {
    start(ModelId::QVDarvo_2);
    sim::SimFaults f;
    f.oldFirmware = true;
    // The fault is set before the readback opens the link, and it changes the simulator's own
    // identification, so no replacement handler is needed here.
    sim->engine().setFaults(f);
    EXPECT_FALSE(readback->fnc_ReadSettings());
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_TRUE(ui().messages()[0].text.startsWith(fncText(911)));
    EXPECT_TRUE(ui().messages()[0].text.endsWith(QStringLiteral("( Version: 05.303-02.009)")));
    EXPECT_FALSE(conn->boLinkOpen);
}

TEST_F(ReadbackEdge, IdentificationWithTooFewFieldsIsATrappedErrorWithTheNewReplyAsContext) {
    start(ModelId::QVDarvo);
    // Four fields: manufacturer, model, serial and hardware. The firmware, the fifth, is missing.
    identifyLaterAs(sim->engine(), "Vorlan,QVDarvo,77,A2");
    EXPECT_FALSE(readback->fnc_ReadSettings());
    EXPECT_FALSE(conn->boLinkOpen);
    EXPECT_FALSE(ui().busy());
    // The full reply is stored before it is taken apart, so it survives the error and can serve as
    // context in the log.
    EXPECT_EQ(id.sInstrumentInfo, QStringLiteral("VORLAN,QVDARVO,77,A2"));
    const QStringList log = errorLogEntries();
    // Unlike a refused model or firmware, this goes through the error trap: one log entry naming
    // the procedure and the window's form, and one message pointing to the log file.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("Error in procedure fnc_com_ReadSettings of Formular frmQVDarvo - Filename: ")));
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("\tVORLAN,QVDARVO,77,A2")));
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_TRUE(ui().messages()[0].text.contains(QStringLiteral("Error logged in File: ")));
}

// The cases put the empty reply at different depths of the readback: at the mode query, at channel
// and logic queries with one or two suffixes, and at the trace catalogue. The pattern is the
// simulator's long spelling, while query is the short one that goes over the wire.
TEST_F(ReadbackEdge, EmptyReplyEndsTheReadbackWithALogLineNamingTheQuery) {
    struct Case {
        ModelId window;
        const char* pattern;  // the query answered empty
        const char* key;
        std::vector<int> suffixes;
        const char* query;    // as the readback spells it
    } cases[] = {
        {ModelId::QVDarvo, ":CHANnel#:SCALe?", ":CHAN#:SCAL", {1}, ":CHAN1:SCAL?"},
        {ModelId::QVDarvo, ":INSTrument:SELect?", ":INST:SEL", {}, ":INST:SEL?"},
        {ModelId::QVFosca, ":CHANnel#:OFFSet?", ":CHAN#:OFFS", {2}, ":CHAN2:OFFS?"},
        {ModelId::QVFosca, ":LOGic#:THReshold:UDL#?", ":LOG#:THR:UDL#", {4, 2}, ":LOG4:THR:UDL2?"},
        {ModelId::QVArlen_2, ":HORizontal:B:DELay:TIME?", ":HOR:B:DEL:TIME", {}, ":HOR:B:DEL:TIME?"},
        {ModelId::QVBorla, ":TRACe:SOURce:CATalog?", "", {}, ":TRAC:SOUR:CAT?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        TearDown();
        SetUp();
        start(c.window);
        sim->engine().setSetting(":HOR:MAIN:SCAL", "2.5E-3");
        // The 9s mark fields not yet read. After the failure a field still at 9 was not reached,
        // while dTimebase_A at 2.5e-3 shows that its query had been answered.
        rec.dTimebase_A = 9;
        rec.dDisplay_Text_Intensity = 9;
        answerEmpty(sim->engine(), c.pattern, c.key, c.suffixes);

        EXPECT_FALSE(readback->fnc_ReadSettings());
        EXPECT_FALSE(conn->boLinkOpen);
        EXPECT_FALSE(ui().busy());
        EXPECT_EQ(readback->emptyReplyQuery(), QString::fromLatin1(c.query));
        const std::vector<QByteArray> wire = linesAfterOpen();
        const auto at = std::find(wire.begin(), wire.end(), QByteArray(c.query));
        ASSERT_NE(at, wire.end());
        // The line right after the unanswered query already belongs to closing the link, which
        // proves that the readback stopped there.
        EXPECT_EQ(*(at + 1), QByteArray(":SYST:LOCK OFF"));  // nothing asked after it
        // Fields before the query hold the new values, those after it the old.
        if (QByteArray(c.query) != ":INST:SEL?") {
            EXPECT_DOUBLE_EQ(rec.dTimebase_A, 2.5e-3);
        }
        EXPECT_DOUBLE_EQ(rec.dDisplay_Text_Intensity, 9);

        // An empty reply is only logged; the user gets no message box, in contrast to the other
        // trapped errors in these tests.
        EXPECT_TRUE(ui().messages().isEmpty());
        const QStringList log = errorLogEntries();
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(QStringLiteral("Error in procedure fnc_com_ReadSettings of Formular ") +
                                    trevio::model(c.window).errorFormName));
        EXPECT_TRUE(log[0].contains(QStringLiteral("No reply to query ") + QString::fromLatin1(c.query)));
    }
}

TEST_F(ReadbackEdge, EmptyRepliesWhereTheyAreAllowedReadAsFalse) {
    start(ModelId::QVFosca);
    // The simulator holds ON, 50 and 0.25, so a false flag below can come only from the empty
    // reply and not from the stored setting.
    sim->engine().setSetting(":CHAN1:BWL", "ON");
    sim->engine().setSetting(":CHAN1:IMP", "50");
    sim->engine().setSetting(":CHAN1:OFFS", "0.25");
    answerEmpty(sim->engine(), ":CHANnel#:BWLimit?", ":CHAN#:BWL", {1});
    ASSERT_TRUE(readback->fnc_ReadSettings());
    EXPECT_FALSE(rec.boSignal_A_BWLimit);
    // The impedance and offset queries still fill their fields, so the empty bandwidth reply did
    // not end the readback.
    EXPECT_TRUE(rec.boSignal_A_50Ohm);
    EXPECT_DOUBLE_EQ(rec.dSignal_A_Offset, 0.25);
    EXPECT_TRUE(errorLogEntries().isEmpty());

    answerEmpty(sim->engine(), ":CHANnel#:IMPedance?", ":CHAN#:IMP", {1});
    // Without this the search below would find the impedance query of the first readback.
    sim->engine().clearLog();
    ASSERT_TRUE(readback->fnc_ReadSettings());
    EXPECT_FALSE(rec.boSignal_A_50Ohm);
    const auto wire = sim->engine().receivedLines();
    const auto at = std::find(wire.begin(), wire.end(), QByteArray(":CHAN1:IMP?"));
    ASSERT_NE(at, wire.end());
    // The offset query follows directly, so the empty impedance reply is neither repeated nor
    // treated as an error.
    EXPECT_EQ(*(at + 1), QByteArray(":CHAN1:OFFS?"));
}

// For QVDarvo an empty trace catalogue means that no trace is shown. For QVBorla the same empty
// reply ends the readback, as EmptyReplyEndsTheReadbackWithALogLineNamingTheQuery checks.
TEST_F(ReadbackEdge, EmptyCatalogueHidesEveryTraceAndGoesOnWhereAllowed) {
    start(ModelId::QVDarvo);
    for (const char* k : {":CHAN1:STAT", ":CHAN2:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"}) {
        sim->engine().setSetting(k, "OFF");
    }
    // Set beforehand, because flags that were already false would not show that the readback
    // clears them.
    rec.boViewSignal_A = rec.boViewSignal_C = rec.Ref[1].boViewSignal = rec.Math[5].boViewSignal = true;
    ASSERT_TRUE(readback->fnc_ReadSettings());
    EXPECT_FALSE(rec.boViewSignal_A || rec.boViewSignal_B || rec.boViewSignal_C || rec.boViewSignal_D);
    EXPECT_FALSE(rec.Ref[1].boViewSignal || rec.Math[5].boViewSignal);
}

TEST_F(ReadbackEdge, NumbersThatDoNotFitTheirFieldEndTheReadbackThroughTheErrorTrap) {
    // 40000 is above 32767, the largest signed 16-bit value, and 3E9 is above 2147483647, the
    // largest signed 32-bit value. Both are valid numbers, so it is the conversion to the field
    // that fails and not the parsing.
    for (auto [key, value] : {std::pair{":TRIG:A:VID:LINE", "40000"}, std::pair{":ACQ:AVER:COUN", "3E9"}}) {
        SCOPED_TRACE(key);
        TearDown();
        SetUp();
        start(ModelId::QVDarvo);
        sim->engine().setSetting(key, value);
        EXPECT_FALSE(readback->fnc_ReadSettings());
        EXPECT_FALSE(conn->boLinkOpen);
        const QStringList log = errorLogEntries();
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(QStringLiteral("6 -> Overflow")));
        EXPECT_EQ(ui().messages().size(), 1);
    }
    TearDown();
    SetUp();
    start(ModelId::QVDarvo);
    // 624.5 therefore gives 624, where rounding halves up would give 625.
    sim->engine().setSetting(":TRIG:A:VID:LINE", "624.5");  // halves go to the even neighbour
    ASSERT_TRUE(readback->fnc_ReadSettings());
    EXPECT_EQ(rec.iTrigger_A_Video_Line, 624);
}

TEST_F(ReadbackEdge, ReplyRules) {
    start(ModelId::QVDarvo);
    sim::SimEngine& e = sim->engine();
    // With the zoom state ONLY, timebase A takes the scale of timebase B, hence the 4e-6 expected
    // below.
    e.setSetting(":HOR:B:SCAL", "4E-6");
    e.setSetting(":HOR:ZOOM:STAT", "only");
    e.setSetting(":TRIG:A:TYPE", "vid");
    e.setSetting(":CHAN1:POL", "norm");
    // Only NORM, in either case, means not inverted. Any other reply, even an unknown word, reads
    // as inverted.
    e.setSetting(":CHAN2:POL", "whatever");
    e.setSetting(":CHAN1:PROB:AUTO", "ON ");  // not trimmed: not "ON"
    e.setSetting(":TRIG:A:LOG:WHEN", "FALSE");
    e.setSetting(":DISP:FORM", "xy");
    e.setSetting(":ACQ:PEAK", "OFF");
    // The trigger mode is trimmed, while the flag reply "ON " above is not, so trimming depends on
    // the field.
    e.setSetting(":TRIG:A:MODE", "  NORM  ");
    e.setSetting(":MATH:EXPR1", QByteArray(" ") + QByteArray(90, 'X'));
    ASSERT_TRUE(readback->fnc_ReadSettings());
    EXPECT_EQ(rec.sHorizontal_Zoom_State, QStringLiteral("ONLY"));
    EXPECT_DOUBLE_EQ(rec.dTimebase_A, 4e-6);
    EXPECT_TRUE(rec.boTrigger_A_Video_On);
    // One type reply sets its own flag and leaves the other trigger types off.
    EXPECT_FALSE(rec.boTrigger_A_Edge_On || rec.boTrigger_A_Logic_On);
    EXPECT_FALSE(rec.boSignal_A_Inverted);
    EXPECT_TRUE(rec.boSignal_B_Inverted);
    EXPECT_FALSE(rec.boSignal_A_ProbeAuto);
    EXPECT_FALSE(rec.boTrigger_A_Logic_When);
    EXPECT_TRUE(rec.boViewSignal_XY);
    EXPECT_FALSE(rec.boCursorOn);
    EXPECT_FALSE(rec.boAcquire_Peakdetect);
    EXPECT_EQ(rec.sTrigger_A_Mode, QStringLiteral("NORM"));
    // The expression is cut to 80 characters with its leading blank kept: one blank and 79 of the
    // 90 X.
    EXPECT_EQ(rec.sMathfunction_1, QStringLiteral(" ") + QString(79, QLatin1Char('X')));

    // Any state other than ONLY should be seen to use the main scale; SEAR stands for these here,
    // and timebase A changes back from the B scale.
    e.setSetting(":HOR:ZOOM:STAT", "SEAR");
    e.setSetting(":TRIG:A:TYPE", "LOGIC");
    ASSERT_TRUE(readback->fnc_ReadSettings());
    EXPECT_DOUBLE_EQ(rec.dTimebase_A, e.setting(":HOR:MAIN:SCAL").toDouble());
    EXPECT_TRUE(rec.boTrigger_A_Logic_On);
}

// The reply is searched for mode names in a fixed order. "DSO FFT" counts as digital and "AO FFT"
// as analog, which shows as all three flags false. FFT is tried later and means FFT only on models
// that have that mode; on QVDarvo it sets the component tester flag.
TEST_F(ReadbackEdge, ModeRepliesFirstMatchWins) {
    struct Case {
        ModelId window;
        const char* reply;
        bool digital, tester, fft;
    } cases[] = {
        {ModelId::QVDarvo_2, "DSO FFT", true, false, false}, {ModelId::QVDarvo_2, " AO ", false, false, false},
        {ModelId::QVBorla_2, "AO FFT", false, false, false}, {ModelId::QVDarvo_2, "fft", false, false, true},
        {ModelId::QVDarvo, "FFT", false, true, false},       {ModelId::QVFosca, "CT", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        TearDown();
        SetUp();
        start(c.window);
        sim->engine().setSetting(":INST:SEL", c.reply);
        ASSERT_TRUE(readback->fnc_ReadSettings());
        EXPECT_EQ(rec.boDigitalMode, c.digital);
        EXPECT_EQ(rec.boCombotestOn, c.tester);
        EXPECT_EQ(rec.boFFTOn, c.fft);
    }
}

TEST_F(ReadbackEdge, ReadbackOnAnOpenLinkIdentifiesAgainWithoutOpening) {
    start(ModelId::QVBorla);
    ASSERT_TRUE(readback->fnc_ReadSettings());
    // The link stays open after the first readback. With the log emptied, everything found below
    // was sent by the second one.
    sim->engine().clearLog();
    ASSERT_TRUE(readback->fnc_ReadSettings());
    const auto wire = sim->engine().receivedLines();
    ASSERT_FALSE(wire.empty());
    // The identification comes first and no lock command is sent, so the open link is used as it
    // is.
    EXPECT_EQ(wire.front(), QByteArray("*idn?"));
    EXPECT_FALSE(sent(wire, ":SYST:LOCK ON"));
    // The QVBorla window spells two queries in full.
    EXPECT_TRUE(sent(wire, ":DISP:TEXT:STATE?"));
    EXPECT_TRUE(sent(wire, ":ACQ:AVER:COUNT?"));
    EXPECT_FALSE(sent(wire, ":DISP:TEXT:STAT?"));
}

TEST_F(ReadbackEdge, NoLinkNoReadback) {
    start(ModelId::QVDarvo);
    g().InstrumentList[1].bComPort = 9;  // nothing there
    // A link that cannot be opened ends the readback at once: it returns false, the busy state is
    // cleared and the simulator receives nothing.
    EXPECT_FALSE(readback->fnc_ReadSettings());
    EXPECT_FALSE(conn->boLinkOpen);
    EXPECT_FALSE(ui().busy());
    EXPECT_TRUE(sim->engine().receivedLines().empty());
}

}  // namespace
}  // namespace trevio::test
