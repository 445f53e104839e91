/*
 * Turns numbers into short texts with units and reads such texts back, and adds a rounded-down
 * modulo, a clamped logarithm and small string and path helpers. For writing, the value picks a
 * unit, parsePattern splits the pattern, scaledDigits rounds in decimal and formatNumber puts the
 * pieces together. For reading, a comma becomes a point, leadingNumber takes the number and the
 * letters in the text choose the scale. The one shared state is the locale override, which affects
 * only the separator written. Range errors are thrown as ProcError, and the public conversions run
 * inside errorTrap with a fallback value.
 */
#include "core/ValueText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include "core/ErrorTrap.h"


namespace trevio {

namespace {

// Empty means that the system locale is in force. As a static inside the function it is built on
// first use, so code that runs during start-up can already call it.
std::optional<QLocale>& localeOverride() {
    static std::optional<QLocale> locale;
    return locale;
}

[[noreturn]] void throwOverflow() { throw ProcError(6, QStringLiteral("Overflow")); }

// Turns infinity and NaN alike into the Overflow error, so the code after a call can rely on an
// ordinary number.
void requireFinite(double value) {
    if (!std::isfinite(value)) throwOverflow();
}

// The number part of a pattern: how many digits are always written before
// the separator, whether it has a separator, and the least and most decimals.
struct DigitPattern {
    // Literal text around the number, already freed of its quotes and backslashes.
    QString prefix;
    QString suffix;
    int minInteger = 0;
    bool hasPoint = false;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Reads the pattern once from left to right. "#.0##" gives no forced integer digit, a point, at
// least one and at most three decimals, so 0.5 is written as ".5" and 2 as "2.0".
DigitPattern parsePattern(const QString& pattern) {
    DigitPattern p;
    bool inNumber = false;
    bool numberDone = false;
    bool afterPoint = false;
    QString* literal = &p.prefix;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A second point is no placeholder: it ends the number part and becomes literal text.
        const bool placeholder = !numberDone && (c == u'#' || c == u'0' || (c == u'.' && !afterPoint));
        if (placeholder) {
            inNumber = true;
            if (c == u'.') {
                afterPoint = true;
                p.hasPoint = true;
            } else if (afterPoint) {
                ++p.maxDecimals;
                // A 0 forces every decimal up to its own place, including those marked # before
                // it: ".0#0" always writes three.
                if (c == u'0') p.minDecimals = p.maxDecimals;
            } else if (c == u'0') {
                ++p.minInteger;
            }
            continue;
        }
        // The first literal after a placeholder closes the number for good; any later # or 0 is
        // copied into the suffix as plain text.
        if (inNumber) {
            numberDone = true;
            literal = &p.suffix;
        }
        // A backslash makes the next character literal. One at the very end of the pattern has
        // nothing to escape and is written itself.
        if (c == u'\\' && i + 1 < pattern.size()) {
            literal->append(pattern.at(++i));
        } else if (c == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            // Without a closing quote, the rest of the pattern is literal; the index then lands on
            // the pattern's end and the loop stops.
            const qsizetype stop = end < 0 ? pattern.size() : end;
            literal->append(pattern.mid(i + 1, stop - i - 1));
            i = stop;
        } else {
            literal->append(c);
        }
    }
    return p;
}

// Digits of |value| rounded to `decimals` places, as one integer in units of
// 10^-decimals (no leading zeros; "" for zero). Rounds half away from zero
// on the 15-significant-digit decimal form, so 2.675 gives 2.68 as a user
// expects, not 2.67 as its binary value would.
std::string scaledDigits(double magnitude, int decimals) {
    std::array<char, 64> buf{};
    // Precision 14 means one digit before the point and 14 after it, the 15 significant digits on
    // which the rounding rests. The value must be finite, because "inf" has no exponent for the
    // stoi below to read.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                                   std::chars_format::scientific, 14);
    const std::string text(buf.data(), res.ptr);  // d.dddddddddddddde[+-]XX
    std::string mantissa;
    for (char ch : text.substr(0, text.find('e')))
        if (ch != '.') mantissa.push_back(ch);
    const int exponent = std::stoi(text.substr(text.find('e') + 1));
    if (mantissa.find_first_not_of('0') == std::string::npos) return {};

    // Digit i of the mantissa weighs 10^(exponent - i); keep those down to 10^-decimals.
    const long keep = static_cast<long>(exponent) + decimals + 1;
    // The value is below a tenth of the last place, so it can't round up to it. A count of exactly
    // 0 must go on: 0.006 at two decimals keeps no digit, but its 6 rounds up to "1", that is
    // 0.01.
    if (keep < 0) return {};
    std::string digits;
    if (keep >= static_cast<long>(mantissa.size())) {
        // All 15 digits lie above the cut, so nothing is rounded and zeros fill the remaining
        // places.
        digits = mantissa + std::string(static_cast<size_t>(keep) - mantissa.size(), '0');
    } else {
        digits = mantissa.substr(0, static_cast<size_t>(keep));
        // The first dropped digit alone decides the rounding. For 2.675 at two decimals, "267" is
        // kept and the 5 after it makes "268".
        if (mantissa[static_cast<size_t>(keep)] >= '5') {
            long i = static_cast<long>(digits.size()) - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<size_t>(i)] == '9') {
                    digits[static_cast<size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<size_t>(i)];
                    break;
                }
            }
            // The carry ran out of the front, or no digit was kept: 9.996 at two decimals goes
            // from "999" to "000" and then "1000", that is 10.00.
            if (i < 0) digits.insert(digits.begin(), '1');
        }
    }
    const size_t first = digits.find_first_not_of('0');
    // An empty result is the sign for zero; formatNumber relies on it to drop the minus.
    return first == std::string::npos ? std::string{} : digits.substr(first);
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Wildcard match of a file name with * and ? (case-sensitive, as the file system).
bool wildcardMatch(QStringView name, QStringView pattern) {
    // starP is the last * seen and starN the place in the name where its run ends. On a mismatch
    // that * takes one more character and matching resumes behind it: "*b" on "aab" retries at 1
    // and 2 before it fits. Retrying the last * alone is enough, which avoids recursion.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// The unit follows directly, without a space. It is read as UTF-8, which the micro sign needs.
QString unitText(double value, const char* unit) {
    return formatNumber(value, QStringLiteral("#.0##")) + QString::fromUtf8(unit);
}

// The frequency text shared by fncFreqToText and fncPeriodToFreqText.
QString freqText(double dHz) {
    // The size picks the unit while the signed value is what gets written, so a negative frequency
    // keeps its minus.
    requireFinite(dHz);
    if (dHz == 0) return QStringLiteral("-");
    const double a = std::fabs(dHz);
    if (a >= 1e9) return unitText(dHz / 1e9, "GHz");
    if (a >= 1e6) return unitText(dHz / 1e6, "MHz");
    if (a >= 1000) return unitText(dHz / 1000, "kHz");
    return unitText(dHz, "Hz");
}

}  // namespace

