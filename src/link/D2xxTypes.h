// The C interface of the D2XX USB driver library as this program calls it:
// the status and handle types, the flag values and one function-pointer type
// per exported entry point. Written from the published calling convention:
// every argument and result is 32 bits wide except the device handle, which
// is pointer-sized, and the text buffers, which are 8-bit NUL-terminated.
#pragma once

#include <cstdint>

namespace trevio::d2xx {

using Handle = void*;
using Status = uint32_t;
using Dword = uint32_t;

// Status values.
constexpr Status kOk = 0;
constexpr Status kInvalidHandle = 1;
constexpr Status kDeviceNotFound = 2;
constexpr Status kDeviceNotOpened = 3;
constexpr Status kIoError = 4;
constexpr Status kInsufficientResources = 5;
constexpr Status kInvalidParameter = 6;
constexpr Status kOtherError = 18;

// Flags of FT_OpenEx and FT_ListDevices.
constexpr Dword kOpenBySerialNumber = 1;
constexpr Dword kOpenByDescription = 2;
constexpr Dword kListByIndex = 0x40000000u;
constexpr Dword kListNumberOnly = 0x80000000u;

// Sizes of the text buffers that FT_ListDevices fills (NUL included).
constexpr int kSerialBufferSize = 16;
constexpr int kDescriptionBufferSize = 64;

extern "C" {
using PFN_OpenEx = Status (*)(void* pArg1, Dword flags, Handle* pHandle);
using PFN_Open = Status (*)(int deviceNumber, Handle* pHandle);
using PFN_Close = Status (*)(Handle h);
using PFN_Read = Status (*)(Handle h, void* buffer, Dword bytesToRead, Dword* bytesReturned);
using PFN_Write = Status (*)(Handle h, void* buffer, Dword bytesToWrite, Dword* bytesWritten);
using PFN_SetBaudRate = Status (*)(Handle h, Dword baudRate);
using PFN_SetDataCharacteristics = Status (*)(Handle h, uint8_t wordLength, uint8_t stopBits, uint8_t parity);
using PFN_SetFlowControl = Status (*)(Handle h, uint16_t flowControl, uint8_t xon, uint8_t xoff);
using PFN_ResetDevice = Status (*)(Handle h);
using PFN_SetDtr = Status (*)(Handle h);
using PFN_ClrDtr = Status (*)(Handle h);
using PFN_SetRts = Status (*)(Handle h);
using PFN_ClrRts = Status (*)(Handle h);
using PFN_GetModemStatus = Status (*)(Handle h, Dword* modemStatus);
using PFN_Purge = Status (*)(Handle h, Dword mask);
using PFN_GetStatus = Status (*)(Handle h, Dword* rxBytes, Dword* txBytes, Dword* eventStatus);
using PFN_GetQueueStatus = Status (*)(Handle h, Dword* rxBytes);
using PFN_GetEventStatus = Status (*)(Handle h, Dword* eventStatus);
using PFN_SetChars = Status (*)(Handle h, uint8_t eventChar, uint8_t eventCharEnabled, uint8_t errorChar,
                                uint8_t errorCharEnabled);
using PFN_SetTimeouts = Status (*)(Handle h, Dword readTimeoutMs, Dword writeTimeoutMs);
using PFN_SetBreakOn = Status (*)(Handle h);
using PFN_SetBreakOff = Status (*)(Handle h);
using PFN_ListDevices = Status (*)(void* pArg1, void* pArg2, Dword flags);
using PFN_SetLatencyTimer = Status (*)(Handle h, uint8_t latencyMs);
using PFN_CreateDeviceInfoList = Status (*)(Dword* numDevices);
using PFN_GetDeviceInfoDetail = Status (*)(Dword index, Dword* flags, Dword* type, Dword* id, Dword* locId,
                                           void* serialNumber, void* description, Handle* pHandle);
}

}  // namespace trevio::d2xx
