#include "link/Identification.h"

#include <QStringList>

#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"

namespace trevio {

namespace {

constexpr int kFieldWidth = 80;
// The longest part of a reply that a message box quotes.
constexpr int kQuotedReply = 80;

// A reply as a box quotes it: trimmed, bytes that are no text written as
// "<XX>", cut to a line's length.
QString quotedReply(const QString& reply) {
    const QString text = escapeLogText(reply.trimmed());
    return text.size() > kQuotedReply ? text.left(kQuotedReply) + QStringLiteral("...") : text;
}

}  // namespace

void splitIdentification(const QString& reply, InstrumentIdentity& id, const QString& windowModel) {
    // Left to right: the fields before a missing comma keep what they got.
    qsizetype pos = 0;
    for (QString* f : {&id.sManufactor, &id.sInstrument, &id.sSerial, &id.sHardware}) {
        const qsizetype comma = reply.indexOf(QLatin1Char(','), pos);
        if (comma < 0) {
            const QString crlf = g().sCrLf;
            throw ProcError(9, QStringLiteral("Subscript out of range"),
                            fncText(965).arg(QStringLiteral("*idn?")) + crlf + fncText(966).arg(quotedReply(reply)) +
                                crlf + fncText(967).arg(windowModel));
        }
        *f = reply.mid(pos, comma - pos).trimmed().left(kFieldWidth);
        pos = comma + 1;
    }
    id.sFirmware = reply.mid(pos).trimmed().left(kFieldWidth);
}

QString modelIdWithoutPadding(const QString& sModelId) {
    QString text = sModelId.trimmed();
    while (text.endsWith(QLatin1Char('#'))) text.chop(1);
    return text.trimmed();
}

QString unsupportedInstrumentText(const InstrumentIdentity& id, const QString& sModelId) {
    QStringList answered;
    for (const QString* f : {&id.sManufactor, &id.sInstrument, &id.sSerial, &id.sHardware, &id.sFirmware})
        if (!f->trimmed().isEmpty()) answered << f->trimmed();
    const QString crlf = g().sCrLf;
    return fncText(968) + crlf + fncText(966).arg(quotedReply(answered.join(QStringLiteral(", ")))) + crlf +
           fncText(969).arg(modelIdWithoutPadding(sModelId));
}

}  // namespace trevio
