/*
 * Turns instrument texts into numbers and reply texts, derives the substitute serial number from
 * an adjustment value, and gives waiting loops a way to sleep between checks.
 */
#include "link/EthCommon.h"

#include <QCoreApplication>
#include <cmath>

#include "core/ErrorTrap.h"
#include "core/ValueText.h"

namespace trevio {

QString trimBlanks(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == QLatin1Char(' ')) ++from;
    while (to > from && text[to - 1] == QLatin1Char(' ')) --to;
    return text.mid(from, to - from);
}

double ethValue(const QString& text) { return leadingNumber(text); }

void checkEthPort(int32_t port) {
    if (port < 1 || port > 65535) throw ProcError(380, QStringLiteral("Invalid property value"));
}

qsizetype ethReplyEnd(const QByteArray& buffer) { return buffer.indexOf("\n\r"); }

QByteArray ethReplyText(const QByteArray& buffer) {
    if (ethReplyEnd(buffer) < 0) return {};
    // Cuts at the first LF even when the LF CR pair comes later: "a", LF, "b", LF, CR gives "a".
    return buffer.left(buffer.indexOf('\n'));
}

namespace {

// v as the classic Str function writes it, without its leading blank.
QString decimalText(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<long long>(v));
    QString s = QString::number(v, 'g', 15);
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    return s;
}

}  // namespace

std::optional<int64_t> syntheticSerial(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    double x = 0;
    try {
        // With v = 0.5 the text is "999999.5", which rounds to 1000000; with v = 12 it is
        // "99999912".
        x = leadingNumber(QStringLiteral("999999") + decimalText(v));
    } catch (const ProcError&) {
        return std::nullopt;
    }
    const double r = std::nearbyint(x);  // the default rounding: half to even
    // Casting a double beyond the int64_t range is undefined, so the limit sits just below 2^63;
    // the negated test also rejects NaN.
    if (!(r >= -9.2e18 && r <= 9.2e18)) return std::nullopt;
    return static_cast<int64_t>(r);
}

EventPump::EventPump(int tickMs) {
    tick_.setInterval(tickMs);
    tick_.start();
}

void EventPump::once() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

}  // namespace trevio
