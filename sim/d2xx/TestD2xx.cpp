// A D2XX driver library for tests and for trying the program without a USB
// instrument: it exports the 26 driver functions with the driver's C calling
// convention and serves simulated devices, each with a simulator engine
// behind it. Configured through the functions of TestD2xxControl.h.
//
// Built twice: once complete, and once without FT_SetLatencyTimer
// (TREVIO_D2XX_WITHOUT_LATENCY) to show that the program refuses a library
// that lacks an entry point.
#include "d2xx/TestD2xxControl.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SimEngine.h"
#include "SimModels.h"
#include "SimTraces.h"

// C linkage keeps the names unmangled, so they can be looked up by name in the loaded library;
// default visibility exports them even if the build hides symbols.
#define D2XX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;
using Status = uint32_t;
using Dword = uint32_t;

// These numbers are the driver's own status codes and go to the caller unchanged, so they must not
// be renumbered.
constexpr Status kOk = 0;
constexpr Status kInvalidHandle = 1;
constexpr Status kDeviceNotFound = 2;
constexpr Status kDeviceNotOpened = 3;
constexpr Status kInvalidParameter = 6;

// The low bits say which text is meant, the high bits what FT_ListDevices does. 0x40000001, for
// example, asks for the serial of the device at an index.
constexpr Dword kOpenBySerialNumber = 1;
constexpr Dword kOpenByDescription = 2;
constexpr Dword kListByIndex = 0x40000000u;
constexpr Dword kListNumberOnly = 0x80000000u;

// A planned failure: the next skip calls pass, then times calls return status, then calls pass
// again. With skip 2 and times 1 only the third call fails. times 0 means nothing is planned.
struct Failure {
    Status status = kOk;
    int skip = 0;
    int times = 0;  // -1: for ever
};

// One listed device with the engine behind it. It outlives a close, which resets only the open
// flag and the reply queue; timeouts, counters, written bytes and engine settings carry over to
// the next open.
struct Device {
    explicit Device(trevio::sim::ModelTag model) : engine(std::make_unique<trevio::sim::SimEngine>(model)) {}
    std::unique_ptr<trevio::sim::SimEngine> engine;
    QByteArray serial;       // as listed, may hold a NUL and bytes behind it
    QByteArray description;
    bool open = false;
    int openCount = 0;
    // -1 in this and the two timeouts means that the program has not set it yet. A read timeout of
    // -1 makes FT_Read return without waiting.
    int latency = -1;
    int readTimeout = -1;
    int writeTimeout = -1;
    bool silent = false;
    // Unplugged (the instrument went away): every call on it fails as the
    // driver's do for a device that is no longer there; only the close works.
    bool gone = false;
    // The status of the write at which the instrument goes (kOk: taken).
    Status goneWriteStatus = kOk;
    // Index of the byte left out of the engine's replies; a negative one counts from the end, so
    // -1 is the last byte.
    int dropPosition = TREVIO_D2XX_NO_DROP;
    // Replies given in advance, used up one per answered query, oldest first.
    std::deque<QByteArray> scripted;
    // Replies queued for reading, each with the moment it arrives; bytes of
    // the front one may already be taken.
    struct Pending {
        Clock::time_point at;
        QByteArray bytes;
        qsizetype taken = 0;
    };
    // In order of arrival: enqueue() never places an entry before the one ahead of it, as long as
    // delays are not negative. Readers rely on this and stop at the first entry still to come.
    std::deque<Pending> queue;
    // Driver statuses that a read reports once it has taken every byte
    // queued before them: (position in the stream of queued bytes, status).
    std::deque<std::pair<std::uint64_t, Status>> statuses;
    // The difference of the two totals is the number of bytes still queued. Status positions are
    // measured on the same scale, so neither total may be reset alone.
    std::uint64_t queuedTotal = 0;  // bytes ever queued
    std::uint64_t takenTotal = 0;   // bytes ever taken by reads or dropped by a purge
    QByteArray written;
    // Both arrays are indexed by the TREVIO_D2XX_ call numbers. A replug clears the failures but
    // keeps the counts.
    std::array<Failure, TREVIO_D2XX_CALL_KINDS> failures{};
    std::array<int, TREVIO_D2XX_CALL_KINDS> calls{};
};

