// The auto-read period box of every window against the simulator over a
// pseudo-terminal: a period typed with a fraction is taken in whole seconds,
// a half going to the even neighbour ("2.5" gives 2, "3.5" gives 4), and
// "." and "," both stand for the decimal separator under any locale,
// whether the box is left with Enter or with Tab. No box is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include "core/Global.h"
#include "core/ValueText.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

class PeriodBoxEveryWindow : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), 4, folder());
        ASSERT_TRUE(sim_->ready());
        w().show();
        QApplication::setActiveWindow(&w());
        QApplication::processEvents();
    }
    void TearDown() override {
        resetFormatLocale();
        sim_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    QLineEdit* period() { return w().control<QLineEdit>(QStringLiteral("txtAutoRefresh")); }

private:
    std::unique_ptr<test::SimWindow> sim_;
};

TEST_P(PeriodBoxEveryWindow, TypedFractionsRoundHalfToEvenWithEitherSeparator) {
    struct Case {
        const char* locale;
        const char* typed;
        Qt::Key leave;
        int stored;
    };
    const Case cases[] = {
        {"C", "2.5", Qt::Key_Return, 2},     {"C", "2,5", Qt::Key_Return, 2},   {"C", "3,5", Qt::Key_Tab, 4},
        {"C", "2,5", Qt::Key_Tab, 2},        {"C", "5.4", Qt::Key_Tab, 5},      {"de_DE", "2,5", Qt::Key_Tab, 2},
        {"de_DE", "2.5", Qt::Key_Return, 2}, {"de_DE", "6,5", Qt::Key_Return, 6}, {"en_US", "4,5", Qt::Key_Tab, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.locale) + " \"" + k.typed + "\"" + (k.leave == Qt::Key_Tab ? " Tab" : " Enter"));
        setFormatLocale(QLocale(QString::fromLatin1(k.locale)));
        period()->setFocus();
        QApplication::processEvents();
        period()->selectAll();
        QTest::keyClick(period(), Qt::Key_Backspace);
        QTest::keyClicks(period(), QString::fromLatin1(k.typed));
        QTest::keyClick(period(), k.leave);
        QApplication::processEvents();
        if (k.leave == Qt::Key_Tab) { EXPECT_FALSE(period()->hasFocus()); }
        EXPECT_EQ(w().settings().lAutoRefreshTime, k.stored);
        EXPECT_EQ(period()->text().trimmed(), QString::number(k.stored));
    }
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Models, PeriodBoxEveryWindow, test::everyModel(), test::modelName);

}  // namespace
}  // namespace trevio
