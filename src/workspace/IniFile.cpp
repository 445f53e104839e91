#include "workspace/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/ErrorTrap.h"
#include "core/ProgramFolder.h"
#include "core/SafeFile.h"
#include "core/Waits.h"
#include "files/FixedRecord.h"
#include "workspace/ProjectFile.h"

namespace trevio {

namespace {

constexpr char kIniHeader[] = "iniver01";
constexpr qsizetype kIniHeaderSize = 8;
constexpr int kSchemeNameLength = 40;
constexpr int kFirstUserScheme = 3;
constexpr int kRepeatedSlot = 16;
// The record of the first user scheme, behind the numbers of the highest
// scheme and of the current one.
constexpr qsizetype kSchemesAt =
    kIniFileSize - (kIniHighestScheme - kFirstUserScheme + 1) * kIniSchemeRecordSize;  // 1274
constexpr qsizetype kHighestAt = kSchemesAt - 4;
// Behind the header, the language, the recent projects and the print options.
static_assert(kHighestAt == kIniHeaderSize + 2 + kHistoryEntries * kHistoryPathLength + 10);

// The fixed image a settings file announces: everything up to the user
// schemes, then the records of the schemes up to the highest it names (at
// most the highest written). Bytes too short to name it have no whole image.
qsizetype iniImageSize(QByteArrayView bytes) {
    FixedRecordReader r(bytes);
    int16_t highest = 0;
    if (!r.skip(kHighestAt) || !r.int16(highest)) return kSchemesAt;
    const int schemes = std::max(0, std::min<int>(highest, kIniHighestScheme) - kFirstUserScheme + 1);
    return kSchemesAt + schemes * kIniSchemeRecordSize;
}

void writeColors(FixedRecordWriter& w, const std::array<ColorValue, 20>& colors) {
    for (ColorValue c : colors) w.int32(c);
    w.int32(colors[kRepeatedSlot]);
}

bool readColors(FixedRecordReader& r, std::array<ColorValue, 20>& colors) {
    for (ColorValue& c : colors) r.int32(c);
    // The repeated slot 16 is read last and wins.
    return r.int32(colors[kRepeatedSlot]);
}

}  // namespace

QByteArray fncIniToBytes(const Global& s) {
    FixedRecordWriter w;
    w.reserve(kIniFileSize);
    w.raw(kIniHeader);
    w.int16(s.iLanguageOffset);
    // A path longer than its field keeps its first 250 characters there, as
    // older programs read it, and goes whole into the appendix, so that the
    // recent project opens the file it names.
    for (const QString& entry : s.HistoryList) w.wholeText(entry, kHistoryPathLength);
    w.byte(s.bPrnOrientation);
    w.flag(s.boPrnTwoPages);
    w.byte(s.bPrnSpare);
    w.int16(s.iPrnSpare);
    w.flag(s.boPrnSettings);
    w.flag(s.boPrnNotes);
    w.int16(kIniHighestScheme);
    w.int16(s.iColorScheme);
    for (int n = kFirstUserScheme; n <= kIniHighestScheme; ++n) {
        const ColorScheme& scheme = s.ColorSchemeTable[n];
        w.text(scheme.sName, kSchemeNameLength);
        writeColors(w, scheme.lScreenColor);
        writeColors(w, scheme.lPrinterColor);
    }
    return w.fileBytes();
}

IniReadResult fncIniFromBytes(QByteArrayView bytes, Global& s) {
    IniReadResult result;
    FixedRecordReader r(bytes, iniImageSize(bytes));
    QByteArray header;
    if (!r.raw(header, kIniHeaderSize) || header != kIniHeader) return result;
    result.headerOk = true;

    int16_t language = 0;
    if (!r.int16(language)) return result;
    if (language == 1000 || language == 2000) s.iLanguageOffset = language;
    else result.rejected << QStringLiteral("iLanguageOffset");

    for (QString& entry : s.HistoryList) {
        QString text;
        if (!r.text(text, kHistoryPathLength)) return result;
        entry = text.isNull() ? QStringLiteral("") : text;
    }

    uint8_t orientation = 0;
    if (!r.byte(orientation)) return result;
    if (orientation == 1 || orientation == 2) s.bPrnOrientation = orientation;
    else result.rejected << QStringLiteral("bPrnOrientation");
    if (!r.flag(s.boPrnTwoPages) || !r.byte(s.bPrnSpare) || !r.int16(s.iPrnSpare) || !r.flag(s.boPrnSettings) ||
        !r.flag(s.boPrnNotes))
        return result;

    int16_t highest = 0;
    int16_t current = 0;
    if (!r.int16(highest) || !r.int16(current)) return result;
    if (highest > kIniHighestScheme) highest = kIniHighestScheme;
    if (current >= 1 && current < kColorSchemes) s.iColorScheme = current;
    else result.rejected << QStringLiteral("iColorScheme");

    for (int n = kFirstUserScheme; n <= highest; ++n) {
        if (!r.has(kIniSchemeRecordSize)) return result;
        ColorScheme& scheme = s.ColorSchemeTable[n];
        QString name;
        r.text(name, kSchemeNameLength);
        scheme.sName = name.isNull() ? QStringLiteral("") : name;
        readColors(r, scheme.lScreenColor);
        readColors(r, scheme.lPrinterColor);
    }
    result.complete = true;
    return result;
}

QString fncIniFilePath() { return writableFile(QStringLiteral("Trevio.ini")); }

void subIniLoad() {
    subBusyOn();
    errorTrapVoid(frameworkSite("subIniLoad"), [] {
        const QString path = fncIniFilePath();
        if (!QFileInfo(path).isFile()) return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw ProcError(75, QStringLiteral("Path/File access error"));
        const QByteArray bytes = file.read(fixedFileReadLimit(kIniFileSize));
        file.close();
        fncIniFromBytes(bytes, g());
        subHistoryRefresh();
        if (workspaceHooks().subChange_Language) workspaceHooks().subChange_Language();
    });
    subBusyOff();
}

void subIniSave() {
    subBusyOn();
    errorTrapVoid(frameworkSite("subIniSave"), [] {
        const QByteArray bytes = fncIniToBytes(g());
        // A failed write leaves the older file as it was. A file that is no
        // regular file is refused naming it; the other failures are told
        // without the path, as they always were.
        const QString path = fncIniFilePath();
        if (const int err = writeWholeFile(path, bytes)) {
            if (err == kNotRegularFile) throwWriteFailure(err, path);
            throwFileFailure(err);
        }
    });
    subBusyOff();
}

void subHistoryNew(const QString& sProjectName) {
    errorTrapVoid(frameworkSite("subHistoryNew"), [&] {
        auto& list = g().HistoryList;
        std::array<QString, kHistoryEntries> old;
        for (int k = 0; k < kHistoryEntries; ++k) old[k] = list[k].trimmed();
        const QString name = sProjectName.trimmed();
        if (name.isEmpty()) return;  // a blank path is no project
        list[0] = name;
        for (int k = 1; k < kHistoryEntries; ++k) list[k] = QStringLiteral("");
        int next = 1;
        for (int k = 0; k < kHistoryEntries && next < kHistoryEntries; ++k) {
            if (old[k] != name) list[next++] = old[k];
        }
        subHistoryRefresh();
    });
}

QString fncHistoryCaption(int k) {
    if (k < 0 || k >= kHistoryEntries) return QString();
    const QString path = g().HistoryList[k].trimmed();
    if (path.isEmpty()) return QString();
    return QStringLiteral("&") + QString::number(k + 1) + QLatin1Char(' ') + path;
}

void subHistoryRefresh() {
    errorTrapVoid(frameworkSite("subHistoryRefresh"), [] {
        std::array<QString, kHistoryEntries> captions;
        for (int k = 0; k < kHistoryEntries; ++k) captions[k] = fncHistoryCaption(k);
        if (workspaceHooks().showHistoryItems) workspaceHooks().showHistoryItems(captions);
    });
}

bool mnuhistory_Click(int Index) {
    const TrapSite site = frameworkSite("mnuhistory_Click");
    return errorTrap(site, [&] {
        if (Index < 0 || Index >= kHistoryEntries) return false;
        const QString path = g().HistoryList[Index].trimmed();
        // A project that cannot be opened (gone, unreadable, no regular
        // file, no project) is told before anything is closed: the open
        // project stays.
        if (!checkProjectOpenable(path, site)) return false;
        // A project the user keeps open (the save question left without an
        // answer) stays, and nothing is loaded.
        if (!g().sProjectPath.trimmed().isEmpty() && workspaceHooks().subProClose && !workspaceHooks().subProClose())
            return false;
        g().sProjectPath = path;
        subProLoad();
        return true;
    }, false);
}

}  // namespace trevio
