// The debug log entry point. The debug log window registers itself as the
// sink of the entries; without a sink an entry goes nowhere. The layers below
// the windows (transports, readback) write to it without knowing the window.
#pragma once

#include <QString>

namespace trevio {

// Where debug log entries go: the debug log window.
class DebugLogSink {
public:
    virtual ~DebugLogSink() = default;
    // True while entries that are not timing entries are dropped ("Only
    // TimeInfos" ticked on the open log window).
    virtual bool dropsUntimedEntries() const = 0;
    // Appends one entry, opening the log window when it is not open.
    virtual void appendEntry(const QString& entry) = 0;
    // Appends text as it stands when the log window is open; nothing otherwise.
    virtual void appendToOpenLog(const QString& text) = 0;
    // Opens the log window when it is not open and shows it.
    virtual void showLog() = 0;
};

// Installs the sink (nullptr: entries are dropped). The sink outlives its
// registration.
void setDebugLogSink(DebugLogSink* sink);

// Appends label, text, "  ->  " and the text's bytes in hex to the debug log
// window (the registered sink, which opens the window first when it is not open). Callers call it only
// while g().boDebugInfo is set. While "Only TimeInfos" is ticked, entries with
// boTimeInfo false are dropped. Characters up to U+00FF are dumped as their
// byte (the transports carry bytes as Latin-1 characters); any other
// character is dumped as its UTF-8 bytes.
void subViewDebugInfo(const QString& sLabel, const QString& sText, bool boTimeInfo = false);

// Text written straight into the open debug log, neither filtered nor
// hex-dumped (nothing when the log window is not open).
void debugLogAppendRaw(const QString& text);
// Opens the debug log window (when a sink is registered).
void debugLogShow();

// The hex dump of subViewDebugInfo: two upper-case hex digits and a blank per byte.
QString debugHexDump(const QString& sText);

}  // namespace trevio
