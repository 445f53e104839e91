// The Save and Load buttons of every instrument window: a
// measurement read from the simulated instrument is saved, then loaded into
// another window; file names get the model suffix; refused files leave the
// window as it was and say why; a measurement whose data rows are stored in
// another order than their sample index loads in index order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <map>
#include <memory>
#include <zlib.h>

#include "core/Global.h"
#include "support/ErrorLogFile.h"
#include "support/FileDialogDriver.h"
#include "support/HostileFiles.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "display/plot/PlotPicture.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

// The container's parts as the file holds them: the stored length (a
// little-endian 32-bit integer, the uncompressed length minus one) and the
// zlib stream, expanded.
struct Unpacked {
    // Stays false for input of four bytes or fewer and for a stream that does not expand to
    // exactly storedLength + 1 bytes.
    bool ok = false;
    int32_t storedLength = 0;
    QByteArray data;
};
// Takes a saved file apart without the program's own reader, so a fault shared by the program's
// saving and loading would still show here.
Unpacked unpack(const QByteArray& file) {
    Unpacked u;
    if (file.size() <= 4) return u;
    const auto* b = reinterpret_cast<const unsigned char*>(file.constData());
    // Each byte is widened to unsigned before its shift, so a byte above 0x7F does not spread its
    // sign over the higher ones. The bytes FF 0F 00 00 give 4095, which stands for 4096 bytes of
    // data.
    u.storedLength = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    u.data.resize(u.storedLength + 1);
    // n goes in as the room available and comes back as the number of bytes written. A stream that
    // expands without error but falls short of the stored length is caught by comparing n with the
    // buffer size.
    uLongf n = uLongf(u.data.size());
    u.ok = uncompress(reinterpret_cast<Bytef*>(u.data.data()), &n, b + 4, uLong(file.size() - 4)) == Z_OK &&
           n == uLongf(u.data.size());
    return u;
}
// The reverse of unpack: wraps arbitrary bytes in a valid container, so a test can get past the
// length and zlib checks and have the content itself refused. The data must not be empty, as the
// stored length is its size minus one.
QByteArray pack(const QByteArray& data) {
    QByteArray out(4, '\0');
    const int32_t len = int32_t(data.size() - 1);
    // Lowest byte first, whatever the byte order of the host. For 4096 bytes of data len is 4095,
    // stored as FF 0F 00 00.
    for (int i = 0; i < 4; ++i) out[i] = char((len >> (8 * i)) & 0xFF);
    // compressBound gives the largest size the stream can reach. compress then replaces n with the
    // size really used, and the resize below cuts off the unused tail, which would otherwise end
    // up in the file.
    uLongf n = compressBound(uLong(data.size()));
    QByteArray z(qsizetype(n), '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()));
    z.resize(qsizetype(n));
    return out + z;
}

// Runs against one model per parameter. The first window takes slot 4 of the instrument list and
// the second, made on demand, slot 5; the tests look up InstrumentList[4] and [5] by these
// numbers, so they must change together.
class WindowFilesTest : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        first_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), 4, folder());
        ASSERT_TRUE(first_->ready());
        // Switched on in the simulated instrument before a test reads it, so that the measurement
        // holds both channels and the sum; the row order test relies on channel B having as many
        // samples as channel A.
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT", ":ADD:STAT"}) first_->engine().setSetting(key, "ON");
        // path() points into this folder, and the tests write files of their own there as well as
        // saving through the window.
        QDir(folder()).mkpath("files");
    }
    // The windows go before the base class takes down the environment they run in, the later one
    // first.
    void TearDown() override {
        second_.reset();
        first_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return first_->window(); }
    // Made on the first call and kept until TearDown, so tests that need one window do not start a
    // second instrument. Later calls in the same test return the same window with whatever state
    // it has by then.
    InstrumentWindow& other() {
        if (!second_) {
            // Its instrument on a COM port of its own: the first one's
            // terminal keeps COM port 2.
            second_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), 5, folder(), 3);
            // EXPECT rather than ASSERT: the fatal form returns without a value and does not
            // compile in a function that returns a reference.
            EXPECT_TRUE(second_->ready());
        }
        return second_->window();
    }
    // The model name each window puts into the names of its files.
    QString tag() const {
        // Models of the second series are written with a hyphen here, although their enumerators
        // have an underscore. A model added to the suite needs an entry, as at() throws for one
        // that is not in the map.
        static const std::map<ModelId, QString> names{
            {ModelId::QVDarvo, "QVDarvo"},     {ModelId::QVFosca, "QVFosca"},     {ModelId::QVBorla, "QVBorla"},
            {ModelId::QVDarvo_2, "QVDarvo-2"}, {ModelId::QVBorla_2, "QVBorla-2"}, {ModelId::QVArlen_2, "QVArlen-2"},
            {ModelId::QVCendo_2, "QVCendo-2"}, {ModelId::QVElsin_2, "QVElsin-2"}};
        return names.at(GetParam());
    }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    // The button is found by its object name. Events are processed after the click so that work
    // the handler has posted to the event loop is done before the test looks at the result.
    void click(InstrumentWindow& window, const char* button) {
        window.control<QPushButton>(QString::fromLatin1(button))->click();
        QApplication::processEvents();
    }
    // Fills the window's settings and traces from the simulated instrument. The tests call it
    // first, so that there is something to save.
    void readScope() { click(w(), "Command6"); }
    // The answer is queued before the click because the click handler itself asks for the file. An
    // empty name stands for a cancelled dialog.
    void save(InstrumentWindow& window, const QString& chosen) {
        ui().answerFile(chosen);
        click(window, "Command3");
    }
    void load(InstrumentWindow& window, const QString& chosen) {
        ui().answerFile(chosen);
        click(window, "Command1");
    }
    QPlainTextEdit* notes(InstrumentWindow& window) { return window.findChild<QPlainTextEdit*>("TxtBoxNotes"); }

    std::unique_ptr<test::SimWindow> first_, second_;
};

