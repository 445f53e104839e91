// Project > Save as through Qt's own file dialog: a name typed without its
// ending is saved as a project file, and replacing an existing one is asked
// once, in the program's language; No keeps the dialog open and the file.
// Qt's own dialog and the buttons of the program's boxes speak the
// interface's language.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "support/ErrorLogFile.h"
#include "support/FileDialogDriver.h"
#include "FileSizeLimit.h"
#include "WorkspaceFixture.h"

namespace trevio {
namespace {

class ProjectDialogTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        ASSERT_EQ(start(), StartResult::Running);
        fw->show();
        ui().showFileDialogs(true);
    }
    void TearDown() override {
        ui().showFileDialogs(false);
        g().iLanguageOffset = 2000;
        WorkspaceTest::TearDown();
    }
    test::DialogRun saveAs(const QString& typed) {
        return test::driveFileDialog([this] { fw->mnuprosaveas_Click(); }, typed);
    }
    QStringList boxes() {
        QStringList out;
        for (const auto& m : ui().messages()) out << m.text;
        return out;
    }
};

TEST_F(ProjectDialogTest, SaveAsCompletesTheNameAndAsksBeforeReplacing) {
    const QString lab1 = folder() + QStringLiteral("/lab1.prd");
    const test::DialogRun first = saveAs(folder() + QStringLiteral("/lab1"));
    ASSERT_TRUE(first.shown);
    EXPECT_FALSE(first.stayedOpen);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(lab1));
    EXPECT_EQ(g().sProjectPath, lab1);
    const QByteArray saved = test::readFileBytes(lab1);
    test::writeFileBytes(lab1, "an older project");

    // German: the question names the file; No keeps the dialog and the file.
    ui().clear();
    g().iLanguageOffset = 1000;
    ui().answerMessage(vbNo);
    const test::DialogRun no = saveAs(folder() + QStringLiteral("/lab1"));
    g().iLanguageOffset = 2000;
    EXPECT_TRUE(no.stayedOpen);
    EXPECT_EQ(boxes(), QStringList{QString::fromUtf8(u8"\"%1\" ist bereits vorhanden.\nMöchten Sie die Datei ersetzen?")
                                       .arg(lab1)});
    EXPECT_TRUE(test::readFileBytes(lab1) == "an older project");

    // English, Yes: the project is written over it.
    ui().clear();
    ui().answerMessage(vbYes);
    const test::DialogRun yes = saveAs(folder() + QStringLiteral("/lab1"));
    EXPECT_FALSE(yes.stayedOpen);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("\"%1\" already exists.\nDo you want to replace it?").arg(lab1)});
    EXPECT_TRUE(test::readFileBytes(lab1) == saved);
    EXPECT_TRUE(first.otherBoxes.isEmpty() && no.otherBoxes.isEmpty() && yes.otherBoxes.isEmpty());
}

// A Save as that cannot write its file leaves the project where it was: its
// path, the caption and the log's "Filename:" keep the file last written.
TEST_F(ProjectDialogTest, AFailedSaveAsKeepsThePreviousProject) {
    const QString lab1 = folder() + QStringLiteral("/lab1.prd");
    const QString lab2 = folder() + QStringLiteral("/lab2.prd");
    fw->menuItem(QStringLiteral("mnupronew"))->trigger();
    QAction* saveAsItem = fw->menuItem(QStringLiteral("mnuprosaveas"));
    ASSERT_TRUE(saveAsItem->isEnabled());
    ASSERT_TRUE(test::driveFileDialog([&] { saveAsItem->trigger(); }, lab1).shown);
    ASSERT_TRUE(QFile::exists(lab1)) << boxes().join('\n').toStdString();
    ASSERT_TRUE(fw->windowTitle().endsWith(QStringLiteral(" - ") + lab1)) << fw->windowTitle().toStdString();
    ui().clear();
    test::clearErrorLog();
    {
        // No file may grow past 4096 bytes: the project (30549 bytes) fails.
        test::FileSizeLimit full(4096);
        const test::DialogRun run = test::driveFileDialog([&] { saveAsItem->trigger(); }, lab2);
        EXPECT_TRUE(run.shown);
        EXPECT_FALSE(run.stayedOpen);
    }
    EXPECT_FALSE(QFile::exists(lab2));
    ASSERT_EQ(boxes().size(), 1) << boxes().join('\n').toStdString();
    EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("61 -> Disk full: ") + lab2)) << boxes()[0].toStdString();
    EXPECT_EQ(g().sProjectPath, lab1);
    EXPECT_TRUE(fw->windowTitle().endsWith(QStringLiteral(" - ") + lab1)) << fw->windowTitle().toStdString();
    const QString log = test::errorLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Error in procedure subProSave of Formular Framework - Filename: ") + lab1 +
                             QLatin1Char(' ')))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Filename: ") + lab2)) << log.toStdString();
}

