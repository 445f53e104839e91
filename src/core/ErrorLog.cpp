// Error.log of the module Global.
#include "core/ErrorLog.h"

#include <QLocale>

#include <cerrno>

#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "core/SafeFile.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "core/Version.h"

namespace trevio {

namespace {

std::function<QDateTime()>& logClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime logNow() { return logClock() ? logClock()() : QDateTime::currentDateTime(); }

// The system's long time format without its time zone: hours, minutes and
// seconds as the user's settings write them ("HH:mm:ss", "h:mm:ss AP").
QString longTimeFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out += c;
    }
    out.replace(QStringLiteral("()"), QString());
    return out.simplified();
}

// Line 1 starts with the date in the system's short date format, line 2
// with the time in its long time format (the user's locale, as the value
// texts use it).
QString logDate(const QDateTime& now) { return formatLocale().toString(now.date(), QLocale::ShortFormat); }
QString logTime(const QDateTime& now) {
    const QLocale locale = formatLocale();
    return locale.toString(now.time(), longTimeFormat(locale));
}

// Blanks only, as the log's texts are trimmed: tabs and line ends at either
// end belong to the text (and show escaped).
QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' ')) ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' ')) --end;
    return text.mid(begin, end - begin);
}

// The first kLogTextLimit characters of a text and the marker when it is longer.
std::pair<QString, QString> boundText(const QString& text) {
    if (text.size() <= kLogTextLimit) return {text, QString()};
    qsizetype cut = kLogTextLimit;
    // Keep surrogate pairs whole.
    if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
    return {text.left(cut), QStringLiteral("<... %1 characters in all>").arg(text.size())};
}

QString logField(const QString& text) {
    const auto [kept, marker] = boundText(trimBlanks(text));
    return escapeLogText(kept) + marker;
}

QString messageText(const QString& text) {
    const auto [kept, marker] = boundText(trimBlanks(text));
    return marker.isEmpty() ? kept : kept + QLatin1Char(' ') + marker;
}

}  // namespace

QString errorLogPath() { return writableFile(QStringLiteral("Error.log")); }

void setErrorLogClock(std::function<QDateTime()> clock) { logClock() = std::move(clock); }

QString escapeLogText(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t code = text.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        const QChar::Category category = QChar::category(code);
        const bool visible = !QChar::isSurrogate(code) && QChar::isPrint(code) &&
                             category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
        if (code == U' ' || visible) {
            out += QStringView(text).mid(i, width);
        } else if (code < 0x100) {
            out += QStringLiteral("<%1>").arg(static_cast<uint>(code), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += QStringLiteral("<U+%1>").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
        }
        i += width - 1;
    }
    return out;
}

void subErrorLog(const QString& sMsg, const QString& sDetail, const QString& sContext,
                 bool boShowMsgBox, const QString& sShown) {
    subErrorLog(0, sMsg, sDetail, sContext, boShowMsgBox, sShown);
}

void subErrorLog(intptr_t link, const QString& sMsg, const QString& sDetail, const QString& sContext,
                 bool boShowMsgBox, const QString& sShown) {
    const QString title = QLatin1String(kProgramTitle);
    QString path;
    int err = 0;
    try {
        path = errorLogPath();
        const QDateTime now = logNow();
        const QString crlf = QStringLiteral("\r\n");
        const QString entry = logDate(now) + QLatin1Char('\t') + logField(sMsg) + versionBlock() + crlf +
                              logTime(now) + QLatin1Char('\t') + logField(sDetail) + QLatin1Char('\t') +
                              logField(sContext) + crlf + crlf;
        err = appendWhole(path, entry.toUtf8());
    } catch (const std::bad_alloc&) {
        err = ENOMEM;
    } catch (...) {
        err = EIO;
    }
    try {
        if (err != 0) {
            const auto [number, description] = fileFailure(err);
            ui().messageBox(QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" (") + description +
                                QStringLiteral(") in procedure subErrorLog of Modul Global"),
                            vbOKOnly, title);
            return;
        }
        if (boShowMsgBox && !messageBoxesHeld(link)) {
            ui().messageBox(messageText(sShown.isEmpty() ? sDetail : sShown) +
                                QStringLiteral("\r\n\r\nError logged in File: ") + path,
                            vbOKOnly, title);
        }
    } catch (...) {
        // Telling the user failed as well; there is nobody left to tell.
    }
}

}  // namespace trevio