// --- Locale -----------------------------------------------------------

QLocale formatLocale() { return localeOverride().value_or(QLocale::system()); }

void setFormatLocale(const QLocale& locale) { localeOverride() = locale; }

void resetFormatLocale() { localeOverride().reset(); }

QString formatDecimalSeparator() { return formatLocale().decimalPoint(); }

// --- Number formatting and reading --------------------------------------

QString formatNumber(double value, const QString& pattern, const QString& decimalSeparator) {
    // Has to come before scaledDigits, which can't read infinity or NaN.
    requireFinite(value);
    const DigitPattern p = parsePattern(pattern);
    const std::string digits = scaledDigits(std::fabs(value), p.maxDecimals);

    const size_t dec = static_cast<size_t>(p.maxDecimals);
    // The last maxDecimals digits are the fraction. With three decimals "1500" splits into "1" and
    // "500", while "5" has no integer part and is padded to "005".
    std::string integer = digits.size() > dec ? digits.substr(0, digits.size() - dec) : std::string{};
    std::string fraction = digits.size() > dec ? digits.substr(digits.size() - dec)
                                               : std::string(dec - digits.size(), '0') + digits;
    if (integer.size() < static_cast<size_t>(p.minInteger))
        integer.insert(0, static_cast<size_t>(p.minInteger) - integer.size(), '0');
    while (fraction.size() > static_cast<size_t>(p.minDecimals) && fraction.back() == '0') fraction.pop_back();

    QString out;
    // A value that rounds to zero is written without a sign (".0", not "-.0").
    if (value < 0 && !digits.empty()) out += u'-';
    // The minus stands ahead of the prefix, not between prefix and digits.
    out += p.prefix;
    out += QString::fromLatin1(integer.data(), static_cast<qsizetype>(integer.size()));
    // The separator depends on the pattern alone: "0.##" writes 5 as "5." with nothing behind it.
    if (p.hasPoint) out += decimalSeparator;
    out += QString::fromLatin1(fraction.data(), static_cast<qsizetype>(fraction.size()));
    out += p.suffix;
    return out;
}

