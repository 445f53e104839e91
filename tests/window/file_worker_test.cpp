// Save and Load of a long measurement keep the window's event loop running:
// a QVDarvo window holding two channels of 200,000 samples read over the test
// D2XX library saves them through its Save button and loads them back
// through its Load button; a timer of the program fires meanwhile, the
// window's commands clicked then start nothing (no second file dialog, no
// exchange with the instrument; a box saying the window is busy may come),
// the command itself reports nothing, and the file holds the same bytes as the
// database and container built step by step without the event loop. The
// traces stay the window's while the work runs: a resize meanwhile draws
// them as the window holds them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <zlib.h>

#include "core/Global.h"
#include "files/Container.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "SimEngine.h"
#include "SimTraces.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "display/plot/PlotPicture.h"
#include "window/InstrumentWindow.h"
#include "window/WindowFiles.h"

namespace trevio {
namespace {

constexpr int kSlot = 2;
constexpr int kSamples = 200000;

// The database a container holds, its time stamp (the head row's
// "yyyy-MM-ddTHH:mm:ss") blanked, so that two saves compare byte for byte.
QByteArray databaseOf(const QByteArray& file) {
    if (file.size() <= 4) return {};
    const auto* b = reinterpret_cast<const unsigned char*>(file.constData());
    const int32_t stored = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    QByteArray data(stored + 1, '\0');
    uLongf n = uLongf(data.size());
    if (uncompress(reinterpret_cast<Bytef*>(data.data()), &n, b + 4, uLong(file.size() - 4)) != Z_OK) return {};
    static const QRegularExpression stamp(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"));
    const QString text = QString::fromLatin1(data);
    for (auto it = stamp.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        data.replace(m.capturedStart(), m.capturedLength(), QByteArray(m.capturedLength(), '0'));
    }
    return data;
}

class FileWorkerTest : public test::TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Usb, ModelId::QVDarvo, kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        sim::SimEngine& e = sim_->engine();
        e.traces().setRecordLength(kSamples);
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT"}) e.setSetting(key, "ON");
        e.setSetting(":ADD:STAT", "OFF");
        e.setSetting(":POD1:STAT", "OFF");
        click("Command6");
        ASSERT_EQ(w().settings().lSignal_B_Datencount, kSamples);
        w().findChild<QPlainTextEdit*>("TxtBoxNotes")->setPlainText("a long run");
        QDir(folder()).mkpath("files");
        ui().clear();
        sim_->engine().clearLog();
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    void click(const char* button) { w().control<QPushButton>(QString::fromLatin1(button))->click(); }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    int fileDialogs() const {
        int n = 0;
        for (const RecordedDialog& d : const_cast<FileWorkerTest*>(this)->ui().shown())
            if (d.kind == RecordedDialog::OpenFile || d.kind == RecordedDialog::SaveFile) ++n;
        return n;
    }

    // Clicks the button with a timer running; on its first tick the window's
    // Save, Load and Read scope buttons are clicked. The ticks seen; the
    // dialogs those clicks raised are left out of shownByCommand.
    int clickWithTimer(const char* button) {
        int ticks = 0;
        qsizetype byClicks = 0;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++ticks != 1) return;
            const qsizetype before = ui().shown().size();
            for (const char* other : {"Command3", "Command1", "Command6"}) click(other);
            byClicks = ui().shown().size() - before;
        });
        timer.start();
        click(button);
        timer.stop();
        shownByCommand = ui().shown().size() - byClicks;
        return ticks;
    }
    qsizetype shownByCommand = 0;

    // The timer ticked while the command ran, and the clicks then started
    // nothing: no second file dialog, no file of the second answer, no
    // exchange with the instrument; the command reported nothing and gave
    // everything back.
    void expectTheCommandAloneRan(int ticks) {
        EXPECT_GT(ticks, 0);
        EXPECT_EQ(fileDialogs(), 1);
        EXPECT_FALSE(QFile::exists(path("other_QVDarvo.mes")));
        EXPECT_EQ(sim_->engine().receivedLineCount(), 0);
        EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
        // The command's own file dialog and nothing else.
        EXPECT_EQ(shownByCommand, 1) << test::reportedText(ui()).toStdString();
        EXPECT_FALSE(g().boCommBusy);
        EXPECT_FALSE(ui().busy());
    }

    std::unique_ptr<test::SimWindow> sim_;
};

