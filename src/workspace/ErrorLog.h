// The error log Error.log, the error-trap convention used at every procedure
// boundary, the debug-log entry point, the busy pointer and the waits.
#pragma once

#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <utility>

class QObject;

namespace trevio {

// Appends one entry (three lines) to Error.log and, when boShowMsgBox is set,
// tells the user in a message box ending "Error logged in File: " and the path.
//
// The entry, each line ending in CR LF:
//   <date dd.MM.yyyy> TAB <sMsg> <versionBlock()>
//   <time HH:mm:ss>   TAB <sDetail> TAB <sContext>
//   (empty line)
// Each text is trimmed of leading and trailing blanks, cut to kLogTextLimit
// characters and escaped by escapeLogText, so that an entry always stays three
// lines of three tab-separated fields whatever an instrument sent. The file is
// UTF-8, opened for appending (created when missing) and closed in each call.
// The message box (OK only, no icon, the program's title) shows the trimmed
// detail unescaped (cut to the same limit), two line breaks,
// "Error logged in File: " and the log's path. When the log cannot be written
// the entry is lost and a box "Error <n> (<description>) in procedure
// subErrorLog of Modul Global" is shown instead; nothing is ever thrown.
void subErrorLog(const QString& sMsg, const QString& sDetail, const QString& sContext,
                 bool boShowMsgBox);

// Path of Error.log.
QString errorLogPath();

// Longest text of a log entry, in characters before escaping. A longer text
// keeps its first kLogTextLimit characters and gets the marker
// "<... N characters in all>".
inline constexpr int kLogTextLimit = 4000;

// Makes a text safe for one field of a log line: every control character
// (C0 including tab, CR and LF, DEL and C1) and every other character that is
// not printable (line and paragraph separators, format characters such as
// direction overrides, unassigned or private code points, lone surrogates) is
// written as "<XX>" (code below 0x100, two upper-case hex digits) or
// "<U+XXXX>" (above). Blanks and all printable characters, "<" included,
// stay as they are.
QString escapeLogText(const QString& text);

// The clock that dates log entries; an empty function restores the system
// clock (local time). Tests set a fixed time for byte-exact entries.
void setErrorLogClock(std::function<QDateTime()> clock);

// Appends label, text, "  ->  " and the text's bytes in hex to the debug log
// window (InfoBox, opened first when it is not open). Callers call it only
// while g().boDebugInfo is set. While "Only TimeInfos" is ticked, entries with
// boTimeInfo false are dropped. Characters up to U+00FF are dumped as their
// byte (the transports carry bytes as Latin-1 characters); any other
// character is dumped as its UTF-8 bytes.
void subViewDebugInfo(const QString& sLabel, const QString& sText, bool boTimeInfo = false);

// The hex dump of subViewDebugInfo: two upper-case hex digits and a blank per byte.
QString debugHexDump(const QString& sText);

// Hourglass pointer for the whole application, on and off.
void subBusyOn();
void subBusyOff();

// Waits lMs milliseconds on the monotonic clock while the event loop runs
// (every window's clicks, timers and socket data are handled meanwhile; the
// thread sleeps in the event loop between events, it does not spin). sText
// names the wait in the debug log. A wait below 1 ms returns at once.
//
// A wait ends early, with the result false, when its owner is destroyed, when
// cancelWaits(owner) is called (a window calls it when it closes), or when
// the application leaves its event loops (quit). A caller that passes an
// owner must return at once on false: the owner may be gone. Waits nest: a
// wait started during another ends first; the outer one then goes on until
// its own time has passed. A wait without owner ends only on time or quit.
bool subWaitMs(long lMs, const QString& sText = QString(), QObject* owner = nullptr);

// Ends every running wait of owner (all waits when owner is nullptr).
void cancelWaits(QObject* owner);

// Marks an operation of owner that waits again and again and runs the event
// loop between its waits as well (a poll loop). A cancelWaits(owner) that
// comes while the operation is not inside one of its waits would end no wait
// and be lost; the scope keeps it: cancelled() is true from the first
// cancelWaits(owner) (or cancelWaits(nullptr)) during the scope on, and when
// the owner was destroyed meanwhile. The operation checks it after each step
// that can run the event loop. A scope without owner is cancelled only by
// cancelWaits(nullptr).
class WaitScope {
public:
    explicit WaitScope(QObject* owner);
    ~WaitScope();
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
    bool cancelled() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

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
// The entry is written after the handler has finished, so the message box
// (which runs the event loop) never runs inside a catch block.
template <typename F, typename R>
R errorTrap(const TrapSite& site, F&& body, R failValue) {
    std::pair<int, QString> failure;
    try {
        return body();
    } catch (const std::exception& e) {
        failure = describeException(e);
    } catch (...) {
        failure = {51, QStringLiteral("Internal error")};
    }
    logTrappedError(site, failure.first, failure.second);
    return failValue;
}

// The same for a procedure without a result.
template <typename F>
void errorTrapVoid(const TrapSite& site, F&& body) {
    errorTrap(site, [&] { body(); return true; }, false);
}

// What a trap does around its log entry when the body failed: restore state
// before the entry is written (the pointer), take the context as it stands
// at that moment (a window's latest identification reply), and clean up after
// it (close a link).
struct TrapSteps {
    std::function<void()> beforeLog;
    std::function<QString()> context;  // empty: the site's own context
    std::function<void()> afterLog;
};

// Runs body like errorTrapVoid, with the steps around the entry; false when
// the body failed.
template <typename F>
bool errorTrapSteps(const TrapSite& site, F&& body, const TrapSteps& steps) {
    std::pair<int, QString> failure;
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        failure = describeException(e);
    } catch (...) {
        failure = {51, QStringLiteral("Internal error")};
    }
    if (steps.beforeLog) steps.beforeLog();
    TrapSite report = site;
    if (steps.context) report.context = steps.context();
    logTrappedError(report, failure.first, failure.second);
    if (steps.afterLog) steps.afterLog();
    return false;
}

}  // namespace trevio