QString formatNumber(double value, const QString& pattern) {
    return formatNumber(value, pattern, formatDecimalSeparator());
}

// Reads the number at the start of a text and stops at the first character that doesn't fit, so
// "2.5mV" gives 2.5. Blanks are skipped even between digits, and "1 000" is 1000. Only a point
// separates decimals, whatever the locale. A text without digits gives 0, too large a number
// throws Overflow and too small a one gives 0.
double leadingNumber(const QString& text) {
    std::string mantissa;  // digits before and after the point, point kept
    bool negative = false, haveSign = false, havePoint = false, haveDigit = false;
    bool inExponent = false, expNegative = false, expSign = false;
    long exponent = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isBlank(c)) continue;
        if (inExponent) {
            // A digit sets expSign as well, because an exponent of 0 alone can't tell "no digit
            // yet" from "e0": in "1e0-3" the minus ends the number.
            if (!expSign && exponent == 0 && (c == u'+' || c == u'-')) {
                expSign = true;
                expNegative = c == u'-';
            } else if (c >= u'0' && c <= u'9') {
                expSign = true;
                // Beyond this every value is out of range anyway.
                if (exponent < 100000) exponent = exponent * 10 + (c.unicode() - u'0');
            } else {
                break;
            }
        } else if (!haveSign && !haveDigit && !havePoint && (c == u'+' || c == u'-')) {
            haveSign = true;
            negative = c == u'-';
        } else if (c >= u'0' && c <= u'9') {
            haveDigit = true;
            mantissa.push_back(static_cast<char>(c.unicode()));
        } else if (c == u'.' && !havePoint) {
            havePoint = true;
            // D marks an exponent just as E does, but only after a digit; an exponent mark with no
            // digits behind it counts as exponent 0.
            mantissa.push_back('.');
        } else if ((c == u'E' || c == u'e' || c == u'D' || c == u'd') && haveDigit) {
            inExponent = true;
        } else {
            break;
        }
    }
    if (!haveDigit) return 0;

    const size_t point = mantissa.find('.');
    const std::string intDigits = mantissa.substr(0, point);
    const std::string fracDigits = point == std::string::npos ? std::string{} : mantissa.substr(point + 1);
    const size_t firstInt = intDigits.find_first_not_of('0');
    const size_t firstFrac = fracDigits.find_first_not_of('0');
    // Zero is settled here, so "0e99999" is no overflow and at least one of the two positions is
    // valid for the magnitude below.
    if (firstInt == std::string::npos && firstFrac == std::string::npos) return 0;
    const long exp = expNegative ? -exponent : exponent;
    // Decimal exponent of the first significant digit, to tell overflow from underflow.
    const long magnitude = firstInt != std::string::npos
                               ? exp + static_cast<long>(intDigits.size() - firstInt) - 1
                               : exp - static_cast<long>(firstFrac) - 1;

    // Digits are put on both sides of the point, so forms such as ".5" and "5." reach from_chars
    // in one shape. It ignores the locale; the sign is applied at the end.
    std::string normal = (intDigits.empty() ? std::string("0") : intDigits) + "." +
                         (fracDigits.empty() ? std::string("0") : fracDigits) + "e" + std::to_string(exp);
    double value = 0;
    const auto res = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (res.ec == std::errc::result_out_of_range || !std::isfinite(value)) {
        // from_chars reports too large and too small with the same code, so the magnitude decides:
        // "1e400" throws and "1e-400" gives 0.
        if (magnitude >= 0) throwOverflow();
        return 0;
    }
    if (res.ec != std::errc()) return 0;
    return negative ? -value : value;
}