// The library's state, made at the first call into the library (never while
// it is being loaded, when the objects of the engine's files may not be made
// yet); it starts with the devices of the file TREVIO_D2XX_CONFIG names.
struct State {
    State();
    // One lock for the whole library. The helpers below do not take it themselves and expect the
    // exported function to hold it; FT_Read gives it up while it sleeps.
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<Device>> devices;
    // Counting the devices belongs to no single device, so its failure and call count are kept
    // here.
    Failure listFailure;
    int listCalls = 0;
    // Upper limit for the wait of a read, whatever timeout the program set; a negative value means
    // no limit.
    int readWaitCapMs = -1;
    // The bus: at most this many bytes a read (0: no limit), each read that
    // delivers bytes lasting at least readMs.
    int bytesPerRead = 0;
    int readMs = 0;
};

// The language makes the first call construct the object exactly once, even with several threads.
// Nothing that runs inside the constructor may call state() again, which is why the loading
// helpers take State& or Device* instead of an index.
State& state() {
    static State s;
    return s;
}

// The pointer stays good until TrevioD2xx_Reset destroys the devices, so it must not be kept once
// the lock is released.
Device* device(int index) {
    auto& d = state().devices;
    if (index < 0 || index >= static_cast<int>(d.size())) return nullptr;
    return d[static_cast<size_t>(index)].get();
}

// A handle is the device index plus one, as a pointer; it is valid while the
// device is open.
Device* deviceOf(void* handle, int* indexOut = nullptr) {
    // Index 0 travels as pointer value 1, so a real handle is never null. A null handle gives
    // index -1, which device() refuses.
    const auto value = reinterpret_cast<intptr_t>(handle);
    Device* d = device(static_cast<int>(value - 1));
    if (!d || !d->open) return nullptr;
    if (indexOut) *indexOut = static_cast<int>(value - 1);
    return d;
}

void* handleOf(int index) { return reinterpret_cast<void*>(static_cast<intptr_t>(index) + 1); }

// Counts a call and tells its configured failure status (kOk: none).
Status injected(Failure& f, int& calls) {
    // Counted first, so calls that are made to fail are in the count too.
    ++calls;
    if (f.times == 0) return kOk;
    if (f.skip > 0) {
        --f.skip;
        return kOk;
    }
    if (f.times > 0) --f.times;
    return f.status;
}

constexpr Status kIoError = 4;

// A planned failure wins over the unplugged state. For an unplugged device an open reports "not
// found" and other calls an I/O error, while the close and the call numbers up to
// TREVIO_D2XX_LIST_SERIAL pass. The order of those constants therefore matters here.
Status injected(Device& d, int call) {
    const Status st = injected(d.failures[static_cast<size_t>(call)], d.calls[static_cast<size_t>(call)]);
    if (st != kOk || !d.gone) return st;
    if (call == TREVIO_D2XX_OPEN) return kDeviceNotFound;
    return call == TREVIO_D2XX_CLOSE || call <= TREVIO_D2XX_LIST_SERIAL ? kOk : kIoError;
}

void enqueue(Device& d, const QByteArray& bytes, int delayMs, Status status = kOk) {
    Clock::time_point at = Clock::now();
    // The delay counts from the arrival of the last queued reply, if that is still to come, which
    // keeps the replies in order. If the last one arrives in 30 ms, a delay of 20 ms puts the new
    // one 50 ms from now.
    if (!d.queue.empty() && d.queue.back().at > at) at = d.queue.back().at;
    at += std::chrono::milliseconds(delayMs);
    // Noted before queuedTotal grows, so the status lies between the earlier bytes and these. It
    // is recorded even when there are no bytes.
    if (status != kOk) d.statuses.emplace_back(d.queuedTotal, status);
    if (!bytes.isEmpty()) d.queue.push_back({at, bytes});
    d.queuedTotal += static_cast<std::uint64_t>(bytes.size());
}

void clearQueue(Device& d) {
    d.queue.clear();
    d.statuses.clear();
    // The dropped bytes count as taken. Otherwise takenTotal would lag behind for good and
    // statuses queued later would come up too late or not at all.
    d.takenTotal = d.queuedTotal;
}

QByteArray dropped(QByteArray reply, int position) {
    if (position == TREVIO_D2XX_NO_DROP || reply.isEmpty()) return reply;
    // For a reply of 5 bytes, position -1 gives index 4, the last byte. A position outside the
    // reply leaves it whole.
    const qsizetype at = position >= 0 ? position : reply.size() + position;
    if (at >= 0 && at < reply.size()) reply.remove(at, 1);
    return reply;
}

