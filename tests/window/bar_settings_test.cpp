// A position, intensity or hold-off bar sends its value alone; the settings
// the window saves stay those of the read (or the load) its samples come
// from: the settings table of a file saved after a bar's step holds, row for
// row, what that of the file saved before the step holds. The bar stays where the user left it. Real
// windows against the simulator over a pseudo-terminal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/SavedTables.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

struct BarCase {
    ModelId model;
    const char* bar;
    const char* sent;  // the start of the command the step sends
    const char* ext;   // the file type the window saves
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << model(c.model).tag.toStdString() << " " << c.bar; }

class BarSettingsTest : public test::OneWindowTest, public ::testing::WithParamInterface<BarCase> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam().model, 3, folder());
        ASSERT_TRUE(sim_->ready());
        sim_->engine().setSetting(":CHAN1:STAT", "ON");
        click("Command6");
        ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        QDir(folder()).mkpath("files");
    }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    // Saves under name; the rows of the file's settings table.
    QStringList save(const QString& name) {
        ui().answerFile(path(name + "." + GetParam().ext));
        click("Command3");
        const QStringList rows =
            test::savedTableRows(path(name + "_" + test::fileNameModel(GetParam().model) + "." + GetParam().ext));
        const qsizetype at = rows.indexOf(QStringLiteral("table settings"));
        QStringList settings;
        for (qsizetype i = at + 1; at >= 0 && i < rows.size() && !rows[i].startsWith(QLatin1String("table ")); ++i)
            settings << rows[i];
        return settings;
    }
    // The user steps the bar a page on its tab; the value it shows then. The
    // step must reach the instrument.
    int stepBar() {
        auto* bar = w().control<QScrollBar>(QString::fromLatin1(GetParam().bar));
        EXPECT_NE(bar, nullptr);
        if (!bar) return 0;
        QTabWidget* tabs = w().tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(bar) && tabs->currentIndex() != i) test::chooseTab(w(), i);
        sim_->engine().clearLog();
        const int before = bar->value();
        bar->setFocus();
        QTest::keyClick(bar, bar->value() < bar->maximum() ? Qt::Key_PageUp : Qt::Key_PageDown);
        EXPECT_NE(bar->value(), before);
        const std::vector<QByteArray> lines = sim_->engine().receivedLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [](const QByteArray& l) { return l.startsWith(GetParam().sent); }))
            << "the step was not sent";
        return bar->value();
    }
    int barValue() { return w().control<QScrollBar>(QString::fromLatin1(GetParam().bar))->value(); }
};

TEST_P(BarSettingsTest, ABarsStepLeavesTheSavedSettingsAsTheReadLeftThem) {
    const QStringList read = save("read");
    ASSERT_FALSE(read.isEmpty()) << test::reportedText(ui()).toStdString();
    const int moved = stepBar();
    EXPECT_EQ(save("stepped"), read);
    EXPECT_EQ(barValue(), moved);

    // The same in a window that loaded the file.
    ui().answerFile(path(QStringLiteral("read_%1.%2").arg(test::fileNameModel(GetParam().model), GetParam().ext)));
    click("Command1");
    const QStringList loaded = save("loaded");
    ASSERT_FALSE(loaded.isEmpty()) << test::reportedText(ui()).toStdString();
    const int movedAfterLoad = stepBar();
    EXPECT_EQ(save("steppedAfterLoad"), loaded);
    EXPECT_EQ(barValue(), movedAfterLoad);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
}

// The head row of a saved file: the text of one column, read from the
// file's own database.
QString headText(const QString& file, const char* column) {
    return test::savedValue(file, QStringLiteral("head"), QString::fromLatin1(column));
}

// One step of the channel-1 position bar, by a click on its upper arrow,
// reaches the instrument over the serial link, whose opening asks the
// instrument for its identification once more. What Save writes stays what
// the read left: every table of the file, the head's identification
// ("QVDARVO", as the read stores it) included.
class BarStepSavedHead : public BarSettingsTest {};

TEST_P(BarStepSavedHead, AStepOfTheBarLeavesEveryTableSaveWrites) {
    const QString read = path("read_" + test::fileNameModel(GetParam().model) + ".mes");
    ui().answerFile(path("read.mes"));
    click("Command3");
    const QStringList before = test::savedTableRows(read);
    ASSERT_FALSE(before.isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(headText(read, "sInstrument").trimmed(), "QVDARVO");

    w().resize(1400, 1000);
    ASSERT_NO_FATAL_FAILURE(test::chooseTab(w(), w().profile().tabs.channels));
    auto* bar = w().control<QScrollBar>(QStringLiteral("scCh1YPos"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    sim_->engine().clearLog();
    const int value = bar->value();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 2));
    EXPECT_EQ(bar->value(), value + bar->singleStep());
    const std::vector<QByteArray> lines = sim_->engine().receivedLines();
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), QByteArray("*idn?")) != lines.end())
        << "the step's link was not opened";
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith(":CHAN1:POS "); }))
        << "the step was not sent";

    const QString stepped = path("stepped_" + test::fileNameModel(GetParam().model) + ".mes");
    ui().answerFile(path("stepped.mes"));
    click("Command3");
    EXPECT_EQ(headText(stepped, "sInstrument").trimmed(), "QVDARVO");
    EXPECT_EQ(test::savedTableRows(stepped), before);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(PositionBar, BarStepSavedHead,
                         ::testing::Values(BarCase{ModelId::QVDarvo, "scCh1YPos", ":CHAN1:POS ", "mes"}),
                         [](const auto& info) {
                             return test::modelTagOf(info.param.model) + "_" + std::string(info.param.bar);
                         });

INSTANTIATE_TEST_SUITE_P(Bars, BarSettingsTest,
                         ::testing::Values(BarCase{ModelId::QVDarvo, "scCh1YPos", ":CHAN1:POS ", "mes"},
                                           BarCase{ModelId::QVDarvo, "scTextInt", ":DISP:TEXT:INT ", "mes"},
                                           BarCase{ModelId::QVArlen_2, "scHoldOff", ":HOR:MAIN:HOLD", "set"}),
                         [](const auto& info) {
                             return test::modelTagOf(info.param.model) + "_" + std::string(info.param.bar);
                         });

}  // namespace
}  // namespace trevio