TEST_P(WindowFilesTest, SavedMeasurementLoadsIntoAnotherWindow) {
    readScope();
    // Fatal, because an empty measurement would let the comparisons of counts and samples further
    // down pass without proving anything.
    ASSERT_GT(w().settings().lSignal_A_Datencount, 0);
    notes(w())->setPlainText("notes of the run");
    save(w(), path("run1.mes"));
    const QString written = path("run1_" + tag() + ".mes");
    ASSERT_TRUE(QFile::exists(written)) << test::reportedText(ui()).toStdString();
    // The name as chosen, without the suffix, must not appear beside the suffixed file.
    EXPECT_FALSE(QFile::exists(path("run1.mes")));
    EXPECT_TRUE(w().windowTitle().endsWith("  " + written)) << w().windowTitle().toStdString();
    EXPECT_EQ(g().InstrumentList[4].sFilePath, written);

    const Unpacked u = unpack(test::readFileBytes(written));
    ASSERT_TRUE(u.ok);
    // The length 16 is given so that the closing zero byte, which is part of the SQLite file
    // header, is compared too.
    EXPECT_TRUE(u.data.startsWith(QByteArray("SQLite format 3\0", 16)));

    InstrumentWindow& v = other();
    load(v, written);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(notes(v)->toPlainText(), "notes of the run");
    EXPECT_EQ(v.settings().lSignal_A_Datencount, w().settings().lSignal_A_Datencount);
    EXPECT_EQ(v.settings().dTimebase_A, w().settings().dTimebase_A);
    EXPECT_EQ(v.settings().sTrigger_A_Mode, w().settings().sTrigger_A_Mode);
    EXPECT_EQ(v.settings().boFFTOn, w().settings().boFFTOn);
    EXPECT_EQ(v.settings().dHorizontal_Holdoff, w().settings().dHorizontal_Holdoff);
    EXPECT_EQ(v.settings().sTrigger_B_Slope, w().settings().sTrigger_B_Slope);
    EXPECT_EQ(v.settings().dTrigger_B_Level, w().settings().dTrigger_B_Level);
    // The loaded values count as the window's own: its controls show them.
    for (const char* list : {"cbProbeA", "cbTimeDivA"})
        EXPECT_EQ(v.control<QComboBox>(QString::fromLatin1(list))->currentText(),
                  w().control<QComboBox>(QString::fromLatin1(list))->currentText())
            << list;
    EXPECT_EQ(v.control<QLineEdit>("txtch1YposValue")->text(), w().control<QLineEdit>("txtch1YposValue")->text());
    // Two empty fields would also have passed the comparison above.
    EXPECT_FALSE(v.control<QLineEdit>("txtch1YposValue")->text().isEmpty());
    if (GetParam() == ModelId::QVArlen_2 || GetParam() == ModelId::QVCendo_2 || GetParam() == ModelId::QVElsin_2) {
        // The simulated instrument's magnifier is on and trigger B falls.
        EXPECT_TRUE(v.settings().boHorizontal_MagnifyOn);
        EXPECT_EQ(v.settings().sTrigger_B_Slope, "NEG");
        EXPECT_NE(v.settings().dHorizontal_Holdoff, 0.0);
    }
    const auto& a = w().parts().traces().iInstData_Signal_A;
    const auto& b = v.parts().traces().iInstData_Signal_A;
    const int32_t n = w().settings().lSignal_A_Datencount;
    // The count is the highest sample index, so the samples run from 0 to n and there are n + 1 of
    // them. This check also keeps std::equal from reading past the end of b.
    ASSERT_GT(b.size(), size_t(n));
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + n + 1, b.begin()));
    EXPECT_TRUE(v.windowTitle().endsWith("  " + written));
    EXPECT_TRUE(v.control("Command3")->isEnabled());
    EXPECT_TRUE(v.control("Command7")->isEnabled());
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(ui().busy());
}