// Hands what the program wrote to the instrument and queues its reply;
// false when the instrument went away as the bytes arrived.
bool deliver(Device& d, const QByteArray& bytes) {
    d.written.append(bytes);
    trevio::sim::ReplyChunks chunks = d.engine->feed(bytes);
    // One cut chunk loses the whole reply, including the chunks before it, along with everything
    // still queued. The device then stays gone until TrevioD2xx_Replug.
    if (std::any_of(chunks.begin(), chunks.end(), [](const auto& c) { return c.cut; })) {
        d.gone = true;
        clearQueue(d);
        return false;
    }
    // The engine has already taken the bytes, so a silent device still carries out its commands;
    // only the answer is withheld.
    if (d.silent) return true;
    // A scripted reply stands in for the instrument's answer to a query.
    const bool lineEnded = bytes.contains('\r') || bytes.contains('\n');
    // The '?' test lets a script answer a query for which the engine has no reply, while a plain
    // setting does not use up a script. The line end must be in this same write.
    if (lineEnded && !d.scripted.empty() && (!chunks.empty() || bytes.contains('?'))) {
        enqueue(d, d.scripted.front(), 0);
        d.scripted.pop_front();
        return true;
    }
    if (chunks.empty()) return true;
    // The chunks are joined first because the position counts over the whole reply; the joined
    // bytes arrive after the first chunk's delay.
    if (d.dropPosition != TREVIO_D2XX_NO_DROP) {
        QByteArray reply;
        for (const auto& c : chunks) reply.append(c.bytes);
        enqueue(d, dropped(reply, d.dropPosition), chunks.front().delayMs);
        return true;
    }
    for (const auto& chunk : chunks) enqueue(d, chunk.bytes, chunk.delayMs, chunk.usbStatus);
    return true;
}

size_t availableNow(const Device& d) {
    const auto now = Clock::now();
    size_t n = 0;
    for (const Device::Pending& p : d.queue) {
        // Entries are in order of arrival, so nothing behind the first future one can have
        // arrived.
        if (p.at > now) break;
        n += static_cast<size_t>(p.bytes.size() - p.taken);
    }
    return n;
}

// A null or unknown name gives a QVDarvo, so adding a device does not fail because of its model.
trevio::sim::ModelTag modelTag(const char* name) {
    const trevio::sim::ModelProfile* p = trevio::sim::findModel(QByteArray(name ? name : ""));
    return p ? p->tag : trevio::sim::ModelTag::QVDarvo;
}

// Copies a text into a driver-filled buffer of the given size, NUL included;
// bytes behind the NUL stay as they were.
void fill(void* buffer, const QByteArray& text, int size) {
    // One byte is kept for the NUL: with size 16, a text of 20 bytes is cut to 15. size must be at
    // least 1.
    const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.constData(), static_cast<size_t>(n));
    static_cast<char*>(buffer)[n] = '\0';
}

// A negative serialLen means that serial ends at its NUL; otherwise exactly serialLen bytes are
// taken, which allows a NUL inside. The returned index also determines the device's handle.
int addDevice(State& s, const char* model, const char* serial, int serialLen, const char* description) {
    auto d = std::make_unique<Device>(modelTag(model));
    if (serial) d->serial = serialLen < 0 ? QByteArray(serial) : QByteArray(serial, serialLen);
    d->description = QByteArray(description ? description : "");
    s.devices.push_back(std::move(d));
    return static_cast<int>(s.devices.size()) - 1;
}

// When the device is missing or the text cannot be parsed, the engine keeps the faults it had.
bool setBlockFaults(Device* d, const char* faults) {
    trevio::sim::SimBlockFaults f;
    if (!d || !trevio::sim::parseBlockFaults(QByteArray(faults ? faults : ""), &f, nullptr)) return false;
    d->engine->setBlockFaults(f);
    return true;
}

// Each line reads model;serial;description;faults, where trailing fields may be left out; blank
// lines and lines starting with # are skipped. Devices are added behind those already listed. The
// result is the number added, or -1 when the file cannot be opened; faults that do not parse still
// leave the device in the list.
int loadConfigFile(State& s, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    int added = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> parts = line.split(';');
        const QByteArray model = parts.value(0).trimmed();
        const QByteArray serial = parts.value(1).trimmed();
        const QByteArray description = parts.value(2).trimmed();
        const int index = addDevice(s, model.constData(), serial.constData(), static_cast<int>(serial.size()),
                                    description.constData());
        if (parts.size() > 3) setBlockFaults(s.devices[static_cast<size_t>(index)].get(), parts.value(3).trimmed().constData());
        ++added;
    }
    return added;
}

