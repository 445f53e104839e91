#include "workspace/ProjectFile.h"
#include "core/ErrorTrap.h"
#include "core/SafeFile.h"
#include "core/Texts.h"
#include "core/Waits.h"
#include "workspace/WindowLists.h"

#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "files/FixedRecord.h"
#include "files/OutsideFile.h"

namespace trevio {

namespace {

constexpr int kTextKey = 40;
constexpr int kTextNode = 80;
constexpr int kTextPath = 250;
constexpr int kTextIp = 80;
constexpr int kTextDevice = 40;
constexpr int kTextSerial = 40;
constexpr qsizetype kSlotSize = kTextKey + kTextNode + 1 + 5 * 4;  // 141

constexpr uint8_t kMaxWindowState = 2;
constexpr uint8_t kMaxInterfaceMode = kInterfaceUsb;
constexpr uint8_t kMaxComPort = kComPorts - 1;
constexpr uint8_t kMaxFftWindowFunction = 3;
constexpr uint8_t kMaxFftOption = 1;

WorkspaceHooks& hooksInstance() {
    static WorkspaceHooks hooks;
    return hooks;
}

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// Reset of both lists when the workspace lent no reset of its own.
void resetLists() {
    for (auto& e : g().MeasurementList) resetMeasListEntry(e);
    for (auto& e : g().InstrumentList) resetInstListEntry(e);
}

// ---- writing ----

void writeSlot(FixedRecordWriter& w, const WindowSlot& s) {
    w.text(s.sKey, kTextKey);
    w.text(s.sNodeText, kTextNode);
    w.byte(s.bWindowState);
    w.int32(s.lLeft);
    w.int32(s.lLeft);
    w.int32(s.lTop);
    w.int32(s.lWidth);
    w.int32(s.lHeight);
}

// The record's head: key, node text, file path and window state.
void writeHead(FixedRecordWriter& w, const ListEntryCommon& e, bool pathOfZeroBytes) {
    w.text(e.sKey, kTextKey);
    w.text(e.sNodeText, kTextNode);
    // A longer path comes whole in the appendix, so that the entry's file
    // opens again.
    w.wholeText(e.sFilePath, kTextPath, pathOfZeroBytes);
    w.byte(e.bWindowState);
}

// The record's tail: the FFT window's slot, the reserve slot and the FFT options.
void writeTail(FixedRecordWriter& w, const ListEntryCommon& e) {
    writeSlot(w, e.FftWindowSlot);
    writeSlot(w, e.ReserveWindowSlot);
    w.byte(e.bFftWindowFunction);
    w.byte(e.bFftOption);
}

void writeMeas(FixedRecordWriter& w, const MeasListEntry& e) {
    // A file path never assigned is stored as zero bytes.
    writeHead(w, e, true);
    w.int32(e.lLeft);
    w.int32(e.lTop);
    w.int32(e.lWidth);
    w.int32(e.lHeight);
    writeTail(w, e);
}

void writeInst(FixedRecordWriter& w, const InstListEntry& e) {
    writeHead(w, e, false);
    w.int32(e.lLeft);
    w.int32(e.lLeft);
    w.int32(e.lTop);
    w.int32(e.lWidth);
    w.int32(e.lHeight);
    w.byte(e.bComPort);
    w.int32(e.lBaudrate);
    w.byte(e.bStopBits);
    w.byte(e.bDataBits);
    w.byte(e.bParity);
    w.flag(e.boXonXoff);
    w.flag(e.boCtsRts);
    w.text(e.sIPAdress, kTextIp);
    w.int32(e.lIPPort);
    w.byte(e.bInterfaceMode);
    w.text(e.sDeviceName, kTextDevice);
    w.text(e.sSerialNo, kTextSerial);
    w.int32(e.lUSBIndex);
    writeTail(w, e);
}

// ---- reading ----

// Reads the fields of one record whose whole length is known to be present.
// An entry (or slot) in use keeps every value as stored, so that it is
// written back unchanged; in a free entry a value outside its range keeps
// the reset value, since a later New command inherits the entry's fields.
class RecordParser {
public:
    RecordParser(FixedRecordReader& r, int version) : r_(r), version_(version) {}

    void meas(MeasListEntry& e) {
        const bool used = head(e);
        r_.int32(e.lLeft);
        r_.int32(e.lTop);
        r_.int32(e.lWidth);
        r_.int32(e.lHeight);
        tail(e, used);
    }

