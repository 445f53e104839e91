// The messages an instrument window shows come from the string table in
// the chosen language: in German a refused load, a memory number that is no
// number, a command refused while the link is in use and a save without a
// temporary folder are told in German. Error.log keeps its English texts. A
// QVDarvo window against the simulator over a pseudo-terminal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <memory>
#include <sys/stat.h>

#include "core/Global.h"
#include "link/Connection.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/HostileFiles.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

using namespace std::chrono_literals;

class GermanMessages : public test::OneWindowTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, ModelId::QVDarvo, 4, folder());
        ASSERT_TRUE(sim_->ready());
        sim_->engine().setSetting(":CHAN1:STAT", "ON");
        QDir(folder()).mkpath("files");
        g().iLanguageOffset = 1000;
    }
    void TearDown() override {
        g().iLanguageOffset = 2000;
        OneWindowTest::TearDown();
    }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    // The one box shown since the last clear.
    QString shownText() {
        const auto m = ui().messages();
        EXPECT_EQ(m.size(), 1) << test::reportedText(ui()).toStdString();
        return m.isEmpty() ? QString() : m.front().text;
    }
};

// A measurement whose sample count lies below 0 or past the record limit.
TEST_F(GermanMessages, ALoadRefusedForItsSampleCount) {
    click("Command6");
    ui().answerFile(path("good.mes"));
    click("Command3");
    const QString good = path("good_QVDarvo.mes");
    ASSERT_TRUE(QFile::exists(good)) << test::reportedText(ui()).toStdString();
    struct Case {
        const char* count;
        QString shown;   // the box's text before its line on Error.log
        QString logged;  // the detail of the log entry
    };
    const Case cases[] = {
        {"20000000", "6 -> Overflow: lSignal_A_Datencount = 20000000 liegt über der Grenze einer Aufzeichnung von "
                     "16777216 Werten",
         "6 -> Overflow: lSignal_A_Datencount = 20000000 lies past the record limit of 16777216 samples"},
        {"-3", "6 -> Overflow: lSignal_A_Datencount = -3 liegt unter 0 Werten",
         "6 -> Overflow: lSignal_A_Datencount = -3 lies below 0 samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const QString file = path(QStringLiteral("count_%1.mes").arg(QLatin1String(c.count)));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(good, file));
        test::editContainedDatabase(file, {QStringLiteral("UPDATE settings SET lSignal_A_Datencount = %1")
                                               .arg(QLatin1String(c.count))});
        ui().clear();
        test::clearErrorLog();
        ui().answerFile(file);
        click("Command1");
        EXPECT_TRUE(shownText().startsWith(c.shown + "\r\n\r\n")) << shownText().toStdString();
        const QStringList log = test::errorLogEntries();
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains("\t" + c.logged + "\t")) << log[0].toStdString();
    }
}

TEST_F(GermanMessages, AMemoryNumberThatIsNoNumber) {
    w().control<QLineEdit>(QStringLiteral("txtSaveRecall"))->setText(QStringLiteral("x"));
    QTest::mouseClick(w().control<QPushButton>(QStringLiteral("cbReadset")), Qt::LeftButton);
    EXPECT_EQ(shownText(), QStringLiteral("Speichernummer 1 .. 9 erwartet"));
}

// "Read scope" clicked while the Test of the connection panel waits for the
// instrument's late reply.
TEST_F(GermanMessages, ACommandWhileTheLinkIsInUse) {
    sim::SimFaults late;
    late.reply = sim::ReplyFault::Late;
    late.pauseMs = 1500;
    late.replyFaultFor = ":SYST:ELIST?";
    late.replyFaultCount = 1;
    sim_->engine().setFaults(late);
    sim_->connection().setTimeouts({15000ms, 15000ms});
    test::When testWaits(test::asked(sim_->engine(), ":SYST:ELIST?"),
                         [&] { QTest::mouseClick(w().control<QPushButton>(QStringLiteral("Command6")), Qt::LeftButton); });
    QTest::mouseClick(w().control<QPushButton>(QStringLiteral("Command2")), Qt::LeftButton);
    ASSERT_TRUE(testWaits.ran());
    EXPECT_EQ(shownText(), QStringLiteral("Die Verbindung dieses Fensters ist belegt. Versuchen Sie es erneut, wenn "
                                          "die laufende Aktion mit dem Gerät beendet ist."));
}

TEST_F(GermanMessages, ASaveWithoutATemporaryFolder) {
    click("Command6");
    const QString missing = QDir(folder()).filePath("no/such/folder");
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", missing.toLocal8Bit());
    ui().answerFile(path("run.mes"));
    click("Command3");
    if (tmp.isNull()) qunsetenv("TMPDIR"); else qputenv("TMPDIR", tmp);
    EXPECT_TRUE(shownText().startsWith("75 -> Path/File access error: kein temporärer Ordner (" + missing + ")\r\n"))
        << shownText().toStdString();
    EXPECT_TRUE(test::errorLogText().contains("75 -> Path/File access error: no temporary folder (" + missing + ")"))
        << test::errorLogText().toStdString();
}

// A measurement saved onto a FIFO, its file written off the window's
// thread: the refusal is told in German, as Load tells it, and logged in
// English.
TEST_F(GermanMessages, ASaveOntoAFifo) {
    click("Command6");
    const QString fifo = path("fifo_QVDarvo.mes");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ui().answerFile(fifo);
    click("Command3");
    EXPECT_TRUE(shownText().startsWith(QString::fromUtf8(u8"Die Datei ist keine gewöhnliche Datei:\n") + fifo + "\r\n"))
        << shownText().toStdString();
    EXPECT_TRUE(test::errorLogText().contains("\t75 -> This is not a regular file: " + fifo + "\t"))
        << test::errorLogText().toStdString();
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

}  // namespace
}  // namespace trevio
