// The Print button of every window with no printer set up: the PDF file is
// chosen in Qt's own file dialog, which offers the base name of the
// measurement the window shows (after a Save and after a Load, also after a
// read that failed), else the model's name and the time (also once a read
// has replaced the file's contents, when the caption no longer names it), in the folder the dialogs last used; taking
// the name offered writes the PDF there without a box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <memory>

#include "core/Global.h"
#include "support/ErrorLogFile.h"
#include "support/FileDialogDriver.h"
#include "support/ModelParams.h"
#include "support/PdfPages.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

class PrintPdfNameTest : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), 4, folder());
        ASSERT_TRUE(sim_->ready());
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT"}) sim_->engine().setSetting(key, "ON");
        QDir(folder()).mkpath("files");
        click("Command6");
        ui().clear();
        ui().showFileDialogs(true);
    }
    void TearDown() override {
        ui().showFileDialogs(false);
        sim_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    void click(const char* name) {
        w().control<QPushButton>(QString::fromLatin1(name))->click();
        QApplication::processEvents();
    }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    // The settings-only windows save settings files.
    QString ext() const {
        const ModelId m = GetParam();
        return m == ModelId::QVArlen_2 || m == ModelId::QVCendo_2 || m == ModelId::QVElsin_2 ? "set" : "mes";
    }
    QString tag() const { return test::fileNameModel(GetParam()); }
    // The name offered for a window that shows no file: the model and the time.
    bool modelAndTime(const QString& preset) const {
        const QRegularExpression form("^" + QRegularExpression::escape(tag()) +
                                      "_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.pdf$");
        return form.match(preset).hasMatch();
    }
    // Prints, taking the name the dialog offers (or typing one); the run.
    test::DialogRun print(const std::optional<QString>& typed = std::nullopt) {
        return test::driveFileDialog([this] { click("Command8"); }, typed);
    }

    std::unique_ptr<test::SimWindow> sim_;
};

TEST_P(PrintPdfNameTest, OffersTheMeasurementsNameInTheFolderLastUsed) {
    // Nothing saved or loaded yet: the model and the time.
    {
        SCOPED_TRACE("a fresh window");
        const test::DialogRun r = print(path("fresh.pdf"));
        ASSERT_TRUE(r.shown);
        EXPECT_TRUE(modelAndTime(r.preset)) << r.preset.toStdString();
        EXPECT_FALSE(pdfPages(path("fresh.pdf")).empty());
    }
    // Saved as "run1": the file written is run1_<model>, and so is the PDF,
    // in the folder of that save.
    {
        SCOPED_TRACE("after a Save");
        const test::DialogRun saved =
            test::driveFileDialog([this] { click("Command3"); }, path("run1." + ext()), ext());
        ASSERT_TRUE(saved.shown);
        ASSERT_TRUE(QFile::exists(path("run1_" + tag() + "." + ext()))) << test::reportedText(ui()).toStdString();
        ui().clear();
        const test::DialogRun r = print();
        ASSERT_TRUE(r.shown);
        EXPECT_EQ(r.preset, "run1_" + tag() + ".pdf");
        EXPECT_FALSE(r.stayedOpen);
        EXPECT_TRUE(r.otherBoxes.isEmpty()) << r.otherBoxes.join('\n').toStdString();
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        EXPECT_FALSE(pdfPages(path("run1_" + tag() + ".pdf")).empty());
    }
    // Loaded from another name: that name.
    {
        SCOPED_TRACE("after a Load");
        const QString other = path("bench_" + tag() + "." + ext());
        ASSERT_TRUE(QFile::copy(path("run1_" + tag() + "." + ext()), other));
        const test::DialogRun loaded = test::driveFileDialog([this] { click("Command1"); }, other, ext());
        ASSERT_TRUE(loaded.shown);
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        const test::DialogRun r = print();
        ASSERT_TRUE(r.shown);
        EXPECT_EQ(r.preset, "bench_" + tag() + ".pdf");
        EXPECT_FALSE(r.stayedOpen);
        EXPECT_TRUE(r.otherBoxes.isEmpty()) << r.otherBoxes.join('\n').toStdString();
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        EXPECT_FALSE(pdfPages(path("bench_" + tag() + ".pdf")).empty());
    }
    // A read that fails leaves the window as it was: the loaded file is
    // still what it shows.
    const QString node = g().InstrumentList[4].sNodeText.trimmed();
    const QString loadedCaption = node + "  " + path("bench_" + tag() + "." + ext());
    EXPECT_EQ(w().windowTitle(), loadedCaption);
    {
        SCOPED_TRACE("after a failed read");
        test::spoilBlocks(sim_->engine(), "header=zero,for=CH1,count=1");
        ui().showFileDialogs(false);
        click("Command6");
        EXPECT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
        ui().clear();
        ui().showFileDialogs(true);
        EXPECT_EQ(w().windowTitle(), loadedCaption);
        const test::DialogRun r = print(path("failed.pdf"));
        ASSERT_TRUE(r.shown);
        EXPECT_EQ(r.preset, "bench_" + tag() + ".pdf");
    }
    // A read that succeeds replaces the file's contents: neither the
    // caption nor the PDF's name names that file any more.
    {
        SCOPED_TRACE("after a fresh read");
        sim_->engine().setBlockFaults({});
        click("Command6");
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        EXPECT_EQ(w().windowTitle(), node);
        const test::DialogRun r = print(path("fresh2.pdf"));
        ASSERT_TRUE(r.shown);
        EXPECT_TRUE(modelAndTime(r.preset)) << r.preset.toStdString();
        EXPECT_FALSE(pdfPages(path("fresh2.pdf")).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Models, PrintPdfNameTest, test::everyModel(), test::modelName);

}  // namespace
}  // namespace trevio
