// Load in the window of each of the eight models, with the file chosen in
// Qt's own file dialog: the path typed into the dialog's name box and
// Enter pressed. A file that is no measurement (a link to /dev/zero, a
// FIFO, a sparse giant, a container that expands past any measurement,
// another program's database, a damaged container) and a damaged measurement (an empty model
// tag, a negative sample count) each give one box, the window showing what
// it showed before; a good file chosen the same way loads.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

#include "core/Global.h"
#include "core/UiServices.h"
#include "support/ErrorLogFile.h"
#include "support/FileSystems.h"
#include "support/HostileFiles.h"
#include "support/ModelParams.h"
#include "support/ScriptedUi.h"
#include "support/SimWindow.h"
#include "support/WindowShown.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr int kSlot = 4;

// Message boxes as scripted (counted, answered by default), file dialogs
// the program's own Qt dialogs.
class RealFileDialogs : public ScriptedUi {
public:
    QString getOpenFileName(const FileDialogRequest& request) override {
        ++fileDialogs;
        return QtUiServices().getOpenFileName(request);
    }
    QString getSaveFileName(const FileDialogRequest& request) override {
        ++fileDialogs;
        return QtUiServices().getSaveFileName(request);
    }
    int fileDialogs = 0;
};

// Types a name into the next file dialog that opens and presses Enter; a
// dialog still open a while later is cancelled, so that a test never hangs.
class DialogTyper {
public:
    explicit DialogTyper(QString name) : name_(std::move(name)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    bool typed() const { return typed_; }
    bool cancelled() const { return cancelled_; }

private:
    void poll() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) return;
        // Typed again when a first press only took the dialog to the
        // name's folder and emptied the box.
        if (!typed_ || edit->text().isEmpty()) {
            typed_ = true;
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, name_);
        }
        // The name box's completer opens its list on the typed path once the
        // folder is read, and Return then picks from the list: Enter is
        // given with the list closed, again until the dialog takes the name.
        if (++waited_ % 20 != 0) return;
        if (waited_ > 250) {
            cancelled_ = true;
            dialog->reject();
            return;
        }
        if (edit->completer() && edit->completer()->popup()->isVisible()) edit->completer()->popup()->hide();
        // The dialog's Open or Save button, once it takes the typed name.
        auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* accept = nullptr;
        if (box) accept = box->button(dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                                      : QDialogButtonBox::Save);
        if (accept && accept->isEnabled()) QTest::mouseClick(accept, Qt::LeftButton);
        else QTest::keyClick(edit, Qt::Key_Return);
    }

    QString name_;
    QTimer timer_;
    bool typed_ = false, cancelled_ = false;
    int waited_ = 0;
};

class LoadThroughFileDialog : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        auto real = std::make_unique<RealFileDialogs>();
        ui_ = real.get();
        scripted_ = setUiServices(std::move(real));
        sw_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), kSlot, folder());
        ASSERT_TRUE(sw_->ready());
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT", ":ADD:STAT"}) sw_->engine().setSetting(key, "ON");
        QDir(folder()).mkpath("files");
    }
    void TearDown() override {
        sw_.reset();
        setUiServices(std::move(scripted_));
        ui_ = nullptr;
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sw_->window(); }
    RealFileDialogs& dialogs() { return *ui_; }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    void click(const char* button) {
        w().control<QPushButton>(QString::fromLatin1(button))->click();
        QApplication::processEvents();
    }
    // Clicks the button and answers its file dialog with the typed name;
    // whether the dialog took it (false: it stayed open and was cancelled).
    bool throughDialog(const char* button, const QString& typed, bool mayRefuse = false) {
        const int before = dialogs().fileDialogs;
        DialogTyper typer(typed);
        click(button);
        EXPECT_EQ(dialogs().fileDialogs, before + 1);
        EXPECT_TRUE(typer.typed());
        if (!mayRefuse) { EXPECT_FALSE(typer.cancelled()) << "the dialog took no " << typed.toStdString(); }
        return !typer.cancelled();
    }
    test::WindowShown shown() { return test::windowShown(w(), kSlot); }
    // A measurement saved by Save, its name typed with its ending; its path.
    QString saved(const QString& name) {
        click("Command6");
        throughDialog("Command3", path(name + ".mes"));
        const QStringList written =
            QDir(path(QString())).entryList({name + "_*.mes"}, QDir::Files);
        EXPECT_EQ(written.size(), 1) << test::reportedText(dialogs()).toStdString();
        return written.isEmpty() ? QString() : path(written.first());
    }

private:
    RealFileDialogs* ui_ = nullptr;
    std::unique_ptr<UiServices> scripted_;
    std::unique_ptr<test::SimWindow> sw_;
};