// --- Value and unit texts ---------------------------------------------

QString fncVoltToText(double dVolt) {
    return errorTrap(globalSite("fncVoltToText"), [&] {
        requireFinite(dVolt);
        const double a = std::fabs(dVolt);
        // Anything under a tenth of a microvolt is shown as plain zero. From there up the size
        // picks the unit: 0.0005 becomes 500 uV.
        if (a < 1e-7) return QStringLiteral("0V");
        if (a < 0.001) return unitText(dVolt * 1e6, "uV");
        if (a < 1) return unitText(dVolt * 1000, "mV");
        if (a < 1000) return unitText(dVolt, "V");
        return unitText(dVolt / 1000, "kV");
    }, QString());
}

QString fncTimeToText(double dSec) {
    return errorTrap(globalSite("fncTimeToText"), [&] {
        requireFinite(dSec);
        const double a = std::fabs(dSec);
        // Only an exact zero gives "0s"; a tiny time stays in nanoseconds, even where it rounds to
        // ".0ns".
        if (a == 0) return QStringLiteral("0s");
        if (a < 1e-6) return unitText(dSec * 1e9, "ns");
        if (a < 0.001) return unitText(dSec * 1e6, "\u00B5s");
        if (a < 1) return unitText(dSec * 1000, "ms");
        return unitText(dSec, "s");
    }, QString());
}

QString fncFreqToText(double dHz) {
    return errorTrap(globalSite("fncFreqToText"), [&] { return freqText(dHz); }, QString());
}

QString fncPeriodToFreqText(double dSec) {
    return errorTrap(globalSite("fncPeriodToFreqText"), [&] {
        requireFinite(dSec);
        if (dSec == 0) return QStringLiteral("-");
        // The sign of the period is dropped, so -0.02 s gives 50 Hz just as 0.02 s does.
        const double f = 1 / std::fabs(dSec);
        requireFinite(f);  // a period too short for a double frequency
        return freqText(f);
    }, QString());
}

double fncVoltTextToDouble(const QString& sText) {
    return errorTrap(globalSite("fncVoltTextToDouble"), [&] {
        QString s = sText;
        const qsizetype comma = s.indexOf(u',');
        // leadingNumber knows only the point, so the first comma is turned into one: "2,5mV" is
        // read as 2.5 and returned as 0.0025.
        if (comma >= 0) s[comma] = u'.';
        const QString up = s.toUpper();
        const double value = leadingNumber(s.trimmed());
        // The letters are sought anywhere in the upper-cased text, and the first match wins. A
        // lone u or m is enough, so "5m" is 0.005, while the kilo scale needs both letters.
        if (up.contains(u"UV") || up.contains(u'U')) return value / 1e6;
        if (up.contains(u"MV") || up.contains(u'M')) return value / 1000;
        if (up.contains(u"KV")) return value * 1000;
        return value;
    }, 0.0);
}

