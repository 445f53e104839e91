// The USB transport's module: loading the D2XX driver library at run time,
// the USB device table and its scan, and releasing the library again.
#pragma once

namespace trevio {

// Loads the driver library and resolves its entry points; true when loaded.
bool fnc_InitUSBFunctions();
// True while the driver library is loaded.
bool fncUsbDriverLoaded();
// Fills g().UsbDeviceTable with the devices the driver lists.
void subUSB_FindAllDevices();
// Releases the driver library; true when it was released (or never loaded).
bool fnc_USB_CloseDLL();

}  // namespace trevio
