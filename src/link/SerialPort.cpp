#include "link/SerialPort.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Waits.h"

namespace trevio {

namespace {

long& settleMs() {
    static long ms = 300;
    return ms;
}

// What was read beyond the end of a reply, per port.
std::array<QByteArray, kComPorts>& pushback() {
    static std::array<QByteArray, kComPorts> buffers;
    return buffers;
}

// What may still come on each port (see PortRest).
struct PortRestState {
    PortRest rest = PortRest::None;
    BlockRest block;
};
std::array<PortRestState, kComPorts>& portRests() {
    static std::array<PortRestState, kComPorts> rests{};
    return rests;
}

// The system's error number of the last failed I/O, per port.
std::array<int, kComPorts>& lastErrors() {
    static std::array<int, kComPorts> errors{};
    return errors;
}

// Records why an I/O call of the port failed and gives Error back.
PortIo failedIo(int bPort, int error) {
    if (bPort >= 1 && bPort < kComPorts) lastErrors()[static_cast<std::size_t>(bPort)] = error != 0 ? error : EIO;
    return PortIo::Error;
}

const TrapSite kOpenSite = globalSite(QStringLiteral("fnc_Com_Sio_open"));
const TrapSite kCloseSite = globalSite(QStringLiteral("fnc_Com_Sio_close"));

// The open and close failures of a port, told for the window (lOwner) whose
// link opens or closes it.
void logOpen(intptr_t lOwner, const QString& detail) {
    subErrorLog(lOwner, trapMessage(kOpenSite), detail, kOpenSite.context, true);
}
void logClose(intptr_t lOwner, const QString& detail) {
    subErrorLog(lOwner, trapMessage(kCloseSite), detail, kCloseSite.context, true);
}

// The termios speed of a baud rate; B0 when the system has none for it.
speed_t speedOf(int32_t baud) {
    struct Rate { int32_t baud; speed_t speed; };
    static constexpr Rate rates[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
        {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
#ifdef B460800
        {460800, B460800},
#endif
#ifdef B921600
        {921600, B921600},
#endif
    };
    for (const Rate& r : rates) {
        if (r.baud == baud) return r.speed;
    }
    return B0;
}

// Line settings in a termios block; false when the device cannot take them
// (an unknown rate, data bits or stop-bit code). Parity checking stays off.
bool applyLineSettings(termios& t, int32_t baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits,
                       bool xonXoff, bool ctsRts) {
    const speed_t speed = speedOf(baud);
    if (speed == B0) return false;
    tcflag_t size = 0;
    switch (dataBits) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return false;
    }
    cfmakeraw(&t);  // binary: no translation, no echo, no signals
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
    t.c_cflag &= ~CMSPAR;
#endif
    t.c_cflag |= size | CREAD | CLOCAL;
    switch (parity) {
        case 0: break;
        case 1: t.c_cflag |= PARENB | PARODD; break;
        case 2: t.c_cflag |= PARENB; break;
#ifdef CMSPAR
        case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case 4: t.c_cflag |= PARENB | CMSPAR; break;
#endif
        default: return false;
    }
    switch (stopBits) {
        case 0: break;
        case 1:
            if (dataBits != 5) return false;  // one and a half exists only for 5-bit characters
            t.c_cflag |= CSTOPB;
            break;
        case 2: t.c_cflag |= CSTOPB; break;
        default: return false;
    }
    t.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    if (xonXoff) {
        t.c_iflag |= IXON | IXOFF;
    } else if (ctsRts) {
        t.c_cflag |= CRTSCTS;
    }
    // A read returns at once with what has arrived.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return true;
}

// Sets the settings and reads them back: a device that silently keeps
// another rate has refused it. (Character size and parity are not compared:
// a pseudo-terminal always reports 8 bits without parity.)
bool setCommState(int fd, int32_t baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits, bool xonXoff,
                  bool ctsRts, const termios& base) {
    termios t = base;
    if (!applyLineSettings(t, baud, dataBits, parity, stopBits, xonXoff, ctsRts)) return false;
    if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
    termios back{};
    if (tcgetattr(fd, &back) != 0) return false;
    return cfgetospeed(&back) == cfgetospeed(&t);
}

bool validPort(int bPort) { return bPort >= 1 && bPort < kComPorts; }

// Waits until the port has sent what was written to it, at most 10 ms per
// byte still queued plus 100 ms (a line held by flow control must not keep
// the close waiting); what is left then is dropped.
void drainOutput(int fd) {
    int queued = 0;
    if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
    const auto limit = std::chrono::milliseconds(100 + 10 * queued);
    const auto start = std::chrono::steady_clock::now();
    while (ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
        if (std::chrono::steady_clock::now() - start > limit) {
            tcflush(fd, TCOFLUSH);
            return;
        }
        ::usleep(1000);
    }
}

int portFd(int bPort) {
    if (!validPort(bPort)) return -1;
    const ComPortEntry& e = g().ComPortTable[bPort];
    return e.boInUse ? static_cast<int>(e.lHandle) : -1;
}

using Clock = std::chrono::steady_clock;

}  // namespace

intptr_t ownerTokenOf(const QObject* window) { return reinterpret_cast<intptr_t>(window); }

QString comPortName(int bPort) { return QStringLiteral("COM") + QString::number(bPort) + QLatin1Char(':'); }

QString comPortDevicePath(int bPort) {
    const QFileInfo link(programFile(QStringLiteral("COM") + QString::number(bPort)));
    if (link.isSymLink() || link.exists()) return link.absoluteFilePath();
    return QStringLiteral("/dev/ttyS") + QString::number(bPort - 1);
}

void setSerialSettleMs(long ms) { settleMs() = ms; }

bool fnc_Com_Sio_open(intptr_t lOwner, uint8_t bPort, int32_t lBaud, uint8_t bDataBits, uint8_t bParity,
                      uint8_t bStopBits, bool boXonXoff, bool boCtsRts) {
    const QString name = comPortName(bPort);
    int fd = -1;
    const bool ok = errorTrap(
        kOpenSite,
        [&]() -> bool {
            if (bPort == 0 || bPort >= 16) {
                logOpen(lOwner, fncText(900) + QStringLiteral("( ") + name + QStringLiteral(" )"));
                return false;
            }
            ComPortEntry& entry = g().ComPortTable.at(bPort);
            if (entry.boInUse) {
                logOpen(lOwner, fncText(901) + QStringLiteral("( ") + name + QStringLiteral(" )"));
                return false;
            }
            const QByteArray path = QFile::encodeName(comPortDevicePath(bPort));
            fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                logOpen(lOwner, fncText(900) + QStringLiteral("( ") + name + QStringLiteral(" )"));
                return false;
            }
            auto fail = [&](const QString& detail) {
                ::close(fd);
                fd = -1;
                logOpen(lOwner, detail);
                return false;
            };
            // Not shared: no other open of the device while we hold it.
            if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
                return fail(fncText(900) + QStringLiteral("( ") + name + QStringLiteral(" )"));
            }
            termios base{};
            if (tcgetattr(fd, &base) != 0) {
                return fail(QStringLiteral("Read comm state ( ") + name + QStringLiteral(" )"));
            }
            if (!setCommState(fd, lBaud, bDataBits, bParity, bStopBits, boXonXoff, boCtsRts, base)) {
                if (lBaud > 115200 &&
                    setCommState(fd, 115200, bDataBits, bParity, bStopBits, boXonXoff, boCtsRts, base)) {
                    tcsetattr(fd, TCSANOW, &base);
                    return fail(QStringLiteral("-------->>       The selected Baudrate is not supported by your PC ( ") +
                                name + QStringLiteral(" )       <<--------"));
                }
                tcsetattr(fd, TCSANOW, &base);
                return fail(QStringLiteral("Set comm state ( ") + name + QStringLiteral(" )"));
            }
            // DTR and RTS on (a pseudo-terminal has no modem lines).
            int lines = TIOCM_DTR | TIOCM_RTS;
            (void)ioctl(fd, TIOCMBIS, &lines);
            // What came while the port was closed is kept when the rest of a
            // reply or block may be among it: the link lets it go by, and a
            // block's rest that came whole then needs no wait.
            tcflush(fd, serialPortRest(bPort) == PortRest::None ? TCIOFLUSH : TCOFLUSH);

            entry.boInUse = true;
            entry.lOwnerToken = lOwner;
            entry.lHandle = fd;
            entry.bPort = bPort;
            entry.lBaudrate = lBaud;
            entry.bDataBits = bDataBits;
            entry.bParity = bParity;
            entry.bStopBits = bStopBits;
            entry.boXonXoff = boXonXoff;
            entry.boCtsRts = boCtsRts;
            pushback()[bPort].clear();
            fd = -1;  // the table owns it now
            subWaitMs(settleMs(), QStringLiteral("Sio_Open Wait wegen Rivna"));
            return true;
        },
        false);
    if (!ok && fd >= 0) ::close(fd);  // a trapped failure after the device was opened
    return ok;
}

