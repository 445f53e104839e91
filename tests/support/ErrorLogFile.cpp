/*
 * Reads the error log in layers, bytes, then text, then entries, with one helper turning an empty
 * path into the program's own log. Nothing is cached, so a call sees the file as it is at that
 * moment.
 */
#include "support/ErrorLogFile.h"

#include <QFile>

#include "core/ErrorLog.h"
#include "support/TestEnv.h"

namespace trevio::test {

namespace {
QString logPath(const QString& path) { return path.isEmpty() ? errorLogPath() : path; }
}  // namespace

QByteArray errorLogBytes(const QString& path) { return readFileBytes(logPath(path)); }

QString errorLogText(const QString& path) { return QString::fromUtf8(errorLogBytes(path)); }

QStringList errorLogEntries(const QString& path) {
    QStringList entries;
    const QString text = errorLogText(path);
    // An entry ends in two CR LF pairs: "a\r\nb\r\n\r\n" splits into "a\r\nb" and an empty tail,
    // which SkipEmptyParts drops.
    for (const QString& entry : text.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts))
        entries << QString(entry).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return entries;
}

bool errorLogExists(const QString& path) { return QFile::exists(logPath(path)); }

void clearErrorLog(const QString& path) { QFile::remove(logPath(path)); }

QString reportedText(const ScriptedUi& ui) {
    QString all = errorLogText();
    for (const RecordedDialog& m : ui.messages()) all += m.text + QLatin1Char('\n');
    return all;
}

bool loggedOrShown(const ScriptedUi& ui, const QString& text) {
    if (errorLogText().contains(text)) return true;
    for (const RecordedDialog& m : ui.messages())
        if (m.text.contains(text)) return true;
    return false;
}

}  // namespace trevio::test
