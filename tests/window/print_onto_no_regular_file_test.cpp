// The Print button of the instrument window and of its FFT window with no
// printer set up, each PDF file's name typed into Qt's own file dialog. Onto
// a FIFO, a link to a FIFO and (when the test runs as root) a link to a
// character device node in the test's folder the replace question comes as
// for any existing file; then the print is refused in one box that names the
// file and one log entry, the link and the node stay as they were, and
// nothing waits on the FIFO or is written into it. A link to a regular file
// is printed where it leads; a link to a file not there yet and a new name
// are created. An older PDF file is replaced whole and keeps its
// permissions; a print onto a full disk, or while the temporary folder is
// full, leaves it as it was. A print to a file that the printer set-up
// chose takes the same road.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <memory>
#include <optional>
#include <ostream>

#include <sys/stat.h>

#include "core/ErrorLog.h"
#include "core/Global.h"
#include "core/UiServices.h"
#include "fft/frmFFTchart.h"
#include "support/ErrorLogFile.h"
#include "support/FileDialogDriver.h"
#include "support/FileSystems.h"
#include "support/PdfPages.h"
#include "support/SaveTargets.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"
#include "workspace/Framework.h"

namespace trevio {
namespace {

using test::SaveTarget;

constexpr int kSlot = 5;

// A window that prints: the form whose trap reports the print's failure.
struct Road {
    const char* name;
    const char* form;
};

const Road kRoads[] = {
    {"InstrumentWindow", "frmQVDarvo"},
    {"FftWindow", "frmFFTchart"},
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

// Whether bytes are a whole PDF file: its header first, its end mark last.
bool wholePdf(const QByteArray& bytes) { return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF"); }

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class PrintOntoNoRegularFile : public test::WorkspaceWindowTest, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openTwoChannelWindow(kSlot, 1000));
        QDir(folder()).mkpath("files");
        if (fftRoad()) {
            click("Command14");
            ASSERT_NE(fft(), nullptr);
            ASSERT_TRUE(fft()->boFftComputed);
        }
        savedPrinter_ = programPrinter();
        setProgramPrinter(nullptr);
        ui().clear();
        test::clearErrorLog();
        ui().showFileDialogs(true);
    }
    void TearDown() override {
        ui().showFileDialogs(false);
        setProgramPrinter(savedPrinter_);
        WorkspaceWindowTest::TearDown();
    }
    bool fftRoad() const { return GetParam().form == std::string("frmFFTchart"); }
    frmFFTchart* fft() { return qobject_cast<frmFFTchart*>(g().InstrumentList[kSlot].FftWindowSlot.oWindow.data()); }
    // The road's Print button, pressed.
    void print() {
        QPushButton* button = fftRoad() ? fft()->Command8 : w().control<QPushButton>(QStringLiteral("Command8"));
        ASSERT_TRUE(button && button->isEnabled());
        button->click();
        QApplication::processEvents();
    }
    // The print, the PDF file's name typed into the file dialog.
    test::DialogRun printAs(const QString& path) {
        return test::driveFileDialog([this] { print(); }, path, QStringLiteral("pdf"));
    }
    QString pdf(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    QStringList boxes() { return ui().messageTexts(); }
    // The replace question for an existing name, answered Yes.
    QStringList replaceAsked(const QString& path) {
        if (!QFileInfo::exists(path)) return {};
        ui().answerMessage(vbYes);
        return {"\"" + path + "\" already exists.\nDo you want to replace it?"};
    }
    // The refusal of a file that is no regular file: the box and the entry.
    void expectRefused(const QStringList& asked, const SaveTarget& t) {
        EXPECT_EQ(boxes(), asked + QStringList{"This is not a regular file:\n" + t.path() +
                                               "\r\n\r\nError logged in File: " + errorLogPath()});
        const QStringList entries = test::errorLogEntries();
        ASSERT_EQ(entries.size(), 1) << test::errorLogText().toStdString();
        EXPECT_TRUE(entries[0].contains("\tError in procedure Command8_Click of Formular " +
                                        QLatin1String(GetParam().form) + " - Filename: "))
            << entries[0].toStdString();
        EXPECT_TRUE(entries[0].contains("\t75 -> This is not a regular file: " + t.path() + "\t"))
            << entries[0].toStdString();
    }

    QPrinter* savedPrinter_ = nullptr;
};

TEST_P(PrintOntoNoRegularFile, IsRefusedInOneBoxAndLeavesTheFileAsItWas) {
    for (const SaveTarget::Kind kind : SaveTarget::kinds()) {
        SaveTarget t(kind, pdf(SaveTarget::tagOf(kind) + ".pdf"));
        SCOPED_TRACE(t.what());
        ui().clear();
        test::clearErrorLog();
        const QStringList asked = replaceAsked(t.path());
        const test::DialogRun run = printAs(t.path());
        ASSERT_TRUE(run.shown);
        EXPECT_FALSE(run.stayedOpen);
        EXPECT_TRUE(run.otherBoxes.isEmpty()) << run.otherBoxes.join('\n').toStdString();
        if (t.refused()) {
            expectRefused(asked, t);
            EXPECT_TRUE(t.unchanged());
            // Nothing came into the FIFO (of what came, its start tells).
            EXPECT_EQ(t.arrived().left(8), QByteArray());
        } else {
            EXPECT_EQ(boxes(), asked);
            EXPECT_FALSE(test::errorLogExists()) << test::errorLogText().toStdString();
            EXPECT_TRUE(t.linkKept());
            EXPECT_TRUE(wholePdf(t.written())) << t.written().left(40).toStdString();
            EXPECT_FALSE(pdfPages(t.behind()).empty());
        }
        EXPECT_EQ(test::partialFiles(pdf(QString())), QStringList());
        EXPECT_FALSE(ui().busy());
    }
}

// A print to a file that the printer set-up chose (a printer with an output
// file and no printer name) goes the same road, without a file dialog, and
// the printer keeps its file.
TEST_P(PrintOntoNoRegularFile, ThePrinterSetUpsFileTakesTheSameRoad) {
    QPrinter toFile(QPrinter::HighResolution);
    toFile.setOutputFormat(QPrinter::PdfFormat);
    setProgramPrinter(&toFile);
    for (const SaveTarget::Kind kind : SaveTarget::kinds()) {
        SaveTarget t(kind, pdf("setup-" + SaveTarget::tagOf(kind) + ".pdf"));
        SCOPED_TRACE(t.what());
        toFile.setOutputFileName(t.path());
        ui().clear();
        test::clearErrorLog();
        print();
        EXPECT_EQ(toFile.outputFileName(), t.path());
        if (t.refused()) {
            expectRefused({}, t);
            EXPECT_TRUE(t.unchanged());
            EXPECT_EQ(t.arrived().left(8), QByteArray());
        } else {
            EXPECT_EQ(boxes(), QStringList());
            EXPECT_TRUE(t.linkKept());
            EXPECT_TRUE(wholePdf(t.written())) << t.written().left(40).toStdString();
        }
        EXPECT_EQ(test::partialFiles(pdf(QString())), QStringList());
    }
}

// An older PDF file, larger than the new one, is replaced as a whole: the
// new file alone, nothing of the older one's end, and the older file's
// permissions.
TEST_P(PrintOntoNoRegularFile, AnOlderPdfIsReplacedWholeAndKeepsItsPermissions) {
    const QString path = pdf("older.pdf");
    const QByteArray older = "%PDF-1.4\n" + QByteArray(4 << 20, 'o') + "\nolder end\n%%EOF\n";
    test::writeFileBytes(path, older);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QStringList asked = replaceAsked(path);
    ASSERT_TRUE(printAs(path).shown);
    EXPECT_EQ(boxes(), asked);
    const QByteArray now = test::readFileBytes(path);
    EXPECT_TRUE(wholePdf(now)) << now.left(40).toStdString();
    EXPECT_LT(now.size(), older.size());
    EXPECT_FALSE(now.contains("older end"));
    EXPECT_FALSE(pdfPages(path).empty());
    EXPECT_EQ(modeOf(path), mode_t(0640));
    EXPECT_EQ(QDir(pdf(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{"older.pdf"});
}

// A print that fails on its way leaves the older file byte for byte and
// nothing beside it, in one box: the disk of the file is full, or the
// temporary folder the printer writes into. With room again the print
// replaces the file.
TEST_P(PrintOntoNoRegularFile, AFailedPrintLeavesTheOlderFileAsItWas) {
    const QByteArray older = "%PDF-1.4\nan older print\n%%EOF\n";
    for (const bool tempFull : {false, true}) {
        SCOPED_TRACE(tempFull ? "the temporary folder full" : "the file's disk full");
        test::SmallDisk disk(QDir(folder()).filePath(tempFull ? "tmp" : "disk"), 1024);
        if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
        std::optional<test::TempFolderOfTest> temp;
        if (tempFull) temp.emplace(disk.path(QString()));
        const QString path = tempFull ? pdf("kept.pdf") : disk.path("kept.pdf");
        test::writeFileBytes(path, older);
        const QDir beside = QFileInfo(path).absoluteDir();
        const QStringList before = beside.entryList(QDir::Files | QDir::Hidden);
        for (const qint64 room : {qint64(0), qint64(4096)}) {
            SCOPED_TRACE(room);
            disk.fill(room);
            ui().clear();
            test::clearErrorLog();
            const QStringList asked = replaceAsked(path);
            ASSERT_TRUE(printAs(path).shown);
            disk.unfill();
            EXPECT_EQ(test::readFileBytes(path), older);
            EXPECT_EQ(beside.entryList(QDir::Files | QDir::Hidden), before);
            if (temp) { EXPECT_EQ(temp->copies(), QStringList()); }
            const QStringList shown = boxes();
            ASSERT_EQ(shown.size(), asked.size() + 1) << shown.join('\n').toStdString();
            const QString told = tempFull ? "61 -> The temporary folder \"" + disk.path("trevio-")
                                          : "61 -> Disk full: " + path;
            EXPECT_TRUE(shown.last().startsWith(told)) << shown.last().toStdString();
            if (tempFull) {
                EXPECT_TRUE(shown.last().contains("\" is full: \"" + path + "\" could not be saved."))
                    << shown.last().toStdString();
            }
            EXPECT_EQ(test::errorLogEntries().size(), 1) << test::errorLogText().toStdString();
        }
        ui().clear();
        const QStringList asked = replaceAsked(path);
        ASSERT_TRUE(printAs(path).shown);
        EXPECT_EQ(boxes(), asked);
        EXPECT_TRUE(wholePdf(test::readFileBytes(path)));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, PrintOntoNoRegularFile, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trevio
