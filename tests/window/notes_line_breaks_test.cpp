// The notes box keeps its lines: notes typed with Enter between them print
// as separate lines under "Notes:", are stored with CR LF between the lines
// and come back from the file as the same lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

#include "core/Global.h"
#include "display/canvas/RecordingCanvas.h"
#include "files/Container.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/PrintedLines.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

class NotesLineBreaks : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), 3, folder());
        ASSERT_TRUE(sim_->ready());
        QDir(folder()).mkpath("files");
        g().boPrnSettings = false;
        g().boPrnNotes = true;
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    QPlainTextEdit* notes() { return w().findChild<QPlainTextEdit*>("TxtBoxNotes"); }
    void click(const char* button) {
        w().control<QPushButton>(QString::fromLatin1(button))->click();
        QApplication::processEvents();
    }
    // The notes block of a printout of the window's plot.
    QStringList printedNotes() {
        RecordingCanvas rec;
        w().parts().plot().subPaintGrafik(rec, true);
        const QStringList lines = textsOf(printedLines(rec));
        const qsizetype heading = lines.indexOf(QStringLiteral("Notes:"));
        return heading < 0 ? QStringList() : lines.mid(heading);
    }
    // The database inside a saved file, as its bytes.
    static QByteArray databaseOf(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QByteArray data;
        if (expandContainer(f.readAll(), data) != ContainerStatus::Ok) return {};
        return data;
    }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    QString saved(const QString& name) {
        ui().answerFile(path(name + ".mes"));
        click("Command3");
        const QDir dir(QDir(folder()).filePath("files"));
        const QStringList found = dir.entryList({name + "_*.mes"}, QDir::Files);
        return found.size() == 1 ? dir.filePath(found[0]) : QString();
    }

private:
    std::unique_ptr<test::SimWindow> sim_;
};

TEST_P(NotesLineBreaks, TypedLinesPrintAndAreStoredWithCrLf) {
    click("Command6");  // a plot to print and save
    ASSERT_TRUE(w().control("Command3")->isEnabled());
    notes()->setFocus();
    QTest::keyClick(notes(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(notes(), "Bench A");
    QTest::keyClick(notes(), Qt::Key_Return);
    QTest::keyClicks(notes(), "probe 2 on CH2");

    const QStringList expected{"Notes:", "Bench A", "probe 2 on CH2"};
    EXPECT_EQ(printedNotes(), expected);

    const QString file = saved("bench");
    ASSERT_FALSE(file.isEmpty()) << test::reportedText(ui()).toStdString();
    const QByteArray db = databaseOf(file);
    ASSERT_FALSE(db.isEmpty());
    EXPECT_TRUE(db.contains("Bench A\r\nprobe 2 on CH2")) << "the notes are not stored with CR LF";
    EXPECT_FALSE(db.contains("Bench A\nprobe 2 on CH2"));
    EXPECT_FALSE(db.contains("Bench Aprobe 2 on CH2"));

    // Loaded back, the notes show as the same two lines, print as them and
    // are saved again with CR LF.
    notes()->setPlainText("-");
    ui().answerFile(file);
    click("Command1");
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(notes()->document()->blockCount(), 2);
    EXPECT_EQ(notes()->document()->findBlockByNumber(0).text(), "Bench A");
    EXPECT_EQ(notes()->document()->findBlockByNumber(1).text(), "probe 2 on CH2");
    EXPECT_EQ(printedNotes(), expected);
    const QString again = saved("again");
    ASSERT_FALSE(again.isEmpty());
    EXPECT_TRUE(databaseOf(again).contains("Bench A\r\nprobe 2 on CH2"));
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Models, NotesLineBreaks, ::testing::Values(ModelId::QVDarvo, ModelId::QVBorla_2),
                         test::modelName);

}  // namespace
}  // namespace trevio