// Passes *this on, because state() is still constructing this object. An unreadable file simply
// leaves the list empty.
State::State() {
    const char* path = std::getenv("TREVIO_D2XX_CONFIG");
    if (path && *path) loadConfigFile(*this, QString::fromLocal8Bit(path));
}

}  // namespace

// --- control -------------------------------------------------------------------

D2XX_EXPORT void TrevioD2xx_Reset(void) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Destroys the engines too, so pointers from TrevioD2xx_Engine end here. Old handles are
    // refused until a new device at the same index is opened. The configuration file is not read
    // again.
    s.devices.clear();
    s.listFailure = {};
    s.listCalls = 0;
    s.readWaitCapMs = -1;
    s.bytesPerRead = 0;
    s.readMs = 0;
}

D2XX_EXPORT int TrevioD2xx_AddDevice(const char* model, const char* serial, int serialLen, const char* description) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return addDevice(s, model, serial, serialLen, description);
}

D2XX_EXPORT int TrevioD2xx_LoadConfig(const char* path) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return path ? loadConfigFile(s, QString::fromLocal8Bit(path)) : -1;
}

D2XX_EXPORT void TrevioD2xx_SetSilent(int index, int silent) {
    std::lock_guard lock(state().mutex);
    if (Device* d = device(index)) d->silent = silent != 0;
}

D2XX_EXPORT void TrevioD2xx_SetDropByte(int index, int position) {
    std::lock_guard lock(state().mutex);
    if (Device* d = device(index)) d->dropPosition = position;
}

// A null text goes back to the engine's own identification, which is fetched at each query and not
// fixed here.
D2XX_EXPORT void TrevioD2xx_SetIdn(int index, const char* text, int framed) {
    std::lock_guard lock(state().mutex);
    Device* d = device(index);
    if (!d) return;
    if (!text) {
        d->engine->addCommand("*IDN?", [](trevio::sim::SimEngine& e, const trevio::sim::SimCommand&)
                                           -> std::optional<trevio::sim::SimReply> { return e.identification(); });
        return;
    }
    // The handler runs long after this call, so it holds its own copy of the caller's text.
    const QByteArray reply(text);
    const bool isFramed = framed != 0;
    d->engine->addCommand("*IDN?", [reply, isFramed](trevio::sim::SimEngine&, const trevio::sim::SimCommand&)
                                       -> std::optional<trevio::sim::SimReply> {
        return trevio::sim::SimReply(reply, isFramed);
    });
}

D2XX_EXPORT void TrevioD2xx_FailCall(int index, int call, unsigned status, int skip, int times) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (call < 0 || call >= TREVIO_D2XX_CALL_KINDS) return;
    const Failure f{status, skip, times};
    // The index plays no part for the device count, whose plan is kept for the whole library.
    if (call == TREVIO_D2XX_LIST_COUNT) {
        s.listFailure = f;
        return;
    }
    if (Device* d = device(index)) d->failures[static_cast<size_t>(call)] = f;
}

// Matters only for the write during which the instrument goes; later writes fail with the I/O
// error from injected().
D2XX_EXPORT void TrevioD2xx_FailGoneWrite(int index, unsigned status) {
    std::lock_guard lock(state().mutex);
    if (Device* d = device(index)) d->goneWriteStatus = status;
}

// The device comes back closed, so the old handle is refused until the program opens it again.
// Engine settings, scripted replies, written bytes and call counts are kept.
D2XX_EXPORT void TrevioD2xx_Replug(int index) {
    std::lock_guard lock(state().mutex);
    Device* d = device(index);
    if (!d) return;
    d->open = false;
    d->gone = false;
    d->failures = {};
    d->goneWriteStatus = kOk;
    clearQueue(*d);
}

// Goes straight into the queue, past the silent switch, the scripts and the dropped byte. What is
// pushed before the device is opened is lost, since opening clears the queue.
D2XX_EXPORT void TrevioD2xx_Push(int index, const char* bytes, int len, int delayMs) {
    std::lock_guard lock(state().mutex);
    if (Device* d = device(index)) enqueue(*d, QByteArray(bytes, len), delayMs);
}

D2XX_EXPORT void TrevioD2xx_ScriptReply(int index, const char* bytes, int len) {
    std::lock_guard lock(state().mutex);
    if (Device* d = device(index)) d->scripted.emplace_back(bytes, len);
}

