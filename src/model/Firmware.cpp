/*
 * Turns firmware texts into plain digit strings and compares these by length first.
 */
#include "model/Firmware.h"

namespace trevio {

QString firmwareDigits(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') digits.append(c);
    }
    // The last digit is never dropped, so "000" becomes "0".
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits.at(first) == u'0') ++first;
    digits = digits.mid(first);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

int compareDigitStrings(const QString& a, const QString& b) {
    // Without leading zeros the longer string is the larger number: "99" comes before "100".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace trevio
