// The USB transport's module: loading the D2XX driver library at run time,
// the USB device table and its scan, opening a device by its chip's serial
// number with the identification check, closing it, and releasing the
// library again.
//
// Library names. The driver is looked for under three names, in this order:
// "Pellix_D2XX", "QVD2XX" and "FTD2XX". Each name N is tried as the shared
// library "libN.so" and, where it differs, as its lower-case form (so
// "FTD2XX" also finds the vendor's usual "libftd2xx.so"): first in the
// program folder (programFolder()), then through the system loader's search
// path. The first file that loads ends the search; when it lacks one of the
// 26 entry points it is released and USB stays unavailable for the run (the
// later names are not tried).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "link/D2xxTypes.h"

namespace trevio {

// The bound driver: one entry point per driver function, in the order in
// which they are looked up. Valid only while fncUsbDriverLoaded() is true.
struct D2xxEntryPoints {
    d2xx::PFN_OpenEx lFT_OpenEx = nullptr;
    d2xx::PFN_Open lFT_Open = nullptr;
    d2xx::PFN_Close lFT_Close = nullptr;
    d2xx::PFN_Read lFT_Read = nullptr;
    d2xx::PFN_Write lFT_Write = nullptr;
    d2xx::PFN_SetBaudRate lFT_SetBaudRate = nullptr;
    d2xx::PFN_SetDataCharacteristics lFT_SetDataCharacteristics = nullptr;
    d2xx::PFN_SetFlowControl lFT_SetFlowControl = nullptr;
    d2xx::PFN_ResetDevice lFT_ResetDevice = nullptr;
    d2xx::PFN_SetDtr lFT_SetDtr = nullptr;
    d2xx::PFN_ClrDtr lFT_ClrDtr = nullptr;
    d2xx::PFN_SetRts lFT_SetRts = nullptr;
    d2xx::PFN_ClrRts lFT_ClrRts = nullptr;
    d2xx::PFN_GetModemStatus lFT_GetModemStatus = nullptr;
    d2xx::PFN_Purge lFT_Purge = nullptr;
    d2xx::PFN_GetStatus lFT_GetStatus = nullptr;
    d2xx::PFN_GetQueueStatus lFT_GetQueueStatus = nullptr;
    d2xx::PFN_GetEventStatus lFT_GetEventStatus = nullptr;
    d2xx::PFN_SetChars lFT_SetChars = nullptr;
    d2xx::PFN_SetTimeouts lFT_SetTimeouts = nullptr;
    d2xx::PFN_SetBreakOn lFT_SetBreakOn = nullptr;
    d2xx::PFN_SetBreakOff lFT_SetBreakOff = nullptr;
    d2xx::PFN_ListDevices lFT_ListDevices = nullptr;
    d2xx::PFN_SetLatencyTimer lFT_SetLatencyTimer = nullptr;
    d2xx::PFN_CreateDeviceInfoList lFT_CreateDeviceInfoList = nullptr;
    d2xx::PFN_GetDeviceInfoDetail lFT_GetDeviceInfoDetail = nullptr;
};

// The entry points of the loaded library (all null while none is loaded).
const D2xxEntryPoints& d2xxEntryPoints();

// Loads the driver library and resolves its entry points; true when loaded.
bool fnc_InitUSBFunctions();
// True while the driver library is loaded.
bool fncUsbDriverLoaded();
// Fills g().UsbDeviceTable with the devices the driver lists.
void subUSB_FindAllDevices();
// Releases the driver library; true when it was released (or never loaded).
bool fnc_USB_CloseDLL();

// Opens the device at table index lDeviceIndex by its chip serial number for
// the window whose owner token is lOwner, sets its time-outs and latency
// (g().bUsbLatency) and checks that its identification names sModel. True
// when the device is open and recorded as used by lOwner; on false nothing
// stays open. With `identification`, that gets the device's reply to the
// identification query when the device is open.
bool fnc_Com_USB_open(intptr_t lOwner, int32_t lDeviceIndex, const QString& sModel, const QString& sDeviceSerial,
                      QString* identification = nullptr);
// Closes the device of table entry lDeviceIndex and releases the entry.
bool fnc_Com_USB_close(int32_t lDeviceIndex);
// Lets go of table entry lDeviceIndex after the driver refused to close its
// device (fnc_Com_USB_close false, the entry still used): the entry is free
// again and its handle given up, so that the next open of the device opens
// it afresh instead of going on with a handle whose close failed. Only the
// window that holds the entry (owner token lOwner) lets it go; an entry of
// another window, or one not in use, stays as it is. True when the entry was
// lOwner's and is free now.
bool releaseUsbDevice(int32_t lDeviceIndex, intptr_t lOwner);

// True when a scanned USB device of model sInstrumentName fits a window whose
// model identification text is sModelId: the trimmed name is not empty and is
// contained in sModelId, without regard to case.
bool fncUsbModelFits(const QString& sInstrumentName, const QString& sModelId);

// The file names tried for the driver library, in order (program folder
// entries as full paths, system entries as bare names).
QStringList usbLibraryCandidates();
// The file that was loaded, or an empty text.
QString usbLibraryFile();

// Longest identification reply that the scan and the opening read (bytes
// before the CR); a device that sends more without a CR is treated as one
// that gave no valid reply.
constexpr int kUsbMaxIdnReply = 256;
// Read time-out set on every opened device, in ms.
constexpr uint32_t kUsbReadTimeoutMs = 1000;
// Write time-out set on every opened device, in ms, so that a write to a
// device that takes no data cannot block the program for ever.
constexpr uint32_t kUsbWriteTimeoutMs = 1000;

// Limit of every wait on a USB instrument, in ms (5000). Tests shorten it.
int usbWaitLimitMs();
void setUsbWaitLimitMs(int ms);

}  // namespace trevio