D2XX_EXPORT int TrevioD2xx_SetBlockFaults(int index, const char* faults) {
    std::lock_guard lock(state().mutex);
    return setBlockFaults(device(index), faults) ? 1 : 0;
}

D2XX_EXPORT void TrevioD2xx_SetRecordLength(int index, int length) {
    std::lock_guard lock(state().mutex);
    if (Device* d = device(index)) d->engine->traces().setRecordLength(length);
}

D2XX_EXPORT void TrevioD2xx_SetPod(int index, int on) {
    std::lock_guard lock(state().mutex);
    if (Device* d = device(index)) trevio::sim::setPodOnArlenDesign(*d->engine, on != 0);
}

// Values below 0 become 0, which switches the limit off. With 64 bytes and 2 ms, 200 waiting bytes
// take four reads (64, 64, 64 and 8) and at least 8 ms.
D2XX_EXPORT void TrevioD2xx_SetTransfer(int bytesPerRead, int readMs) {
    std::lock_guard lock(state().mutex);
    state().bytesPerRead = std::max(bytesPerRead, 0);
    state().readMs = std::max(readMs, 0);
}

D2XX_EXPORT void TrevioD2xx_SetReadWaitCap(int ms) {
    std::lock_guard lock(state().mutex);
    state().readWaitCapMs = ms;
}

// Returns the full length even when the buffer is smaller, so a call without a buffer tells the
// size needed. No NUL is added.
D2XX_EXPORT int TrevioD2xx_Written(int index, char* buffer, int size) {
    std::lock_guard lock(state().mutex);
    Device* d = device(index);
    if (!d) return 0;
    if (buffer && size > 0)
        std::memcpy(buffer, d->written.constData(), static_cast<size_t>(std::min<qsizetype>(size, d->written.size())));
    return static_cast<int>(d->written.size());
}

D2XX_EXPORT void TrevioD2xx_ClearWritten(int index) {
    std::lock_guard lock(state().mutex);
    if (Device* d = device(index)) d->written.clear();
}

D2XX_EXPORT int TrevioD2xx_Info(int index, int what) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Tested before the device lookup, because this count exists without any device and the index
    // is ignored.
    if (what == static_cast<int>(TREVIO_D2XX_INFO_CALLS_BASE) + static_cast<int>(TREVIO_D2XX_LIST_COUNT)) return s.listCalls;
    Device* d = device(index);
    if (!d) return -1;
    switch (what) {
    case TREVIO_D2XX_INFO_OPEN: return d->open ? 1 : 0;
    case TREVIO_D2XX_INFO_OPEN_COUNT: return d->openCount;
    case TREVIO_D2XX_INFO_LATENCY: return d->latency;
    case TREVIO_D2XX_INFO_READ_TIMEOUT: return d->readTimeout;
    case TREVIO_D2XX_INFO_WRITE_TIMEOUT: return d->writeTimeout;
    // Includes replies that have yet to arrive, unlike FT_GetStatus and FT_GetQueueStatus, which
    // count only what can be read now.
    case TREVIO_D2XX_INFO_PENDING: {
        qsizetype n = 0;
        for (const Device::Pending& p : d->queue) n += p.bytes.size() - p.taken;
        return static_cast<int>(n);
    }
    default: break;
    }
    const int call = what - TREVIO_D2XX_INFO_CALLS_BASE;
    if (call >= 0 && call < TREVIO_D2XX_CALL_KINDS) return d->calls[static_cast<size_t>(call)];
    return -1;
}

// The device keeps ownership: the caller must not delete the engine nor use it after
// TrevioD2xx_Reset. Calls made through the pointer are not covered by the library's lock.
D2XX_EXPORT void* TrevioD2xx_Engine(int index) {
    std::lock_guard lock(state().mutex);
    Device* d = device(index);
    return d ? d->engine.get() : nullptr;
}

// --- the driver functions --------------------------------------------------------