    void inst(InstListEntry& e) {
        const bool used = head(e);
        r_.int32(e.lLeft);
        r_.int32(e.lLeft);  // the second copy is the one that counts
        r_.int32(e.lTop);
        r_.int32(e.lWidth);
        r_.int32(e.lHeight);
        checkedByte(e.bComPort, kMaxComPort, used);
        r_.int32(e.lBaudrate);
        r_.byte(e.bStopBits);
        r_.byte(e.bDataBits);
        r_.byte(e.bParity);
        r_.flag(e.boXonXoff);
        r_.flag(e.boCtsRts);
        r_.text(e.sIPAdress, kTextIp);
        r_.int32(e.lIPPort);
        checkedByte(e.bInterfaceMode, kMaxInterfaceMode, used);
        if (version_ >= 2) {
            r_.text(e.sDeviceName, kTextDevice);
            r_.text(e.sSerialNo, kTextSerial);
            int32_t usb = 0;
            r_.int32(usb);
            if (used || (usb >= 0 && usb < kUsbDevices)) e.lUSBIndex = usb;
        }
        tail(e, used);
    }

private:
    // Key, node text, file path and window state; true when the entry is in use.
    bool head(ListEntryCommon& e) {
        QString key;
        r_.text(key, kTextKey);
        e.sKey = key;
        const bool used = !isBlank(key);
        r_.text(e.sNodeText, kTextNode);
        r_.text(e.sFilePath, kTextPath);
        checkedByte(e.bWindowState, kMaxWindowState, used);
        return used;
    }

    // The slots (version 3 on) and the FFT options (version 4 on).
    void tail(ListEntryCommon& e, bool used) {
        if (version_ >= 3) {
            slot(e.FftWindowSlot);
            slot(e.ReserveWindowSlot);
        }
        if (version_ >= 4) {
            checkedByte(e.bFftWindowFunction, kMaxFftWindowFunction, used || !isBlank(e.FftWindowSlot.sKey));
            checkedByte(e.bFftOption, kMaxFftOption, used || !isBlank(e.FftWindowSlot.sKey));
        }
    }

    void slot(WindowSlot& s) {
        r_.text(s.sKey, kTextKey);
        r_.text(s.sNodeText, kTextNode);
        checkedByte(s.bWindowState, kMaxWindowState, !isBlank(s.sKey));
        r_.int32(s.lLeft);
        r_.int32(s.lLeft);
        r_.int32(s.lTop);
        r_.int32(s.lWidth);
        r_.int32(s.lHeight);
    }

    void checkedByte(uint8_t& field, uint8_t max, bool used) {
        uint8_t value = 0;
        r_.byte(value);
        if (used || value <= max) field = value;
    }