// A .set file brings back the settings but no traces, so both painted flags stay false, while
// Command7 is enabled and the file is entered in the instrument list as it is for a measurement.
TEST_P(WindowFilesTest, SettingsFileShowsTheSettingsOnlyView) {
    readScope();
    save(w(), path("s.set"));
    const QString written = path("s_" + tag() + ".set");
    ASSERT_TRUE(QFile::exists(written)) << test::reportedText(ui()).toStdString();
    InstrumentWindow& v = other();
    load(v, written);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(v.settings().dTimebase_A, w().settings().dTimebase_A);
    EXPECT_FALSE(v.boSignalPainted);
    EXPECT_FALSE(v.boGraphPainted);
    EXPECT_TRUE(v.control("Command7")->isEnabled());
    EXPECT_EQ(g().InstrumentList[5].sFilePath, written);
}

TEST_P(WindowFilesTest, TheModelSuffixGoesIntoTheFileName) {
    readScope();
    // A folder whose own name ends in .mes: the suffix has to go into the file name behind it and
    // leave the folder name as it is.
    QDir(folder()).mkpath("files/m.mes");
    const QString suffixed = "_" + tag();
    struct Case {
        QString chosen;
        QString written;  // empty: "Bad filename or filetype" and nothing written
    };
    // For QVDarvo the third case chooses Run1_qvdarvo_old.MES and expects Run1_QVDarvo.mes: the
    // suffix is recognised in any case, what follows it is dropped and the extension becomes lower
    // case. The second case chooses the file the first has just written and expects no question.
    // The names x.times and data.xmes contain "mes" without having the type .mes, so they must be
    // refused.
    const std::vector<Case> cases{
        {"run1.mes", "run1" + suffixed + ".mes"},
        {"run1" + suffixed + ".mes", "run1" + suffixed + ".mes"},
        {"Run1" + suffixed.toLower() + "_old.MES", "Run1" + suffixed + ".mes"},
        {"m.mes/a.mes", "m.mes/a" + suffixed + ".mes"},
        {"X.SET", "X" + suffixed + ".set"},
        {"x.times", ""},
        {"data.xmes", ""},
        {"notes.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // Forgets the dialogs and messages of the case before, so that the count of one message
        // below belongs to this case alone.
        ui().clear();
        const QString before = w().windowTitle();
        save(w(), path(c.chosen));
        if (c.written.isEmpty()) {
            ASSERT_EQ(ui().messages().size(), 1);
            EXPECT_EQ(ui().messages()[0].text, "Bad filename or filetype");
            EXPECT_EQ(ui().messages()[0].title, "Save measurements / settings");
            EXPECT_EQ(w().windowTitle(), before);
        } else {
            EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
            EXPECT_TRUE(QFile::exists(path(c.written)));
        }
    }
    EXPECT_FALSE(QFile::exists(path("x.times")));
    EXPECT_FALSE(QFile::exists(path("data.xmes")));
}

// The user chooses r.mes, which does not exist, so a file dialog has no reason to warn; the suffix
// then leads to a file that does. The window has to ask by itself, keep the old bytes after No and
// write a readable container after Yes.
TEST_P(WindowFilesTest, ReplacingAFileTheSuffixLedToIsAsked) {
    readScope();
    const QString target = path("r_" + tag() + ".mes");
    test::writeFileBytes(target, "older file");
    ui().answerMessage(vbNo);
    save(w(), path("r.mes"));
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_EQ(ui().messages()[0].style, vbYesNo | vbQuestion);
    EXPECT_EQ(test::readFileBytes(target), "older file");
    ui().answerMessage(vbYes);
    save(w(), path("r.mes"));
    EXPECT_TRUE(unpack(test::readFileBytes(target)).ok);
}

TEST_P(WindowFilesTest, RefusedFilesLeaveTheWindowAsItWas) {
    readScope();
    save(w(), path("good.mes"));
    const QByteArray good = test::readFileBytes(path("good_" + tag() + ".mes"));
    const Unpacked u = unpack(good);
    ASSERT_TRUE(u.ok);
    struct Case {
        const char* what;
        QByteArray bytes;
        // Looked for both in the messages shown and in the error log.
        QString shown;  // a text of the message shown or logged
    };
    const QString kDamaged = "The file is damaged or is not a measurement file that this program can read";
    // Each case breaks at another stage. The first keeps a valid length in front of bytes that are
    // no zlib stream, the second has a true start but ends half way, the third expands correctly
    // to 4096 bytes that are no SQLite file, and the last is too short even for the length.
    const std::vector<Case> cases{
        {"a damaged container", good.left(4) + QByteArray(good.size() - 4, 'x'), kDamaged},
        {"a cut stream", good.left(good.size() / 2), kDamaged},
        {"no database", pack(QByteArray(4096, 'q')), kDamaged},
        {"an empty file", QByteArray(), kDamaged},
    };
    InstrumentWindow& v = other();
    // A copy, so the loads that follow cannot alter the values they are compared with.
    const SettingsRecord before = v.settings();
    const QString caption = v.windowTitle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui().clear();
        test::clearErrorLog();
        // The spaces are replaced in the bare name before path() puts the folder in front, so a
        // space in the folder's own path is kept. The first case gives
        // bad_a_damaged_container.mes.
        const QString file = path(QString("bad_%1.mes").arg(c.what).replace(' ', '_'));
        test::writeFileBytes(file, c.bytes);
        load(v, file);
        EXPECT_TRUE(test::loggedOrShown(ui(), c.shown)) << test::reportedText(ui()).toStdString();
        EXPECT_EQ(v.windowTitle(), caption);
        EXPECT_EQ(v.settings().dTimebase_A, before.dTimebase_A);
        EXPECT_EQ(v.settings().lSignal_A_Datencount, before.lSignal_A_Datencount);
        // This window has not loaded or saved anything yet, so its entry must still be empty after
        // the refusal.
        EXPECT_EQ(g().InstrumentList[5].sFilePath, QString());
        EXPECT_FALSE(g().boCommBusy);
    }
}

