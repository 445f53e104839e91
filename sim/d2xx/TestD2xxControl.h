// Control interface of the test D2XX driver library. Besides the 26 driver
// functions, the library exports these C functions, through which a test
// (or the environment file named by TREVIO_D2XX_CONFIG) sets up the
// simulated USB devices and looks at what the program did with them.
//
// Every device has a chip serial number and a description, which the driver
// lists, and behind it a simulated instrument of one of the eight models
// (the simulator engine) that answers what the program writes. A device can
// be told to misbehave: stay silent, drop a byte of every reply, answer the
// identification with a text of the test's choosing, fail a given driver
// call with a given status, or fail the write at which its instrument goes.
//
// The environment file holds one device per line, "model;serial;description"
// or "model;serial;description;block faults" (the faults as
// TrevioD2xx_SetBlockFaults takes them; blank lines and lines starting with
// '#' are skipped). It is read when the library is loaded.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Driver calls that can be made to fail (TrevioD2xx_FailCall).
enum TrevioD2xxCall {
    TREVIO_D2XX_LIST_COUNT = 0,   // FT_ListDevices, number of devices (device ignored)
    TREVIO_D2XX_LIST_DESCRIPTION, // FT_ListDevices, description of the device
    TREVIO_D2XX_LIST_SERIAL,      // FT_ListDevices, serial number of the device
    TREVIO_D2XX_OPEN,             // FT_Open and FT_OpenEx
    TREVIO_D2XX_SET_TIMEOUTS,
    TREVIO_D2XX_SET_LATENCY,
    TREVIO_D2XX_WRITE,
    TREVIO_D2XX_READ,
    TREVIO_D2XX_GET_STATUS,
    TREVIO_D2XX_CLOSE,
    TREVIO_D2XX_CALL_KINDS
};

// What TrevioD2xx_Info reports of a device.
enum TrevioD2xxInfo {
    TREVIO_D2XX_INFO_OPEN = 0,       // 1 while the device is open
    TREVIO_D2XX_INFO_OPEN_COUNT,     // successful opens so far
    TREVIO_D2XX_INFO_LATENCY,        // last latency set, -1 when never set
    TREVIO_D2XX_INFO_READ_TIMEOUT,   // last read time-out set, -1 when never set
    TREVIO_D2XX_INFO_WRITE_TIMEOUT,  // last write time-out set, -1 when never set
    TREVIO_D2XX_INFO_PENDING,        // reply bytes queued (available now or later)
    TREVIO_D2XX_INFO_CALLS_BASE = 100 // + a TrevioD2xxCall: calls of that kind so far
};

// Removes every device and every setting; the library is as freshly loaded.
void TrevioD2xx_Reset(void);

// Adds a device; returns its index. model: a model tag or model text
// ("QVDarvo_2" or "QVDarvo-2"); an unknown model gives a QVDarvo instrument.
// serial: serialLen bytes listed as the chip's serial number exactly as given,
// so a test can put a NUL and bytes behind it (-1: up to the first NUL).
int TrevioD2xx_AddDevice(const char* model, const char* serial, int serialLen, const char* description);

// Adds the devices of a file in the layout of the environment file; returns
// how many were added, -1 when the file cannot be read.
int TrevioD2xx_LoadConfig(const char* path);

// The device never answers.
void TrevioD2xx_SetSilent(int device, int silent);
// Every reply of the device loses its byte at position (from the start,
// negative from the end: -1 is the last byte); TREVIO_D2XX_NO_DROP: none.
#define TREVIO_D2XX_NO_DROP 0x7fffffff
void TrevioD2xx_SetDropByte(int device, int position);
// The device answers "*idn?" with text (the engine adds LF CR when framed is
// not 0); a null text restores the simulated instrument's own reply.
void TrevioD2xx_SetIdn(int device, const char* text, int framed);
// The next calls of the given kind on the device fail with status: after
// skip calls that succeed, times calls fail (-1: all further calls).
void TrevioD2xx_FailCall(int device, int call, unsigned status, int skip, int times);
// The write that carries the line at which the device's instrument goes
// away (the simulator's "gone" reply fault) fails with status, as a write
// does on a device pulled out under it: the line has reached the instrument
// and is among the bytes written, the write reports status and nothing, and
// every call after it fails as on a device that is gone. 0 (the default):
// that write is taken, and the calls after it fail.
void TrevioD2xx_FailGoneWrite(int device, unsigned status);
// The device is pulled out and plugged in again: it is closed (a handle of
// it that the program still holds is no longer valid), it is there again
// (no longer gone) and every failure set for its calls is lifted (that of
// the write at which it goes too). Its
// instrument stays as it is.
void TrevioD2xx_Replug(int device);
// Queues bytes as if the device had sent them, available after delayMs.
void TrevioD2xx_Push(int device, const char* bytes, int len, int delayMs);
// The next reply of the device to a query is replaced by these bytes, as
// they are (no line end added); several calls queue several replies.
void TrevioD2xx_ScriptReply(int device, const char* bytes, int len);
// The device's block replies (trace data, screen picture) are spoiled as the
// text says, in the syntax of trevio::sim::parseBlockFaults ("cut=100",
// "header=huge", "usb-status=20:4,for=CH2", ...; "" for none). A USB status
// at byte k: the read that reaches byte k delivers the bytes before it, the
// next read reports the status, and the reads after it deliver the rest.
// Returns 1, or 0 for an unknown device or a bad text (nothing changes).
int TrevioD2xx_SetBlockFaults(int device, const char* faults);
// Samples per trace of the device's instrument (as trevio-sim --record-length).
void TrevioD2xx_SetRecordLength(int device, int length);
// The logic pod of a QVArlen_2 design instrument (as trevio-sim --pod).
void TrevioD2xx_SetPod(int device, int on);
// Longest wait of a read call that finds no byte, in ms (default: the read
// time-out the program set). Tests set it low to keep silent devices fast.
void TrevioD2xx_SetReadWaitCap(int ms);
// The bus of every device: a read takes at most bytesPerRead bytes (0: all
// that wait), and one that takes any lasts at least readMs, as over a slow
// USB link whose data keeps arriving. Reset sets both to 0.
void TrevioD2xx_SetTransfer(int bytesPerRead, int readMs);

// Bytes the program wrote to the device: copies at most size bytes into
// buffer (which may be null) and returns the total count.
int TrevioD2xx_Written(int device, char* buffer, int size);
void TrevioD2xx_ClearWritten(int device);
// See TrevioD2xxInfo.
int TrevioD2xx_Info(int device, int what);

// The simulated instrument of a device (a trevio::sim::SimEngine*), for a
// test that links the same engine code and wants to change its settings or
// faults; null for an unknown device.
void* TrevioD2xx_Engine(int device);

#ifdef __cplusplus
}
#endif