    FixedRecordReader& r_;
    int version_;
};

// Reads a record count; false (with the fault noted) when it is missing or
// negative. A count above 20 is taken as 20.
bool readCount(FixedRecordReader& r, ProjectReadResult& result, int& count) {
    int16_t raw = 0;
    if (!r.int16(raw)) {
        result.status = ProjectReadResult::Damaged;
        result.errorNumber = 62;
        result.errorText = QStringLiteral("Input past end of file");
        return false;
    }
    if (raw < 0) {
        result.status = ProjectReadResult::Damaged;
        result.errorNumber = 63;
        result.errorText = QStringLiteral("Bad record number");
        return false;
    }
    count = std::min<int>(raw, kProjectRecords);
    return true;
}

template <typename Entry, typename ParseFn>
bool readRecords(FixedRecordReader& r, ProjectReadResult& result, std::array<Entry, kListEntries>& list,
                 int& done, qsizetype recordSize, ParseFn parse) {
    int count = 0;
    if (!readCount(r, result, count)) return false;
    for (int i = 1; i <= count; ++i) {
        if (!r.has(recordSize)) {
            result.status = ProjectReadResult::Damaged;
            result.errorNumber = 62;
            result.errorText = QStringLiteral("Input past end of file");
            return false;
        }
        parse(list[i]);
        done = i;
    }
    return true;
}

void copySlot(WindowSlot& to, const WindowSlot& from) {
    to.sKey = from.sKey;
    to.sNodeText = from.sNodeText;
    to.bWindowState = from.bWindowState;
    to.lLeft = from.lLeft;
    to.lTop = from.lTop;
    to.lWidth = from.lWidth;
    to.lHeight = from.lHeight;
}

// The fields that instrument and measurement entries share, as far as the
// file's version holds them (FFT slots from version 3, FFT options from 4).
template <typename Entry>
void copyStoredFields(Entry& to, const Entry& from, int version) {
    to.sKey = from.sKey;
    to.sNodeText = from.sNodeText;
    to.sFilePath = from.sFilePath;
    to.bWindowState = from.bWindowState;
    to.lLeft = from.lLeft;
    to.lTop = from.lTop;
    to.lWidth = from.lWidth;
    to.lHeight = from.lHeight;
    if (version >= 3) {
        copySlot(to.FftWindowSlot, from.FftWindowSlot);
        copySlot(to.ReserveWindowSlot, from.ReserveWindowSlot);
    }
    if (version >= 4) {
        to.bFftWindowFunction = from.bFftWindowFunction;
        to.bFftOption = from.bFftOption;
    }
}

int32_t roundTwips(double value) {
    // Round half to even; keep within the 32-bit field.
    const double r = std::nearbyint(value);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(r);
}

template <typename Target>
void refreshFrom(Target& target, QWidget* window) {
    if (!window) return;
    const auto& hook = workspaceHooks().windowGeometry;
    const std::optional<WindowGeometry> geo = hook ? hook(window) : fncDefaultWindowGeometry(window);
    if (!geo) return;
    if (geo->state != 0) {
        target.bWindowState = geo->state;
        return;
    }
    target.lLeft = roundTwips(geo->left);
    target.lTop = roundTwips(geo->top);
    target.lWidth = roundTwips(geo->width);
    target.lHeight = roundTwips(geo->height);
    target.bWindowState = 0;
}

}  // namespace

qsizetype projectMeasRecordSize(int version) {
    if (version <= 2) return kTextKey + kTextNode + kTextPath + 1 + 4 * 4;  // 387
    if (version == 3) return projectMeasRecordSize(2) + 2 * kSlotSize;      // 669
    return projectMeasRecordSize(3) + 2;                                     // 671
}

qsizetype projectInstRecordSize(int version) {
    if (version <= 1) return kTextKey + kTextNode + kTextPath + 1 + 5 * 4 + 1 + 4 + 3 + 2 * 2 + kTextIp + 4 + 1;  // 488
    if (version == 2) return projectInstRecordSize(1) + kTextDevice + kTextSerial + 4;  // 572
    if (version == 3) return projectInstRecordSize(2) + 2 * kSlotSize;                 // 854
    return projectInstRecordSize(3) + 2;                                                // 856
}

int fncProjectHeaderVersion(QByteArrayView header) {
    if (header.size() < kProjectHeaderSize) return 0;
    QByteArrayView digits = header.sliced(kProjectHeaderSize - 2, 2);
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == ' ') ++i;
    int value = 0;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) value = value * 10 + (digits[i] - '0');
    return value;
}

ProjectData::ProjectData() {
    for (auto& e : MeasurementList) resetMeasListEntry(e);
    for (auto& e : InstrumentList) {
        resetInstListEntry(e);
        // Fields the reset leaves alone start at a New command's defaults.
        e.bComPort = 2;
        e.lBaudrate = 115200;
        e.lIPPort = 50000;
    }
}

QByteArray fncProjectToBytes(const ProjectData& data) {
    FixedRecordWriter w;
    w.reserve(kProjectFileSize);
    w.raw("ver04");
    w.int16(kProjectRecords);
    for (int i = 1; i <= kProjectRecords; ++i) writeMeas(w, data.MeasurementList[i]);
    w.int16(kProjectRecords);
    for (int i = 1; i <= kProjectRecords; ++i) writeInst(w, data.InstrumentList[i]);
    return w.fileBytes();
}

namespace {

// The fixed image a project file of a version announces: the header, then
// each count and the records it counts (at most 20), up to where the read
// of the records ends (a negative count). Bytes too short for it have no
// whole image.
qsizetype projectImageSize(QByteArrayView bytes, int version) {
    FixedRecordReader r(bytes);
    r.skip(kProjectHeaderSize);
    for (const qsizetype record : {projectMeasRecordSize(version), projectInstRecordSize(version)}) {
        int16_t count = 0;
        if (!r.int16(count)) return r.pos() + 2;
        if (count < 0) return r.pos();
        const qsizetype records = std::min<int>(count, kProjectRecords) * record;
        if (!r.skip(records)) return r.pos() + records;
    }
    return r.pos();
}

}  // namespace