double fncTimeTextToDouble(const QString& sText) {
    return errorTrap(globalSite("fncTimeTextToDouble"), [&] {
        // Upper-casing turns the micro sign into the Greek capital Mu, not a Latin M. The unit
        // must go through the same conversion to match the upper-cased text, and it doesn't fall
        // into the millisecond test.
        static const QString microUpper = QStringLiteral("\u00B5s").toUpper();
        QString s = sText;
        const qsizetype comma = s.indexOf(u',');
        if (comma >= 0) s[comma] = u'.';
        const QString up = s.toUpper();
        const double value = leadingNumber(s.trimmed());
        if (up.contains(u"NS") || up.contains(u'N')) return value / 1e9;
        if (up.contains(microUpper) || up.contains(u"US") || up.contains(u'U')) return value / 1e6;
        if (up.contains(u"MS") || up.contains(u'M')) return value / 1000;
        return value;
    }, 0.0);
}

// --- Small utilities ---------------------------------------------------

double fnclog10(double& dX) {
    // Changes the caller's variable: zero, negative and tiny values are raised to 1e-10 in place,
    // so the result is never below -10. NaN is tested first because it would pass the comparison
    // unnoticed.
    return errorTrap(globalSite("fnclog10"), [&] {
        if (std::isnan(dX)) throw ProcError(5, QStringLiteral("Invalid procedure call or argument"));
        if (dX < 1e-10) dX = 1e-10;
        requireFinite(dX);
        return std::log10(dX);
    }, 0.0);
}

int32_t fnc_dMod(double dA, double dB) {
    return errorTrap(globalSite("fnc_dMod", "-"), [&]() -> int32_t {
        // Answered before the division; a zero divisor gives 0 and no error.
        if (dB == 0) return 0;
        const auto toLong = [](double v) {
            // The whole-number range of a 32-bit integer; NaN fails too.
            if (!(v >= -2147483648.0 && v <= 2147483647.0)) throwOverflow();
            return static_cast<int32_t>(v);
        };
        // Rounding the quotient down, not towards zero, gives the result the sign of the divisor:
        // for -7 and 3 it is -3, and -7 + 9 leaves 2. The remainder is rounded down too, so 7.5
        // and 2 give 1. A quotient outside 32 bits throws even if the remainder would fit.
        const int32_t q = toLong(std::floor(dA / dB));
        return toLong(std::floor(dA - static_cast<double>(q) * dB));
    }, int32_t{0});
}

QString fncStringChangeChar(const QString& sText, const QString& sChar, const QString& sNew) {
    return errorTrap(globalSite("fncStringChangeChar"), [&] {
        // Anything but a single character to look for leaves the text as it is.
        if (sChar.size() != 1) return sText;
        QString out;
        out.reserve(sText.size());
        for (const QChar c : sText) {
            // The new text may be empty, which deletes the character, or longer. It goes into a
            // separate string, so inserted text is not searched again.
            if (c == sChar.at(0)) out += sNew;
            else out += c;
        }
        return out;
    }, QString());
}

QString fnc_SeparateFilename(const QString& sPath) {
    return errorTrap(globalSite("fnc_SeparateFilename"), [&] {
        // Either slash counts, whichever comes last. With none, both searches give -1 and the
        // whole text is returned; a path that ends in a slash gives an empty name.
        const qsizetype cut = std::max(sPath.lastIndexOf(u'\\'), sPath.lastIndexOf(u'/'));
        return sPath.mid(cut + 1);
    }, QString());
}

bool fncFileExists(const QString& sPath) {
    try {
        // Pending events are handled before the disk is looked at, so other handlers of the
        // program can run inside this call.
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        // An empty path names nothing (a directory search would list the
        // current folder instead).
        if (sPath.trimmed().isEmpty()) return false;
        const QFileInfo info(sPath);
        const QString name = info.fileName();
        // Wildcards count in the last part of the path only. Folders and hidden entries can match
        // too, and a folder that can't be listed gives no entries and so false.
        if (name.contains(u'*') || name.contains(u'?')) {
            const QDir dir(info.path());
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries)
                if (wildcardMatch(entry, name)) return true;
            return false;
        }
        // exists() follows a link to its target, so the second test makes a link with a missing
        // target count as existing.
        return info.exists() || info.isSymLink();
    } catch (...) {
        // A failure of any kind is answered as "not there" and doesn't reach the caller.
        return false;
    }
}

}  // namespace trevio
