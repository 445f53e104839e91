// Error.log of the module Global.
#include "core/ErrorLog.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "core/UiServices.h"
#include "core/Version.h"

namespace trevio {

namespace {

std::function<QDateTime()>& logClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime logNow() { return logClock() ? logClock()() : QDateTime::currentDateTime(); }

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

// Failure numbers and descriptions of the log file's own failures.
std::pair<int, QString> fileFailure(int err) {
    switch (err) {
        case ENOENT: case ENOTDIR: case ENAMETOOLONG: case ELOOP:
            return {76, QStringLiteral("Path not found")};
        case EACCES: case EPERM:
            return {70, QStringLiteral("Permission denied")};
        case ENOSPC: case EDQUOT: case EFBIG:
            return {61, QStringLiteral("Disk full")};
        case EMFILE: case ENFILE:
            return {67, QStringLiteral("Too many files")};
        case EIO:
            return {57, QStringLiteral("Device I/O error")};
        default:
            return {75, QStringLiteral("Path/File access error")};
    }
}

// An open file descriptor, closed when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { if (fd_ >= 0) ::close(fd_); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    // Closes now; the errno of a failed close, else 0.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Appends bytes to the file; 0 on success, else the errno of the failure.
int appendToFile(const QString& path, const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    FileHandle file(::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0) return errno;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(file.get(), data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        left -= n;
    }
    return file.close();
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
                 bool boShowMsgBox) {
    const QString title = QLatin1String(kProgramTitle);
    QString path;
    int err = 0;
    try {
        path = errorLogPath();
        const QDateTime now = logNow();
        const QString crlf = QStringLiteral("\r\n");
        const QString entry = now.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\t') + logField(sMsg) +
                              versionBlock() + crlf + now.toString(QStringLiteral("HH:mm:ss")) +
                              QLatin1Char('\t') + logField(sDetail) + QLatin1Char('\t') + logField(sContext) +
                              crlf + crlf;
        err = appendToFile(path, entry.toUtf8());
    } catch (const std::bad_alloc&) {
        err = ENOMEM;
    } catch (...) {
        err = EIO;
    }
    try {
        if (err != 0) {
            const auto [number, description] =
                err == ENOMEM ? std::pair<int, QString>{7, QStringLiteral("Out of memory")} : fileFailure(err);
            ui().messageBox(QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" (") + description +
                                QStringLiteral(") in procedure subErrorLog of Modul Global"),
                            vbOKOnly, title);
            return;
        }
        if (boShowMsgBox) {
            ui().messageBox(messageText(sDetail) + QStringLiteral("\r\n\r\nError logged in File: ") + path,
                            vbOKOnly, title);
        }
    } catch (...) {
        // Telling the user failed as well; there is nobody left to tell.
    }
}

}  // namespace trevio