ProjectReadResult fncProjectFromBytes(QByteArrayView bytes) {
    ProjectReadResult result;
    if (bytes.size() < kProjectHeaderSize) return result;
    const int version = fncProjectHeaderVersion(bytes.first(kProjectHeaderSize));
    if (version == 0) return result;
    FixedRecordReader r(bytes, projectImageSize(bytes, std::min(version, kProjectVersion)));
    r.skip(kProjectHeaderSize);
    ProjectData& data = result.data;
    data.version = std::min(version, kProjectVersion);
    result.status = ProjectReadResult::Ok;
    const int v = data.version;
    if (!readRecords(r, result, data.MeasurementList, data.measCount, projectMeasRecordSize(v),
                     [&](MeasListEntry& e) { RecordParser(r, v).meas(e); }))
        return result;
    readRecords(r, result, data.InstrumentList, data.instCount, projectInstRecordSize(v),
                [&](InstListEntry& e) { RecordParser(r, v).inst(e); });
    return result;
}

ProjectData fncProjectDataFromLists() {
    ProjectData data;
    data.version = kProjectVersion;
    data.measCount = kProjectRecords;
    data.instCount = kProjectRecords;
    for (int i = 1; i <= kProjectRecords; ++i) {
        data.MeasurementList[i] = g().MeasurementList[i];
        data.MeasurementList[i].oWindow = nullptr;
        data.MeasurementList[i].FftWindowSlot.oWindow = nullptr;
        data.MeasurementList[i].ReserveWindowSlot.oWindow = nullptr;
        data.InstrumentList[i] = g().InstrumentList[i];
        data.InstrumentList[i].oWindow = nullptr;
        data.InstrumentList[i].FftWindowSlot.oWindow = nullptr;
        data.InstrumentList[i].ReserveWindowSlot.oWindow = nullptr;
    }
    return data;
}

void subProjectDataToLists(const ProjectData& data) {
    const int v = data.version;
    for (int i = 1; i <= std::min(data.measCount, kProjectRecords); ++i) {
        copyStoredFields(g().MeasurementList[i], data.MeasurementList[i], v);
    }
    for (int i = 1; i <= std::min(data.instCount, kProjectRecords); ++i) {
        const InstListEntry& from = data.InstrumentList[i];
        InstListEntry& to = g().InstrumentList[i];
        copyStoredFields(to, from, v);
        to.bComPort = from.bComPort;
        to.lBaudrate = from.lBaudrate;
        to.bStopBits = from.bStopBits;
        to.bDataBits = from.bDataBits;
        to.bParity = from.bParity;
        to.boXonXoff = from.boXonXoff;
        to.boCtsRts = from.boCtsRts;
        to.sIPAdress = from.sIPAdress;
        to.lIPPort = from.lIPPort;
        to.bInterfaceMode = from.bInterfaceMode;
        if (v >= 2) {
            to.sDeviceName = from.sDeviceName;
            to.sSerialNo = from.sSerialNo;
            to.lUSBIndex = from.lUSBIndex;
        }
    }
}

void setWorkspaceHooks(WorkspaceHooks hooks) { hooksInstance() = std::move(hooks); }

const WorkspaceHooks& workspaceHooks() { return hooksInstance(); }

std::optional<WindowGeometry> fncDefaultWindowGeometry(QWidget* window) {
    if (!window) return std::nullopt;
    QWidget* frame = window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) frame = sub;
    constexpr double kTwipsPerPixel = 15.0;
    WindowGeometry geo;
    if (frame->isMinimized()) geo.state = 1;
    else if (frame->isMaximized()) geo.state = 2;
    const QRect r = frame->geometry();
    geo.left = r.x() * kTwipsPerPixel;
    geo.top = r.y() * kTwipsPerPixel;
    geo.width = r.width() * kTwipsPerPixel;
    geo.height = r.height() * kTwipsPerPixel;
    return geo;
}

void subProRefreshGeometry() {
    for (int i = 1; i < kListEntries; ++i) {
        MeasListEntry& e = g().MeasurementList[i];
        if (!isBlank(e.sKey)) refreshFrom(e, e.oWindow.data());
        if (!isBlank(e.FftWindowSlot.sKey)) refreshFrom(e.FftWindowSlot, e.FftWindowSlot.oWindow.data());
    }
    for (int i = 1; i < kListEntries; ++i) {
        InstListEntry& e = g().InstrumentList[i];
        if (!isBlank(e.sKey)) refreshFrom(e, e.oWindow.data());
        if (!isBlank(e.FftWindowSlot.sKey)) refreshFrom(e.FftWindowSlot, e.FftWindowSlot.oWindow.data());
    }
}

