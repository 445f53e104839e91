/*
 * Checks the instrument simulator's engine directly, with no transport or terminal in between:
 * bytes go in through feed() and come back as reply chunks with delays. Most checks go through
 * ask(), which ends a line with CR and joins the chunks, while checks of timing look at the chunks
 * themselves. The parameterised tests run once per row of the model table and compare the
 * identification with what that model's window accepts. The others cover line splitting, logs,
 * state, faults and the command table. An engine keeps its settings, errors and faults between
 * lines, so a case that must start clean builds a new one or clears the errors.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include <thread>

#include "SimEngine.h"
#include "SimModels.h"
#include "support/ModelParams.h"

namespace trevio::sim {
namespace {

// Drops each chunk's delay, so a test about pauses must look at the ReplyChunks before joining
// them.
QByteArray joined(const ReplyChunks& chunks) {
    QByteArray all;
    for (const auto& c : chunks) {
        all += c.bytes;
    }
    return all;
}

// Sends one line (with CR) and returns everything the engine answers.
QByteArray ask(SimEngine& e, const QByteArray& line) {
    // The CR is what makes the engine act; bytes without a line end only wait for more. The result
    // is empty when the engine has nothing to say, as after a plain command.
    return joined(e.feed(line + '\r'));
}

// The index counts from 0, so in the five-part identification 1 is the model and 4 the firmware.
// An index past the end gives an empty array, not a failure.
QByteArray field(const QByteArray& idn, int i) {
    return idn.split(',').value(i);
}

// The program's model identification texts, one per window.
struct ModelCase {
    ModelTag tag;
    const char* modelId;
    // The firmware text's digits run together as one number: 510802007 stands for 05.108-02.007.
    std::uint64_t minFirmware;
};
const ModelCase kModels[] = {
    {ModelTag::QVDarvo, "QVDarvo (DEVELOP)#########", 510802007u},
    {ModelTag::QVDarvo_2, "QVDarvo-2 (DEVELOP)#########", 530302010u},
    {ModelTag::QVBorla, "QVBorla (DEVELOP)#########", 510802007u},
    {ModelTag::QVBorla_2, "QVBorla-2 (DEVELOP)#########", 530302010u},
    {ModelTag::QVFosca, "QVFosca (DEVELOP)#########", 530302010u},
    {ModelTag::QVArlen_2, "QVArlen-2 (DEVELOP)#########", 550102014u},
    {ModelTag::QVCendo_2, "QVCendo-2 (DEVELOP)#########", 550102014u},
    {ModelTag::QVElsin_2, "QVElsin-2 (DEVELOP)#########", 550102014u},
};

// The window's text must contain the reply's model field, not the other way round, and case does
// not count. "QVDarvo-2" is found in "QVDarvo-2 (DEVELOP)#########" but not in "QVDarvo
// (DEVELOP)#########".
bool accepts(const char* modelId, const QByteArray& idn) {
    return QByteArray(modelId).toUpper().contains(field(idn, 1).trimmed().toUpper());
}

// GoogleTest finds this overload through the namespace of ModelCase and prints the tag name where
// it would otherwise dump the struct's raw bytes.
void PrintTo(const ModelCase& m, std::ostream* os) { *os << modelProfile(m.tag).tagName.constData(); }

// GoogleTest allows only letters, digits and underscores in these name suffixes, and each must be
// unique. The name is therefore made from the tag, not from modelId with its spaces, brackets and
// hyphens.
std::string modelCaseName(const ::testing::TestParamInfo<ModelCase>& info) { return test::simModelTagOf(info.param.tag); }

class SimIdentificationEveryModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(SimIdentificationEveryModel, PassesItsOwnWindowsChecks) {
    const ModelCase& m = GetParam();
    SimEngine e(m.tag);
    const QByteArray reply = ask(e, "*idn?");
    ASSERT_TRUE(reply.endsWith("\n\r")) << reply.constData();
    // Takes off LF CR. chopped() needs at least two bytes, which the ASSERT above has made sure
    // of.
    const QByteArray idn = reply.chopped(2);
    EXPECT_EQ(idn.count(','), 4) << idn.constData();
    EXPECT_TRUE(accepts(m.modelId, idn)) << idn.constData();
    EXPECT_GE(firmwareNumber(field(idn, 4)), m.minFirmware) << idn.constData();
    EXPECT_EQ(field(idn, 1), e.profile().model);
    // Ties the table here to the engine's own profile, so a minimum changed in one place only
    // makes this fail.
    EXPECT_EQ(e.profile().minFirmware, m.minFirmware);
}

TEST_P(SimIdentificationEveryModel, AWrongModelIsNotAcceptedByItsWindow) {
    // The engine is a QVFosca in every run; the parameter only picks the window that judges the
    // reply. The wrong model text must therefore be refused by all the windows, the QVFosca one
    // included.
    SimEngine e(ModelTag::QVFosca);
    SimFaults f;
    f.wrongModel = true;
    e.setFaults(f);
    const QByteArray idn = ask(e, "*IDN?").chopped(2);
    // Four commas show that the reply still has its normal shape, so the refusal below comes from
    // the model text and not from a broken reply.
    EXPECT_EQ(idn.count(','), 4);
    EXPECT_FALSE(accepts(GetParam().modelId, idn)) << GetParam().modelId;
}

TEST_P(SimIdentificationEveryModel, OldFirmwareIsOneBelowTheMinimum) {
    const ModelCase& m = GetParam();
    SimEngine e(m.tag);
    SimFaults f;
    f.oldFirmware = true;
    e.setFaults(f);
    const QByteArray idn = ask(e, "*idn?").chopped(2);
    // The model must still pass, so that the firmware number is the only reason for a refusal. For
    // QVDarvo that number is 510802006, one below 510802007.
    EXPECT_TRUE(accepts(m.modelId, idn));
    EXPECT_EQ(firmwareNumber(field(idn, 4)), m.minFirmware - 1) << idn.constData();
}

INSTANTIATE_TEST_SUITE_P(AllModels, SimIdentificationEveryModel, ::testing::ValuesIn(kModels), modelCaseName);

TEST(SimIdentification, ModelsAreFoundByTagOrModelText) {
    // An ASSERT, because the next line dereferences the result. Both spellings are looked up
    // without regard to case: the tag with an underscore, the model text with a hyphen.
    ASSERT_NE(findModel("qvdarvo_2"), nullptr);
    EXPECT_EQ(findModel("qvdarvo_2")->tag, ModelTag::QVDarvo_2);
    EXPECT_EQ(findModel("QVElsin-2")->tag, ModelTag::QVElsin_2);
    EXPECT_EQ(findModel("QVGaldo"), nullptr);
    EXPECT_EQ(allModels().size(), 8u);
}

TEST(SimIdentification, FirmwareTextOfANumber) {
    // The number splits from the right into 006, 02, 108 and 5, and each part is padded with zeros
    // to its width, which turns 5 into 05.
    EXPECT_EQ(firmwareText(510802006u), QByteArray("05.108-02.006"));
}

TEST(SimWire, ShortLongAndAnyCaseFormsMatch) {
    // A word of a header matches in its short or its full form, nothing between: SYST and SYSTEM
    // pass, SYSTE does not. The leading colon may be missing, but an empty node, as in "::" or
    // ":?", is an error.
    struct Case {
        const char* line;
        const char* reply;  // nullptr: no reply, the error list gets an entry
    } cases[] = {
        {":SYST:LOCK?", "OFF\n\r"},
        {":SYSTEM:LOCK?", "OFF\n\r"},
        {":system:lock?", "OFF\n\r"},
        {":SyStEm:LoCk?", "OFF\n\r"},
        {"SYST:LOCK?", "OFF\n\r"},
        {":ACQuire:STATe?", "RUN\n\r"},
        {":acq:stat?", "RUN\n\r"},
        {"*IDN?;", nullptr},  // checked below: the discovery form answers
        {":SYSTE:LOCK?", nullptr},
        {":SYST:LOCK:?", nullptr},
        {":SYST::LOCK?", nullptr},
        {":SYST:LOCK", nullptr},  // a command without its argument
        {":LOCK?", nullptr},
        {"*IDN", nullptr},
    };
    for (const auto& c : cases) {
        if (QByteArray(c.line) == "*IDN?;") {
            continue;
        }
        // A new engine per case, so the single error expected below can only come from this line.
        SimEngine e;
        const QByteArray r = ask(e, c.line);
        if (c.reply) {
            EXPECT_EQ(r, QByteArray(c.reply)) << c.line;
            EXPECT_TRUE(e.errors().empty()) << c.line;
        } else {
            EXPECT_TRUE(r.isEmpty()) << c.line;
            EXPECT_EQ(e.errors().size(), 1u) << c.line;
        }
    }
    SimEngine e;
    // The semicolon at the end adds no second reply and no extra separator.
    EXPECT_EQ(ask(e, "*IDN?;"), e.identification() + "\n\r");
    // Several commands on one line: the queries' replies share one line end.
    EXPECT_EQ(ask(e, ":SYST:LOCK ON;:SYST:LOCK?;:ACQ:STAT?"), QByteArray("ON;RUN\n\r"));
    // The log keeps the line as it was received, not split at the semicolons.
    EXPECT_EQ(e.receivedLines().back(), QByteArray(":SYST:LOCK ON;:SYST:LOCK?;:ACQ:STAT?"));
}

TEST(SimWire, EmptyLinesAndLineEndsAreIgnored) {
    SimEngine e;
    // A line of nothing but spaces counts as empty too.
    EXPECT_TRUE(e.feed("\r\r\n\n  \r").empty());
    EXPECT_TRUE(e.receivedLines().empty());
    EXPECT_TRUE(e.errors().empty());

    // "*idn?" CR CR, as the connection panel sends it: one reply.
    EXPECT_EQ(joined(e.feed("*idn?\r\r")), e.identification() + "\n\r");
    // LF and CR LF end a line too.
    EXPECT_EQ(joined(e.feed(":SYST:LOCK?\n")), QByteArray("OFF\n\r"));
    // The CR ends the query and the LF then ends an empty line, which is dropped. That is why CR
    // LF gives one reply and one log entry.
    EXPECT_EQ(joined(e.feed(":SYST:LOCK?\r\n")), QByteArray("OFF\n\r"));
    EXPECT_EQ(e.receivedLines(), (std::vector<QByteArray>{"*idn?", ":SYST:LOCK?", ":SYST:LOCK?"}));
    // The log of raw bytes, unlike the log of lines, keeps the blanks and every line end.
    EXPECT_EQ(e.receivedBytes(), QByteArray("\r\r\n\n  \r*idn?\r\r:SYST:LOCK?\n:SYST:LOCK?\r\n"));
    EXPECT_TRUE(e.errors().empty());
}

TEST(SimWire, OverlongLineIsDroppedWithAnEntry) {
    SimEngine e;
    // With "*idn?" in front, the line is 105 bytes over the limit.
    QByteArray huge = "*idn?" + QByteArray(SimEngine::kMaxLineLength + 100, 'x');
    EXPECT_TRUE(e.feed(huge).empty());
    EXPECT_TRUE(e.feed("\r").empty());
    ASSERT_EQ(e.receivedLines().size(), 1u);
    // The log holds the line cut at the limit. However many bytes are too many, there is one entry
    // in the error list, and the start of the line is not answered as a query.
    EXPECT_EQ(e.receivedLines()[0].size(), SimEngine::kMaxLineLength);
    EXPECT_EQ(e.errors().size(), 1u);
    EXPECT_EQ(e.errors()[0].code, SimEngine::kTooMuchDataCode);
    // The next line is handled as usual.
    EXPECT_EQ(ask(e, ":SYST:LOCK?"), QByteArray("OFF\n\r"));
}

TEST(SimWire, BytesArrivingOneByOneMakeTheSameLines) {
    SimEngine e;
    const QByteArray wire(":SYST:LOCK ON\r:SYST:LOCK?\r");
    QByteArray replies;
    // Each byte goes in by its own call, so the engine has to carry the unfinished line over from
    // one feed() to the next.
    for (char c : wire) {
        replies += joined(e.feed(QByteArray(1, c)));
    }
    EXPECT_EQ(replies, QByteArray("ON\n\r"));
    EXPECT_EQ(e.receivedLines(), (std::vector<QByteArray>{":SYST:LOCK ON", ":SYST:LOCK?"}));
    e.clearLog();
    EXPECT_TRUE(e.receivedLines().empty());
    EXPECT_TRUE(e.receivedBytes().isEmpty());
}

TEST(SimWire, LogKeepsTheLastLinesAndBytesUnlessAskedForAll) {
    // A program reading the settings again and again, after a stretch of
    // empty lines that passes the ring of bytes on its own.
    const QByteArray blank(3 * SimEngine::kLogBytes, '\r');
    // 100 lines more than the bounded log holds, so exactly the first 100 must fall out.
    const std::size_t total = SimEngine::kLogLines + 100;
    // The index makes each line different, so the checks can tell which lines were kept.
    auto line = [](std::size_t i) { return ":SYST:LOCK OFF;:HOR:DEL:TIME " + QByteArray::number(qulonglong(i)) + "E-09"; };
    auto run = [&](SimEngine& e) {
        e.feed(blank);
        for (std::size_t i = 0; i < total; ++i) e.feed(line(i) + '\r');
        EXPECT_TRUE(e.errors().empty());
    };
    const QByteArray last = line(total - 1);

    SimEngine bounded;
    run(bounded);
    const auto lines = bounded.receivedLines();
    ASSERT_EQ(lines.size(), SimEngine::kLogLines);
    // The oldest line left is line(100), since total - kLogLines is 100.
    EXPECT_EQ(lines.front(), line(total - SimEngine::kLogLines));
    EXPECT_EQ(lines.back(), last);
    // The count covers all lines received since the log was cleared, also those that have dropped
    // out. waitForLines() goes by this count, so it succeeds below with no waiting time although
    // fewer lines are still stored.
    EXPECT_EQ(bounded.receivedLineCount(), total);
    EXPECT_TRUE(bounded.waitForLines(total, 0));
    const QByteArray bytes = bounded.receivedBytes();
    EXPECT_EQ(bytes.size(), SimEngine::kLogBytes);
    EXPECT_TRUE(bytes.endsWith(last + '\r'));

    SimEngine whole;
    // Called before the first byte, while nothing can have been dropped yet.
    whole.keepWholeLog();
    run(whole);
    const auto all = whole.receivedLines();
    ASSERT_EQ(all.size(), total);
    EXPECT_EQ(all.front(), line(0));
    EXPECT_TRUE(whole.receivedBytes().startsWith(blank + line(0) + '\r'));
    EXPECT_TRUE(whole.receivedBytes().endsWith(last + '\r'));

    bounded.clearLog();
    EXPECT_EQ(bounded.receivedLineCount(), 0u);
    EXPECT_TRUE(bounded.receivedLines().empty());
    EXPECT_TRUE(bounded.receivedBytes().isEmpty());
}

TEST(SimState, KeyLockFollowsItsCommands) {
    SimEngine e;
    struct Step {
        const char* line;
        bool locked;
        bool error;
    } steps[] = {
        {":SYST:LOCK ON", true, false},  {":syst:lock off", false, false}, {":SYSTEM:LOCK 1", true, false},
        {":SYST:LOCK 0", false, false},  {":SYST:LOCK ON", true, false},   {":SYST:LOCK MAYBE", true, true},
    };
    for (const auto& s : steps) {
        // The steps share one engine because the last one needs the lock left on by the step
        // before it: a refused argument must not change the state. Only the errors are cleared, so
        // each step answers for its own.
        e.clearErrors();
        ask(e, s.line);
        EXPECT_EQ(e.keysLocked(), s.locked) << s.line;
        EXPECT_EQ(!e.errors().empty(), s.error) << s.line;
    }
}

TEST(SimState, ErrorListReportsAndEmpties) {
    SimEngine e;
    EXPECT_EQ(ask(e, ":SYST:ELIST?"), QByteArray("0,\"NO ERROR\"\n\r"));

    ask(e, ":NO:SUCH:THING 3");
    ask(e, ":SYST:LOCK SIDEWAYS");
    // Reading the list with ELIST? also empties it, so both entries are checked on this one reply;
    // the same query gives "NO ERROR" right after.
    const QByteArray list = ask(e, ":SYST:ELIST?").toUpper();
    EXPECT_TRUE(list.contains("UNDEFINED HEADER")) << list.constData();
    EXPECT_TRUE(list.contains("OUT OF RANGE")) << list.constData();
    EXPECT_FALSE(list.contains("NO ERROR"));
    EXPECT_TRUE(list.endsWith("\n\r"));
    EXPECT_EQ(ask(e, ":SYST:ELIST?"), QByteArray("0,\"NO ERROR\"\n\r"));

    // An unknown query gets no reply, only an entry.
    EXPECT_TRUE(ask(e, ":NO:SUCH?").isEmpty());
    e.addOutOfRange();
    // ERR? and ERROR:NEXT? each take one entry from the same list, oldest first: -113 from the
    // unknown query, then -222 from addOutOfRange().
    EXPECT_EQ(ask(e, ":SYST:ERR?"), QByteArray("-113,\"UNDEFINED HEADER\"\n\r"));
    EXPECT_EQ(ask(e, ":SYST:ERROR:NEXT?"), QByteArray("-222,\"OUT OF RANGE\"\n\r"));
    EXPECT_EQ(ask(e, ":SYST:ERR?"), QByteArray("0,\"NO ERROR\"\n\r"));
    e.addOutOfRange();
    ask(e, "*CLS");
    EXPECT_TRUE(e.errors().empty());
}

TEST(SimState, AcquisitionRunStopComplete) {
    struct Case {
        // How many state queries after a stop still answer STOP before COMP: with 2 the replies
        // are STOP, STOP, COMP. 0 completes at once, and with -1 the state stays at STOP until the
        // next RUN.
        int stopPolls;
        std::vector<const char*> script;  // lines; a query is followed by its expected reply
    } cases[] = {
        {0, {":ACQ:STAT?", "RUN", ":ACQ:STAT STOP", ":ACQ:STAT?", "COMP", ":ACQ:STAT?", "COMP", ":ACQ:STAT RUN",
             ":ACQ:STAT?", "RUN"}},
        {2, {":ACQ:STAT STOP", ":ACQ:STAT?", "STOP", ":ACQ:STAT?", "STOP", ":ACQ:STAT?", "COMP"}},
        {-1, {":ACQ:STAT STOP", ":ACQ:STAT?", "STOP", ":ACQ:STAT?", "STOP", ":ACQ:STAT?", "STOP", ":ACQ:STAT RUN",
              ":acq:stat?", "RUN"}},
        // A stop on a completed acquisition leaves it complete.
        {3, {":ACQ:STAT STOP", ":ACQ:STAT?", "STOP", ":ACQ:STAT?", "STOP", ":ACQ:STAT?", "STOP", ":ACQ:STAT?",
             "COMP", ":ACQ:STAT STOP", ":ACQ:STAT?", "COMP"}},
    };
    for (const auto& c : cases) {
        SimEngine e;
        e.setStopPollsBeforeComplete(c.stopPolls);
        for (std::size_t i = 0; i < c.script.size(); ++i) {
            const QByteArray line(c.script[i]);
            const QByteArray r = ask(e, line);
            if (line.endsWith('?')) {
                // The ++i takes the expected reply out of the script, so the loop does not send it
                // as a line. The step in a failure message is the index of that reply.
                EXPECT_EQ(r, QByteArray(c.script[++i]) + "\n\r") << "polls " << c.stopPolls << " step " << i;
            } else {
                EXPECT_TRUE(r.isEmpty());
            }
        }
        EXPECT_TRUE(e.errors().empty());
    }
    SimEngine e;
    // An unknown argument leaves the acquisition running and adds one error.
    ask(e, ":ACQ:STAT PAUSE");
    EXPECT_EQ(e.acquisition(), AcqState::Run);
    EXPECT_EQ(e.errors().size(), 1u);
}

TEST(SimFaultSwitches, RepliesMisbehaveAsTold) {
    // A default engine like those in the blocks below, so their faulty replies can be compared
    // with it byte for byte.
    const QByteArray normal = SimEngine().identification() + "\n\r";
    {
        SimEngine e;
        SimFaults f;
        f.reply = ReplyFault::Silence;
        e.setFaults(f);
        // Silence means no chunk at all, which differs from the Empty fault, where the line end
        // still comes.
        EXPECT_TRUE(e.feed("*idn?\r").empty());
        EXPECT_EQ(e.receivedLines().size(), 1u);  // received, not answered
    }
    {
        SimEngine e;
        SimFaults f;
        f.reply = ReplyFault::Truncate;
        e.setFaults(f);
        const QByteArray r = ask(e, "*idn?");
        EXPECT_FALSE(r.isEmpty());
        EXPECT_LT(r.size(), normal.size());
        EXPECT_TRUE(normal.startsWith(r));
        EXPECT_FALSE(r.contains('\n'));
    }
    {
        SimEngine e;
        SimFaults f;
        f.reply = ReplyFault::Pause;
        f.pauseMs = 7000;
        e.setFaults(f);
        const ReplyChunks r = e.feed("*idn?\r");
        // The pause is handed out as the delay of the second chunk, to be waited before its bytes.
        // Joined, the two chunks are the normal reply, so nothing is lost or added.
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].delayMs, 0);
        EXPECT_EQ(r[1].delayMs, 7000);
        EXPECT_FALSE(r[0].bytes.isEmpty());
        EXPECT_EQ(joined(r), normal);
    }
    {
        SimEngine e;
        SimFaults f;
        f.reply = ReplyFault::Garbage;
        e.setFaults(f);
        const QByteArray r = ask(e, "*idn?");
        EXPECT_TRUE(r.endsWith("\n\r"));
        // The reply is framed properly but has no commas, so it cannot be split into
        // identification fields.
        EXPECT_FALSE(r.contains(','));
        EXPECT_NE(r, normal);
    }
    {
        SimEngine e;
        SimFaults f;
        f.reply = ReplyFault::Flood;
        f.floodBytes = 10000;
        e.setFaults(f);
        const QByteArray r = ask(e, "*idn?");
        // Exactly floodBytes bytes with neither LF nor CR, so a reader that waits for the end of
        // the reply does not find one.
        EXPECT_EQ(r.size(), 10000);
        EXPECT_FALSE(r.contains('\n'));
        EXPECT_FALSE(r.contains('\r'));
    }
}

TEST(SimFaultSwitches, TrickleAndEmptyReplies) {
    {
        SimEngine e;
        SimFaults f;
        f.reply = ReplyFault::Trickle;
        f.trickleMs = 1000;
        e.setFaults(f);
        const ReplyChunks r = e.feed(":ACQ:STAT?\r");
        // One chunk per byte. The first comes without delay, so three bytes take two waits of
        // trickleMs, 2000 ms in all.
        ASSERT_EQ(r.size(), 3u);  // "R", "U", "N", and never LF CR
        EXPECT_EQ(joined(r), QByteArray("RUN"));
        EXPECT_EQ(r[0].delayMs, 0);
        EXPECT_EQ(r[1].delayMs, 1000);
        EXPECT_EQ(r[2].delayMs, 1000);
    }
    {
        SimEngine e;
        SimFaults f;
        f.reply = ReplyFault::Empty;
        e.setFaults(f);
        EXPECT_EQ(ask(e, "*idn?"), QByteArray("\n\r"));
    }
}

TEST(SimFaultSwitches, FaultCanBeLimitedToOneQueryAndACount) {
    SimEngine e;
    SimFaults f;
    f.reply = ReplyFault::Silence;
    // Written as a command pattern, so it covers the short and the long form in any case. Only
    // matching queries use up the count: the first and the third line pass untouched, the two
    // state queries are silenced, and the next state query is answered again.
    f.replyFaultFor = ":ACQuire:STATe?";
    f.replyFaultCount = 2;
    e.setFaults(f);
    EXPECT_FALSE(ask(e, "*idn?").isEmpty());
    EXPECT_TRUE(ask(e, ":ACQ:STAT?").isEmpty());
    EXPECT_EQ(ask(e, ":SYST:LOCK?"), QByteArray("OFF\n\r"));
    EXPECT_TRUE(ask(e, ":acquire:state?").isEmpty());
    EXPECT_EQ(ask(e, ":ACQ:STAT?"), QByteArray("RUN\n\r"));
}

TEST(SimFaultSwitches, ReplyDelayComesBeforeTheReply) {
    SimEngine e;
    e.setReplyDelayMs(40);
    const ReplyChunks r = e.feed(":ACQ:STAT?\r");
    // An ordinary reply is a single chunk, and the reply delay sits on that chunk.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].delayMs, 40);
}

TEST(SimCommandTable, PatternsWithOptionalNodesAndSuffixes) {
    struct Case {
        const char* pattern;
        const char* header;
        bool match;
        // The numbers found at each #, from left to right. A number left out counts as 1, so CHAN
        // gives {1}, while MATH3:DEF2 gives {3, 2}.
        std::vector<int> suffixes;
    } cases[] = {
        {":HORizontal[:MAIN]:SCALe", ":hor:main:scal", true, {}},
        {":HORizontal[:MAIN]:SCALe", ":HORIZONTAL:SCALE", true, {}},
        {":HORizontal[:MAIN]:SCALe", ":HOR:MAIN", false, {}},
        {":HORizontal[:MAIN]:SCALe", ":HOR:MAIN:SCAL?", false, {}},
        {":CHANnel#:POSition", ":CHAN1:POS", true, {1}},
        {":CHANnel#:POSition", ":channel2:position", true, {2}},
        {":CHANnel#:POSition", ":CHAN:POS", true, {1}},
        {":CHANnel#:POSition", ":CHA1:POS", false, {}},
        {":MATH#:DEFine#?", ":MATH3:DEF2?", true, {3, 2}},
        {"*IDN?", "*idn?", true, {}},
        {"*IDN?", ":IDN?", false, {}},
        {"*RST", "*RST", true, {}},
    };
    for (const auto& c : cases) {
        std::vector<int> got;
        EXPECT_EQ(CommandPattern(c.pattern).matches(c.header, &got), c.match) << c.pattern << " " << c.header;
        // The suffixes are compared only after a match; what a failed match leaves in the vector
        // is not checked.
        if (c.match) {
            EXPECT_EQ(got, c.suffixes) << c.pattern << " " << c.header;
        }
    }
}

TEST(SimCommandTable, AddedCommandsAndSettingsNeedNoEngineChange) {
    SimEngine e;
    // The # in the key is replaced by the number in the header, so CHAN2:SCAL and CHAN1:SCAL are
    // separate values, both starting at "1". The function decides which values are taken: 50 is
    // over 20, so it is refused, 0.5 stays and the error list gets an entry.
    e.addSetting(":CHANnel#:SCALe", "CHAN#:SCAL", "1", [](const QByteArray& v) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok && d > 0 && d <= 20;
    });
    e.addSetting(":TIMebase:MODE", "TIM:MODE", "MAIN");
    EXPECT_EQ(ask(e, ":CHAN2:SCAL?"), QByteArray("1\n\r"));
    ask(e, ":channel2:scale 0.5");
    EXPECT_EQ(ask(e, ":CHAN2:SCAL?"), QByteArray("0.5\n\r"));
    EXPECT_EQ(ask(e, ":CHAN1:SCAL?"), QByteArray("1\n\r"));
    EXPECT_EQ(e.setting("CHAN2:SCAL"), QByteArray("0.5"));
    EXPECT_EQ(e.setting("TIM:MODE"), QByteArray("MAIN"));
    EXPECT_TRUE(e.errors().empty());

    ask(e, ":CHAN2:SCAL 50");
    EXPECT_EQ(ask(e, ":CHAN2:SCAL?"), QByteArray("0.5\n\r"));
    EXPECT_TRUE(ask(e, ":SYST:ELIST?").contains("OUT OF RANGE"));

    // A later registration takes precedence; an unframed reply goes out as is.
    e.addCommand("*IDN?", [](SimEngine&, const SimCommand&) -> std::optional<SimReply> {
        // The false leaves out LF CR. The text is a block in itself: one length digit, the length
        // 3, then three bytes.
        return SimReply("#13abc", false);
    });
    EXPECT_EQ(ask(e, "*idn?"), QByteArray("#13abc"));
    // A value can be stored under a key that no addSetting() call has registered.
    e.setSetting("X", "7");
    EXPECT_EQ(e.settings().at("X"), QByteArray("7"));
}

TEST(SimCommandTable, ChangingModelKeepsAddedCommands) {
    SimEngine e(ModelTag::QVDarvo);
    // The handler reads the profile from the engine passed to it at each call, so it answers with
    // the new model after setModel(). The key lock set before the change is kept as well.
    e.addCommand(":TEST?", [](SimEngine& en, const SimCommand&) -> std::optional<SimReply> {
        return SimReply(en.profile().tagName);
    });
    ask(e, ":SYST:LOCK ON");
    EXPECT_EQ(ask(e, ":TEST?"), QByteArray("QVDarvo\n\r"));
    e.setModel(ModelTag::QVCendo_2);
    EXPECT_EQ(ask(e, ":TEST?"), QByteArray("QVCendo_2\n\r"));
    EXPECT_EQ(field(ask(e, "*idn?"), 1), QByteArray("QVCendo-2"));
    EXPECT_EQ(ask(e, ":SYST:LOCK?"), QByteArray("ON\n\r"));
}

// Handlers may add commands (a handler runs while the table is in use).
TEST(SimCommandTable, HandlerMayExtendTheTable) {
    SimEngine e;
    e.addCommand(":ARM", [](SimEngine& en, const SimCommand&) -> std::optional<SimReply> {
        // So many additions give the table every chance to move its storage while this handler is
        // still running. The engine must not depend on a reference into the table during the call.
        for (int i = 0; i < 64; ++i) {
            en.addCommand(":ARMED?", [](SimEngine&, const SimCommand&) -> std::optional<SimReply> {
                return SimReply("YES");
            });
        }
        // No value means no reply, as for any plain command.
        return std::nullopt;
    });
    EXPECT_TRUE(ask(e, ":ARMED?").isEmpty());
    ask(e, ":ARM");
    EXPECT_EQ(ask(e, ":ARMED?"), QByteArray("YES\n\r"));
}

TEST(SimLog, LinesCanBeAwaitedFromAnotherThread) {
    SimEngine e;
    std::thread writer([&] {
        for (int i = 0; i < 50; ++i) {
            e.feed(":SYST:LOCK ON\r");
        }
    });
    // Waits while the other thread is still feeding. EXPECT rather than ASSERT, because an early
    // return would destroy a thread not yet joined, which ends the whole program.
    EXPECT_TRUE(e.waitForLines(50, 5000));
    writer.join();
    EXPECT_EQ(e.receivedLines().size(), 50u);
    // No 51st line comes, so the wait has to give up after its 10 ms and return false.
    EXPECT_FALSE(e.waitForLines(51, 10));
}

}  // namespace
}  // namespace trevio::sim
