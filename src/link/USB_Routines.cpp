/*
 * Loads the D2XX USB driver library at run time, scans the attached devices into the global
 * UsbDeviceTable, and opens, closes and releases them for windows. The library handle, its file
 * name and the table of bound entry points are shared by the whole module, so fnc_InitUSBFunctions
 * has to succeed before a scan or an open can reach the driver. The scan opens one device after
 * another, asks for its identification, stores chip serial and model, and closes it again. An open
 * goes by serial number, repeats the identification and compares the model before it marks the
 * table entry as used and hands it the driver handle. Close and release take that mark away again.
 */
#include "link/USB_Routines.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTime>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "core/DebugLog.h"
#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "core/Texts.h"
#include "core/Waits.h"

namespace trevio {

namespace {

// The loaded library (lD2xxLibrary): null while none is loaded.
void* lD2xxLibrary = nullptr;
// Set only after every entry point was bound, so it is empty whenever no usable library is loaded.
QString loadedFile;
// These addresses point into the loaded library and are reset with it, because after dlclose they
// would lead to unmapped code. Check lD2xxLibrary before calling through them.
D2xxEntryPoints entryPoints;
// Limit in milliseconds for one whole identification reply, as readIdnReply counts it.
int waitLimitMs = 5000;

// The order is a preference: the first library that loads is the one used, and later names are
// then not tried, even when it turns out to lack a symbol.
const char* const kLibraryNames[] = {"Pellix_D2XX", "QVD2XX", "FTD2XX"};

// Binds one symbol into its slot; false when the library lacks it.
template <typename Fn>
bool bind(void* library, const char* name, Fn& slot) {
    // The slot stays untouched when the symbol is missing. The cast from an object pointer to a
    // function pointer is what POSIX expects for dlsym results.
    void* address = dlsym(library, name);
    if (!address) return false;
    slot = reinterpret_cast<Fn>(address);
    return true;
}

// Resolves the 26 names in their order; stops at the first one missing.
bool bindAll(void* lib, D2xxEntryPoints& e) {
    // The chain stops at the first failure and leaves the slots before it filled, so the caller
    // has to reset the whole table when this returns false.
    return bind(lib, "FT_OpenEx", e.lFT_OpenEx) && bind(lib, "FT_Open", e.lFT_Open) &&
           bind(lib, "FT_Close", e.lFT_Close) && bind(lib, "FT_Read", e.lFT_Read) &&
           bind(lib, "FT_Write", e.lFT_Write) && bind(lib, "FT_SetBaudRate", e.lFT_SetBaudRate) &&
           bind(lib, "FT_SetDataCharacteristics", e.lFT_SetDataCharacteristics) &&
           bind(lib, "FT_SetFlowControl", e.lFT_SetFlowControl) &&
           bind(lib, "FT_ResetDevice", e.lFT_ResetDevice) && bind(lib, "FT_SetDtr", e.lFT_SetDtr) &&
           bind(lib, "FT_ClrDtr", e.lFT_ClrDtr) && bind(lib, "FT_SetRts", e.lFT_SetRts) &&
           bind(lib, "FT_ClrRts", e.lFT_ClrRts) && bind(lib, "FT_GetModemStatus", e.lFT_GetModemStatus) &&
           bind(lib, "FT_Purge", e.lFT_Purge) && bind(lib, "FT_GetStatus", e.lFT_GetStatus) &&
           bind(lib, "FT_GetQueueStatus", e.lFT_GetQueueStatus) &&
           bind(lib, "FT_GetEventStatus", e.lFT_GetEventStatus) && bind(lib, "FT_SetChars", e.lFT_SetChars) &&
           bind(lib, "FT_SetTimeouts", e.lFT_SetTimeouts) && bind(lib, "FT_SetBreakOn", e.lFT_SetBreakOn) &&
           bind(lib, "FT_SetBreakOff", e.lFT_SetBreakOff) && bind(lib, "FT_ListDevices", e.lFT_ListDevices) &&
           bind(lib, "FT_SetLatencyTimer", e.lFT_SetLatencyTimer) &&
           bind(lib, "FT_CreateDeviceInfoList", e.lFT_CreateDeviceInfoList) &&
           bind(lib, "FT_GetDeviceInfoDetail", e.lFT_GetDeviceInfoDetail);
}

QString projectSuffix() { return QStringLiteral(" - Filename: ") + g().sProjectPath; }

// The scan writes its listing straight into the debug window's log, outside
// subViewDebugInfo (neither filtered nor hex-dumped).
void debugText(const QString& text) {
    // The test sits here so that callers need not ask first; the text they pass is built either
    // way.
    if (!g().boDebugInfo) return;
    debugLogAppendRaw(text);
}

QString num(qint64 n) { return QString::number(n); }

// The text a driver wrote into a buffer: up to its first NUL, never beyond
// the buffer's size, as 8-bit characters.
QString bufferText(const char* buffer, int size) {
    const void* nul = std::memchr(buffer, 0, static_cast<size_t>(size));
    const int length = nul ? static_cast<int>(static_cast<const char*>(nul) - buffer) : size;
    return QString::fromLatin1(buffer, length);
}

// The text between comma n and comma n + 1 of a reply (field n, 0-based,
// which must be closed by a comma); throws the run-time error of a reply
// that has too few commas.
QString replyField(const QString& reply, int n) {
    const QStringList fields = reply.split(QLatin1Char(','));
    // A field counts only when another one follows it. "A,B,C,D" splits into four, so n = 2 passes
    // (4 > 3) and gives "C"; "A,B,C" splits into three, so n = 2 throws although "C" is there.
    if (fields.size() <= n + 1) throw ProcError(9, QStringLiteral("Subscript out of range"));
    return fields.at(n);
}

// Puts an entry into its free state. The handle is forgotten, not closed, so a caller that still
// owns an open device has to close it separately.
void clearEntry(UsbDeviceEntry& e, int32_t interfaceId) {
    e.boUsed = false;
    e.lOwnerToken = 0;
    e.lHandle = nullptr;
    e.lInterfaceID = interfaceId;
    e.sInstrumentSN.clear();
    e.sInstrumentName.clear();
}

// Failure means the driver returned an error, left in the status argument of readIdnReply. Timeout
// covers both an empty read and a spent wait limit, and TooLong a reply that reached the byte
// limit without a CR.
enum class ReadOutcome { Ok, Failure, Timeout, TooLong };

// Writes "*idn?" CR to an open device.
d2xx::Status writeIdn(d2xx::Handle h) {
    // The length 6 passed below counts the five characters of the query and the CR, without the
    // terminating NUL.
    char query[] = "*idn?\r";
    d2xx::Dword written = 0;
    return entryPoints.lFT_Write(h, query, 6, &written);
}

// Reads an identification reply one byte per call until CR (not kept). A
// read that delivers nothing is a time-out; so is a reply that takes longer
// than the wait limit, and a reply of more than kUsbMaxIdnReply bytes ends
// the reading too, so that a device that keeps sending cannot hold the
// program. tolerateIoError: FT_IO_ERROR counts as a successful read call.
ReadOutcome readIdnReply(d2xx::Handle h, bool tolerateIoError, QByteArray& reply, d2xx::Status& status) {
    reply.clear();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The limit is looked at only between reads, so the wait can run past it by the length of
        // one lFT_Read call. The callers set the driver's own read timeout beforehand for that
        // reason: a blocked read cannot be ended from here.
        if (clock.elapsed() > waitLimitMs) return ReadOutcome::Timeout;
        char byte = 0;
        d2xx::Dword got = 0;
        status = entryPoints.lFT_Read(h, &byte, 1, &got);
        // A tolerated FT_IO_ERROR is not a success by itself: it goes on to the byte count below,
        // so it ends as a time-out when nothing was delivered and the byte is used when one was.
        // The scan tolerates it, fnc_Com_USB_open does not.
        if (status != d2xx::kOk && !(tolerateIoError && status == d2xx::kIoError)) return ReadOutcome::Failure;
        // The driver reports an expired read timeout as a successful call with no bytes, so the
        // count has to be tested before the byte is used.
        if (got == 0) return ReadOutcome::Timeout;
        if (byte == '\r') return ReadOutcome::Ok;
        // The CR is tested first, so a reply of exactly kUsbMaxIdnReply bytes followed by its CR
        // is still accepted; one more text byte in place of the CR is not.
        if (reply.size() >= kUsbMaxIdnReply) return ReadOutcome::TooLong;
        reply.append(byte);
    }
}

// Closes a driver handle when it goes out of scope, unless released.
class HandleGuard {
public:
    HandleGuard() = default;
    // Two guards holding the same handle would close it twice.
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    ~HandleGuard() { close(); }
    // The slot the driver writes a new handle into. Use it on an empty guard only, since a handle
    // already held would be overwritten without being closed.
    d2xx::Handle* receive() { return &handle_; }
    d2xx::Handle get() const { return handle_; }
    void close() {
        // Without a loaded library the entry point is null and must not be called. Clearing the
        // handle afterwards makes a second close, such as the destructor's after an explicit one,
        // do nothing.
        if (handle_ && lD2xxLibrary) entryPoints.lFT_Close(handle_);
        handle_ = nullptr;
    }
    // Gives the handle up without closing it. This serves two cases: a successful open passes it
    // to the table entry, and after a failed open whatever the driver left in the slot must not be
    // closed.
    d2xx::Handle release() { return std::exchange(handle_, nullptr); }

private:
    d2xx::Handle handle_ = nullptr;
};

// Throws instead of returning a result, so call it inside an errorTrap body, as the open and close
// functions do.
void checkIndex(int32_t index) {
    if (index < 0 || index >= kUsbDevices) throw ProcError(9, QStringLiteral("Subscript out of range"));
}

// Has to run before any call through entryPoints: without a library the slots are null, and
// calling one would be undefined behaviour rather than an error that can be caught.
void requireDriver() {
    if (!lD2xxLibrary) throw ProcError(91, QStringLiteral("USB driver library not loaded"));
}

}  // namespace