bool fnc_Com_Sio_close(int bPort, intptr_t lOwner) {
    const QString name = comPortName(bPort);
    return errorTrap(
        kCloseSite,
        [&]() -> bool {
            if (bPort < 0 || bPort >= kComPorts) throw ProcError(9, QStringLiteral("Subscript out of range"));
            ComPortEntry& entry = g().ComPortTable[bPort];
            if (!entry.boInUse) {
                logClose(lOwner, fncText(902) + QStringLiteral("( ") + name + QStringLiteral(" closed)"));
                return false;
            }
            if (entry.lOwnerToken != lOwner) {
                logClose(lOwner,
                         fncText(902) + QStringLiteral("( ") + name + QStringLiteral(" is used by another window)"));
                return false;
            }
            const int fd = static_cast<int>(entry.lHandle);
            // What was written (the unlock of the close among it) leaves the
            // port before it closes; what has arrived is dropped.
            drainOutput(fd);
            tcflush(fd, TCIFLUSH);
            // Give up the exclusive use: a terminal that stays open elsewhere
            // (a simulator holding its side) would otherwise refuse the next open.
            (void)ioctl(fd, TIOCNXCL);
            if (::close(fd) != 0 && errno != EINTR) {
                logClose(lOwner, fncText(902) + QStringLiteral("( ") + name + QStringLiteral(" )"));
                return false;
            }
            entry.boInUse = false;
            entry.lHandle = -1;
            pushback()[bPort].clear();
            return true;
        },
        false);
}

