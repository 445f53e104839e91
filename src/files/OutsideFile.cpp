#include "files/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sqlite3.h>

#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/SafeFile.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/WorkerJob.h"
#include "files/Container.h"
#include "files/Database.h"
#include "files/FileSchema.h"
#include "files/SourceFile.h"
#include "readout/TraceKinds.h"

namespace trevio {

namespace {

// Texts of the refusals and of a full temporary folder.
constexpr int kTextNotMeasurementFile = 960;
constexpr int kTextTooLarge = 961;
constexpr int kTextNotRegularFile = 962;
constexpr int kTextTempFullSaving = 963;
constexpr int kTextTempFullLoading = 964;

// The error number of the log entry and the text of a refusal.
std::pair<int, int> refusalOf(Refusal why) {
    switch (why) {
    case Refusal::NotRegularFile: return {75, kTextNotRegularFile};
    case Refusal::TooLarge: return {3343, kTextTooLarge};
    case Refusal::Damaged: break;
    }
    return {3343, kTextNotMeasurementFile};
}

// The user's files whose private copies live now, by the copy's path.
struct CopyOf {
    QString userFile;
    bool saving = false;
    QString title;
};
QMutex copiesLock;
QHash<QString, CopyOf>& copies() {
    static QHash<QString, CopyOf> table;
    return table;
}
QString copyKey(const QString& database) { return QFileInfo(database).absoluteFilePath(); }

// Tells at site that the folder of database is full, naming the user's file.
void reportFullFolder(const QString& database, const QString& userFile, bool saving, const TrapSite& site) {
    TrapSite shown = site;
    shown.showBox = true;
    logTrappedError(shown, fileFailure(ENOSPC).first,
                    fncText(saving ? kTextTempFullSaving : kTextTempFullLoading)
                        .arg(QDir::toNativeSeparators(QFileInfo(copyKey(database)).absolutePath()),
                             QDir::toNativeSeparators(userFile)));
}

}  // namespace

qint64 largestMeasurementDatabase(int64_t samplesPerTrace) {
    std::size_t columns = 0;
    for (ModelId id : kAllModels)
        if (const FileProfile* p = fileProfile(id)) columns = std::max(columns, p->samples.size());
    // A data row of the database holds its cell pointer, length, row id and
    // header (at most 10 bytes), lIndex (4) and each sample with its type
    // byte (at most 3); rows 0 to the last sample.
    const qint64 row = 10 + 4 + 3 * qint64(columns);
    const qint64 rows = std::max<int64_t>(samplesPerTrace, 0) + 1;
    // A quarter more for pages that are not full and the tree above them,
    // and 16 MiB for the schema, the settings rows and the notes.
    return row * rows / 4 * 5 + (qint64(16) << 20);
}

qint64 largestMeasurementDatabase() {
    return std::min(largestMeasurementDatabase(kTraceCountLimit), kContainerMaxLength);
}

void refuseOutsideFile(const QString& sFile, Refusal why, const QString& title, const TrapSite& site) {
    const auto [number, text] = refusalOf(why);
    const QString shown = QDir::toNativeSeparators(sFile);
    subErrorLog(trapMessage(site), QString::number(number) + QStringLiteral(" -> ") + fncText(text) +
                    QStringLiteral(": ") + shown, site.context, false);
    ui().messageBox(fncText(text) + QStringLiteral(":\n") + shown, vbOKOnly | vbExclamation, title);
}

std::optional<QByteArray> readOutsideFile(const QString& sFile, qint64 limit, const QString& title,
                                          const TrapSite& site) {
    SourceFile source(sFile);
    if (!source.regular()) {
        refuseOutsideFile(sFile, Refusal::NotRegularFile, title, site);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(std::clamp<qint64>(source.size(), 0, limit)), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const qint64 n = source.read(bytes.data() + got, bytes.size() - got);
        if (n < 0) throwFileFailure(errno, QStringLiteral(": ") + sFile);
        if (n == 0) break;  // the file shrank meanwhile
        got += qsizetype(n);
    }
    bytes.truncate(got);
    return bytes;
}

PrivateCopy::PrivateCopy(const QString& database, const QString& userFile, bool saving, const QString& title)
    : key_(copyKey(database)) {
    const QMutexLocker lock(&copiesLock);
    copies().insert(key_, CopyOf{userFile, saving, title});
}

PrivateCopy::~PrivateCopy() {
    const QMutexLocker lock(&copiesLock);
    copies().remove(key_);
}

bool reportForUserFile(const QString& database, const TrapSite& site, const std::exception& failure) {
    // The engine's codes mean what they say only when the engine reported
    // them: the same numbers stand for the program's own errors.
    const int engine = engineResult(failure);
    const bool damaged = engine == SQLITE_CORRUPT || engine == SQLITE_NOTADB;
    // The engine's full disk, or the file failure of one.
    const bool full = engine == SQLITE_FULL ||
                      (engine == 0 && describeException(failure).first == fileFailure(ENOSPC).first);
    if (!damaged && !full) return false;
    CopyOf copy;
    {
        const QMutexLocker lock(&copiesLock);
        const auto it = copies().constFind(copyKey(database));
        if (it == copies().constEnd()) return false;
        copy = *it;
    }
    QFile::remove(database);
    if (damaged) {
        refuseOutsideFile(copy.userFile, Refusal::Damaged, copy.title, site);
        return true;
    }
    reportFullFolder(database, copy.userFile, copy.saving, site);
    return true;
}

bool fncExpandOutsideFile(const QString& sFile, const QString& target, const QString& title, const TrapSite& site) {
    std::optional<Refusal> refusal;
    std::optional<TargetWriteError> full;
    // The expansion runs off the event loop when the window allows it; the
    // refusal is shown here, once nothing of the target is left.
    WorkerJob::run([&] {
        try {
            switch (expandContainerFile(sFile, target, largestMeasurementDatabase(), ExpandedContent::Database)) {
            case ContainerStatus::Ok: break;
            case ContainerStatus::NotRegularFile: refusal = Refusal::NotRegularFile; return;
            case ContainerStatus::TooLarge: refusal = Refusal::TooLarge; return;
            default: refusal = Refusal::Damaged; return;
            }
        } catch (const TargetWriteError& e) {
            if (fileFailure(e.error()).first != fileFailure(ENOSPC).first) throw;
            full = e;
            return;
        }
        // Another program's database, or none at all, in a sound container.
        try {
            Database::openOutside(target);
        } catch (const ProcError&) {
            refusal = Refusal::Damaged;
            QFile::remove(target);
        }
    });
    if (full) {
        reportFullFolder(target, sFile, false, site);
        return false;
    }
    if (!refusal) return true;
    refuseOutsideFile(sFile, *refusal, title, site);
    return false;
}

}  // namespace trevio