// The reference stays valid, but its contents change with each load and unload, so do not keep
// single pointers from it across those calls.
const D2xxEntryPoints& d2xxEntryPoints() { return entryPoints; }

int usbWaitLimitMs() { return waitLimitMs; }
// Zero and negative values bring back the default: 200 gives 200, while 0 or -1 gives 5000.
void setUsbWaitLimitMs(int ms) { waitLimitMs = ms > 0 ? ms : 5000; }

// For each name the program folder comes first, then the bare file names, which the loader looks
// up on its own search path. The lower-case form is added because Linux file names are
// case-sensitive. FTD2XX thus yields four candidates: libFTD2XX.so and libftd2xx.so in the program
// folder, then the same two without a folder. All candidates of one name come before those of the
// next.
QStringList usbLibraryCandidates() {
    QStringList fileNames;
    QStringList result;
    for (const char* name : kLibraryNames) {
        const QString exact = QStringLiteral("lib%1.so").arg(QLatin1String(name));
        QStringList forms{exact};
        if (exact.toLower() != exact) forms << exact.toLower();
        for (const QString& f : forms) result << programFile(f);
        result << forms;
    }
    return result;
}

QString usbLibraryFile() { return loadedFile; }

// Unloads the current library before it looks for a new one, so a failed call leaves no driver
// loaded, even if one worked before. Devices opened through the old library must be closed first,
// because their handles belong to it.
bool fnc_InitUSBFunctions() {
    const TrapSite site = TrapSite::module(QStringLiteral("fnc_InitUSBFunctions"), QStringLiteral("USB_Routines"),
                                           QStringLiteral("-"));
    return errorTrap(
        site,
        [&] {
            if (lD2xxLibrary) {
                dlclose(lD2xxLibrary);
                lD2xxLibrary = nullptr;
            }
            loadedFile.clear();
            entryPoints = D2xxEntryPoints{};
            QString file;
            for (const QString& candidate : usbLibraryCandidates()) {
                // A program-folder candidate that does not exist is skipped
                // without asking the loader, which would search elsewhere.
                if (candidate.contains(QLatin1Char('/')) && !QFileInfo::exists(candidate)) continue;
                // RTLD_NOW makes a library with unresolved dependencies fail here, where the next
                // candidate can still be tried, instead of at its first call. RTLD_LOCAL keeps its
                // symbols out of the program's global scope; dlsym still finds them through the
                // handle.
                lD2xxLibrary = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
                if (lD2xxLibrary) {
                    file = candidate;
                    break;
                }
            }
            if (!lD2xxLibrary) return false;
            // A missing symbol ends the whole attempt. The table is reset because the slots bound
            // before the missing one would point into the library just unloaded.
            if (!bindAll(lD2xxLibrary, entryPoints)) {
                dlclose(lD2xxLibrary);
                lD2xxLibrary = nullptr;
                entryPoints = D2xxEntryPoints{};
                return false;
            }
            loadedFile = file;
            return true;
        },
        false);
}

