#include "window/UsbDeviceChoice.h"

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/ValueText.h"
#include "link/USB_Routines.h"

namespace trevio {

namespace {

// True when the trimmed text is a number and nothing else.
bool isNumericText(const QString& text) {
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// A device's serial number is the entry's: by value when both are numbers,
// else as trimmed texts, so that serial texts without a leading number are
// not all taken for one another.
bool serialMatches(const QString& device, const QString& stored) {
    if (isNumericText(device) && isNumericText(stored)) return leadingNumber(device) == leadingNumber(stored);
    return device.trimmed() == stored.trimmed();
}

}  // namespace

QString usbChoiceText(const QString& indexText, const QString& deviceName, const QString& serialNo) {
    const QString serial = serialNo.trimmed();
    const bool none = serial.isEmpty() || (isNumericText(serial) && !(leadingNumber(serial) > 0));
    if (none) return QStringLiteral("   ---");
    return QStringLiteral("USB: ") + indexText + QStringLiteral(" -> ") + deviceName.trimmed() + QStringLiteral("  SN: ") +
           serial;
}

UsbDeviceChoice usbDeviceChoice(const QString& modelId, const QString& serialNo,
                                const std::function<void(int, const QString&)>& onDevice) {
    const int last = g().lUsbMaxIndex;
    if (last >= kUsbDevices) throw ProcError(9, QStringLiteral("Subscript out of range"));
    UsbDeviceChoice choice;
    for (int i = 0; i <= last; ++i) {
        const UsbDeviceEntry& d = g().UsbDeviceTable[static_cast<size_t>(i)];
        const QString name = d.sInstrumentName.trimmed();
        if (onDevice) onDevice(i, name);
        if (!fncUsbModelFits(name, modelId)) continue;
        choice.lines << QStringLiteral("USB: ") + QString::number(i) + QStringLiteral(" -> ") + name +
                            QStringLiteral("  SN: ") + d.sInstrumentSN.trimmed();
        if (serialMatches(d.sInstrumentSN, serialNo)) choice.found = i;
        if (choice.first == -1) choice.first = i;
    }
    return choice;
}

}  // namespace trevio
