// "Read scope" ends with the traces drawn on every interface: a QVDarvo-2
// window reads CH1 and CH2 from the simulator over loopback TCP and over the
// test D2XX library, and its plot box then shows both channels' colours
// with the link closed and nothing reported.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>

#include <memory>

#include "core/Global.h"
#include "display/plot/PlotPicture.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr int kSlot = 3;

class PlotOverInterface : public test::TrevioTest, public ::testing::WithParamInterface<test::Interface> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(GetParam(), ModelId::QVDarvo_2, kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        sim_->window().resize(900, 650);
        QApplication::processEvents();
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    // How many pixels of the plot box have the colour.
    int pixelsOf(ColorValue c) {
        const QImage image = w().plot()->picture().convertToFormat(QImage::Format_RGB32);
        const QRgb want = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == want) ++n;
        return n;
    }

    std::unique_ptr<test::SimWindow> sim_;
};

TEST_P(PlotOverInterface, ReadScopeDrawsBothChannels) {
    sim_->engine().setSetting(":CHAN1:STAT", "ON");
    sim_->engine().setSetting(":CHAN2:STAT", "ON");
    const auto& color = w().parts().plot().style().lColor;
    EXPECT_EQ(pixelsOf(color[kColorSignal2]), 0);
    w().control<QPushButton>(QStringLiteral("Command6"))->click();
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_GT(pixelsOf(color[kColorSignal1]), 100);
    EXPECT_GT(pixelsOf(color[kColorSignal2]), 100);
    EXPECT_FALSE(w().boLinkOpen());
    EXPECT_FALSE(g().boCommBusy);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, PlotOverInterface,
                         ::testing::Values(test::Interface::Ethernet, test::Interface::Usb),
                         [](const auto& info) { return std::string(test::interfaceName(info.param)); });

}  // namespace
}  // namespace trevio
