/*
 * Works out the folders anew on each call, so a changed override takes effect at once. The
 * override wins, then the executable's folder, then, without an application object, the current
 * directory. Files to write move to the per-user data folder only when the program folder fails
 * the check.
 */
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace trevio {

namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}

bool folderWritable(const QString& folder) {
    QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}
}  // namespace

QString programFolder() {
    if (!overrideFolder().isEmpty()) return overrideFolder();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString writableFolder() {
    const QString folder = programFolder();
    // An override is returned without the check, even when it is not writable.
    if (!overrideFolder().isEmpty() || folderWritable(folder)) return folder;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty()) return folder;
    QDir().mkpath(data);
    return data;
}

QString programFile(const QString& name) { return programFolder() + QLatin1Char('/') + name; }

QString writableFile(const QString& name) { return writableFolder() + QLatin1Char('/') + name; }

void setProgramFolderOverride(const QString& folder) { overrideFolder() = folder; }

}  // namespace trevio