bool fncUsbDriverLoaded() { return lD2xxLibrary != nullptr; }

bool fnc_USB_CloseDLL() {
    const TrapSite site = TrapSite::module(QStringLiteral("fnc_USB_CloseDLL"), QStringLiteral("USB_Routines"),
                                           QStringLiteral("-"));
    return errorTrap(
        site,
        [&] {
            if (lD2xxLibrary) {
                // The shared state is cleared before dlclose, so the module counts as unloaded
                // even when dlclose fails and the error is thrown. With nothing loaded the
                // function simply succeeds.
                void* lib = std::exchange(lD2xxLibrary, nullptr);
                entryPoints = D2xxEntryPoints{};
                loadedFile.clear();
                if (dlclose(lib) != 0)
                    throw ProcError(48, QStringLiteral("Error in loading DLL: ") + QString::fromLocal8Bit(dlerror()));
            }
            return true;
        },
        false);
}

// The device's name must occur within the model id, not the other way round: name "AB1" fits id
// "XAB12", but name "AB12" does not fit id "AB1". The test for an empty name is needed because
// every string contains the empty one.
bool fncUsbModelFits(const QString& sInstrumentName, const QString& sModelId) {
    const QString name = sInstrumentName.trimmed();
    return !name.isEmpty() && sModelId.trimmed().contains(name, Qt::CaseInsensitive);
}