D2XX_EXPORT Status FT_ListDevices(void* pArg1, void* pArg2, Dword flags) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // pArg1 has two meanings: here it points to the number to fill in, while in the listing by
    // index below the pointer value itself is the index.
    if (flags & kListNumberOnly) {
        if (Status st = injected(s.listFailure, s.listCalls); st != kOk) return st;
        if (!pArg1) return kInvalidParameter;
        *static_cast<Dword*>(pArg1) = static_cast<Dword>(s.devices.size());
        return kOk;
    }
    if (!(flags & kListByIndex) || !pArg2) return kInvalidParameter;
    Device* d = device(static_cast<int>(reinterpret_cast<intptr_t>(pArg1)));
    if (!d) return kDeviceNotFound;
    if (flags & kOpenBySerialNumber) {
        if (Status st = injected(*d, TREVIO_D2XX_LIST_SERIAL); st != kOk) return st;
        // The serial is copied as configured (a NUL and bytes behind it
        // included), never beyond the 16 bytes of the buffer.
        const int n = std::min<int>(static_cast<int>(d->serial.size()), 15);
        std::memcpy(pArg2, d->serial.constData(), static_cast<size_t>(n));
        static_cast<char*>(pArg2)[n] = '\0';
        return kOk;
    }
    if (flags & kOpenByDescription) {
        if (Status st = injected(*d, TREVIO_D2XX_LIST_DESCRIPTION); st != kOk) return st;
        fill(pArg2, d->description, 64);
        return kOk;
    }
    return kInvalidParameter;
}

namespace {
Status openDevice(int index, void** pHandle) {
    Device* d = device(index);
    if (!d || !pHandle) return kDeviceNotFound;
    // Refused attempts count as calls as well, whereas openCount grows only when the open
    // succeeds.
    if (Status st = injected(*d, TREVIO_D2XX_OPEN); st != kOk) return st;
    if (d->open) return kDeviceNotOpened;
    d->open = true;
    ++d->openCount;
    // A new session starts without replies left from before, such as bytes pushed while the device
    // was closed.
    clearQueue(*d);
    *pHandle = handleOf(index);
    return kOk;
}
}  // namespace

D2XX_EXPORT Status FT_Open(int deviceNumber, void** pHandle) {
    std::lock_guard lock(state().mutex);
    return openDevice(deviceNumber, pHandle);
}

D2XX_EXPORT Status FT_OpenEx(void* pArg1, Dword flags, void** pHandle) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (flags != kOpenBySerialNumber || !pArg1) return kDeviceNotFound;
    const QByteArray wanted(static_cast<const char*>(pArg1));
    for (size_t i = 0; i < s.devices.size(); ++i) {
        QByteArray serial = s.devices[i]->serial;
        // The caller's serial is a C string, so the configured one is compared only up to its NUL.
        // Of several devices with equal serials the first listed is taken.
        if (const qsizetype nul = serial.indexOf('\0'); nul >= 0) serial.truncate(nul);
        if (serial == wanted) return openDevice(static_cast<int>(i), pHandle);
    }
    return kDeviceNotFound;
}

D2XX_EXPORT Status FT_Close(void* h) {
    std::lock_guard lock(state().mutex);
    Device* d = deviceOf(h);
    if (!d) return kInvalidHandle;
    // A planned failure leaves the device open with its queue intact, so the close can be tried
    // again.
    if (Status st = injected(*d, TREVIO_D2XX_CLOSE); st != kOk) return st;
    d->open = false;
    clearQueue(*d);
    return kOk;
}

