// The acquisition stop and its status poll on replies from the input: a
// window's link over the test D2XX library answers the ":ACQ:STAT?" queries
// of fnc_SetInstStop with the input's replies, then reports the acquisition
// complete, and the start and close follow. No reply may crash the
// poll or leave the link open after the close.
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "FuzzSupport.h"
#include "SimEngine.h"

using namespace trevio;
using namespace trevio::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    freshRun();
    TestD2xx& d2xx = freshDevices();
    const int dev = d2xx.addDevice("QVDarvo", "FT4A21B7", -1, "Trevio USB");
    // The scan and the open are no part of what is fuzzed: they get the time
    // a loaded machine may need, so that only the replies below decide. Should
    // either fail all the same, the input ends here: that says nothing of
    // the poll.
    std::optional<SetupWaits> waits(std::in_place, d2xx);
    subUSB_FindAllDevices();
    if (g().lUsbMaxIndex != 0) return 0;
    Connection link(windowEntry(QStringLiteral("QVDarvo"), kInterfaceUsb));
    link.setTimeouts(kOpenTimeouts);
    link.setPollIntervalMs(0);
    if (!link.fnc_Communication_open()) return 0;
    waits.reset();
    link.setTimeouts(kShortTimeouts);

    // Up to eight status replies, each as the instrument might send it
    // (with or without its line end, any bytes).
    Input in(data, size);
    for (int i = 0; i < 8 && !in.empty(); ++i) {
        const QByteArray reply = in.piece(64);
        d2xx.scriptReply(dev, reply.constData(), int(reply.size()));
    }
    // Behind them the instrument's acquisition is complete, as a trigger
    // would end it: the poll never waits for ever on an instrument that the
    // window did not stop.
    static_cast<sim::SimEngine*>(d2xx.engine(dev))->setAcquisition(sim::AcqState::Complete);
    link.fnc_SetInstStop();
    link.fnc_SetInstStart();
    link.fnc_Communication_close();
    if (link.boLinkOpen || g().UsbDeviceTable[0].boUsed) std::abort();
    return 0;
}
