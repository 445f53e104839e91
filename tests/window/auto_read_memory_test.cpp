// Auto-read keeps nothing per tick: over loopback TCP, with every trace of
// the instrument shown, the window's objects and the looks the style draws
// its wait button in (each look is a picture the style keeps) are as many
// after twice the ticks as after the first ones.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QStyleOption>
#include <QTest>
#include <QTimer>

#include <memory>

#include "SimEngine.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

// The style of the wait button, noting each palette it is drawn with.
class LookRecorder : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
        if (e == PE_PanelButtonCommand && o) looks.insert(o->palette.cacheKey());
        QProxyStyle::drawPrimitive(e, o, p, w);
    }
    mutable QSet<qint64> looks;
};

class AutoReadMemory : public test::TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Ethernet, ModelId::QVDarvo, 6, folder());
        ASSERT_TRUE(sim_->ready());
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT", ":ADD:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"})
            sim_->engine().setSetting(key, "ON");
        wait_ = w().control<QPushButton>(QStringLiteral("buWaitfortrigger"));
        ASSERT_TRUE(wait_);
        wait_->setStyle(&style_);
    }
    void TearDown() override {
        if (w().AutoReadTimer()->isActive()) {
            w().control<QCheckBox>(QStringLiteral("ckAutoRead"))->click();
            (void)QTest::qWaitFor([&] { return !w().AutoReadTimer()->isActive(); }, 30000);
        }
        if (wait_) wait_->setStyle(nullptr);
        sim_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    // Runs the timer until it has fired `ticks` more times (its period cut
    // short so that the test does not wait for it).
    int tick(int ticks) {
        int fired = 0;
        const auto c = QObject::connect(w().AutoReadTimer(), &QTimer::timeout, [&] { ++fired; });
        (void)QTest::qWaitFor([&] { return fired >= ticks; }, 60000);  // the callers check the count
        QObject::disconnect(c);
        return fired;
    }

    std::unique_ptr<test::SimWindow> sim_;
    QPointer<QPushButton> wait_;
    LookRecorder style_;
};

TEST_F(AutoReadMemory, TicksLeaveNothingBehind) {
    auto* period = w().control<QLineEdit>(QStringLiteral("txtAutoRefresh"));
    period->setText(QStringLiteral("0"));
    QTest::keyClick(period, Qt::Key_Return);
    w().control<QCheckBox>(QStringLiteral("ckAutoRead"))->click();
    ASSERT_TRUE(w().AutoReadTimer()->isActive());
    w().AutoReadTimer()->setInterval(1);

    ASSERT_GE(tick(40), 40);
    const qsizetype objects = w().findChildren<QObject*>().size();
    const qsizetype looks = style_.looks.size();
    ASSERT_GE(tick(40), 40);
    ASSERT_TRUE(w().AutoReadTimer()->isActive());
    EXPECT_EQ(w().findChildren<QObject*>().size(), objects);
    // The button blinks in two colours while it waits, after its design colour.
    EXPECT_EQ(style_.looks.size(), looks);
    EXPECT_LE(style_.looks.size(), 3) << style_.looks.size();
    EXPECT_GE(style_.looks.size(), 1);
}

}  // namespace
}  // namespace trevio