// ---- byte I/O ---------------------------------------------------------------

PortIo serialWrite(int bPort, const QByteArray& bytes) {
    const int fd = portFd(bPort);
    if (fd < 0) return failedIo(bPort, EBADF);
    const auto limit = std::chrono::milliseconds(1000 + 10 * bytes.size());
    const auto start = Clock::now();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return failedIo(bPort, errno);
        const auto left = limit - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (left.count() <= 0) return failedIo(bPort, ETIMEDOUT);
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return failedIo(bPort, errno);
        if (p.revents & (POLLERR | POLLNVAL)) return failedIo(bPort, EIO);
    }
    return PortIo::Ok;
}

PortIo serialRead(int bPort, QByteArray& to, std::chrono::milliseconds wait, qsizetype maxBytes) {
    if (maxBytes <= 0) maxBytes = 1;
    char buffer[4096];
    qsizetype got = 0;
    const PortIo io = serialReadInto(bPort, buffer, std::min<qsizetype>(maxBytes, sizeof buffer), wait, &got);
    if (got > 0) to.append(buffer, got);
    return io;
}

PortIo serialReadInto(int bPort, char* to, qsizetype maxBytes, std::chrono::milliseconds wait, qsizetype* got) {
    *got = 0;
    if (maxBytes <= 0) maxBytes = 1;
    const int fd = portFd(bPort);
    if (fd < 0) return failedIo(bPort, EBADF);
    QByteArray& back = pushback()[bPort];
    if (!back.isEmpty()) {
        const qsizetype take = std::min(maxBytes, back.size());
        std::memcpy(to, back.constData(), static_cast<size_t>(take));
        back.remove(0, take);
        *got = take;
        return PortIo::Ok;
    }
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count())));
    if (r < 0) return errno == EINTR ? PortIo::Timeout : failedIo(bPort, errno);
    if (r == 0) return PortIo::Timeout;
    if (p.revents & POLLNVAL) return failedIo(bPort, EBADF);
    const ssize_t n = ::read(fd, to, static_cast<size_t>(maxBytes));
    if (n > 0) {
        *got = n;
        return PortIo::Ok;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return PortIo::Timeout;
    // End of file or a hang-up: the device is gone.
    return failedIo(bPort, n < 0 ? errno : EIO);
}

