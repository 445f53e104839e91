// The busy pointer of an instrument command, as the scripted user interface
// records it.
#include <QTimer>
#include <algorithm>

#include "core/Waits.h"
#include "settings/InstrumentActions.h"
#include "SettingsFixture.h"

namespace trevio::test {
namespace {

// Auto Set with its readback over the serial line: the busy pointer stays on
// from the command to the last step, through the key lock that switches it
// off itself, the 2 s wait and the readback, and goes off at the end.
class BusyWindow : public ActionWindow {
public:
    explicit BusyWindow(SettingsReadback& r) : readback_(r) {}
    bool readAll() override { return readback_.fnc_ReadSettings(); }
    void reduceAndRefresh() override {}
    void setCommandButtonsEnabled(bool) override {}
    bool waitMs(long lMs, const QString& sText) override { return subWaitMs(lMs, sText); }

private:
    SettingsReadback& readback_;
};

TEST_F(SettingsTest, AutoSetKeepsTheBusyPointerToItsLastStep) {
    start(ModelId::QVDarvo, Wire::Pty);
    ASSERT_FALSE(HasFatalFailure());
    BusyWindow window(*readback);
    InstrumentActions actions(*link, *readback, window);
    std::vector<bool> samples;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] { samples.push_back(ui().busy()); });
    sampler.start();
    EXPECT_TRUE(actions.cbAutoSet_Click());
    sampler.stop();
    ASSERT_GT(samples.size(), 20u) << "the 2 s wait alone gives many samples";
    EXPECT_EQ(std::count(samples.begin(), samples.end(), false), 0);
    EXPECT_FALSE(ui().busy());
    EXPECT_TRUE(sim->engine().receivedLines().back() == ":SYST:ELIST?");
}

}  // namespace
}  // namespace trevio::test
