// The USB device scan and a window's identification over the test D2XX
// driver library, on devices whose listed serial numbers and descriptions
// (NULs and all) and whose "*idn?" replies come from the input: no input may
// crash or read out of range, the scan leaves every device closed, and a
// window's closed link gives its device back.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "link/USB_Routines.h"

using namespace trevio;
using namespace trevio::fuzz;

namespace {

void checkTable() {
    const Global& s = g();
    if (s.lUsbMaxIndex < -1 || s.lUsbMaxIndex >= kUsbDevices) std::abort();
    for (int i = 0; i <= s.lUsbMaxIndex; ++i) {
        const UsbDeviceEntry& e = s.UsbDeviceTable[size_t(i)];
        if (e.boUsed || e.lHandle) std::abort();  // the scan leaves every device closed and free
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    freshRun();
    TestD2xx& d2xx = freshDevices();
    Input in(data, size);
    const int devices = 1 + in.byte() % 3;
    for (int i = 0; i < devices; ++i) {
        const uint8_t flags = in.byte();
        const QByteArray serial = in.piece(48);
        const QByteArray description = in.piece(72);  // a C string: a NUL ends it
        const int dev = d2xx.addDevice(kModels[flags % 8], serial.constData(), int(serial.size()),
                                       description.constData());
        if (flags & 0x08) d2xx.setSilent(dev, 1);
        if (flags & 0x10) {
            const QByteArray idn = in.piece(200);
            d2xx.setIdn(dev, idn.constData(), flags & 0x20 ? 1 : 0);
        }
    }
    subUSB_FindAllDevices();
    checkTable();

    // A window of one of the models opens its link on one of the entries.
    const uint8_t choice = in.byte();
    const int index = g().lUsbMaxIndex >= 0 ? (choice >> 3) % (g().lUsbMaxIndex + 1) : 0;
    {
        Connection link(windowEntry(QString::fromLatin1(kModels[choice % 8]), kInterfaceUsb, index));
        link.setTimeouts(kShortTimeouts);
        if (link.fnc_Communication_open()) {
            link.fnc_Sendcmd(QStringLiteral("*idn?"));
            link.fnc_Communication_close();
        }
    }
    for (const UsbDeviceEntry& entry : g().UsbDeviceTable) {
        if (entry.boUsed) std::abort();  // the closed link gave its device back
    }
    return 0;
}