void serialUnread(int bPort, const QByteArray& bytes) {
    if (validPort(bPort) && !bytes.isEmpty()) pushback()[bPort].prepend(bytes);
}

bool serialPurgeInput(int bPort) {
    const int fd = portFd(bPort);
    if (fd < 0) {
        failedIo(bPort, EBADF);
        return false;
    }
    pushback()[bPort].clear();
    if (tcflush(fd, TCIFLUSH) == 0) return true;
    failedIo(bPort, errno);
    return false;
}

void serialSetPortRest(int bPort, PortRest rest, const BlockRest& block) {
    if (validPort(bPort))
        portRests()[static_cast<std::size_t>(bPort)] = {rest, rest == PortRest::Rest ? block : BlockRest{}};
}

PortRest serialPortRest(int bPort) {
    return validPort(bPort) ? portRests()[static_cast<std::size_t>(bPort)].rest : PortRest::None;
}

BlockRest serialPortBlockRest(int bPort) {
    return validPort(bPort) ? portRests()[static_cast<std::size_t>(bPort)].block : BlockRest{};
}

QString serialFailure(int bPort) {
    const int error = validPort(bPort) ? lastErrors()[static_cast<std::size_t>(bPort)] : EBADF;
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

// ---- the report -------------------------------------------------------------

namespace {

QString userOf(intptr_t token) {
    if (token == 0) return {};
    for (int i = 1; i < kListEntries; ++i) {
        const InstListEntry& e = g().InstrumentList[i];
        if (!e.sKey.trimmed().isEmpty() && e.oWindow && ownerTokenOf(e.oWindow.data()) == token) {
            return QStringLiteral("User: ") + e.sNodeText.trimmed();
        }
    }
    return {};
}

QString leftIn(const QString& s, int width) { return s.leftJustified(width, QLatin1Char(' ')); }

}  // namespace

QString fncComSettingsText() {
    const QString crlf = QStringLiteral("\r\n");
    QString text = fncText(20).mid(1) + QLatin1Char(':') + crlf + crlf;
    for (int n = 1; n <= 16; ++n) {
        const ComPortEntry& e = g().ComPortTable[n];
        if (e.lBaudrate <= 0) continue;
        text += QStringLiteral("Sio: ") + leftIn(QString::number(n), 3);
        text += e.boInUse ? QStringLiteral("  Online   ") : QStringLiteral("  Offline  ");
        text += userOf(e.lOwnerToken);
        text += QStringLiteral("->  Baud: ") + leftIn(QString::number(e.lBaudrate), 7);
        text += QStringLiteral("- ") + QString::number(e.bDataBits);
        static const char* const parity[] = {"N", "O", "E", "M", "S"};
        if (e.bParity < 5) text += QLatin1String(parity[e.bParity]);
        static const char* const stop[] = {"1 ", "1.5 ", "2 "};
        text += leftIn(e.bStopBits < 3 ? QLatin1String(stop[e.bStopBits]) : QString(), 4);
        if (e.boCtsRts) text += QStringLiteral("CTS/RTS       ");
        if (e.boXonXoff) text += QStringLiteral("Xon/Xoff      ");
        if (!e.boCtsRts && !e.boXonXoff) text += QStringLiteral("No Handshake  ");
        text += crlf;
    }
    text += crlf;
    for (int c = 0; c <= g().lUsbMaxIndex && c < kUsbDevices; ++c) {
        const UsbDeviceEntry& d = g().UsbDeviceTable[c];
        if (d.sInstrumentName.trimmed().isEmpty()) continue;
        text += QStringLiteral("USB: ") + leftIn(QString::number(c), 3);
        text += d.boUsed ? QStringLiteral("  Online   ") : QStringLiteral("  Offline  ");
        text += userOf(d.lOwnerToken);
        text += QStringLiteral("->  Instrument: ") + d.sInstrumentName.trimmed() + QStringLiteral("   SN: ") +
                d.sInstrumentSN.trimmed() + crlf;
    }
    return text;
}

void mnuViewComSettings_Click() {
    const TrapSite site = frameworkSite(QStringLiteral("mnuViewComSettings_Click"));
    errorTrapVoid(site, [] {
        const QString text = fncComSettingsText();
        ui().messageBox(text, vbOKOnly, fncText(16).mid(1));
    });
}

}  // namespace trevio
