// The settings controls of a window while another window reads its own
// instrument automatically: a change typed, ticked or moved there is not
// sent, and the control goes straight back to the value the window holds,
// so that the screen never shows a setting its instrument does not have; a
// bar sent before keeps the value it sent.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/Global.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

class BusyControlsTest : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        first_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), 4, folder());
        ASSERT_TRUE(first_->ready());
        first_->engine().setSetting(":CHAN1:STAT", "ON");
        // The first read fills the controls with the instrument's settings.
        w().control<QPushButton>(QStringLiteral("Command6"))->click();
        QApplication::processEvents();
        ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();

        // A second window, on a port of its own.
        second_ = std::make_unique<test::SimWindow>(test::Interface::Serial, ModelId::QVDarvo, 5, folder(), 3);
        ASSERT_TRUE(second_->ready());
    }
    // The second window reads automatically from now on.
    void otherWindowAutoReads() {
        ASSERT_NO_FATAL_FAILURE(test::startAutoRead(second_->window()));
        first_->engine().clearLog();
    }
    void TearDown() override {
        if (second_) {
            InstrumentWindow& reading = second_->window();
            auto* box = reading.control<QCheckBox>(QStringLiteral("ckAutoRead"));
            if (box->isChecked()) box->click();
            (void)test::waitFor([&] { return !reading.AutoReadTimer()->isActive(); });
        }
        second_.reset();
        first_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return first_->window(); }
    // Shows the tab that holds the control, as the user does to reach it.
    void reach(QWidget* control) {
        QTabWidget* tabs = w().tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(control)) {
                if (tabs->currentIndex() != i) test::chooseTab(w(), i);
                return;
            }
        FAIL() << "on no tab: " << control->objectName().toStdString();
    }

    std::unique_ptr<test::SimWindow> first_, second_;
};

TEST_P(BusyControlsTest, AChangeWhileAnotherWindowAutoReadsGoesBackAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(otherWindowAutoReads());
    // Text boxes: typed over, then Enter.
    for (const char* name : {"txtVoltDivA", "txtTriggerLevel", "txtHorPos"}) {
        auto* box = w().control<QLineEdit>(QString::fromLatin1(name));
        if (!box) continue;
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(reach(box));
        for (const char* typed : {"3V", "abc"}) {
            const QString held = box->text();
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(typed));
            ASSERT_EQ(box->text(), QString::fromLatin1(typed));
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(box->text(), held) << typed;
        }
    }
    // A box of a channel, clicked.
    if (auto* on = w().control<QCheckBox>(QStringLiteral("ckChAOn"))) {
        ASSERT_NO_FATAL_FAILURE(reach(on));
        const bool held = on->isChecked();
        QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(5, on->height() / 2));
        EXPECT_EQ(on->isChecked(), held);
    }
    // A position bar, stepped with a key; its text box follows it back.
    if (auto* bar = w().control<QScrollBar>(QStringLiteral("scCh1YPos"))) {
        ASSERT_NO_FATAL_FAILURE(reach(bar));
        auto* text = w().control<QLineEdit>(QStringLiteral("txtch1YposValue"));
        const int held = bar->value();
        const QString heldText = text ? text->text() : QString();
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_PageUp);
        EXPECT_EQ(bar->value(), held);
        if (text) {
            EXPECT_EQ(text->text(), heldText);
        }
    }
    EXPECT_TRUE(first_->engine().receivedLines().empty());
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_TRUE(second_->window().AutoReadTimer()->isActive());
}

// A position bar the user moved while nothing ran went to the instrument:
// when a later refused change puts the controls back, the bar and its text
// box stay where the user left them, as the instrument has them.
TEST_P(BusyControlsTest, ABarSentBeforeStaysWhereTheUserLeftIt) {
    auto* bar = w().control<QScrollBar>(QStringLiteral("scCh1YPos"));
    auto* text = w().control<QLineEdit>(QStringLiteral("txtch1YposValue"));
    auto* level = w().control<QLineEdit>(QStringLiteral("txtTriggerLevel"));
    ASSERT_TRUE(bar && text && level);
    ASSERT_NO_FATAL_FAILURE(reach(bar));
    first_->engine().clearLog();
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_PageUp);
    const std::vector<QByteArray> sent = first_->engine().receivedLines();
    ASSERT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QByteArray& l) { return l.startsWith(":CHAN1:POS "); }))
        << "the bar's step was not sent";
    const int moved = bar->value();
    const QString movedText = text->text();

    ASSERT_NO_FATAL_FAILURE(otherWindowAutoReads());
    ASSERT_NO_FATAL_FAILURE(reach(level));
    level->selectAll();
    QTest::keyClicks(level, QStringLiteral("abc"));
    QTest::keyClick(level, Qt::Key_Return);
    EXPECT_NE(level->text(), QStringLiteral("abc"));
    EXPECT_EQ(bar->value(), moved);
    EXPECT_EQ(text->text(), movedText);
    EXPECT_TRUE(first_->engine().receivedLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Models, BusyControlsTest, test::everyModel(), test::modelName);

}  // namespace
}  // namespace trevio