TEST_P(WindowFilesTest, AFailedSaveLeavesTheOldFile) {
    readScope();
    const QString target = path("keep_" + tag() + ".mes");
    // The target already carries the suffix, so it is written under exactly this name, and the
    // later save from the other window aims at the same file.
    save(w(), target);
    const QByteArray old = test::readFileBytes(target);
    ASSERT_FALSE(old.isEmpty());
    const QString caption = w().windowTitle();
    // A window whose temporary folder is not made yet.
    InstrumentWindow& v = other();
    // The second window needs a measurement of its own, so that its save fails for want of the
    // temporary folder and not for want of data.
    click(v, "Command6");
    // qgetenv returns a null array for a variable that is not set, which differs from one set to
    // an empty value; the restoring line below uses this to choose between unsetting and setting
    // it.
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QDir(folder()).filePath("no/such/folder").toLocal8Bit());
    save(v, target);
    // Put back before the checks, so that whatever needs a temporary folder from here on, in this
    // test or a later one of the same process, finds the usual one.
    if (tmp.isNull()) qunsetenv("TMPDIR"); else qputenv("TMPDIR", tmp);
    EXPECT_TRUE(test::loggedOrShown(ui(), "Error in procedure Command3_Click"))
        << test::reportedText(ui()).toStdString() << "/" << test::errorLogText().toStdString();
    EXPECT_EQ(test::readFileBytes(target), old);
    EXPECT_EQ(g().InstrumentList[5].sFilePath, QString());
    EXPECT_EQ(w().windowTitle(), caption);
}