TEST_F(FileWorkerTest, SaveLetsTheEventLoopRunAndHoldsTheCommands) {
    ui().answerFile(path("long.mes"));
    // A command that ran during the save would take this answer.
    ui().answerFile(path("other.mes"));
    const int ticks = clickWithTimer("Command3");
    const QString written = path("long_QVDarvo.mes");
    ASSERT_TRUE(QFile::exists(written)) << test::reportedText(ui()).toStdString();
    expectTheCommandAloneRan(ticks);

    // The same database and container, built step by step on this thread.
    const FileProfile& profile = *fileProfile(ModelId::QVDarvo);
    MeasurementState s;
    s.record = w().settings();
    s.traces = w().parts().traces();
    s.identity = w().parts().files()->identity();
    s.notes = w().findChild<QPlainTextEdit*>("TxtBoxNotes")->toPlainText();
    const QString db = path("direct.mdb"), direct = path("direct.mes");
    ASSERT_TRUE(fncGenerateDB(profile, db, {}) && fncSaveDataDB(profile, db, s, {}) && fncSaveSetDB(profile, db, s, {}) &&
                fncSaveHeadDB(profile, db, s, {}) && fncCompressFile(db, direct));
    const QByteArray saved = databaseOf(test::readFileBytes(written));
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(saved == databaseOf(test::readFileBytes(direct)));
}

// The digits of i, the first before the point, the rest without trailing
// zeros, and the exponent e: the table's text of i × 10^(e - digits + 1).
QByteArray digitsTimesTen(int i, int e) {
    if (i == 0) return "0.E+0";
    QByteArray d = QByteArray::number(i);
    const int exponent = e + int(d.size()) - 1;
    QByteArray rest = d.mid(1);
    while (rest.endsWith('0')) rest.chop(1);
    return d.left(1) + "." + rest + "E" + (exponent < 0 ? "-" : "+") + QByteArray::number(std::abs(exponent));
}

// A table of two long channels saved through the Save button is written
// with the event loop running and the window's commands held, as a
// measurement is; its bytes are those of the table format: the header, then
// per row the time ((T × 10) ÷ (N − 1)) × i and the volts
// ((code − YResolution × YPos) − YReference) × YIncrement + YOrigin, every
// field followed by "," and every line by CR LF.
TEST_F(FileWorkerTest, SaveAsTableLetsTheEventLoopRunAndHoldsTheCommands) {
    // The codes of the worked example at 4 mV per code around code 128, and
    // a time base that makes row i's time i µs.
    SettingsRecord& r = w().settings();
    r.iSignal_A_YResolution = r.iSignal_B_YResolution = 25;
    r.dSignal_A_YPos = r.dSignal_B_YPos = 0;
    r.iSignal_A_YReference = r.iSignal_B_YReference = 128;
    r.dSignal_A_YIncrement = r.dSignal_B_YIncrement = 0.004;
    r.dSignal_A_YOrigin = r.dSignal_B_YOrigin = 0;
    r.boTimebaseAOn = true;
    r.dTimebase_A = (kSamples - 1) * 1e-7;
    const int16_t a[] = {153, 178, 103, 153}, b[] = {128, 133, 103, 228};
    const char* const aText[] = {"1.E-1", "2.E-1", "-1.E-1", "1.E-1"};
    const char* const bText[] = {"0.E+0", "2.E-2", "-1.E-1", "4.E-1"};
    TraceData& t = w().parts().traces();
    for (int i = 0; i < kSamples; ++i) {
        t.iInstData_Signal_A[std::size_t(i)] = a[i % 4];
        t.iInstData_Signal_B[std::size_t(i)] = b[i % 4];
    }
    QByteArray expected = "Time,CH A,CH B,\r\n";
    for (int i = 0; i < kSamples; ++i)
        expected += digitsTimesTen(i, -6) + "," + aText[i % 4] + "," + bText[i % 4] + ",\r\n";

    ui().answerFile(path("long.csv"));
    ui().answerFile(path("other.mes"));
    const int ticks = clickWithTimer("Command3");
    const QString written = path("long_QVDarvo.csv");
    ASSERT_TRUE(QFile::exists(written)) << test::reportedText(ui()).toStdString();
    expectTheCommandAloneRan(ticks);
    const QByteArray table = test::readFileBytes(written);
    const QList<QByteArray> lines = table.split('\n'), wanted = expected.split('\n');
    ASSERT_EQ(lines.size(), wanted.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], wanted[i]) << "line " << i + 1;
    // Nothing beside the table is left in its folder.
    EXPECT_EQ(QDir(path("")).entryList({"long*"}, QDir::Files), QStringList{"long_QVDarvo.csv"});
}