// Needs a loaded driver and talks to each device it can open. A device that fails costs only its
// own entry, and the loop goes on with the next one.
void subUSB_FindAllDevices() {
    subBusyOff();
    auto& table = g().UsbDeviceTable;
    const QString scanMessage = QStringLiteral("Error in procedure subUSB_FindAllDevices") + projectSuffix();
    auto report = [&](const QString& detail) { subErrorLog(scanMessage, detail, QStringLiteral("Global"), true); };
    const TrapSite generalSite = TrapSite::module(QStringLiteral("subUSB_FindAllDevices"),
                                                  QStringLiteral("USB_Routines"), QStringLiteral("-"));
    auto reportGeneral = [&](const std::exception& e) {
        auto [number, text] = describeException(e);
        logTrappedError(generalSite, number, text);
    };

    // Ends without a message and leaves the table as it was; the index of -1 is what tells readers
    // that no entry is valid.
    if (!lD2xxLibrary) {
        g().lUsbMaxIndex = -1;
        return;
    }
    if (g().boDebugInfo) debugLogShow();

    d2xx::Dword count = 0;
    if (entryPoints.lFT_ListDevices(&count, nullptr, d2xx::kListNumberOnly) != d2xx::kOk) {
        report(QStringLiteral("No USB-Devices found"));
        g().lUsbMaxIndex = -1;
        return;
    }
    const QString crlf = QStringLiteral("\r\n");
    debugText(crlf + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  Neuer Scan   ") +
              crlf);
    debugText(QStringLiteral("Anzahl der USB-Bausteine: ") + num(count) + crlf);

    // The table holds kUsbDevices devices; any beyond are not examined.
    const int devices = static_cast<int>(std::min<d2xx::Dword>(count, kUsbDevices));
    // The highest valid index, not a count: three devices that fit the table give 2, and none give
    // -1. Devices that fail later in the loop do not lower it, so an entry within the range may be
    // blank.
    g().lUsbMaxIndex = static_cast<int32_t>(devices - 1);

    for (int i = 0; i < devices; ++i) {
        UsbDeviceEntry& entry = table[static_cast<size_t>(i)];
        const QString dev = QStringLiteral("USB-Baustein: ") + num(i);
        // Fresh buffers per device, larger than the driver may write, so that
        // nothing of an earlier device stays behind the NUL.
        std::array<char, 256> description{};
        std::array<char, 256> serial{};
        // With kListByIndex the first argument is not an address but the device index carried in a
        // pointer; the string goes to the second argument.
        if (entryPoints.lFT_ListDevices(reinterpret_cast<void*>(static_cast<intptr_t>(i)), description.data(),
                                        d2xx::kListByIndex | d2xx::kOpenByDescription) != d2xx::kOk) {
            report(QStringLiteral("Read USB-Name"));
            // An entry in use is kept, because it holds the handle that its window needs to close
            // the device.
            if (!entry.boUsed) clearEntry(entry, i);
            continue;
        }
        if (entryPoints.lFT_ListDevices(reinterpret_cast<void*>(static_cast<intptr_t>(i)), serial.data(),
                                        d2xx::kListByIndex | d2xx::kOpenBySerialNumber) != d2xx::kOk) {
            report(QStringLiteral("Get serial Number USB-Name"));
            if (!entry.boUsed) clearEntry(entry, i);
            continue;
        }
        const QString chipSerial = bufferText(serial.data(), d2xx::kSerialBufferSize).trimmed();
        const QString chipDescription = bufferText(description.data(), d2xx::kDescriptionBufferSize).trimmed();
        debugText(dev + QStringLiteral("  SerialNumber: ") + chipSerial + crlf);
        debugText(dev + QStringLiteral("  Description: ") + chipDescription + crlf);
        debugText(QStringLiteral("USBMaxDevicecount: ") + num(g().lUsbMaxIndex) + crlf);

        // The guard lives for one pass of the loop, so every continue below and the normal end
        // close the device, leaving it free for a window to open.
        HandleGuard handle;
        const d2xx::Status openStatus = entryPoints.lFT_Open(i, handle.receive());
        debugText(crlf + dev + QStringLiteral("  Status Open: ") + num(openStatus) + crlf);
        if (openStatus != d2xx::kOk) {
            // A device that a window holds open keeps its entry; a device that
            // cannot be opened by anyone is not offered.
            handle.release();
            if (!entry.boUsed) clearEntry(entry, i);
            continue;
        }
        // The device opened, so no window holds it: whatever the entry said
        // about an owner is stale from here on.
        const d2xx::Status timeoutStatus =
            entryPoints.lFT_SetTimeouts(handle.get(), kUsbReadTimeoutMs, kUsbWriteTimeoutMs);
        debugText(dev + QStringLiteral("  Status SetTimeouts: ") + num(timeoutStatus) + crlf);
        if (writeIdn(handle.get()) != d2xx::kOk) {
            clearEntry(entry, i);
            continue;
        }
        debugText(dev + QStringLiteral("  Senden OK: *idn?\r") + crlf);

        QByteArray reply;
        d2xx::Status readStatus = d2xx::kOk;
        const ReadOutcome outcome = readIdnReply(handle.get(), true, reply, readStatus);
        if (outcome == ReadOutcome::Failure) {
            debugText(dev + QStringLiteral("  Read Error ") + num(readStatus) + crlf);
        } else if (outcome != ReadOutcome::Ok) {
            debugText(dev + QStringLiteral("  Read Timeout") + crlf);
        }
        if (outcome != ReadOutcome::Ok) {
            clearEntry(entry, i);
            continue;
        }
        const QString replyText = QString::fromLatin1(reply);
        if (g().boDebugInfo) subViewDebugInfo(dev + QStringLiteral("  Daten gelesen "), replyText, false);

        QString model;
        QString serialField;
        try {
            // Field 0 is skipped. A reply "X,ab1 ,77,1.0" gives model "AB1" and serial "77"; since
            // field 2 must be followed by a comma, a usable reply has at least four fields.
            model = replyField(replyText, 1).toUpper().trimmed();
            serialField = replyField(replyText, 2).toUpper().trimmed();
        } catch (const std::exception& e) {
            // A reply that cannot be split costs this device only.
            handle.close();
            clearEntry(entry, i);
            reportGeneral(e);
            continue;
        }
        if (g().boDebugInfo)
            subViewDebugInfo(dev + QStringLiteral("  Daten in Struktur geschrieben "),
                             model + QStringLiteral("   SN: ") + serialField, false);
        clearEntry(entry, i);
        // The serial of the USB chip is stored, not the one from the reply, which goes only to the
        // debug log. The chip's serial is the one the driver can open a device by.
        entry.sInstrumentSN = chipSerial;
        entry.sInstrumentName = model;
    }
    debugText(QStringLiteral("USBMaxDevicecount: ") + num(g().lUsbMaxIndex));

    // Slots without a device get 999 in place of an index, so nothing from an earlier scan with
    // more devices stays listed.
    for (int k = devices; k < kUsbDevices; ++k) clearEntry(table[static_cast<size_t>(k)], 999);
    if (g().boDebugInfo) {
        const QString rule = QString(96, QLatin1Char('#'));
        for (int k = devices; k < kUsbDevices; ++k) {
            const UsbDeviceEntry& e = table[static_cast<size_t>(k)];
            debugText(crlf + rule + crlf + QStringLiteral("Struktur-Index: ") + num(k) + crlf +
                        (e.boUsed ? QStringLiteral("Used True") : QStringLiteral("Used false")) + crlf +
                        QStringLiteral("Handle: ") + num(reinterpret_cast<intptr_t>(e.lHandle)) + crlf +
                        QStringLiteral("InterfaceID: ") + num(e.lInterfaceID) + crlf + QStringLiteral("InstrumentSN: ") +
                        e.sInstrumentSN + crlf + QStringLiteral("InstrumentName: ") + e.sInstrumentName + crlf + rule +
                        crlf);
        }
    }
}