// The labels and buttons a file dialog and a Yes/No box show, read while
// they are up and then cancelled.
struct DialogTexts {
    QStringList labels;   // "Look in", "File name", "File type"
    QStringList buttons;  // accept and cancel
    QStringList answers;  // the Yes/No box's buttons
};

DialogTexts dialogTexts(Framework& fw) {
    DialogTexts t;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<QFileDialog*>(modal); d && d->isVisible() && t.labels.isEmpty()) {
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                if (auto* l = d->findChild<QLabel*>(QLatin1String(name))) t.labels << l->text();
            auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            for (QDialogButtonBox::ButtonRole role : {QDialogButtonBox::AcceptRole, QDialogButtonBox::RejectRole})
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == role) t.buttons << b->text();
            d->reject();
        } else if (auto* m = qobject_cast<QMessageBox*>(modal); m && m->isVisible() && t.answers.isEmpty()) {
            for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No})
                if (QAbstractButton* button = m->button(b)) t.answers << button->text();
            m->reject();
            timer.stop();
        }
    });
    timer.start();
    fw.mnuprosaveas_Click();
    // The replace question of a save, through the program's real box.
    QtUiServices real;
    real.messageBox(fncText(931).arg(QStringLiteral("lab1.prd")), vbYesNo | vbQuestion, QString());
    return t;
}

TEST_F(ProjectDialogTest, QtsOwnDialogAndButtonsSpeakTheInterfacesLanguage) {
    fw->menuItem(QStringLiteral("mnul_deutsch"))->trigger();
    ASSERT_EQ(g().iLanguageOffset, 1000);
    const DialogTexts german = dialogTexts(*fw);
    EXPECT_EQ(german.labels, (QStringList{QStringLiteral("Suchen in:"), QStringLiteral("Datei&name:"),
                                          QStringLiteral("Dateien des Typs:")}));
    EXPECT_EQ(german.buttons, (QStringList{QStringLiteral("Speichern"), QStringLiteral("Abbrechen")}));
    EXPECT_EQ(german.answers, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));

    fw->menuItem(QStringLiteral("mnul_english"))->trigger();
    ASSERT_EQ(g().iLanguageOffset, 2000);
    const DialogTexts english = dialogTexts(*fw);
    EXPECT_EQ(english.labels, (QStringList{QStringLiteral("Look in:"), QStringLiteral("File &name:"),
                                           QStringLiteral("Files of type:")}));
    EXPECT_EQ(english.buttons, (QStringList{QStringLiteral("Save"), QStringLiteral("Cancel")}));
    EXPECT_EQ(english.answers, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
}

// A box shown by the program's real service, its width and title read while
// it is up, then closed with its last button.
struct ShownBox {
    QString title;
    int width = 0;
    int titleNeeds = 0;  // the title in the title bar's bold type, with the bar's icon and three buttons
};

ShownBox boxOf(const std::function<void()>& command) {
    ShownBox shown;
    std::unique_ptr<UiServices> scripted = setUiServices(std::make_unique<QtUiServices>());
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!m || !m->isVisible()) return;
        timer.stop();
        shown.title = m->windowTitle();
        shown.width = m->width();
        QFont bold = m->font();
        bold.setBold(true);
        shown.titleNeeds = QFontMetrics(bold).horizontalAdvance(shown.title) +
                           4 * m->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m);
        m->buttons().last()->click();
    });
    timer.start();
    command();
    setUiServices(std::move(scripted));
    return shown;
}

// A box with a short text is wide enough for its whole title in the title
// bar: the project's close question and the box of a data block announced
// empty, in both languages.
TEST_F(ProjectDialogTest, MessageBoxesShowTheirWholeTitle) {
    fw->subProNew();
    const ShownBox close = boxOf([this] { fw->subProClose(); });
    EXPECT_EQ(close.title, "Close project");
    EXPECT_GE(close.width, close.titleNeeds);
    for (int offset : {2000, 1000}) {
        g().iLanguageOffset = int16_t(offset);
        const ShownBox empty = boxOf([] { trevio::ui().messageBox(fncText(906), vbOKOnly, fncText(904)); });
        EXPECT_EQ(empty.title, fncText(904));
        EXPECT_GE(empty.width, empty.titleNeeds) << offset;
    }
}

}  // namespace
}  // namespace trevio