TEST_P(WindowFilesTest, TableAndBitmapLeaveCaptionAndPathAlone) {
    readScope();
    const QString caption = w().windowTitle();
    // The upper-case type is accepted and written in lower case, as the name expected below shows.
    save(w(), path("X.CSV"));
    const QString csv = path("X_" + tag() + ".csv");
    ASSERT_TRUE(QFile::exists(csv)) << test::reportedText(ui()).toStdString();
    const QByteArray table = test::readFileBytes(csv);
    EXPECT_TRUE(table.startsWith("Time,CH A,CH B,")) << table.left(40).toStdString();
    const int32_t n = w().settings().lSignal_A_Datencount;
    // The line end of the header row is counted too: for a count of 10 the file holds eleven line
    // ends.
    EXPECT_EQ(table.count("\r\n"), n + 1);
    save(w(), path("plot.bmp"));
    const QString bmp = path("plot_" + tag() + ".bmp");
    ASSERT_TRUE(QFile::exists(bmp));
    EXPECT_TRUE(test::readFileBytes(bmp).startsWith("BM"));
    QImage decoded(bmp);
    ASSERT_FALSE(decoded.isNull());
    // QImage compares the pixel format as well as the pixels, and the decoded bitmap need not have
    // the format of the plot's picture. Both are brought to RGB888 so that the colours alone
    // decide.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB888),
              w().plot()->picture().convertToFormat(QImage::Format_RGB888));
    // Unlike .mes and .set files, an exported table or bitmap does not become the window's current
    // file.
    EXPECT_EQ(w().windowTitle(), caption);
    EXPECT_EQ(g().InstrumentList[4].sFilePath, QString());
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
}

TEST_P(WindowFilesTest, FileCommandsRunWhileAnotherWindowIsBusy) {
    readScope();
    // Another window's instrument action holds the program's busy flag: the
    // file commands of this window show their dialogs all the same.
    g().boCommBusy = true;
    // Cancelling both dialogs keeps the test to the one question of whether they open at all;
    // nothing is saved or loaded.
    ui().answerFile(QString());
    click(w(), "Command3");
    ui().answerFile(QString());
    click(w(), "Command1");
    ASSERT_EQ(ui().shown().size(), 2);
    EXPECT_EQ(ui().shown()[0].kind, RecordedDialog::SaveFile);
    EXPECT_EQ(ui().shown()[1].kind, RecordedDialog::OpenFile);
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_TRUE(g().boCommBusy);  // the flag stays the other action's
    g().boCommBusy = false;
    ui().clear();
    // A cancelled dialog changes nothing and leaves the flag clear.
    const QString caption = w().windowTitle();
    ui().answerFile(QString());
    click(w(), "Command1");
    EXPECT_EQ(ui().shown().size(), 1);
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_EQ(w().windowTitle(), caption);
    EXPECT_FALSE(g().boCommBusy);
}

