// The error log Error.log, the error-trap convention used at every procedure
// boundary, the debug-log entry point, the busy pointer and the waits.
#pragma once

#include <QString>
#include <exception>
#include <new>
#include <utility>

namespace trevio {

// Appends one entry (three lines) to Error.log and, when boShowMsgBox is set,
// tells the user in a message box ending "Error logged in File: " and the path.
void subErrorLog(const QString& sMsg, const QString& sDetail, const QString& sContext,
                 bool boShowMsgBox);

// Path of Error.log.
QString errorLogPath();

// Appends label, text, "  ->  " and the text's bytes in hex to the debug log
// window. Callers call it only while g().boDebugInfo is set.
void subViewDebugInfo(const QString& sLabel, const QString& sText, bool boTimeInfo = false);

// Hourglass pointer for the whole application, on and off.
void subBusyOn();
void subBusyOff();

// Waits lMs milliseconds on the monotonic clock while the event loop runs.
void subWaitMs(long lMs);

// A run-time error with the number and description that the error log shows
// as "<number> -> <description>".
class ProcError : public std::exception {
public:
    ProcError(int number, QString description)
        : number_(number), description_(std::move(description)),
          what_(description_.toUtf8()) {}
    int number() const { return number_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QByteArray what_;
};

// Where a trap sits: procedure, the window ("Formular") or module ("Modul")
// it belongs to, and the context text of its log entry.
struct TrapSite {
    QString procedure;
    QString owner;
    bool module = false;
    QString context;
    bool showBox = true;
};

// "Error in procedure <proc> of Formular <owner> - Filename: <project path>"
// (" of Modul " for modules).
QString trapMessage(const TrapSite& site, const QString& prefix = QStringLiteral("Error in procedure "));

// Logs a trapped error at its site: detail "<number> -> <description>".
void logTrappedError(const TrapSite& site, int number, const QString& description);

// Maps a caught exception to the error number and description of the log.
std::pair<int, QString> describeException(const std::exception& e);

// Runs body; any exception is logged at the site and failValue returned.
template <typename F, typename R>
R errorTrap(const TrapSite& site, F&& body, R failValue) {
    try {
        return body();
    } catch (const std::exception& e) {
        auto [number, text] = describeException(e);
        logTrappedError(site, number, text);
    } catch (...) {
        logTrappedError(site, 51, QStringLiteral("Internal error"));
    }
    return failValue;
}

// The same for a procedure without a result.
template <typename F>
void errorTrapVoid(const TrapSite& site, F&& body) {
    errorTrap(site, [&] { body(); return true; }, false);
}

}  // namespace trevio
