// Firmware numbers: the digits of a firmware text read as one number, which
// may have more digits than any integer type holds.
#pragma once

#include <QString>

namespace trevio {

// The number made of the digits "0".."9" of a text, in their order, as a
// digit string without leading zeros ("0" when there are none).
QString firmwareDigits(const QString& text);
// Numeric comparison of two digit strings made by firmwareDigits: <0, 0, >0.
int compareDigitStrings(const QString& a, const QString& b);

}  // namespace trevio