TEST_P(LoadThroughFileDialog, FilesThatAreNoMeasurementGetOneBoxNamingThem) {
    const QString good = saved("good");
    ASSERT_FALSE(good.isEmpty());
    w().findChild<QPlainTextEdit*>("TxtBoxNotes")->setPlainText("typed notes");
    const test::WindowShown before = shown();
    for (const test::HostileFile& f : test::makeHostileFiles(path(QString()))) {
        SCOPED_TRACE(f.what);
        dialogs().clear();
        test::clearErrorLog();
        // Qt's dialog lists no devices and FIFOs and may not take their
        // names: then nothing at all happens.
        const bool special = QFileInfo(f.path).canonicalFilePath().startsWith("/dev/") ||
                             !QFileInfo(QFileInfo(f.path).canonicalFilePath()).isFile();
        test::FifoWatchdog watchdog(f.path, 5000);
        const bool taken = throughDialog("Command1", f.path, special);
        EXPECT_FALSE(watchdog.fired()) << "the load waited on the FIFO";
        if (!taken) {
            EXPECT_TRUE(dialogs().messages().isEmpty()) << test::reportedText(dialogs()).toStdString();
            EXPECT_TRUE(shown() == before);
            continue;
        }
        ASSERT_EQ(dialogs().messages().size(), 1) << test::reportedText(dialogs()).toStdString();
        EXPECT_EQ(dialogs().messages()[0].text, f.reason + ":\n" + f.path);
        EXPECT_EQ(dialogs().messages()[0].title, "Load measurements / settings");
        EXPECT_TRUE(shown() == before);
        EXPECT_FALSE(g().boCommBusy);
    }
    dialogs().clear();
    throughDialog("Command1", good);
    EXPECT_TRUE(dialogs().messages().isEmpty()) << test::reportedText(dialogs()).toStdString();
    EXPECT_EQ(g().InstrumentList[kSlot].sFilePath, good);
}

TEST_P(LoadThroughFileDialog, DamagedMeasurementsGetTheLoadersOneBox) {
    struct Case {
        const char* what;
        const char* sql;
        const char* error;
    };
    const Case cases[] = {
        {"an empty model tag", "UPDATE head SET sDBInstrument = NULL", "94 -> Invalid use of Null"},
        {"a negative sample count", "UPDATE settings SET lSignal_A_Datencount = -3", "6 -> Overflow"},
        {"text in a settings number", "UPDATE settings SET dTimebase_A = 'fast'", "13 -> Type mismatch"},
    };
    const QString good = saved("source");
    ASSERT_FALSE(good.isEmpty());
    const test::WindowShown before = shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QString("damaged_%1.mes").arg(c.what).replace(' ', '_'));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(good, file));
        test::editContainedDatabase(file, {QString::fromLatin1(c.sql)});
        dialogs().clear();
        throughDialog("Command1", file);
        ASSERT_EQ(dialogs().messages().size(), 1) << test::reportedText(dialogs()).toStdString();
        EXPECT_TRUE(dialogs().messages()[0].text.contains(c.error)) << dialogs().messages()[0].text.toStdString();
        EXPECT_FALSE(test::reportedText(dialogs()).contains("loadtemp"));
        EXPECT_TRUE(shown() == before);
        EXPECT_FALSE(g().boCommBusy);
    }
}

// A measurement whose database pages after the first are garbled, chosen in
// the dialog: one box and one log entry name it as damaged, and nothing of
// it stays in the temporary folder.
TEST_P(LoadThroughFileDialog, AMeasurementWithDamagedPagesIsNamedAsDamaged) {
    const test::TempFolderOfTest temp(QDir(folder()).filePath("tmp"));
    const QString good = saved("source");
    ASSERT_FALSE(good.isEmpty());
    QByteArray db = test::unpackContainer(test::readFileBytes(good));
    const int pageSize = (uint8_t(db[16]) << 8) | uint8_t(db[17]);
    ASSERT_GT(db.size(), 2 * pageSize);
    for (qsizetype i = pageSize; i < db.size(); ++i) db[i] = char(0x3C ^ (i * 17));
    const QString file = path("garbled.mes");
    test::writeFileBytes(file, test::packContainer(db));
    const test::WindowShown before = shown();
    dialogs().clear();
    test::clearErrorLog();
    throughDialog("Command1", file);
    const QString reason = "The file is damaged or is not a measurement file that this program can read";
    ASSERT_EQ(dialogs().messages().size(), 1) << test::reportedText(dialogs()).toStdString();
    EXPECT_EQ(dialogs().messages()[0].text, reason + ":\n" + file);
    const QStringList entries = test::errorLogEntries();
    ASSERT_EQ(entries.size(), 1) << test::errorLogText().toStdString();
    EXPECT_TRUE(entries[0].contains(" -> " + reason + ": " + file + "\t")) << entries[0].toStdString();
    EXPECT_EQ(temp.copies(), QStringList());
    EXPECT_TRUE(shown() == before);
    EXPECT_FALSE(g().boCommBusy);
}

INSTANTIATE_TEST_SUITE_P(Models, LoadThroughFileDialog, test::everyModel(), test::modelName);

}  // namespace
}  // namespace trevio