// The index only selects the table entry; the device itself is found by its serial number. The
// entry is filled after all checks have passed, so a failure on the way leaves it unchanged and
// the device closed.
bool fnc_Com_USB_open(intptr_t lOwner, int32_t lDeviceIndex, const QString& sModel, const QString& sDeviceSerial,
                      QString* identification) {
    const TrapSite site = globalSite(QStringLiteral("fnc_Com_USB_open"));
    const QString passed = QStringLiteral("( ") + sDeviceSerial + QStringLiteral(" ") + sModel + QStringLiteral(" )");
    // Told for the window whose link opens the device.
    auto report = [lOwner](const QString& message, const QString& detail, const QString& context) {
        subErrorLog(lOwner, message + projectSuffix(), detail, context, true);
    };
    const QString base = QStringLiteral("Error in procedure fnc_Com_USB_open of Modul ");
    return errorTrap(
        site,
        [&] {
            checkIndex(lDeviceIndex);
            requireDriver();
            UsbDeviceEntry& entry = g().UsbDeviceTable[static_cast<size_t>(lDeviceIndex)];
            // Refused before the driver is touched, since going on would overwrite the handle of
            // the link that holds the entry.
            if (entry.boUsed) {
                report(base + QStringLiteral("USB_Global"), fncText(900), QStringLiteral("Global"));
                return false;
            }
            // The driver gets the bare serial number: the text up to a NUL,
            // without the blanks that fill the window's fixed-length field.
            QByteArray serial = sDeviceSerial.toLatin1();
            if (const qsizetype nul = serial.indexOf('\0'); nul >= 0) serial.truncate(nul);
            serial = serial.trimmed();

            HandleGuard handle;
            d2xx::Status status = entryPoints.lFT_OpenEx(serial.data(), d2xx::kOpenBySerialNumber, handle.receive());
            if (status != d2xx::kOk) {
                handle.release();
                report(base + QStringLiteral("USB_Global  Nr.:") + num(status), fncText(900) + passed,
                       QStringLiteral("Global"));
                return false;
            }
            status = entryPoints.lFT_SetTimeouts(handle.get(), kUsbReadTimeoutMs, kUsbWriteTimeoutMs);
            if (status != d2xx::kOk) {
                handle.close();
                report(base + QStringLiteral("USB (Timeouts) Global Nr.:") + num(status), fncText(900) + passed,
                       QStringLiteral("Global"));
                return false;
            }
            // The latency timer sets how long the chip waits before it sends a partly filled
            // packet to the host, and so how quickly the end of a short reply arrives.
            status = entryPoints.lFT_SetLatencyTimer(handle.get(), g().bUsbLatency);
            if (status != d2xx::kOk) {
                handle.close();
                report(base + QStringLiteral("USB Global (Latency) Nr.:") + num(status), fncText(900) + passed,
                       QStringLiteral("Global"));
                return false;
            }
            QByteArray reply;
            // Write and read share one flag, so either failing ends in the same message below.
            bool exchanged = writeIdn(handle.get()) == d2xx::kOk;
            if (exchanged) {
                if (g().boDebugInfo) subViewDebugInfo(QStringLiteral("SND: "), QStringLiteral("*idn?\r") + g().sCr);
                d2xx::Status readStatus = d2xx::kOk;
                exchanged = readIdnReply(handle.get(), false, reply, readStatus) == ReadOutcome::Ok;
            }
            if (!exchanged) {
                handle.close();
                report(base + QStringLiteral("USB Global"), fncText(900) + passed, QStringLiteral("Global USB"));
                return false;
            }
            const QString replyText = QString::fromLatin1(reply);
            if (g().boDebugInfo) subViewDebugInfo(QStringLiteral("RSD: "), replyText);
            // A reply with too few fields throws here; the guard closes the device while the
            // exception travels to errorTrap.
            const QString model = replyField(replyText, 1).toUpper().trimmed();
            // The whole model name must match apart from case and outer blanks, which is stricter
            // than the containment test of fncUsbModelFits.
            if (model.compare(sModel.trimmed(), Qt::CaseInsensitive) != 0) {
                handle.close();
                report(QStringLiteral("Error in procedure fnc_USB_open of Formular frmQVDarvo"),
                       QStringLiteral(" Wrong instrument found, please select again"), QStringLiteral("Global USB"));
                return false;
            }
            entry.boUsed = true;
            entry.lOwnerToken = lOwner;
            // Ownership moves from the guard to the table here. Without the release the guard
            // would close the device on return and leave a dead handle in the entry.
            entry.lHandle = handle.release();
            entry.lInterfaceID = lDeviceIndex;
            entry.sInstrumentSN = sDeviceSerial;
            entry.sInstrumentName = sModel;
            // Optional for the caller, and written only on success.
            if (identification) *identification = replyText;
            return true;
        },
        false);
}

