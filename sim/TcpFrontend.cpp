/*
 * Runs a TCP server in front of the engine, with one thread that accepts and one more for each
 * connection. Received bytes go to engine_.feed(), and the chunks it returns are sent back on the
 * same connection, each after its own delay. stop() sets stopping_ and then raises stop_, whose
 * pipe sits in the polls of these threads, so an idle wait ends at once. mutex_ guards openFds_
 * and clients_, which the accepting thread, the connection threads and the callers share.
 */
#include "TcpFrontend.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SimEngine.h"

namespace trevio::sim {

bool isLoopbackAddress(const QString& address) {
    in_addr a{};
    if (inet_pton(AF_INET, address.toLatin1().constData(), &a) != 1) {
        return false;
    }
    return (ntohl(a.s_addr) >> 24) == 127;
}

TcpFrontend::TcpFrontend(SimEngine& engine, QString address, int port)
    : engine_(engine), address_(std::move(address)), port_(port) {}

TcpFrontend::~TcpFrontend() {
    stop();
}

bool TcpFrontend::start() {
    if (acceptThread_.joinable()) {
        return true;
    }
    // The message is built before close(), which may change errno. Resetting listen_ to -1 lets a
    // later start() begin anew.
    auto fail = [this](const char* what) {
        error_ = QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        if (listen_ >= 0) {
            ::close(listen_);
            listen_ = -1;
        }
        return false;
    };
    if (!isLoopbackAddress(address_)) {
        error_ = QStringLiteral("not a loopback address: ") + address_;
        return false;
    }
    if (!stop_.open()) {
        return fail("pipe");
    }
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) {
        return fail("socket");
    }
    const int one = 1;
    // Without this a restart on the same port could fail while old connections linger in
    // TIME_WAIT.
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port_));
    inet_pton(AF_INET, address_.toLatin1().constData(), &sa.sin_addr);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        return fail("bind");
    }
    if (::listen(listen_, 16) != 0) {
        return fail("listen");
    }
    socklen_t len = sizeof sa;
    // With port 0 the system picks the port at bind(). It is stored in port_, so port() reports it
    // and a later start() asks for the same one.
    getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    stopping_ = false;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

void TcpFrontend::stop() {
    if (!acceptThread_.joinable()) {
        return;
    }
    // The flag comes before the wake-up, so a woken thread sees it set. The byte stays unread in
    // the pipe until drain(), which is how one byte wakes all the threads.
    stopping_ = true;
    stop_.raise();
    acceptThread_.join();
    std::vector<std::thread> clients;
    {
        // The accepting thread has ended, so no thread can be added any more. The list is moved
        // out because serve() takes mutex_ as it ends; joining under the lock would deadlock.
        std::lock_guard lock(mutex_);
        clients.swap(clients_);
    }
    for (std::thread& t : clients) {
        t.join();
    }
    ::close(listen_);
    listen_ = -1;
    stop_.drain();
}

int TcpFrontend::connectionsOpen() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(openFds_.size());
}

void TcpFrontend::dropConnections() {
    std::lock_guard lock(mutex_);
    for (int fd : openFds_) {
        ::shutdown(fd, SHUT_RDWR);
    }
}

bool TcpFrontend::waitForStop(int ms) const {
    if (stopping_) {
        return true;
    }
    // The poll on the stop pipe is a sleep of ms milliseconds that raise() cuts short.
    pollfd p{stop_.fd(), POLLIN, 0};
    ::poll(&p, 1, ms);
    return stopping_;
}

void TcpFrontend::acceptLoop() {
    while (!stopping_) {
        pollfd p[2] = {{listen_, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (stopping_ || (p[1].revents & POLLIN)) {
            return;
        }
        if (!(p[0].revents & POLLIN)) {
            continue;
        }
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ++accepted_;
        // The descriptor is listed before its thread starts, and the lock is held over both, so
        // serve() cannot remove it before the entry and the thread are recorded.
        std::lock_guard lock(mutex_);
        openFds_.push_back(fd);
        clients_.emplace_back([this, fd] { serve(fd); });
    }
}

bool TcpFrontend::writeAll(int fd, const char* data, qsizetype size) {
    qsizetype done = 0;
    while (done < size) {
        if (stopping_) {
            return false;
        }
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, data + done, static_cast<size_t>(size - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
    return true;
}

void TcpFrontend::serve(int fd) {
    char buf[4096];
    while (!stopping_) {
        pollfd p[2] = {{fd, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (stopping_ || (p[1].revents & POLLIN)) {
            break;
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;  // the program closed the connection
        }
        bool ok = true;
        for (const ReplyChunk& c : engine_.feed(QByteArray(buf, static_cast<qsizetype>(n)))) {
            if (c.delayMs > 0 && waitForStop(c.delayMs)) {
                ok = false;
                break;
            }
            if (c.cut) {
                ok = false;  // gone: the connection closes
                break;
            }
            if (!writeAll(fd, c.bytes.constData(), c.bytes.size())) {
                ok = false;
                break;
            }
        }
        if (!ok) {
            break;
        }
    }
    // Removal and close share one lock, so dropConnections() cannot shut down a descriptor number
    // that has been closed and given to something else.
    std::lock_guard lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::close(fd);
}

}  // namespace trevio::sim
