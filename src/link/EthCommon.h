// Rules shared by the TCP link, the discovery and the synthetic serial
// numbers: how a serial text is read as a number, blank trimming, the port
// check, the end of a TCP reply, the synthetic serial number, and a wait step
// that lets the event loop run without spinning.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>

namespace trevio {

// Longest datagram the discovery takes as an answer; longer ones are dropped.
inline constexpr qsizetype kMaxDiscoveryDatagram = 1024;
// Most answers one discovery collects (of any model); later ones are dropped.
inline constexpr int kMaxDiscoveryAnswers = 256;

// The text without leading and trailing blanks (spaces only; CR, LF and
// tabs are no blanks).
QString trimBlanks(const QString& text);

// The value of a serial number, port or reply text: blanks ignored, the
// number at the start taken, 0 without one. Throws ProcError 6 (Overflow)
// for a value too large for a double.
double ethValue(const QString& text);

// Throws ProcError 380 ("Invalid property value") unless port is 1..65535.
void checkEthPort(int32_t port);

// Index of the LF of the first LF CR pair in buffer, -1 when none: a TCP
// reply is complete once LF directly followed by CR has arrived, and it is
// the text before the first LF.
qsizetype ethReplyEnd(const QByteArray& buffer);
QByteArray ethReplyText(const QByteArray& buffer);

// The synthetic serial number of an instrument whose serial is 0, from its
// trace-rotation adjustment value v: "999999" followed by v written as a
// decimal number (no 0 before the point of a value between -1 and 1), read
// as a number and rounded half to even. nullopt when that does not fit into
// 64 bits. The discovery and the opening of the link both use this, so an
// instrument is given the same number by both.
std::optional<int64_t> syntheticSerial(double v);

// One step of a wait: handles pending events, sleeping in the event loop
// until at least one arrives (socket data, timers, the pump's own tick).
class EventPump {
public:
    explicit EventPump(int tickMs = 5);
    void once();

private:
    QTimer tick_;
};

}  // namespace trevio