TEST_P(WindowFilesTest, DialogsOfferTheModelsFileTypes) {
    const bool arlenDesign = GetParam() == ModelId::QVArlen_2 || GetParam() == ModelId::QVCendo_2 ||
                             GetParam() == ModelId::QVElsin_2;
    readScope();
    ui().answerFile(QString());
    click(w(), "Command3");
    ui().answerFile(QString());
    click(w(), "Command1");
    ASSERT_EQ(ui().shown().size(), 2);
    EXPECT_EQ(ui().shown()[0].kind, RecordedDialog::SaveFile);
    EXPECT_EQ(ui().shown()[0].title, "Save measurements / settings");
    EXPECT_EQ(ui().shown()[1].kind, RecordedDialog::OpenFile);
    EXPECT_EQ(ui().shown()[1].title, "Load measurements / settings");
    // The filter texts are compared to the letter, uneven spaces included, so any change to the
    // program's texts must be repeated here. The windows of this design offer settings files
    // alone.
    if (arlenDesign) {
        EXPECT_EQ(ui().shown()[0].filter, "Settings (*.set) | *.set");
        EXPECT_EQ(ui().shown()[1].filter, "Settings (*.set) | *.set");
    } else {
        EXPECT_EQ(ui().shown()[0].filter, "Measurements (*.mes) | *.mes | Settings (*.set) | *.set  | Table  (*.csv) | "
                                          "*.csv | Bitmap (*.bmp) | *.bmp");
        EXPECT_EQ(ui().shown()[1].filter, "Measurements (*.mes) | *.mes | Settings (*.set) | *.set");
    }
    EXPECT_FALSE(g().boCommBusy);
}

// The data table stored again, its rows in the order of the SQL expression.
QStringList storedBy(const QString& order) {
    // The rows are sorted into a helper table, the original is emptied and then refilled in the
    // helper's row order. Emptying data instead of dropping it keeps its own column definitions,
    // which a table made by CREATE TABLE AS would not carry over in full.
    return {"CREATE TABLE d2 AS SELECT * FROM data ORDER BY " + order, "DELETE FROM data",
            "INSERT INTO data SELECT * FROM d2 ORDER BY rowid", "DROP TABLE d2"};
}