// Collects queued bytes until toRead are there or the wait is over; running out of time is not an
// error, and the caller sees it from *got. The lock is released during the waits, so other threads
// can write, push or close meanwhile.
D2XX_EXPORT Status FT_Read(void* h, void* buffer, Dword toRead, Dword* got) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    Device* d = deviceOf(h);
    if (!d) return kInvalidHandle;
    if (!buffer || !got) return kInvalidParameter;
    *got = 0;
    if (Status st = injected(*d, TREVIO_D2XX_READ); st != kOk) return st;
    const int timeout = d->readTimeout < 0 ? 0 : d->readTimeout;
    // With a timeout of 3000 ms and a cap of 50 ms the read waits 50 ms; a shorter timeout is kept
    // as it is.
    const int waitMs = s.readWaitCapMs < 0 ? timeout : std::min(timeout, s.readWaitCapMs);
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    char* out = static_cast<char*>(buffer);
    // Lowering toRead makes the read return as soon as the limit is reached, instead of waiting
    // for bytes it may not deliver.
    if (s.bytesPerRead > 0) toRead = std::min<Dword>(toRead, static_cast<Dword>(s.bytesPerRead));
    while (*got < toRead) {
        // A status waiting at this point of the stream: the bytes before it
        // go out first, then one read reports it.
        if (!d->statuses.empty() && d->statuses.front().first <= d->takenTotal) {
            // Returns the bytes with success; the status stays queued and the next read reports
            // it.
            if (*got > 0) break;
            const Status st = d->statuses.front().second;
            d->statuses.pop_front();
            return st;
        }
        const auto now = Clock::now();
        if (!d->queue.empty() && d->queue.front().at <= now) {
            // As many bytes as are wanted, up to the next status.
            Device::Pending& p = d->queue.front();
            qsizetype n = std::min<qsizetype>(p.bytes.size() - p.taken, qsizetype(toRead - *got));
            // With 10 bytes queued and a status at position 4, a first read stops after 4. n
            // cannot become 0 here, since a status already reached was handled above and empty
            // replies are never queued.
            if (!d->statuses.empty())
                n = std::min<qsizetype>(n, qsizetype(d->statuses.front().first - d->takenTotal));
            std::memcpy(out + *got, p.bytes.constData() + p.taken, std::size_t(n));
            p.taken += n;
            *got += static_cast<Dword>(n);
            d->takenTotal += static_cast<std::uint64_t>(n);
            if (p.taken == p.bytes.size()) d->queue.pop_front();
            continue;
        }
        if (now >= deadline) break;
        auto until = deadline;
        if (!d->queue.empty() && d->queue.front().at < until) until = d->queue.front().at;
        // Sleeps at most 5 ms at a time, so bytes queued by another thread in the meantime are
        // noticed soon, even with a long timeout.
        lock.unlock();
        std::this_thread::sleep_until(std::min(until, now + std::chrono::milliseconds(5)));
        lock.lock();
        // The device may have been closed or destroyed during the sleep, so the old pointer must
        // not be used before this new lookup.
        d = deviceOf(h);
        if (!d) return kInvalidHandle;
    }
    // The transfer time is spent after the lock is released, so other calls are not held up. A
    // read that got nothing is not slowed further.
    if (*got > 0 && s.readMs > 0) {
        const int ms = s.readMs;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return kOk;
}

D2XX_EXPORT Status FT_Write(void* h, void* buffer, Dword toWrite, Dword* written) {
    std::lock_guard lock(state().mutex);
    Device* d = deviceOf(h);
    if (!d) return kInvalidHandle;
    if (!buffer || !written) return kInvalidParameter;
    *written = 0;
    if (Status st = injected(*d, TREVIO_D2XX_WRITE); st != kOk) return st;
    // When the instrument goes and no status is set for that case, the write still reports all
    // bytes as taken, and the loss shows only in later calls.
    if (!deliver(*d, QByteArray(static_cast<const char*>(buffer), static_cast<qsizetype>(toWrite))) &&
        d->goneWriteStatus != kOk)
        return d->goneWriteStatus;
    *written = toWrite;
    return kOk;
}

D2XX_EXPORT Status FT_GetStatus(void* h, Dword* rx, Dword* tx, Dword* events) {
    std::lock_guard lock(state().mutex);
    Device* d = deviceOf(h);
    if (!d) return kInvalidHandle;
    if (!rx || !tx || !events) return kInvalidParameter;
    // The output values are set only after this check, so on a failure the caller's variables stay
    // as they were.
    if (Status st = injected(*d, TREVIO_D2XX_GET_STATUS); st != kOk) return st;
    *rx = static_cast<Dword>(availableNow(*d));
    *tx = 0;
    *events = 0;
    return kOk;
}

D2XX_EXPORT Status FT_SetTimeouts(void* h, Dword readMs, Dword writeMs) {
    std::lock_guard lock(state().mutex);
    Device* d = deviceOf(h);
    if (!d) return kInvalidHandle;
    if (Status st = injected(*d, TREVIO_D2XX_SET_TIMEOUTS); st != kOk) return st;
    // Only the read timeout affects the simulation; the write timeout is kept for TrevioD2xx_Info,
    // as writes finish at once.
    d->readTimeout = static_cast<int>(readMs);
    d->writeTimeout = static_cast<int>(writeMs);
    return kOk;
}

#ifndef TREVIO_D2XX_WITHOUT_LATENCY
D2XX_EXPORT Status FT_SetLatencyTimer(void* h, unsigned char latencyMs) {
    std::lock_guard lock(state().mutex);
    Device* d = deviceOf(h);
    if (!d) return kInvalidHandle;
    if (Status st = injected(*d, TREVIO_D2XX_SET_LATENCY); st != kOk) return st;
    // Kept for TrevioD2xx_Info only; it does not change when replies arrive.
    d->latency = latencyMs;
    return kOk;
}
#endif

