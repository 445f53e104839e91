#include "link/Identification.h"

#include <QStringList>

#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"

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

// Fills the fields of id from reply, left to right (each trimmed and cut to
// its width); the firmware takes everything after the fourth comma. Returns
// the number of fields filled before a missing comma, 5 when none was missing.
// With restAtGap the field whose comma is missing takes the rest of the reply.
int fillFields(const QString& reply, InstrumentIdentity& id, bool restAtGap) {
    qsizetype pos = 0;
    int filled = 0;
    for (QString* f : {&id.sManufactor, &id.sInstrument, &id.sSerial, &id.sHardware}) {
        const qsizetype comma = reply.indexOf(QLatin1Char(','), pos);
        if (comma < 0) {
            if (restAtGap) *f = reply.mid(pos).trimmed().left(kFieldWidth);
            return filled;
        }
        *f = reply.mid(pos, comma - pos).trimmed().left(kFieldWidth);
        pos = comma + 1;
        ++filled;
    }
    id.sFirmware = reply.mid(pos).trimmed().left(kFieldWidth);
    return filled + 1;
}

}  // namespace

void splitIdentification(const QString& reply, InstrumentIdentity& id, const QString& windowModel) {
    // Left to right: the fields before a missing comma keep what they got.
    if (fillFields(reply, id, false) < 5) {
        const QString crlf = g().sCrLf;
        throw ProcError(9, QStringLiteral("Subscript out of range"),
                        fncText(965).arg(QStringLiteral("*idn?")) + crlf + fncText(966).arg(quotedReply(reply)) +
                            crlf + fncText(967).arg(windowModel));
    }
}

InstrumentIdentity identificationFields(const QString& reply) {
    InstrumentIdentity id;
    fillFields(reply, id, true);
    return id;
}

bool windowSupportsModel(const QString& sModelId, const QString& instrument) {
    return sModelId.contains(instrument.trimmed(), Qt::CaseInsensitive);
}

bool acceptSupportedInstrument(const InstrumentIdentity& id, const QString& sModelId, intptr_t link) {
    if (windowSupportsModel(sModelId, id.sInstrument)) return true;
    ui(link).messageBox(unsupportedInstrumentText(id, sModelId), vbOKOnly, QString());
    return false;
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
