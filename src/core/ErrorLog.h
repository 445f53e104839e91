// The error log Error.log: one entry of three lines per call, optionally
// told to the user in a message box.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

namespace trevio {

// Appends one entry (three lines) to Error.log and, when boShowMsgBox is set,
// tells the user in a message box ending "Error logged in File: " and the path.
//
// The entry, each line ending in CR LF:
//   <date> TAB <sMsg> <versionBlock()>
//   <time> TAB <sDetail> TAB <sContext>
//   (empty line)
// The date is written in the system's short date format, the time in its
// long time format without the time zone (formatLocale(): QLocale::system()
// unless a test set another).
// Each text is trimmed of leading and trailing blanks, cut to kLogTextLimit
// characters and escaped by escapeLogText, so that an entry always stays three
// lines of three tab-separated fields whatever an instrument sent. The file is
// UTF-8, opened for appending (created when missing) and closed in each call;
// an entry that cannot be written whole (a full disk) leaves the file as it
// was, so the next entry never runs into half of one.
// The message box (OK only, no icon, the program's title) shows the trimmed
// detail unescaped (cut to the same limit), or sShown in its place when
// given, two line breaks, "Error logged in File: " and the log's path. When the log cannot be written
// the entry is lost and a box "Error <n> (<description>) in procedure
// subErrorLog of Modul Global" is shown instead; nothing is ever thrown.
void subErrorLog(const QString& sMsg, const QString& sDetail, const QString& sContext,
                 bool boShowMsgBox, const QString& sShown = QString());
// The same entry for a failure of one window's link (its owner token; see
// HeldMessageBoxes): its box is not shown while that link's boxes are held.
void subErrorLog(intptr_t link, const QString& sMsg, const QString& sDetail, const QString& sContext,
                 bool boShowMsgBox, const QString& sShown = QString());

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

}  // namespace trevio
