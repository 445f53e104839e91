// Stand-in for the USB transport until it is built: the driver library is
// never loaded and the scan finds no device.
#include "link/USB_Routines.h"

namespace trevio {

bool fnc_InitUSBFunctions() { return false; }
bool fncUsbDriverLoaded() { return false; }
void subUSB_FindAllDevices() {}
bool fnc_USB_CloseDLL() { return true; }

}  // namespace trevio
