// The settings write's roads over a scripted link and scripted controls:
// the guard, a link that does not open, a send that fails half-way, a
// control without a choice taken from the record, numbers typed in a locale
// with a decimal comma, and the refusals that send nothing.
#include <gtest/gtest.h>

#include <QHash>
#include <QLocale>

#include "core/ValueText.h"
#include "link/InstrumentIdentity.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsReadback.h"
#include "settings/SettingsRecord.h"
#include "settings/SettingsWriter.h"
#include "support/ScriptedUi.h"
#include "support/TestEnv.h"

namespace trevio::test {
namespace {

// A link that records every line and answers nothing; it opens when told,
// and its sends fail from a given command on.
class ScriptedLink : public SettingsLink {
public:
    bool opens = true;
    // Empty means that no send fails. The text must equal the whole command line, value included.
    QString failFrom;  // the first command whose send fails
    QStringList sent;
    // opened counts the attempts, so a refused open counts as well: with opens false, one write
    // leaves opened at 1 and open at false.
    int opened = 0, closed = 0;
    bool open = false;

    bool fnc_Communication_open() override {
        ++opened;
        if (!opens) return false;
        open = true;
        return true;
    }
    bool fnc_Communication_close() override {
        ++closed;
        open = false;
        return true;
    }
    // Queries go into the same list as the set commands, so the position in sent shows the order
    // of everything that went over the link.
    QString fnc_Sendcmd(const QString& q) override {
        sent << q;
        return QString();  // the readback then ends at once
    }
    // Once failFrom has matched, failing_ stays set and each later set command fails too, like a
    // line that went dead. A failed command is not recorded, so sent ends with the last line that
    // got through. Queries are not affected by failing_.
    bool fnc_SendTxt(const QString& c) override {
        if (!failFrom.isEmpty() && (failing_ || c == failFrom)) {
            failing_ = true;
            return false;
        }
        sent << c;
        return true;
    }
    bool boLinkOpen() const override { return open; }

private:
    bool failing_ = false;
};

// One object plays both the controls the values are read from and the window the write reports to,
// which is why writer() passes c twice.
class ScriptedControls : public SettingsControls, public SettingsWriteWindow {
public:
    QHash<QString, QString> texts;
    QHash<QString, bool> checks;
    QHash<QString, int> options;
    // Handed out by reference through boSendingSettings(), so a change the writer makes to the
    // flag shows up here and a test can set it beforehand.
    bool guard = false;
    int refreshes = 0, settingsSent = 0, outOfRangeCleared = 0;

    // A control missing from the hash gives nullopt, meaning no choice, and the record's value is
    // used. An entry with an empty string is a different case: it counts as typed text and can be
    // refused.
    std::optional<QString> text(const QString& c) const override {
        return texts.contains(c) ? std::optional<QString>(texts.value(c)) : std::nullopt;
    }
    std::optional<bool> checked(const QString& c) const override {
        return checks.contains(c) ? std::optional<bool>(checks.value(c)) : std::nullopt;
    }
    std::optional<int> option(const QString& g) const override {
        return options.contains(g) ? std::optional<int>(options.value(g)) : std::nullopt;
    }
    bool& boSendingSettings() override { return guard; }
    void setSettingsSent() override { ++settingsSent; }
    void clearOutOfRange() override { ++outOfRangeCleared; }
    void refreshControls() override { ++refreshes; }
    QString instrumentInfo() const override { return QStringLiteral("No Instrumentinfo"); }
};

class SettingsWriterRoads : public TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        // Every number box holds a number; the rest comes from the record.
        for (const char* box : {"txtch1YposValue", "txtch2YposValue", "txtch3YposValue", "txtch4YposValue",
                                "txtTriggerVideoLine", "scTextInt", "scSignalInt", "scZoomInt"})
            c.texts.insert(QString::fromLatin1(box), QStringLiteral("1"));
        record.dSignal_A_Probe = 0.1;
        record.sSignal_A_Coupling = QStringLiteral("GND");
    }
    void TearDown() override {
        // Undoes the German locale of the decimal comma test, so that numbers in the tests that
        // follow are not read by its rules.
        resetFormatLocale();
        TrevioTest::TearDown();
    }
    // Builds a fresh writer for each call from the fixture's members. writePlan() returns a
    // pointer that is dereferenced unchecked here, so the model named must have a plan.
    SettingsWriter writer() { return SettingsWriter(link, readback, record, c, c, *writePlan(ModelId::QVDarvo)); }
    // Matches a whole line, not a part of one, and gives -1 when the line was not sent.
    qsizetype indexOf(const char* line) const { return link.sent.indexOf(QString::fromLatin1(line)); }

    ScriptedLink link;
    SettingsRecord record;
    InstrumentIdentity identity;
    // Must stay below link, record and identity: members are built in the order of their
    // declaration, and this one is built from those three.
    SettingsReadback readback{link, ModelId::QVDarvo, record, identity};
    ScriptedControls c;
};

// A guard that is already set stands for a write under way. The refused call must leave it set,
// since it belongs to the other write, and must not touch the link.
TEST_F(SettingsWriterRoads, TheGuardEndsTheWriteAtOnce) {
    c.guard = true;
    EXPECT_FALSE(writer().fnc_SendSettings());
    EXPECT_TRUE(link.sent.isEmpty());
    EXPECT_EQ(link.opened, 0);
    EXPECT_TRUE(c.guard);
    EXPECT_FALSE(ui().busy());
}

