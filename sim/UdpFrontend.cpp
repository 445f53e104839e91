#include "UdpFrontend.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SimEngine.h"
#include "TcpFrontend.h"

namespace trevio::sim {

namespace {

// Setting the descriptor to -1 makes a second call harmless and tells start() to bind again.
void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

int boundSocket(const char* address, int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &sa.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

UdpFrontend::UdpFrontend(SimEngine& engine, QString address, int port)
    : engine_(engine), address_(std::move(address)), port_(port) {}

UdpFrontend::~UdpFrontend() {
    stop();
    closeFd(unicast_);
    closeFd(broadcast_);
}

bool UdpFrontend::start() {
    if (thread_.joinable()) {
        return true;
    }
    auto fail = [this](const char* what) {
        error_ = QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        closeFd(unicast_);
        closeFd(broadcast_);
        return false;
    };
    if (!isLoopbackAddress(address_)) {
        error_ = QStringLiteral("not a loopback address: ") + address_;
        return false;
    }
    if (!stop_.open()) {
        return fail("pipe");
    }
    // A socket kept from an earlier run is used again, so a restart keeps its port.
    if (unicast_ < 0) {
        unicast_ = boundSocket(address_.toLatin1().constData(), port_);
        if (unicast_ < 0) {
            return fail("bind");
        }
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        // The port must be known before the broadcast socket is bound: with port 0 the system
        // chose it just now, and both sockets have to share it.
        getsockname(unicast_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
    }
    if (broadcast_ < 0) {
        broadcast_ = boundSocket("127.255.255.255", port_);
        if (broadcast_ < 0) {
            return fail("bind 127.255.255.255");
        }
    }
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void UdpFrontend::stop() {
    if (!thread_.joinable()) {
        return;
    }
    stopping_ = true;
    stop_.raise();
    thread_.join();
    // The wake-up byte has to go, or the next thread would find the pipe readable and return at
    // once.
    stop_.drain();
}

void UdpFrontend::setAnswers(const QList<QByteArray>& datagrams) {
    std::lock_guard lock(mutex_);
    answers_ = datagrams;
}

void UdpFrontend::answer(const void* to, unsigned toLen) {
    QList<QByteArray> datagrams;
    {
        std::lock_guard lock(mutex_);
        // The list is copied so that the lock is not held while sending, and a setAnswers() in
        // between takes effect from the next query.
        datagrams = answers_;
    }
    if (datagrams.isEmpty()) {
        datagrams.append(engine_.identification() + '\n');
    }
    // Sending through unicast_ makes the responder's own address the source, also for a query that
    // came by broadcast, so the program can tell several responders apart.
    for (const QByteArray& d : datagrams) {
        ::sendto(unicast_, d.constData(), static_cast<size_t>(d.size()), 0, static_cast<const sockaddr*>(to),
                 static_cast<socklen_t>(toLen));
    }
}

void UdpFrontend::run() {
    char buf[2048];
    while (!stopping_) {
        pollfd p[3] = {{unicast_, POLLIN, 0}, {broadcast_, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
        if (::poll(p, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (stopping_ || (p[2].revents & POLLIN)) {
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & POLLIN)) {
                continue;
            }
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n =
                ::recvfrom(p[i].fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            // An empty datagram gives 0 and an error -1; both are skipped and the thread goes on.
            if (n <= 0) {
                continue;
            }
            // Only the program's own loopback traffic is answered.
            if ((ntohl(from.sin_addr.s_addr) >> 24) != 127) {
                continue;
            }
            // Case does not matter and only the beginning is compared, so "*idn?;" counts as a
            // query.
            if (!QByteArray(buf, static_cast<qsizetype>(n)).toUpper().startsWith("*IDN?")) {
                continue;
            }
            // Counted before the silent check, so a test can see that a query came in although no
            // answer went out.
            ++queries_;
            if (!silent_) {
                answer(&from, fromLen);
            }
        }
    }
}

}  // namespace trevio::sim
