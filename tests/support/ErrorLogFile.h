// Error.log as a user finds it after a test: its bytes, its text and its
// entries, read the same way by every test. Each entry the program writes is
// three lines ending in CR LF, the third empty (see core/ErrorLog.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "support/ScriptedUi.h"

namespace trevio::test {

// Each reader takes the program's Error.log (errorLogPath()) unless path
// names another file. A missing log reads as empty.
QByteArray errorLogBytes(const QString& path = QString());
// The log as UTF-8 text, the way the program writes it.
QString errorLogText(const QString& path = QString());
// The entries in the order written, each its two text lines joined by "\n".
QStringList errorLogEntries(const QString& path = QString());
bool errorLogExists(const QString& path = QString());
// Removes the log, so that the next entry starts a new file.
void clearErrorLog(const QString& path = QString());

// What the user was told of failures: the whole log, then the text of each
// message box shown, each followed by "\n".
QString reportedText(const ScriptedUi& ui);
// True when an entry holding this text was written to Error.log or a
// message box holding it was shown.
bool loggedOrShown(const ScriptedUi& ui, const QString& text);

}  // namespace trevio::test
