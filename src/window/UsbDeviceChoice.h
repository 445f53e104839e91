// The USB devices of the last scan that fit a window's model, as the
// window's USB list shows them, and the one its instrument entry is bound to.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace trevio {

struct UsbDeviceChoice {
    QStringList lines;  // "USB: <index> -> <name>  SN: <serial>", in table order
    int found = -1;     // the last fitting device whose serial is the entry's; -1 for none
    int first = -1;     // the first fitting device; -1 for none
    // The device the entry is bound to: the found one, else the first; -1
    // when no device fits.
    int bound() const { return found != -1 ? found : first; }
};

// Walks g().UsbDeviceTable from 0 to g().lUsbMaxIndex and keeps the devices
// that fncUsbModelFits(name, modelId) accepts; serialNo is the entry's serial
// number. onDevice, when given, sees every device's index and trimmed name
// before it is tested. Throws ProcError 9 ("Subscript out of range") when
// lUsbMaxIndex lies past the table.
UsbDeviceChoice usbDeviceChoice(const QString& modelId, const QString& serialNo,
                                const std::function<void(int, const QString&)>& onDevice = {});

// What the USB list shows as the entry's device: "USB: ", the index as
// indexText writes it, " -> ", the trimmed device name, "  SN: " and the
// trimmed serial number whenever the entry has a serial number, a text
// ("FT4A21B7") as well as a number above 0; "   ---" when it has none (empty,
// or the 0 a search leaves when no device fits).
QString usbChoiceText(const QString& indexText, const QString& deviceName, const QString& serialNo);

}  // namespace trevio
