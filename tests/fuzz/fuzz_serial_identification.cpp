// A window's serial identification on replies from the input: the
// simulated instrument behind a pseudo-terminal (the program folder's COM3)
// answers "*idn?" with the input's bytes as they are, and the window's link
// reads them with its read loop (within its time limits), splits the reply
// into its five fields and checks the model. No reply may
// crash the loop or the split, and the port is free again afterwards.
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "FuzzSupport.h"
#include "SimEngine.h"
#include "SimSerialInstrument.h"
#include "link/SerialPort.h"

using namespace trevio;
using namespace trevio::fuzz;

namespace {

// The instrument of the run and the reply of the current input.
struct Instrument {
    std::mutex mutex;
    QByteArray reply;
    // Served from here on; its handler below uses the two members above.
    sim::SimSerialInstrument serial{sim::ModelTag::QVDarvo, programFolderOfRun(), 3};

    Instrument() {
        if (!serial.isReady()) std::abort();
        serial.engine().addCommand("*idn?", [this](sim::SimEngine&, const sim::SimCommand&) -> std::optional<sim::SimReply> {
            std::lock_guard lock(mutex);
            return sim::SimReply(reply, false);
        });
        setSerialSettleMs(0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    freshRun();
    static Instrument* instrument = new Instrument;  // serves until the run ends
    Input in(data, size);
    const uint8_t choice = in.byte();
    {
        std::lock_guard lock(instrument->mutex);
        instrument->reply = in.rest();
    }
    ConnectionSetup setup = windowEntry(QString::fromLatin1(kModels[choice % 8]), kInterfaceSerial);
    InstListEntry& e = g().InstrumentList[1];
    e.bComPort = 3;
    e.lBaudrate = 115200;
    e.bDataBits = 8;
    {
        Connection link(setup);
        link.setTimeouts(kShortTimeouts);
        if (link.fnc_Communication_open()) link.fnc_Communication_close();
    }
    if (g().ComPortTable[3].boInUse) std::abort();  // the link gave its port back
    return 0;
}
