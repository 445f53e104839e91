#include "PtyInstrument.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "core/ProgramFolder.h"

namespace trevio::test {

PtyInstrument::PtyInstrument(int port) : port_(port) {
    masterFd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (masterFd_ < 0 || grantpt(masterFd_) != 0 || unlockpt(masterFd_) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    slavePath_ = QString::fromLocal8Bit(ptsname(masterFd_));
    // Hold the slave open so that the master never sees a hang-up when the
    // program closes its side, and make it raw at once (no echo).
    slaveFd_ = ::open(ptsname(masterFd_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    tcgetattr(slaveFd_, &t);
    cfmakeraw(&t);
    tcsetattr(slaveFd_, TCSANOW, &t);
    fcntl(masterFd_, F_SETFL, fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    linkPath_ = programFile(QStringLiteral("COM") + QString::number(port));
    QFile::remove(linkPath_);
    QFile::link(slavePath_, linkPath_);
    thread_ = std::thread([this] { pump(); });
}

PtyInstrument::~PtyInstrument() {
    stop_ = true;
    thread_.join();
    QFile::remove(linkPath_);
    ::close(slaveFd_);
    ::close(masterFd_);
}

void PtyInstrument::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void PtyInstrument::writeAll(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size() && !stop_) {
        const ssize_t n = ::write(masterFd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else {
            pollfd p{masterFd_, POLLOUT, 0};
            ::poll(&p, 1, 20);
        }
    }
}

void PtyInstrument::send(const QByteArray& bytes) { writeAll(bytes); }

void PtyInstrument::sendLater(Chunks chunks) {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(chunks));
}

QByteArray PtyInstrument::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<QByteArray> PtyInstrument::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void PtyInstrument::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
    lines_.clear();
}

bool PtyInstrument::waitForLines(std::size_t count, int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard lock(mutex_);
            if (lines_.size() >= count) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool PtyInstrument::waitForReplies(int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard lock(mutex_);
            if (answered_ >= linesSeen_ && queued_.empty() && !writingQueued_) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void PtyInstrument::pump() {
    char buffer[4096];
    while (!stop_) {
        std::vector<Chunks> work;
        {
            std::lock_guard lock(mutex_);
            work.swap(queued_);
            writingQueued_ = !work.empty();
        }
        for (const Chunks& chunks : work) {
            for (const Chunk& c : chunks) {
                if (c.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
                writeAll(c.bytes);
            }
        }
        if (!work.empty()) {
            std::lock_guard lock(mutex_);
            writingQueued_ = false;
        }
        pollfd p{masterFd_, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0) continue;
        const ssize_t n = ::read(masterFd_, buffer, sizeof buffer);
        if (n <= 0) continue;
        std::vector<QByteArray> complete;
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            received_.append(buffer, n);
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '\r') {
                    lines_.push_back(pendingLine_);
                    ++linesSeen_;
                    complete.push_back(pendingLine_);
                    pendingLine_.clear();
                } else {
                    pendingLine_.append(buffer[i]);
                }
            }
            handler = handler_;
        }
        for (const QByteArray& line : complete) {
            if (handler) {
                for (const Chunk& c : handler(line)) {
                    if (c.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
                    writeAll(c.bytes);
                }
            }
            std::lock_guard lock(mutex_);
            ++answered_;
        }
    }
}

}  // namespace trevio::test
