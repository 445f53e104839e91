#include "PtyFrontend.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "SimEngine.h"

namespace trevio::sim {

namespace {

bool makeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        return false;
    }
    cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// True when path is a terminal that something serves now: a pseudo-terminal
// whose other side is open (another simulator's), a serial line, or a
// device that will not open for another reason than its other side or its
// hardware being gone. A pseudo-terminal whose server has gone no longer
// exists, or refuses to open (EIO).
bool liveTerminal(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return false;
    }
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno != EIO && errno != ENXIO && errno != ENODEV && errno != ENOENT;
    }
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

}  // namespace

PtyFrontend::PtyFrontend(SimEngine& engine) : engine_(engine) {}

PtyFrontend::~PtyFrontend() {
    stop();
    removeLink();
    closeFd(slave_);
    closeFd(master_);
}

bool PtyFrontend::start() {
    if (isRunning()) {
        return true;
    }
    auto fail = [this](const char* what) {
        error_ = QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    if (master_ < 0) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0) {
            return fail("posix_openpt");
        }
        if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
            return fail("grantpt/unlockpt");
        }
        char name[128] = {};
        if (ptsname_r(master_, name, sizeof name) != 0) {
            return fail("ptsname");
        }
        slavePath_ = QString::fromLocal8Bit(name);
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) {
            return fail("open slave");
        }
        if (!makeRaw(slave_) || !makeRaw(master_)) {
            return fail("raw mode");
        }
        const int flags = fcntl(master_, F_GETFL);
        fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    }
    if (!stop_.open()) {
        return fail("pipe");
    }
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void PtyFrontend::stop() {
    if (!thread_.joinable()) {
        return;
    }
    stopping_ = true;
    stop_.raise();
    thread_.join();
    stop_.drain();
}

bool PtyFrontend::waitForStop(int ms) {
    if (stopping_) {
        return true;
    }
    pollfd p{stop_.fd(), POLLIN, 0};
    ::poll(&p, 1, ms);
    return stopping_;
}

bool PtyFrontend::writeAll(const char* data, qsizetype size) {
    qsizetype done = 0;
    while (done < size) {
        if (stopping_) {
            return false;
        }
        const ssize_t n = ::write(master_, data + done, static_cast<size_t>(size - done));
        if (n > 0) {
            done += n;
            lastWrite_ = std::chrono::steady_clock::now().time_since_epoch().count();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        // The slave's input queue is full until the program reads.
        pollfd p[2] = {{master_, POLLOUT, 0}, {stop_.fd(), POLLIN, 0}};
        ::poll(p, 2, 100);
    }
    return true;
}

void PtyFrontend::run() {
    char buf[4096];
    while (!stopping_) {
        pollfd p[2] = {{master_, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
        const int r = ::poll(p, 2, -1);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (stopping_ || (p[1].revents & POLLIN)) {
            return;
        }
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            continue;
        }
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            // No reader on the slave side for the moment: do not spin.
            if (waitForStop(20)) {
                return;
            }
            continue;
        }
        const ReplyChunks chunks = engine_.feed(QByteArray(buf, static_cast<qsizetype>(n)));
        replying_ = !chunks.empty();
        for (const ReplyChunk& c : chunks) {
            if (c.delayMs > 0) {
                pausing_ = true;
                const bool stopped = waitForStop(c.delayMs);
                pausing_ = false;
                if (stopped) {
                    return;
                }
            }
            if (c.cut) {
                // Gone, as a killed simulator: both sides close, and the
                // program's side of the terminal sees the line hang up.
                closeFd(slave_);
                closeFd(master_);
                return;
            }
            if (!writeAll(c.bytes.constData(), c.bytes.size())) {
                break;
            }
        }
        replying_ = false;
    }
}

bool PtyFrontend::createLink(const QString& linkPath) {
    if (slavePath_.isEmpty()) {
        error_ = QStringLiteral("pseudo-terminal not open");
        return false;
    }
    const QFileInfo info(linkPath);
    if (info.isSymLink()) {
        // A link to a terminal in use belongs to whoever serves it; one left
        // behind (its terminal gone) is replaced.
        const QString target = info.symLinkTarget();
        if (target != slavePath_ && liveTerminal(target)) {
            error_ = linkPath + QStringLiteral(" leads to ") + target +
                     QStringLiteral(", a terminal in use; the link stays as it is");
            return false;
        }
        QFile::remove(linkPath);
    } else if (info.exists()) {
        error_ = linkPath + QStringLiteral(" exists and is not a symbolic link");
        return false;
    }
    if (!QFile::link(slavePath_, linkPath)) {
        error_ = QStringLiteral("cannot create link ") + linkPath;
        return false;
    }
    if (linkPath_ != linkPath) {
        removeLink();  // one link per terminal: the earlier one goes
    }
    linkPath_ = linkPath;
    return true;
}

void PtyFrontend::removeLink() {
    if (linkPath_.isEmpty()) {
        return;
    }
    const QFileInfo info(linkPath_);
    // Only our own link goes; another simulator may have replaced it.
    if (info.isSymLink() && info.symLinkTarget() == slavePath_) {
        QFile::remove(linkPath_);
    }
    linkPath_.clear();
}

}  // namespace trevio::sim