// Works without injected(), so these calls are not counted and no failure can be planned for them.
D2XX_EXPORT Status FT_GetQueueStatus(void* h, Dword* rx) {
    std::lock_guard lock(state().mutex);
    Device* d = deviceOf(h);
    if (!d) return kInvalidHandle;
    if (!rx) return kInvalidParameter;
    *rx = static_cast<Dword>(availableNow(*d));
    return kOk;
}

D2XX_EXPORT Status FT_Purge(void* h, Dword) {
    std::lock_guard lock(state().mutex);
    Device* d = deviceOf(h);
    if (!d) return kInvalidHandle;
    // The mask is ignored, because no written bytes ever wait to be sent. Replies still to arrive
    // and queued statuses are dropped as well.
    clearQueue(*d);
    return kOk;
}

// The line and modem functions: a simulated device has no line, so they
// only check the handle.
namespace {
// Takes the lock itself, so it must be called without relying on a lock held by the caller.
Status handleOnly(void* h) {
    std::lock_guard lock(state().mutex);
    return deviceOf(h) ? kOk : kInvalidHandle;
}
}  // namespace

D2XX_EXPORT Status FT_SetBaudRate(void* h, Dword) { return handleOnly(h); }
D2XX_EXPORT Status FT_SetDataCharacteristics(void* h, unsigned char, unsigned char, unsigned char) {
    return handleOnly(h);
}
D2XX_EXPORT Status FT_SetFlowControl(void* h, unsigned short, unsigned char, unsigned char) { return handleOnly(h); }
D2XX_EXPORT Status FT_ResetDevice(void* h) { return handleOnly(h); }
D2XX_EXPORT Status FT_SetDtr(void* h) { return handleOnly(h); }
D2XX_EXPORT Status FT_ClrDtr(void* h) { return handleOnly(h); }
D2XX_EXPORT Status FT_SetRts(void* h) { return handleOnly(h); }
D2XX_EXPORT Status FT_ClrRts(void* h) { return handleOnly(h); }
D2XX_EXPORT Status FT_SetBreakOn(void* h) { return handleOnly(h); }
D2XX_EXPORT Status FT_SetBreakOff(void* h) { return handleOnly(h); }
D2XX_EXPORT Status FT_GetModemStatus(void* h, Dword* status) {
    if (!status) return kInvalidParameter;
    *status = 0;
    // The value was already set to 0, so it is defined even when the handle is refused.
    return handleOnly(h);
}
D2XX_EXPORT Status FT_GetEventStatus(void* h, Dword* events) {
    if (!events) return kInvalidParameter;
    *events = 0;
    return handleOnly(h);
}
D2XX_EXPORT Status FT_SetChars(void* h, unsigned char, unsigned char, unsigned char, unsigned char) {
    return handleOnly(h);
}

// Leaves the planned failure of the device count alone, which applies to FT_ListDevices only.
D2XX_EXPORT Status FT_CreateDeviceInfoList(Dword* count) {
    std::lock_guard lock(state().mutex);
    if (!count) return kInvalidParameter;
    *count = static_cast<Dword>(state().devices.size());
    return kOk;
}

// Each output pointer may be null and is then skipped. The buffers must hold 16 bytes for the
// serial and 64 for the description.
D2XX_EXPORT Status FT_GetDeviceInfoDetail(Dword index, Dword* flags, Dword* type, Dword* id, Dword* locId,
                                          void* serialNumber, void* description, void** pHandle) {
    std::lock_guard lock(state().mutex);
    Device* d = device(static_cast<int>(index));
    if (!d) return kDeviceNotFound;
    if (flags) *flags = d->open ? 1u : 0u;
    if (type) *type = 0;
    if (id) *id = 0x04036001u;
    if (locId) *locId = index + 1;
    if (serialNumber) {
        const qsizetype nul = d->serial.indexOf('\0');
        // Here the serial ends at its first NUL, whereas FT_ListDevices also copies the bytes
        // behind it.
        fill(serialNumber, nul < 0 ? d->serial : d->serial.left(nul), 16);
    }
    if (description) fill(description, d->description, 64);
    // Null for a closed device; for an open one it is the same handle that the open returned.
    if (pHandle) *pHandle = d->open ? handleOf(static_cast<int>(index)) : nullptr;
    return kOk;
}