// Rows stored out of their index order, as another program or an edit by
// hand may leave them, chosen in Qt's own file dialog: the row of lIndex i
// still feeds sample i, as the rows stored in order do.
TEST_P(WindowFilesTest, RowsStoredOutOfOrderLoadInTheirIndexOrder) {
    if (GetParam() == ModelId::QVArlen_2 || GetParam() == ModelId::QVCendo_2 || GetParam() == ModelId::QVElsin_2)
        GTEST_SKIP() << "the windows of this design save and load settings alone";
    readScope();
    const int32_t count = w().settings().lSignal_A_Datencount;
    // Leaves room for the swap in the middle: with a count of 11, k is 5 and k1 is 6, both real
    // indexes and neither the first nor the last.
    ASSERT_GT(count, 10);
    ASSERT_EQ(w().settings().lSignal_B_Datencount, count);
    // From here on the real file dialog opens and driveFileDialog operates it, in place of the
    // queued answers the other tests use.
    ui().showFileDialogs(true);
    ASSERT_TRUE(test::driveFileDialog([this] { click(w(), "Command3"); }, path("source.mes"), "mes").shown);
    const QString source = path("source_" + tag() + ".mes");
    ASSERT_TRUE(QFile::exists(source)) << test::reportedText(ui()).toStdString();

    // The samples the edited files hold in channels 1 and 2: a value of its
    // own for each index, rising within each pair of samples (2k, 2k + 1),
    // which a min/max record shows as they are.
    const auto sampleA = [](int i) { return i % 16000 - 8000; };
    const auto sampleB = [](int i) { return (2 * i) % 16000 - 7999; };
    // The same formulas as the two functions above, and they must stay in step with them. Rows
    // without a sample keep their NULL, so the number of samples does not change.
    const QStringList samples{
        "UPDATE data SET iInstData_Signal_A = lIndex % 16000 - 8000 WHERE iInstData_Signal_A IS NOT NULL",
        "UPDATE data SET iInstData_Signal_B = (2 * lIndex) % 16000 - 7999 WHERE iInstData_Signal_B IS NOT NULL"};
    const QString k = QString::number(count / 2), k1 = QString::number(count / 2 + 1);
    struct Case {
        const char* what;
        QStringList sql;
    };
    // The unsorted source is loaded first as the control. In the third case the comparison lIndex
    // = 0 yields 1 for row 0 and 0 for the others, which sends that row to the end; in the fourth
    // the CASE gives k and k + 1 each other's sort key.
    const Case cases[] = {
        {"in order", {}},
        {"in reverse", storedBy("lIndex DESC")},
        {"the first row stored last", storedBy("lIndex = 0, lIndex")},
        {"two rows in the middle swapped",
         storedBy(QString("CASE lIndex WHEN %1 THEN %2 WHEN %2 THEN %1 ELSE lIndex END").arg(k, k1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QString("rows %1.mes").arg(c.what).replace(' ', '_'));
        // QFile::copy refuses to overwrite, so a file left under this name would make it fail.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(source, file));
        // The samples are set before the rows are reordered, so each row takes its value along
        // with its lIndex.
        test::editContainedDatabase(file, samples + c.sql);
        ui().clear();
        ASSERT_TRUE(test::driveFileDialog([this] { click(w(), "Command1"); }, file, "mes").shown);
        ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        ASSERT_EQ(g().InstrumentList[4].sFilePath, file);
        ASSERT_EQ(w().settings().lSignal_A_Datencount, count);
        const auto& a = w().parts().traces().iInstData_Signal_A;
        const auto& b = w().parts().traces().iInstData_Signal_B;
        ASSERT_GT(a.size(), std::size_t(count));
        ASSERT_GT(b.size(), std::size_t(count));
        // Mismatches are counted and the first one remembered, so a wrong order gives one failure
        // line instead of one for each sample.
        int wrong = 0, first = -1;
        // Up to and including count, which is the highest index.
        for (int i = 0; i <= count; ++i) {
            if (a[std::size_t(i)] == sampleA(i) && b[std::size_t(i)] == sampleB(i)) continue;
            if (first < 0) first = i;
            ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "the first sample out of place: " << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, WindowFilesTest,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVFosca, ModelId::QVBorla, ModelId::QVDarvo_2,
                                           ModelId::QVBorla_2, ModelId::QVArlen_2, ModelId::QVCendo_2,
                                           ModelId::QVElsin_2),
                         test::modelName);

// The QVArlen_2 and QVCendo_2 windows load each other's files through their
// Load buttons; the QVElsin_2 window refuses both and stays as it was.
class DesignTagsTest : public test::TrevioTest {
protected:
    // Each window's instrument on a COM port of its own.
    std::unique_ptr<test::SimWindow> make(ModelId id, int slot, int comPort) {
        // The slot and the COM port are chosen by the caller, since a writer and a reader are open
        // at the same time and must not share either.
        auto sw = std::make_unique<test::SimWindow>(test::Interface::Serial, id, slot, folder(), comPort);
        EXPECT_TRUE(sw->ready());
        return sw;
    }
    // Serves both Load and Save; the answer is queued first because the click asks for the file.
    void press(InstrumentWindow& window, const char* button, const QString& chosen) {
        ui().answerFile(chosen);
        window.control<QPushButton>(QString::fromLatin1(button))->click();
        QApplication::processEvents();
    }
};

TEST_F(DesignTagsTest, ArlenAndCendoShareTheirFilesElsinRefusesThem) {
    QDir(folder()).mkpath("files");
    struct Case {
        ModelId writer;
        QString written;  // the file name the writer gives
        ModelId reader;
        bool loads;
    };
    // Arlen and Cendo are tried in both directions, and Elsin both as reader and as writer, so the
    // refusal is checked from either side.
    const std::vector<Case> cases{
        {ModelId::QVArlen_2, "a_QVArlen-2.mes", ModelId::QVCendo_2, true},
        {ModelId::QVCendo_2, "c_QVCendo-2.mes", ModelId::QVArlen_2, true},
        {ModelId::QVArlen_2, "a_QVArlen-2.set", ModelId::QVElsin_2, false},
        {ModelId::QVCendo_2, "c_QVCendo-2.mes", ModelId::QVElsin_2, false},
        {ModelId::QVElsin_2, "e_QVElsin-2.mes", ModelId::QVCendo_2, false},
        {ModelId::QVElsin_2, "e_QVElsin-2.set", ModelId::QVArlen_2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString() + " into " + model(c.reader).tag.toStdString());
        auto writer = make(c.writer, 4, 2);
        writer->window().control<QPushButton>("Command6")->click();
        QApplication::processEvents();
        const QString file = QDir(folder()).filePath("files/" + c.written);
        // Two cases write c_QVCendo-2.mes. Without the removal the second would meet the question
        // about replacing it, and an old file could pass for a new one in the check below.
        QFile::remove(file);
        // Rebuilds the name the user would choose from the expected one: a_QVArlen-2.mes gives
        // a.mes, and the writer has to add the suffix itself.
        press(writer->window(), "Command3", QDir(folder()).filePath("files/" + c.written.left(1) + "." + c.written.right(3)));
        ASSERT_TRUE(QFile::exists(file)) << test::reportedText(ui()).toStdString();
        auto reader = make(c.reader, 5, 3);
        ui().clear();
        test::clearErrorLog();
        InstrumentWindow& v = reader->window();
        const QString caption = v.windowTitle();
        // Taken before the load, to show that a refused file changed neither the settings nor the
        // sample count.
        const double timebase = v.settings().dTimebase_A;
        const int32_t count = v.settings().lSignal_A_Datencount;
        press(v, "Command1", file);
        if (c.loads) {
            EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
            EXPECT_EQ(v.settings().dTimebase_A, writer->window().settings().dTimebase_A);
            EXPECT_EQ(v.settings().dTrigger_B_Level, writer->window().settings().dTrigger_B_Level);
            EXPECT_EQ(v.settings().sTrigger_B_Slope, writer->window().settings().sTrigger_B_Slope);
            EXPECT_EQ(g().InstrumentList[5].sFilePath, file);
        } else {
            ASSERT_EQ(ui().messages().size(), 1);
            // The message names the design found in the file, written with an underscore. Files
            // from a QVArlen_2 window are reported as QVCendo_2 too, as the third case shows,
            // because the two share one tag.
            const QString tag = c.writer == ModelId::QVElsin_2 ? "QVElsin_2" : "QVCendo_2";
            EXPECT_EQ(ui().messages()[0].text, "This Module don't work with this instrument -> " + tag);
            EXPECT_EQ(ui().messages()[0].title, "Save measurements / settings");
            // The refusal is an answer to the user and not a program error, so it must be shown
            // without an entry in the log.
            EXPECT_TRUE(test::errorLogText().isEmpty());
            EXPECT_EQ(v.windowTitle(), caption);
            EXPECT_EQ(v.settings().dTimebase_A, timebase);
            EXPECT_EQ(v.settings().lSignal_A_Datencount, count);
            EXPECT_EQ(g().InstrumentList[5].sFilePath, QString());
        }
        EXPECT_FALSE(g().boCommBusy);
        // Both windows close before the next case opens new ones on the same slots and COM ports.
        reader.reset();
        writer.reset();
    }
}

}  // namespace
}  // namespace trevio