// The plot drawn at a size the window is given while the button's command
// runs (on the first tick of a timer), and the same size drawn after it.
struct Pictures {
    QImage during, after;
};

TEST_F(FileWorkerTest, AResizeWhileSaveAndLoadRunDrawsTheWindowsTraces) {
    const QSize first = w().size(), second = first + QSize(60, 40);
    const auto drawnAt = [&](QSize size) {
        w().resize(size);
        QApplication::processEvents();
        return w().plot()->picture().copy();
    };
    const auto during = [&](const char* button) {
        Pictures p;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (p.during.isNull()) p.during = drawnAt(second);
        });
        timer.start();
        click(button);
        timer.stop();
        drawnAt(first);
        return p;
    };
    const QImage saved = drawnAt(second);
    drawnAt(first);
    ui().answerFile(path("long.mes"));
    const Pictures save = during("Command3");
    ASSERT_TRUE(QFile::exists(path("long_QVDarvo.mes"))) << test::reportedText(ui()).toStdString();
    ASSERT_FALSE(save.during.isNull());
    EXPECT_TRUE(save.during == saved);

    // Channel 2 flattened: the load draws the flat trace until the saved one is back.
    w().parts().traces().iInstData_Signal_B.assign(w().parts().traces().iInstData_Signal_B.size(), 0);
    const QImage flat = drawnAt(second);
    drawnAt(first);
    ASSERT_FALSE(flat == saved);
    ui().answerFile(path("long_QVDarvo.mes"));
    const Pictures load = during("Command1");
    ASSERT_FALSE(load.during.isNull());
    EXPECT_TRUE(load.during == flat);
    EXPECT_TRUE(drawnAt(second) == saved);
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
}

TEST_F(FileWorkerTest, LoadLetsTheEventLoopRunAndHoldsTheCommands) {
    ui().answerFile(path("long.mes"));
    click("Command3");
    const QString written = path("long_QVDarvo.mes");
    ASSERT_TRUE(QFile::exists(written)) << test::reportedText(ui()).toStdString();
    const TraceData before = w().parts().traces();
    // The window's traces change: the load brings the saved ones back.
    w().parts().traces().iInstData_Signal_B.assign(w().parts().traces().iInstData_Signal_B.size(), 0);
    ui().clear();

    ui().answerFile(written);
    ui().answerFile(path("other.mes"));
    const int ticks = clickWithTimer("Command1");
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(fileDialogs(), 1);
    EXPECT_EQ(sim_->engine().receivedLineCount(), 0);
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    EXPECT_EQ(shownByCommand, 1) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(w().settings().lSignal_B_Datencount, kSamples);
    EXPECT_TRUE(w().parts().traces().iInstData_Signal_A == before.iInstData_Signal_A);
    EXPECT_TRUE(w().parts().traces().iInstData_Signal_B == before.iInstData_Signal_B);
    EXPECT_TRUE(w().windowTitle().endsWith("  " + written)) << w().windowTitle().toStdString();
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(ui().busy());
}

}  // namespace
}  // namespace trevio