TEST_F(SettingsWriterRoads, ALinkThatDoesNotOpenSendsNothingAndIsNotOpenedAgain) {
    link.opens = false;
    EXPECT_FALSE(writer().fnc_SendSettings());
    EXPECT_TRUE(link.sent.isEmpty());
    EXPECT_EQ(link.opened, 1);  // no readback opens it a second time
    EXPECT_EQ(c.settingsSent, 0);
    EXPECT_EQ(c.outOfRangeCleared, 0);
    EXPECT_EQ(c.refreshes, 0);
    EXPECT_FALSE(c.guard);
    EXPECT_FALSE(ui().busy());
}

TEST_F(SettingsWriterRoads, AFailedSendEndsTheWriteRefreshesAndCloses) {
    // The fixture gives no scale in either the controls or the record, so the line goes out with 0
    // and the text here has to match that.
    link.failFrom = QStringLiteral(":CHAN1:SCAL 0");
    EXPECT_FALSE(writer().fnc_SendSettings());
    EXPECT_EQ(link.sent.first(), QStringLiteral(":SYST:ELIST?"));
    // The bandwidth line comes directly before the scale line. As the failed line is not recorded,
    // this one is the last, which also shows that nothing was sent after the failure.
    EXPECT_EQ(link.sent.last(), QStringLiteral(":CHAN1:BWL OFF"));
    EXPECT_EQ(indexOf("*idn?"), -1);  // no readback
    EXPECT_EQ(c.refreshes, 1);
    EXPECT_EQ(link.closed, 1);
    EXPECT_EQ(c.settingsSent, 1);
    EXPECT_EQ(c.outOfRangeCleared, 1);
    EXPECT_FALSE(c.guard);
    EXPECT_FALSE(ui().busy());
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(SettingsWriterRoads, ControlsWithoutAChoiceSendTheRecordsValue) {
    // The result is not looked at: the link answers nothing, so only the lines sent matter here.
    writer().fnc_SendSettings();
    EXPECT_NE(indexOf(":CHAN1:COUP GND"), -1);
    EXPECT_NE(indexOf(":CHAN1:PROB 0.1"), -1);
    // The mode from the record: analog; no filter flag: filter off.
    EXPECT_EQ(link.sent.value(1), QStringLiteral(":INST:SEL AO"));
    EXPECT_NE(indexOf(":TRIG:A:EDGE:FILT:LPAS OFF"), -1);
    EXPECT_NE(indexOf(":TRIG:A:EDGE:FILT:NREJ OFF"), -1);
}

TEST_F(SettingsWriterRoads, ADecimalCommaIsReadByTheLocaleAndSentWithAPoint) {
    setFormatLocale(QLocale(QLocale::German, QLocale::Germany));
    // The box text "1,50" is read as 1.5 under the German locale and goes out as "1.5", with a
    // point and without the trailing zero.
    c.texts.insert(QStringLiteral("txtch1YposValue"), QStringLiteral("1,50"));
    c.texts.insert(QStringLiteral("cbProbeA"), QStringLiteral("10"));
    writer().fnc_SendSettings();
    EXPECT_NE(indexOf(":CHAN1:POS 1.5"), -1);
    EXPECT_NE(indexOf(":CHAN1:PROB 0.1"), -1);
}

TEST_F(SettingsWriterRoads, RefusedTextsAndNonNumbersSendNothingAndAreLogged) {
    // Each row spoils one control: an empty number, two points, a zero probe factor, a quote
    // inside an expression, a control character, two letters for one logic channel, and a
    // semicolon, which in SCPI would begin a second command on the same line.
    const std::pair<const char*, const char*> cases[] = {
        {"txtch1YposValue", ""},        {"txtch1YposValue", "1.5.5"}, {"cbProbeA", "0"},
        {"txtMathExpr(0)", "\"a\"\""},  {"cbTriggerMode", "AUTO\t"},  {"cbTrgLogCh(3)", "HL"},
        {"txtZoomPos", "1ms;*RST"},
    };
    for (const auto& [control, text] : cases) {
        SCOPED_TRACE(std::string(control) + "=" + text);
        // Keeps the valid controls so that each row is tried alone. Only the refresh counter runs
        // on across the rows, from 0 before the first to 7 after the last.
        ScriptedControls before = c;
        c.texts.insert(QString::fromLatin1(control), QString::fromLatin1(text));
        ui().clear();
        EXPECT_FALSE(writer().fnc_SendSettings());
        EXPECT_TRUE(link.sent.isEmpty());
        // The link was not even opened, so the texts are checked before any traffic starts.
        EXPECT_EQ(link.opened, 0);
        EXPECT_EQ(c.refreshes, before.refreshes + 1);
        EXPECT_FALSE(c.guard);
        EXPECT_FALSE(ui().busy());
        ASSERT_EQ(ui().messages().size(), 1);
        c = before;
        c.refreshes = before.refreshes + 1;
    }
}

}  // namespace
}  // namespace trevio::test
