// Value and unit texts (volts, seconds, hertz with an engineering prefix and
// back) and the small stateless helpers of the Global module: logarithm,
// whole-number modulo, character replacement, file name of a path and the
// file-exists test.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace trevio {

// --- Number formatting under the user's locale --------------------------

// Locale whose decimal separator the value texts use. Unless a locale was
// set, this is QLocale::system().
QLocale formatLocale();
// Sets the locale of the value texts (tests run the same cases under a
// German and an English locale).
void setFormatLocale(const QLocale& locale);
// Returns to QLocale::system().
void resetFormatLocale();
// Decimal separator of formatLocale(), "." or "," for the usual locales.
QString formatDecimalSeparator();

// Formats a number with a digit pattern in the manner of the classic Format
// function: '#' is an optional digit, '0' a digit always written, one '.'
// stands for the decimal separator. The number of placeholders after the
// point sets the decimals (rounded half away from zero on the number's
// 15-digit decimal form), trailing '#' decimals are dropped when 0, and
// there is no digit before the separator unless the pattern has a '0' there
// ("#.0##": 0.5 -> ".5", 1 -> "1.0", 12.3456 -> "12.346"; "#": 0 -> "").
// Text before and after the placeholders is copied; a backslash copies the
// next character and double quotes enclose literal text. A minus sign leads
// when the rounded value is not zero. No digit grouping.
// Throws ProcError 6 ("Overflow") for an infinite value or NaN.
QString formatNumber(double value, const QString& pattern, const QString& decimalSeparator);
// The same with the separator of formatLocale().
QString formatNumber(double value, const QString& pattern);

// Leading number of a text, read like the classic Val function: blanks,
// tabs and line ends anywhere in it are skipped, an optional sign, digits
// with "." as the decimal point, an optional exponent (E or D, optional sign,
// digits); the first other character ends it. A text without a leading
// number gives 0, so does a value too small for a double.
// Throws ProcError 6 ("Overflow") when the value is too large for a double.
double leadingNumber(const QString& text);

// --- Value and unit texts ---------------------------------------------

// "0V" below 1e-7 V, else the value in uV, mV, V or kV with "#.0##".
QString fncVoltToText(double dVolt);
// "0s" for 0, else the value in ns, µs, ms or s with "#.0##".
QString fncTimeToText(double dSec);
// "-" for 0, else the value in Hz, kHz, MHz or GHz with "#.0##".
QString fncFreqToText(double dHz);
// "-" for 0, else the frequency 1 / |dSec| as fncFreqToText writes it.
QString fncPeriodToFreqText(double dSec);
// Volts from a typed text such as "500mV", "0,5 V", "10 uV", "1,5 kV".
double fncVoltTextToDouble(const QString& sText);
// Seconds from a typed text such as "100ns", "2 us", "20ms", "1.5".
double fncTimeTextToDouble(const QString& sText);

// --- Small utilities ---------------------------------------------------

// Base-10 logarithm; a dX below 1e-10 (zero and negative values too) is
// first raised to 1e-10, in the caller's variable as well.
double fnclog10(double& dX);
// Whole-number modulo with the sign of dB: floor(dA - floor(dA/dB)*dB);
// 0 when dB is 0.
int32_t fnc_dMod(double dA, double dB);
// sText with each character equal to sChar replaced by sNew; a sChar of
// more than one character never matches.
QString fncStringChangeChar(const QString& sText, const QString& sChar, const QString& sNew);
// The part of sPath after its last "\" or "/"; the whole text without one.
QString fnc_SeparateFilename(const QString& sPath);
// True when a file or folder of that path exists (wildcards * and ? in the
// last part of the path match too). Lets pending events run first. Any
// failure gives false.
bool fncFileExists(const QString& sPath);

}  // namespace trevio
