// The program's side of a simulated instrument for the simulator's own
// tests: one engine served over a pseudo-terminal, a loopback TCP connection
// or the test D2XX library, written to and read from as the program's
// transports do, without any program code.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <utility>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "PtyFrontend.h"
#include "SimEngine.h"
#include "TcpFrontend.h"
#include "support/TestD2xx.h"

namespace trevio::sim::test {

enum class Transport { Pty, Tcp, Usb };

inline const char* transportName(Transport t) {
    switch (t) {
    case Transport::Pty:
        return "Pty";
    case Transport::Tcp:
        return "Tcp";
    case Transport::Usb:
        return "Usb";
    }
    return "?";
}

// The test D2XX library, loaded once for the test program.
using ::trevio::test::TestD2xx;

// One instrument and the program's end of its line.
class Wire {
public:
    static constexpr std::uint32_t kOpenBySerialNumber = 1;

    Wire(Transport t, ModelTag model) : transport_(t) {
        switch (t) {
        case Transport::Pty: {
            own_ = std::make_unique<SimEngine>(model);
            pty_ = std::make_unique<PtyFrontend>(*own_);
            if (!pty_->start()) return;
            fd_ = ::open(QFile::encodeName(pty_->slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd_ >= 0) {
                termios tio{};
                tcgetattr(fd_, &tio);
                cfmakeraw(&tio);
                tcsetattr(fd_, TCSANOW, &tio);
            }
            engine_ = own_.get();
            break;
        }
        case Transport::Tcp: {
            own_ = std::make_unique<SimEngine>(model);
            tcp_ = std::make_unique<TcpFrontend>(*own_, QStringLiteral("127.0.0.1"));
            if (!tcp_->start()) return;
            fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(static_cast<uint16_t>(tcp_->port()));
            inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
            if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
            engine_ = own_.get();
            break;
        }
        case Transport::Usb: {
            TestD2xx& d = TestD2xx::instance();
            if (!d.available()) return;
            // A device of its own, so that several wires can be open at once.
            static int devices = 0;
            QByteArray serial = "SIMTEST" + QByteArray::number(++devices);
            device_ = d.addDevice(modelProfile(model).tagName.constData(), serial.constData(), -1, "Trevio USB");
            if (d.openEx(serial.data(), kOpenBySerialNumber, &handle_) != 0) return;
            d.setTimeouts(handle_, 20, 1000);
            engine_ = static_cast<SimEngine*>(d.engine(device_));
            break;
        }
        }
    }
    ~Wire() {
        if (transport_ == Transport::Usb && handle_) TestD2xx::instance().close(handle_);
        if (fd_ >= 0) ::close(fd_);
    }
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    bool ready() const { return engine_ != nullptr; }
    SimEngine& engine() { return *engine_; }
    int usbDevice() const { return device_; }
    void* usbHandle() const { return handle_; }

    // Sends a command line; the CR is added.
    void send(const QByteArray& line) { writeRaw(line + '\r'); }
    // Waits until the instrument has handled everything sent so far (one
    // query's round trip), before a test looks at the engine itself.
    void sync() { query("*IDN?"); }
    // A query's reply without its LF CR.
    QByteArray query(const QByteArray& line) {
        send(line);
        QByteArray r = readUntil(
            [](const QByteArray& got) {
                const qsizetype end = got.indexOf("\n\r");
                return end < 0 ? end : end + 2;
            },
            5000);
        if (r.endsWith("\n\r")) r.chop(2);
        return r;
    }
    // The next n bytes, or those that came before a gap of gapMs.
    QByteArray readCount(qsizetype n, int gapMs = 5000) {
        return readUntil([n](const QByteArray& got) { return got.size() >= n ? n : -1; }, gapMs);
    }
    // Everything that arrives until a gap of gapMs.
    QByteArray readFor(int gapMs) {
        return readUntil([](const QByteArray&) { return qsizetype(-1); }, gapMs);
    }

    // One read call of the USB driver asking for up to max bytes.
    std::uint32_t usbRead(QByteArray* out, std::uint32_t max) {
        out->resize(max);
        std::uint32_t got = 0;
        const auto st = TestD2xx::instance().read(handle_, out->data(), max, &got);
        out->resize(got);
        return st;
    }

private:
    void writeRaw(const QByteArray& bytes) {
        if (transport_ == Transport::Usb) {
            std::uint32_t written = 0;
            QByteArray copy = bytes;
            TestD2xx::instance().write(handle_, copy.data(), static_cast<std::uint32_t>(copy.size()), &written);
            return;
        }
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n > 0) {
                done += n;
            } else {
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 100);
            }
        }
    }

    // Reads until wanted(bytes) gives the length of the part wanted (-1: not
    // complete yet) or a gap of gapMs; bytes behind that part are kept for
    // the next read.
    template <typename Wanted>
    QByteArray readUntil(Wanted wanted, int gapMs) {
        QByteArray got = std::exchange(pending_, QByteArray());
        auto last = std::chrono::steady_clock::now();
        for (;;) {
            const qsizetype length = wanted(got);
            if (length >= 0) {
                pending_ = got.mid(length);
                got.truncate(length);
                break;
            }
            char buf[65536];
            qsizetype n = 0;
            if (transport_ == Transport::Usb) {
                std::uint32_t count = 0;
                if (TestD2xx::instance().read(handle_, buf, sizeof buf, &count) != 0) break;
                n = count;
            } else {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, gapMs) <= 0) break;
                const ssize_t r = ::read(fd_, buf, sizeof buf);
                if (r == 0) break;
                n = r > 0 ? r : 0;
            }
            if (n > 0) {
                got.append(buf, n);
                last = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - last > std::chrono::milliseconds(gapMs)) {
                break;
            }
        }
        return got;
    }

    Transport transport_;
    std::unique_ptr<SimEngine> own_;
    std::unique_ptr<PtyFrontend> pty_;
    std::unique_ptr<TcpFrontend> tcp_;
    SimEngine* engine_ = nullptr;
    QByteArray pending_;
    int fd_ = -1;
    int device_ = -1;
    void* handle_ = nullptr;
};

// Parameter name for a test of every transport.
inline std::string transportParamName(const ::testing::TestParamInfo<Transport>& info) {
    return transportName(info.param);
}

#define TREVIO_WIRE_OR_SKIP(wire)                                                     \
    do {                                                                              \
        if (!(wire).ready()) GTEST_SKIP() << "transport not available in this build"; \
    } while (0)

}  // namespace trevio::sim::test
