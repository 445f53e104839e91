/*
 * Runs the error log, the error trap, the debug window and the waits, and reads the results from
 * the bytes of Error.log, the messages recorded by ui() and the InfoBox widget. A fixed clock and
 * German formats make whole log entries comparable byte for byte. The parts build on each other:
 * errorTrap turns a thrown error into a log entry, and a wait writes a debug line when
 * g().boDebugInfo is set, which opens the window if there is none. Clock, formats, program folder
 * and window outlive a single test, so the fixture puts them back.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "core/DebugLog.h"
#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "FileSizeLimit.h"
#include "support/ErrorLogFile.h"
#include "support/SaveTargets.h"
#include "support/TestEnv.h"
#include "workspace/InfoBox.h"

namespace trevio {
namespace {

// The version block every first line ends with.
const QByteArray kVersions =
    "  Trevio: V1.08  QVDarvo/dB: V1.04/3  QVBorla/dB: V1.04/3  QVDarvo_2/dB: V1.05/4"
    "  QVFosca/dB: V1.05/4  FFT: V1.00";

// close() leaves the deletion of the window to a posted event. Sending that event here makes
// infoBox() null by the time this returns, so the next test starts without a window.
void closeInfoBox() {
    if (InfoBox* box = infoBox()) {
        box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class ErrorLogTest : public test::TrevioTest {
protected:
    // German settings: short date dd.MM.yy, long time HH:mm:ss.
    void SetUp() override {
        // The base class goes first, as folder() and the recorded messages come from it.
        TrevioTest::SetUp();
        setFormatLocale(QLocale(QLocale::German, QLocale::Germany));
        setErrorLogClock([] { return QDateTime(QDate(2026, 12, 15), QTime(14, 3, 7)); });
    }
    // Undoes the settings in this class before the base class cleans up. The folder is put back
    // because some tests point the program at folders that are missing or blocked.
    void TearDown() override {
        setErrorLogClock({});
        resetFormatLocale();
        test::setTestProgramFolder(savedFolder_);
        closeInfoBox();
        TrevioTest::TearDown();
    }
    // The log in the test's own program folder, read there whichever folder
    // the program was pointed at since.
    QString logFile() const { return folder() + QStringLiteral("/Error.log"); }
    QByteArray logBytes() const { return test::errorLogBytes(logFile()); }
    // Points the program at another folder for the rest of the test.
    void useFolder(const QString& path) { setProgramFolderOverride(path); }

private:
    // Read while the fixture is constructed, which is before any SetUp runs, and restored in
    // TearDown.
    QString savedFolder_ = test::testProgramFolder();
};

struct EntryCase {
    const char* name;
    QString msg, detail, where;
    QByteArray line1, line2;  // after "date TAB" and "time TAB"
};

// An entry is date, tab, message and version block, then time, tab, detail, tab and place, then an
// empty line. Line ends are CR LF. Control characters in the texts are escaped, so a text cannot
// break this three-line layout.
TEST_F(ErrorLogTest, EntriesAreThreeLinesByteExact) {
    const QString longText(5000, QLatin1Char('a'));
    // One character over the limit of 4000. The limit counts characters before escaping: 4000
    // carriage returns are kept and become 16000 bytes of <0D>, and the note gives the full count
    // of 4001.
    const QString longCrs(4001, QLatin1Char('\r'));
    const QByteArray crs4000 = QByteArray("<0D>").repeated(4000);
    // Trimming takes blanks only: the carriage return ending "*IDN?" stays and is written as <0D>.
    // Escapes have two hex digits up to 0xFF and the U+ form above, so 0x85 gives <85> and 0x2028
    // gives <U+2028>. A surrogate pair is one printable character and stays, while a lone
    // surrogate is escaped.
    const QList<EntryCase> cases = {
        {"serial port example",
         QStringLiteral("Error in procedure fnc_Com_Sio_open of Modul Global - Filename: "),
         QStringLiteral("Can't open port( COM3: )"), QStringLiteral("Global"),
         "Error in procedure fnc_Com_Sio_open of Modul Global - Filename:" + kVersions,
         "Can't open port( COM3: )\tGlobal"},
        {"blanks trimmed, inner blanks kept", QStringLiteral("  a  b  "), QStringLiteral(" 53 -> File not found  "),
         QStringLiteral("   ctx "), "a  b" + kVersions, "53 -> File not found\tctx"},
        {"empty texts", QString(), QString(), QString(), kVersions, "\t"},
        {"control characters escaped", QStringLiteral("one\r\ntwo"),
         QStringLiteral("bad\treply") + QChar(1) + QChar(0x7F) + QChar(0) + QStringLiteral("\n"),
         QStringLiteral(" *IDN?\r"), "one<0D><0A>two" + kVersions, "bad<09>reply<01><7F><00><0A>\t*IDN?<0D>"},
        {"non-printable unicode escaped, printable kept",
         QStringLiteral("Messger\u00E4t \u03A9 ") + QChar(0x2028) + QChar(0x202E) + QChar(0x85),
         QString::fromUcs4(U"\U0001F600 ok"), QString(QChar(0xD800)) + QStringLiteral("x"),
         "Messger\xC3\xA4t \xCE\xA9 <U+2028><U+202E><85>" + kVersions, "\xF0\x9F\x98\x80 ok\t<U+D800>x"},
        {"long texts bounded", longText, longCrs, QStringLiteral("-"),
         QByteArray(4000, 'a') + "<... 5000 characters in all>" + kVersions,
         crs4000 + "<... 4001 characters in all>\t-"},
    };
    QByteArray expected;
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        subErrorLog(c.msg, c.detail, c.where, false);
        const QByteArray entry = "15.12.26\t" + c.line1 + "\r\n14:03:07\t" + c.line2 + "\r\n\r\n";
        // Looks at the part added by this case, so a failure points to one entry. The whole file
        // is compared after the loop, which also shows that earlier entries were not touched.
        EXPECT_EQ(logBytes().mid(expected.size()).toStdString(), entry.toStdString());
        expected += entry;
    }
    EXPECT_EQ(logBytes(), expected);
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(ErrorLogTest, MessageBoxTellsDetailAndLogPath) {
    const QString path = logFile();
    EXPECT_EQ(errorLogPath(), path);
    // The detail goes to two places in two forms: trimmed but with its real line break in the box,
    // and with <0D><0A> in the log.
    subErrorLog(QStringLiteral("Error in procedure x of Modul Global - Filename: "),
                QStringLiteral("  line one\r\nline two  "), QStringLiteral("Global"), true);
    subErrorLog(QStringLiteral("m"), QString(5000, QLatin1Char('b')), QStringLiteral("-"), true);
    const auto shown = ui().messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("line one\r\nline two\r\n\r\nError logged in File: ") + path);
    EXPECT_EQ(shown[0].title, QStringLiteral("Trevio"));
    EXPECT_EQ(shown[0].style, vbOKOnly);
    // The box has the same 4000 character limit as the log, but sets a blank before the note.
    EXPECT_EQ(shown[1].text, QString(4000, QLatin1Char('b')) +
                                 QStringLiteral(" <... 5000 characters in all>\r\n\r\nError logged in File: ") + path);
    // The log holds both entries; the box shows the detail unescaped, the log escaped.
    EXPECT_TRUE(logBytes().contains("14:03:07\tline one<0D><0A>line two\tGlobal\r\n\r\n"));
}

TEST_F(ErrorLogTest, AppendsToExistingLogAndCreatesMissingOne) {
    const QString path = logFile();
    EXPECT_FALSE(QFile::exists(path));
    subErrorLog(QStringLiteral("first"), QStringLiteral("1"), QStringLiteral("a"), false);
    const QByteArray first = "15.12.26\tfirst" + kVersions + "\r\n14:03:07\t1\ta\r\n\r\n";
    EXPECT_EQ(logBytes(), first);

    // The older content does not end with an empty line. The new entry still follows it directly,
    // without a separator and without a change to what is there.
    test::writeFileBytes(path, "old entry\r\n");
    // The clock is swapped between entries to show that it is asked anew for an entry, not once at
    // the start.
    setErrorLogClock([] { return QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)); });
    subErrorLog(QStringLiteral("second"), QStringLiteral("2"), QStringLiteral("b"), false);
    subErrorLog(QStringLiteral("third"), QStringLiteral("3"), QStringLiteral("c"), false);
    EXPECT_EQ(logBytes(), "old entry\r\n"
                          "02.01.27\tsecond" + kVersions + "\r\n03:04:05\t2\tb\r\n\r\n"
                          "02.01.27\tthird" + kVersions + "\r\n03:04:05\t3\tc\r\n\r\n");
}

TEST_F(ErrorLogTest, DateAndTimeFollowTheSystemFormats) {
    struct Case {
        QLocale locale;
        QByteArray date, time;  // short date, long time
    };
    // Day, month and year order, the length of the year and the 12-hour clock come from the
    // locale; tabs, escapes and line ends stay the same. The locale changes while the log grows,
    // so the formats have to be looked up for each entry.
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "15.12.26", "14:03:07"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/15/26", "2:03:07 PM"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "15/12/2026", "14:03:07"},
        {QLocale::c(), "15 Dec 2026", "14:03:07"},
    };
    QByteArray expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        setFormatLocale(c.locale);
        subErrorLog(QStringLiteral("m"), QStringLiteral("d\r"), QStringLiteral("w"), false);
        expected += c.date + "\tm" + kVersions + "\r\n" + c.time + "\td<0D>\tw\r\n\r\n";
        EXPECT_EQ(logBytes(), expected);
    }
}

TEST_F(ErrorLogTest, EntryCutByAFullDiskLeavesNothingBehind) {
    const QString path = logFile();
    subErrorLog(QStringLiteral("first"), QStringLiteral("1"), QStringLiteral("a"), false);
    const QByteArray first = logBytes();
    ASSERT_FALSE(first.isEmpty());
    {
        // Room for a part of the next entry only.
        test::FileSizeLimit full(rlim_t(first.size() + 40));
        subErrorLog(QStringLiteral("second"), QStringLiteral("2"), QStringLiteral("b"), true);
    }
    // The part that did fit has been taken back, so the log still ends at a complete entry.
    EXPECT_EQ(logBytes(), first);
    const auto shown = ui().messages();
    ASSERT_EQ(shown.size(), 1);  // the failure instead of the requested box
    EXPECT_EQ(shown[0].text, QStringLiteral("Error 61 (Disk full) in procedure subErrorLog of Modul Global"));
    // The next entry follows the first one directly.
    subErrorLog(QStringLiteral("third"), QStringLiteral("3"), QStringLiteral("c"), false);
    EXPECT_EQ(logBytes(), first + "15.12.26\tthird" + kVersions + "\r\n14:03:07\t3\tc\r\n\r\n");
    // Nothing but the log itself may be in the folder, so a temporary file left by the failed
    // write would show.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("Error.log")});
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ErrorLogTest, UnwritableLogIsReportedNotThrown) {
    struct Case {
        const char* name;
        QString folder;
        QString expected;
    };
    // A folder with the name of the log exists but cannot be opened as a file, which gives error
    // 75, while a missing path gives 76.
    QDir(folder()).mkpath(QStringLiteral("blocked/Error.log"));  // a folder where the file should be
    const QList<Case> cases = {
        {"missing folder", folder() + QStringLiteral("/missing/deeper"),
         QStringLiteral("Error 76 (Path not found) in procedure subErrorLog of Modul Global")},
        {"folder in the way", folder() + QStringLiteral("/blocked"),
         QStringLiteral("Error 75 (Path/File access error) in procedure subErrorLog of Modul Global")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().clear();
        useFolder(c.folder);
        // Runs while an error is being handled, so a failure to log must not throw a second error
        // at the caller. It is shown in a box instead.
        EXPECT_NO_THROW(subErrorLog(QStringLiteral("m"), QStringLiteral("d"), QStringLiteral("w"), true));
        const auto shown = ui().messages();
        ASSERT_EQ(shown.size(), 1);  // the requested box is lost with the entry
        EXPECT_EQ(shown[0].text, c.expected);
        EXPECT_EQ(shown[0].style, vbOKOnly);
        EXPECT_EQ(shown[0].title, QStringLiteral("Trevio"));
    }
    // The missing folder is reported, not created.
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/missing")));
}

// Error.log that is no regular file. A FIFO, or a link to one, takes no
// entry and never holds the program, read or not (the test reads it, so that
// a write that reached it shows); the box says why. A link to a character
// device (the null device's numbers, a node in the test's folder, when the
// test runs as root) takes the entry as a device does, and the box is the
// entry's own. A link to a regular file appends where it leads; a link to a
// file not there yet and a missing log are created.
TEST_F(ErrorLogTest, ALogThatIsNoRegularFile) {
    const QByteArray entry = "15.12.26\tError in procedure x" + kVersions + "\r\n14:03:07\t5 -> y\tz\r\n\r\n";
    for (const test::SaveTarget::Kind kind : test::SaveTarget::kinds()) {
        // Puts a target of this kind in the place of the log before the entry is written.
        test::SaveTarget t(kind, logFile());
        SCOPED_TRACE(t.what());
        ui().clear();
        subErrorLog(QStringLiteral("Error in procedure x"), QStringLiteral("5 -> y"), QStringLiteral("z"), true);
        // For both kinds the box tells the failure, with the same error 75 as a folder in the way.
        // For the others it is the usual box with the detail and the path of the log.
        const bool fifo = kind == test::SaveTarget::Fifo || kind == test::SaveTarget::LinkToFifo;
        const auto shown = ui().messages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, fifo ? QStringLiteral("Error 75 (This is not a regular file) in procedure subErrorLog "
                                                       "of Modul Global")
                                      : QStringLiteral("5 -> y\r\n\r\nError logged in File: ") + logFile());
        if (t.refused()) {
            EXPECT_TRUE(t.unchanged());
            EXPECT_EQ(t.arrived(), QByteArray());
        } else {
            // The target behind a link to a regular file has older content, and the entry has to
            // come after it. The other kinds that take the entry start empty.
            EXPECT_EQ(t.written(), (kind == test::SaveTarget::LinkToFile ? t.olderBytes() : QByteArray()) + entry);
        }
        // The log is written through the link. Replacing it with a new file, as a save by renaming
        // would, is what this rules out.
        EXPECT_TRUE(t.linkKept());
    }
}

// The site gives the procedure, the module or form and the last field of the entry; the thrown
// error gives number and text. Both site kinds add the project path to the first line.
TEST_F(ErrorLogTest, ErrorTrapLogsSiteNumberAndDescription) {
    g().sProjectPath = QStringLiteral("/home/u/lab.prd");
    const TrapSite global = TrapSite::module(QStringLiteral("fnclog10"), QStringLiteral("Global"),
                                             QStringLiteral("Global"));
    // quiet() leaves the entry in the log but drops the message box, so one box is expected for
    // the four errors.
    const TrapSite window = TrapSite::form(QStringLiteral("fncSaveHeadDB"), QStringLiteral("frmQVDarvo_2"),
                                           QStringLiteral("QVDARVO-2,123,1.0")).quiet();

    // After an error the trap returns its last argument, here -1; without an error the function's
    // own result comes through, as with the 7 below.
    EXPECT_EQ(errorTrap(global, []() -> int { throw ProcError(53, QStringLiteral("File not found")); }, -1), -1);
    EXPECT_EQ(errorTrap(window, []() -> int { throw ProcError(-2147, QStringLiteral("Driver failed")); }, 0), 0);
    // Errors that carry no number get one: std::out_of_range becomes 9, and a thrown int, which is
    // no exception class, becomes 51.
    errorTrapVoid(window, [] { throw std::out_of_range("index"); });
    errorTrapVoid(window, [] { throw 42; });
    EXPECT_EQ(errorTrap(window, [] { return 7; }, 0), 7);

    const QByteArray date = "15.12.26\t", time = "\r\n14:03:07\t";
    const QByteArray onWindow = "Error in procedure fncSaveHeadDB of Formular frmQVDarvo_2 - Filename: /home/u/lab.prd";
    // The log holds four entries for five calls, since the call that returned 7 leaves nothing
    // behind.
    EXPECT_EQ(logBytes(),
              date + "Error in procedure fnclog10 of Modul Global - Filename: /home/u/lab.prd" + kVersions + time +
                  "53 -> File not found\tGlobal\r\n\r\n" +
              date + onWindow + kVersions + time + "-2147 -> Driver failed\tQVDARVO-2,123,1.0\r\n\r\n" +
              date + onWindow + kVersions + time + "9 -> Subscript out of range\tQVDARVO-2,123,1.0\r\n\r\n" +
              date + onWindow + kVersions + time + "51 -> Internal error\tQVDARVO-2,123,1.0\r\n\r\n");
    // Only the Global trap asked for the box.
    const auto shown = ui().messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("53 -> File not found\r\n\r\nError logged in File: ")));
}

// ---- debug log window ------------------------------------------------------

QPlainTextEdit* text1(InfoBox* box) { return box->findChild<QPlainTextEdit*>(QStringLiteral("Text1")); }

TEST_F(ErrorLogTest, DebugEntryHoldsLabelDataAndHexBytes) {
    g().boDebugInfo = true;
    ASSERT_EQ(infoBox(), nullptr);
    subViewDebugInfo(QStringLiteral("SND: "), QStringLiteral("*idn?\r"));
    InfoBox* box = infoBox();
    ASSERT_NE(box, nullptr);  // opened by the first entry
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("InfoBox"));
    // Empty data still gives a line, with nothing after the arrow.
    subViewDebugInfo(QStringLiteral("RCV: "), QString());
    // Three widths of character: U+00FF is shown as the single byte FF, U+20AC as its UTF-8 bytes
    // E2 82 AC, and the tab as 09.
    subViewDebugInfo(QStringLiteral("B: "), QString(QChar(0xFF)) + QChar(0x20AC) + QChar(9));
    const QString expected = QStringLiteral("SND: *idn?\r  ->  2A 69 64 6E 3F 0D \r\n"
                                            "RCV:   ->  \r\n"
                                            "B: \u00FF\u20AC\t  ->  FF E2 82 AC 09 \r\n");
    EXPECT_EQ(box->logText(), expected);
    // The box shows entries as lines, the CR as its symbol, the caret at the end.
    EXPECT_EQ(text1(box)->toPlainText(), QStringLiteral("SND: *idn?\u240D  ->  2A 69 64 6E 3F 0D \n"
                                                        "RCV:   ->  \n"
                                                        "B: \u00FF\u20AC\t  ->  FF E2 82 AC 09 \n"));
    // With the caret at the end the newest entry is the one in view.
    EXPECT_TRUE(text1(box)->textCursor().atEnd());

    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_TRUE(box->logText().isEmpty());
    EXPECT_TRUE(text1(box)->toPlainText().isEmpty());
}

TEST_F(ErrorLogTest, OnlyTimeInfosDropsOtherEntries) {
    g().boDebugInfo = true;
    InfoBox* box = showInfoBox();
    auto* check = box->findChild<QCheckBox*>(QStringLiteral("Check1"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QStringLiteral("Only TimeInfos"));
    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_TRUE(check->isChecked());
    // The last argument says whether the entry is a time info. With the box ticked an entry
    // without that mark is dropped.
    subViewDebugInfo(QStringLiteral("SND: "), QStringLiteral("x"), false);
    EXPECT_TRUE(box->logText().isEmpty());
    subViewDebugInfo(QStringLiteral("T: "), QStringLiteral("1"), true);
    EXPECT_EQ(box->logText(), QStringLiteral("T: 1  ->  31 \r\n"));
    QTest::mouseClick(check, Qt::LeftButton);
    subViewDebugInfo(QStringLiteral("SND: "), QStringLiteral("x"), false);
    // The entry refused while the box was ticked does not come back: the log has one SND line, the
    // one written after unticking.
    EXPECT_EQ(box->logText(), QStringLiteral("T: 1  ->  31 \r\nSND: x  ->  78 \r\n"));
}

// The limit and the kept length differ, so trimming happens once in a while and not with each
// further entry.
TEST_F(ErrorLogTest, LogKeepsLast40000CharactersOncePast64000) {
    g().boDebugInfo = true;
    // An entry with an empty label and n data characters is 4n + 8 long.
    const QString big(15996, QLatin1Char('z'));  // 63992 characters
    struct Case {
        const char* name;
        QString label;
        bool trimmed;
    };
    for (const Case& c : {Case{"64000 stays", QString(), false}, Case{"64001 trims", QStringLiteral("X"), true}}) {
        SCOPED_TRACE(c.name);
        InfoBox* box = showInfoBox();
        // The box is still open in the second round, so the log of the first has to go before
        // lengths are counted.
        box->clearLog();
        subViewDebugInfo(QString(), big);
        ASSERT_EQ(box->logText().size(), 63992);
        subViewDebugInfo(c.label, QString());
        const QString full = big + QStringLiteral("  ->  ") + QStringLiteral("7A ").repeated(15996) +
                             QStringLiteral("\r\n") + c.label + QStringLiteral("  ->  \r\n");
        if (c.trimmed) {
            ASSERT_EQ(full.size(), 64001);
            // The cut goes by characters and not by entries, so the kept text starts in the middle
            // of the first entry's hex bytes.
            EXPECT_EQ(box->logText(), full.right(40000));
            EXPECT_EQ(text1(box)->toPlainText().size(), 40000 - 2);  // two CR LF became line ends
        } else {
            EXPECT_EQ(box->logText(), full);
        }
    }
}

// Return stores the value and rewrites the field from what was stored, so the user sees the number
// in use.
TEST_F(ErrorLogTest, LatencyBoxStoresTypedValue) {
    g().boDebugInfo = true;
    InfoBox* box = showInfoBox();
    auto* latency = box->findChild<QLineEdit*>(QStringLiteral("Text2"));
    ASSERT_NE(latency, nullptr);
    EXPECT_EQ(latency->text(), QStringLiteral(" 2"));
    struct Case {
        const char* typed;
        int stored;
    };
    // The leading number counts and text after it is ignored: "12ms" gives 12 and "abc" gives 0.
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The result is held to 0
    // to 255, which turns 300 and 1e9 into 255 and -4 into 0.
    const Case cases[] = {{"5", 5},   {"2.5", 2},  {"3.5", 4},     {"abc", 0}, {"12ms", 12},
                          {" 7 ", 7}, {"300", 255}, {"-4", 0},     {"1e9", 255}, {".6", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        latency->clear();
        QTest::keyClicks(latency, QString::fromLatin1(c.typed));
        QTest::keyClick(latency, Qt::Key_Return);
        EXPECT_EQ(g().bUsbLatency, c.stored);
        EXPECT_EQ(latency->text(), QLatin1Char(' ') + QString::number(c.stored));
    }
}

TEST_F(ErrorLogTest, LatencyTypedWithoutEnterIsDroppedWhenFocusLeaves) {
    g().boDebugInfo = true;
    QWidget other;
    // The second window needs a field of its own that can take the focus away from the latency
    // box.
    auto* field = new QLineEdit(&other);
    other.show();
    InfoBox* box = showInfoBox();
    auto* latency = box->findChild<QLineEdit*>(QStringLiteral("Text2"));
    QApplication::setActiveWindow(box);
    latency->setFocus();
    // Activation arrives as an event, so the test waits for it; keys or a focus change before that
    // might not act as they do for a user.
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    QTest::keyClicks(latency, QStringLiteral("9"));
    // The digit goes after the value already there, giving " 29". Had it been taken over on
    // leaving, 29 would be stored.
    EXPECT_EQ(latency->text(), QStringLiteral(" 29"));
    QApplication::setActiveWindow(&other);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(latency->text(), QStringLiteral(" 2"));
    EXPECT_EQ(g().bUsbLatency, 2);
}

TEST_F(ErrorLogTest, ClosingInfoBoxEndsDebugMode) {
    g().boDebugInfo = true;
    subViewDebugInfo(QStringLiteral("a"), QStringLiteral("b"));
    ASSERT_NE(infoBox(), nullptr);
    closeInfoBox();
    EXPECT_EQ(infoBox(), nullptr);
    // Closing the window also clears the flag; otherwise the next debug line would open it again.
    EXPECT_FALSE(g().boDebugInfo);
    // With debug mode off a wait writes no debug line and opens no window.
    subWaitMs(2, QStringLiteral("Auto Set"));
    EXPECT_EQ(infoBox(), nullptr);
}

// ---- waits and busy pointer ------------------------------------------------

TEST_F(ErrorLogTest, WaitRunsEventsAndLastsAtLeastItsTime) {
    bool fired = false;
    // The timer can fire only if the wait runs the event loop, because nothing else in this test
    // does.
    QTimer::singleShot(5, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(subWaitMs(40));
    EXPECT_GE(clock.elapsed(), 40);
    EXPECT_TRUE(fired);
}

TEST_F(ErrorLogTest, WaitWritesDebugLineOnlyForPositiveTimes) {
    g().boDebugInfo = true;
    // Times of zero or less write no line, and as it is the first line that opens the window,
    // there is none afterwards.
    subWaitMs(0, QStringLiteral("none"));
    subWaitMs(-5, QStringLiteral("none"));
    EXPECT_EQ(infoBox(), nullptr);
    subWaitMs(3, QStringLiteral("Auto Set"));
    ASSERT_NE(infoBox(), nullptr);
    // The label comes first, then the fixed text; the number of milliseconds is the data, so 3
    // shows as hex 33 and 12 further down as 31 32.
    EXPECT_EQ(infoBox()->logText(),
              QStringLiteral("************************************Auto Set :     Wait x ms: 3  ->  33 \r\n"));
    // Timing entries pass the "Only TimeInfos" filter.
    infoBox()->findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
    subWaitMs(12, QString());
    EXPECT_TRUE(infoBox()->logText().endsWith(QStringLiteral("Wait x ms: 12  ->  31 32 \r\n")));
}

// The inner wait starts about 2 ms into the outer one and runs inside its event loop. The outer
// call cannot return before the inner one has, so 10 ms become 32 or more, and both still report a
// full wait.
TEST_F(ErrorLogTest, NestedWaitDoesNotBreakOuterOne) {
    bool innerDone = false;
    bool innerResult = false;
    QElapsedTimer inner;
    QTimer::singleShot(2, [&] {
        inner.start();
        innerResult = subWaitMs(30);
        EXPECT_GE(inner.elapsed(), 30);
        innerDone = true;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(subWaitMs(10));
    EXPECT_GE(clock.elapsed(), 10);
    EXPECT_TRUE(innerDone);
    EXPECT_TRUE(innerResult);
}

// A wait returns false when it is ended through its owner and true when its time has run out.
TEST_F(ErrorLogTest, ClosingOwnerEndsItsWaitEarly) {
    QObject window;
    QObject other;
    bool otherCancelled = false;
    // cancelWaits for the owner: the wait ends early with false; another owner's wait goes on.
    QTimer::singleShot(5, [&] { cancelWaits(&window); });
    // This wait starts inside the one for window and is still running when cancelWaits(&window)
    // comes at 5 ms. It has to last its 20 ms and return true, which shows that a cancel goes by
    // owner.
    QTimer::singleShot(1, [&] {
        otherCancelled = !subWaitMs(20, QString(), &other);
    });
    QElapsedTimer clock;
    clock.start();
    // A minute to wait and a bound of half a minute tell an early end from a full wait, with
    // plenty of room for a slow machine.
    EXPECT_FALSE(subWaitMs(60000, QString(), &window));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(otherCancelled);

    // Destroying the owner ends the wait as well.
    auto* doomed = new QObject;
    // The owner is deleted from inside the wait it owns. From then on its pointer is dangling, so
    // neither the wait nor this test may use the object again.
    QTimer::singleShot(5, [doomed] { delete doomed; });
    clock.restart();
    EXPECT_FALSE(subWaitMs(60000, QString(), doomed));
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST_F(ErrorLogTest, BusyPointerReachesUiService) {
    subBusyOn();
    EXPECT_TRUE(ui().busy());
    subBusyOn();
    subBusyOff();  // no nesting count: the first off ends it
    EXPECT_FALSE(ui().busy());
    // Both switches to busy and the one back are passed on, so three changes are counted although
    // the second altered nothing.
    EXPECT_EQ(ui().busyChanges(), 3);
}

}  // namespace
}  // namespace trevio