// Closes the device of an entry and frees the entry only when the driver agrees. After a refusal
// it stays used with its handle, so the close can be tried again or the entry let go through
// releaseUsbDevice.
bool fnc_Com_USB_close(int32_t lDeviceIndex) {
    const TrapSite site = globalSite(QStringLiteral("fnc_Com_USB_close"));
    return errorTrap(
        site,
        [&] {
            checkIndex(lDeviceIndex);
            UsbDeviceEntry& entry = g().UsbDeviceTable[static_cast<size_t>(lDeviceIndex)];
            if (!entry.boUsed) {
                subErrorLog(QStringLiteral("Error in procedure fnc_Com_USB_close of Modul Global") + projectSuffix(),
                            fncText(902), QStringLiteral("Global"), true);
                return false;
            }
            requireDriver();
            const d2xx::Status status = entryPoints.lFT_Close(entry.lHandle);
            if (status != d2xx::kOk) {
                // Told for the window whose link holds the device.
                subErrorLog(entry.lOwnerToken,
                            QStringLiteral("Error in procedure fnc_Com_USB_close of Modul USB Global Nr.:") +
                                num(status) + projectSuffix(),
                            fncText(902), QStringLiteral("Global"), true);
                return false;
            }
            // Owner token, serial and name stay in the entry, so the device remains listed for the
            // next open; boUsed alone says whether it is held.
            entry.boUsed = false;
            entry.lHandle = nullptr;
            return true;
        },
        false);
}

// Frees an entry without calling the driver, for a device whose close was refused. False means
// that nothing was changed.
bool releaseUsbDevice(int32_t lDeviceIndex, intptr_t lOwner) {
    if (lDeviceIndex < 0 || lDeviceIndex >= kUsbDevices) return false;
    UsbDeviceEntry& entry = g().UsbDeviceTable[static_cast<size_t>(lDeviceIndex)];
    // The owner test keeps one window from freeing an entry that another has opened since. The
    // token outlives a normal close, so boUsed has to be tested as well.
    if (!entry.boUsed || entry.lOwnerToken != lOwner) return false;
    entry.boUsed = false;
    entry.lHandle = nullptr;
    return true;
}

}  // namespace trevio
