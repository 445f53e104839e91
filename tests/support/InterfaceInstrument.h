// A simulated instrument that a test window reaches over one interface: a
// pseudo-terminal behind the program's COM port, the simulator's TCP server
// on 127.0.0.1, or a device of the test D2XX library found by the program's
// own USB search. It fills the window's list entry for that interface.
#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <ostream>

#include "model/ModelDescription.h"
#include "SimEngine.h"
#include "SimSerialInstrument.h"
#include "TcpFrontend.h"

namespace trevio::test {

enum class Interface { Serial, Ethernet, Usb };

inline const char* interfaceName(Interface i) {
    return i == Interface::Serial ? "Serial" : i == Interface::Ethernet ? "Ethernet" : "Usb";
}
inline void PrintTo(Interface i, std::ostream* os) { *os << interfaceName(i); }

class InterfaceInstrument {
public:
    // An instrument of the model for list entry `slot`; the serial one on COM
    // port comPort of the test program folder. Failures fail the test
    // (check ready()).
    InterfaceInstrument(Interface iface, ModelId model, int slot, const QString& folder, int comPort = 2);
    ~InterfaceInstrument();
    InterfaceInstrument(const InterfaceInstrument&) = delete;
    InterfaceInstrument& operator=(const InterfaceInstrument&) = delete;

    bool ready() const { return engine_ != nullptr; }
    Interface iface() const { return iface_; }
    sim::SimEngine& engine() { return *engine_; }
    // Links the instrument has seen opened (TCP connections accepted, opens
    // of the USB device); 0 for the serial line, which has no such count.
    int linksOpened() const;
    // The instrument sees its link open (TCP, USB); the serial line: false.
    bool linkOpen() const;
    int usbDevice() const { return device_; }
    // When the serial instrument last handed a byte to its terminal (the
    // program's port has it from then on); other interfaces: the clock's zero.
    std::chrono::steady_clock::time_point lastByteSent() const;
    // True while the serial instrument has bytes of a reply still to send
    // (pausing() too: it holds back the next part of its reply, a pause
    // inside a block); other interfaces: false.
    bool replying() const;
    bool pausing() const;

private:
    Interface iface_;
    sim::SimEngine* engine_ = nullptr;
    std::unique_ptr<sim::SimSerialInstrument> serial_;
    std::unique_ptr<sim::SimEngine> tcpEngine_;
    std::unique_ptr<sim::TcpFrontend> tcp_;
    int device_ = -1;
};

}  // namespace trevio::test