bool subProSave() { return subProSave(g().sProjectPath); }

bool subProSave(const QString& path) {
    subBusyOn();
    const bool saved = errorTrap(frameworkSite("subProSave"), [&] {
        subProRefreshGeometry();
        const QByteArray bytes = fncProjectToBytes(fncProjectDataFromLists());
        // Written beside the target and renamed over it when complete, so a
        // failed save leaves the older project file as it was.
        writeWholeFileOrThrow(path, bytes);
        return true;
    }, false);
    subBusyOff();
    return saved;
}

namespace {

// Something to read at path: a folder, or nothing, is no project file.
bool isProjectFile(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

// The bytes of a project file as its reader takes them, by the road of
// every file the user chooses: a version-4 project is 30549 bytes and its
// appendix of texts at most ten times that; nothing past it is read. A file
// that is no regular file (a device, a pipe) is refused in one box naming
// it, logged at site, and gives nullopt.
std::optional<QByteArray> readProjectBytes(const QString& path, const TrapSite& site) {
    return readOutsideFile(path, fixedFileReadLimit(kProjectFileSize), fncText(86), site);
}

// Whether the records read hold an instrument or a measurement.
bool anyRecordInUse(const ProjectData& data) {
    for (int i = 1; i <= std::min(data.measCount, kProjectRecords); ++i)
        if (!isBlank(data.MeasurementList[i].sKey)) return true;
    for (int i = 1; i <= std::min(data.instCount, kProjectRecords); ++i)
        if (!isBlank(data.InstrumentList[i].sKey)) return true;
    return false;
}

}  // namespace

bool checkProjectOpenable(const QString& path, const TrapSite& site) {
    const QString suffix = QStringLiteral(": ") + path;
    if (!isProjectFile(path)) throw ProcError(53, QStringLiteral("File not found") + suffix);
    const std::optional<QByteArray> bytes = readProjectBytes(path, site);
    if (!bytes) return false;
    if (fncProjectFromBytes(*bytes).status == ProjectReadResult::NotAProject)
        throw ProcError(321, QStringLiteral("Invalid file format") + suffix);
    return true;
}

void subProLoad() {
    const QString path = g().sProjectPath;
    // The project is open once the file's records are in the lists, whole or
    // as far as they were read whole with a record in use. Every other end
    // of the load (no file, a file that cannot be opened or read, no regular
    // file, no project, any failure before the records are in) leaves none
    // open: a path kept without its project would be asked about at the next
    // close, proposed to its save dialog, where Yes writes an empty project
    // over the file, and added to the recent projects.
    bool recordsRead = false;
    if (isProjectFile(path)) {
        subBusyOn();
        const TrapSite site = frameworkSite("subProLoad");
        errorTrapVoid(site, [&] {
            // A file that is no regular file is told in its box.
            const std::optional<QByteArray> bytes = readProjectBytes(path, site);
            if (!bytes) return;
            if (workspaceHooks().subTreeStructClear) workspaceHooks().subTreeStructClear();
            else resetLists();
            const ProjectReadResult result = fncProjectFromBytes(*bytes);
            if (result.status == ProjectReadResult::NotAProject) {
                // Reported like a failed read, naming the file, so the user
                // learns why nothing opened.
                logTrappedError(site, 321, QStringLiteral("Invalid file format"));
                return;
            }
            subProjectDataToLists(result.data);
            // A file cut short or with a bad record count is reported once;
            // the records read whole before the fault still get their
            // windows, but the project is not entered as open: Save stays
            // off, so the file is rewritten only when the user chooses it
            // again with Save as. A damaged file that gave no record in use
            // opened nothing, and is left like a file that could not be read.
            const bool whole = result.status == ProjectReadResult::Ok;
            recordsRead = whole || anyRecordInUse(result.data);
            if (!whole) logTrappedError(site, result.errorNumber, result.errorText);
            if (workspaceHooks().subProSetup) workspaceHooks().subProSetup();
            if (whole && workspaceHooks().subProOpened) workspaceHooks().subProOpened();
        });
        subBusyOff();
    }
    // After the failure's entry, which names the file.
    if (!recordsRead) g().sProjectPath = QString();
}

}  // namespace trevio
