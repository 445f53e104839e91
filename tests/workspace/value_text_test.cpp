/*
 * Checks the conversions between numbers and their displayed texts, and the small helpers beside
 * them for logarithm, modulo, character replacement, file names and file existence. The
 * table-driven cases run once per format locale, which SetUp puts in place before any text is
 * made. Failures are judged by what they leave behind: expectReported demands one message and then
 * clears box and log, so the next failing call in the same test again counts from zero.
 * expectNothingReported closes the runs that must pass without a trapped error.
 */
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cmath>
#include <limits>

#include "core/ErrorTrap.h"
#include "core/ValueText.h"
#include "support/ErrorLogFile.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every case runs under a German (",") and an English (".") locale; the
// expected texts are written with "." and take the locale's separator.
class ValueTextTest : public test::TrevioTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The format locale is set through a free function and not held by the fixture, so TearDown
    // has to reset it or it would outlast the test.
    void SetUp() override {
        TrevioTest::SetUp();
        setFormatLocale(QLocale(QString::fromLatin1(GetParam())));
    }
    void TearDown() override {
        resetFormatLocale();
        TrevioTest::TearDown();
    }

    // Replaces every point, not just the first, so an expected text may hold a point only as its
    // decimal separator. Under de_DE "12.346V" becomes "12,346V".
    static QString local(const char* english) {
        return QString::fromUtf8(english).replace(u'.', formatDecimalSeparator());
    }

    // What a trapped failure leaves for the user: the message box and the log.
    QString reported() { return test::reportedText(ui()); }
    // Call this straight after each single failing call: two failures in a row would leave two
    // messages and break the count of one.
    void expectReported(const char* procedure, const char* context = "Global") {
        const QString head = QStringLiteral("Error in procedure %1 of Modul Global - Filename: ")
                                 .arg(QString::fromLatin1(procedure));
        EXPECT_EQ(ui().messages().size(), 1) << procedure;
        EXPECT_TRUE(reported().contains(head)) << reported().toStdString();
        // The context is looked for only when a log file exists; the head with the procedure's
        // name is required either way.
        if (test::errorLogExists()) {
            EXPECT_TRUE(reported().contains(u'\t' + QString::fromLatin1(context))) << reported().toStdString();
        }
        // Box and log are emptied together, since reported() draws on both and an old entry could
        // satisfy the next check.
        ui().clear();
        test::clearErrorLog();
    }
    // Clears nothing and sees any message since the last clearing, so one call after a loop covers
    // all its rows.
    void expectNothingReported() { EXPECT_TRUE(ui().messages().isEmpty()) << reported().toStdString(); }
};

// The locale's name becomes the test's suffix. GoogleTest accepts only letters, digits and
// underscores there, so "de_DE" works where "de-DE" would not.
INSTANTIATE_TEST_SUITE_P(Locales, ValueTextTest, ::testing::Values("de_DE", "en_US"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(ValueTextTest, LocaleGivesTheSeparator) {
    // Compared with literal separators on purpose: local() itself uses formatDecimalSeparator(),
    // so a wrong separator would appear on both sides of the other checks and go unnoticed.
    EXPECT_EQ(formatDecimalSeparator(), QString::fromLatin1(GetParam()) == u"de_DE" ? u"," : u".");
    // Start-up derives bDecimalSeparator from this text.
    EXPECT_EQ(formatNumber(0, QStringLiteral("#.0")), local(".0"));
}

struct FormatCase {
    double value;
    const char* pattern;
    const char* text;
};

TEST_P(ValueTextTest, NumberPatterns) {
    // A "#" before the point shows no digit for a zero whole part, a "0" does: -0.5 gives "-.5"
    // with "#.0##" but "-0.50" with "#0.00". After the point "0" is a fixed place and "#" an
    // optional one, so 1 gives "1.0" and 12.3456 gives "12.346". Text after the digits, as in
    // "0.0dBV", is copied.
    const FormatCase cases[] = {
        {0.5, "#.0##", ".5"},
        {1, "#.0##", "1.0"},
        {12.3456, "#.0##", "12.346"},
        {250, "#.0##", "250.0"},
        {-0.5, "#.0##", "-.5"},
        {0.0005, "#.0##", ".001"},   // half away from zero
        {0.0004, "#.0##", ".0"},
        {-0.0004, "#.0##", ".0"},    // no sign on a value that rounds to zero
        {999.9996, "#.0##", "1000.0"},
        {9.9995, "#.0##", "10.0"},
        {1.23456, "#.0##", "1.235"},
        {0, "#.0", ".0"},
        {0, "#", ""},
        {2.5, "#", "3"},
        {-2.5, "#", "-3"},
        {10, "#", "10"},
        {1.234, "#0.00", "1.23"},
        {-0.5, "#0.00", "-0.50"},
        {0, "#0.00", "0.00"},
        {-0.004, "#0.00", "0.00"},
        {2.675, "#0.00", "2.68"},      // decimal form, not the binary 2.67499...
        {1.0005, "0.000", "1.001"},
        {0.12345, "#0.0000", "0.1235"},
        {-3.25, "0.0dBV", "-3.3dBV"},
        {1e20, "#", "100000000000000000000"},
        {123456789012345678.0, "#", "123456789012346000"},  // 15 significant digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern)), local(c.text))
            << c.value << " " << c.pattern;
}

// formatNumber itself throws to its caller; the unit formatters tested below answer the same
// values with empty text and a report.
TEST_P(ValueTextTest, NumberPatternRefusesNonNumbers) {
    for (double v : {kNaN, kInf, -kInf}) {
        try {
            formatNumber(v, QStringLiteral("#.0##"));
            ADD_FAILURE() << v;
        } catch (const ProcError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
}

struct TextCase {
    double value;
    const char* text;
};

// The unit is chosen before rounding: 999.9996 is below 1000, stays in volts and rounds to
// "1000.0V", not "1.0kV". Tiny values of either sign collapse to "0V": 5e-8 does, 1e-7 is already
// ".1uV".
TEST_P(ValueTextTest, VoltTexts) {
    const TextCase cases[] = {
        {5e-8, "0V"},       {-5e-8, "0V"},         {0, "0V"},
        {1e-7, ".1uV"},     {0.0005, "500.0uV"},   {-0.000012345, "-12.345uV"},
        {0.001, "1.0mV"},   {0.5, "500.0mV"},      {-0.25, "-250.0mV"},
        {0.0125, "12.5mV"}, {1, "1.0V"},           {-1.5, "-1.5V"},
        {12.3456, "12.346V"}, {999.9996, "1000.0V"}, {1000, "1.0kV"},
        {-2500, "-2.5kV"},
    };
    for (const auto& c : cases) EXPECT_EQ(fncVoltToText(c.value), local(c.text)) << c.value;
    expectNothingReported();
}

// Unlike the volt texts, only a true zero gives "0s"; 1e-13 still gets its unit and reads ".0ns".
// Seconds are the largest unit, so 3600 stays "3600.0s".
TEST_P(ValueTextTest, TimeTexts) {
    const TextCase cases[] = {
        {0, "0s"},           {-0.0, "0s"},          {1e-12, ".001ns"},
        {1e-13, ".0ns"},     {-1e-13, ".0ns"},      {5e-324, ".0ns"},
        {-2e-7, "-200.0ns"}, {1e-6, "1.0\u00B5s"},  {0.0005, "500.0\u00B5s"},
        {0.0025, "2.5ms"},   {0.5, "500.0ms"},      {1, "1.0s"},
        {3600, "3600.0s"},   {-12.5, "-12.5s"},
    };
    for (const auto& c : cases) EXPECT_EQ(fncTimeToText(c.value), local(c.text)) << c.value;
    expectNothingReported();
}

TEST_P(ValueTextTest, FrequencyTexts) {
    const TextCase freq[] = {
        {0, "-"},          {0.5, ".5Hz"},       {999, "999.0Hz"},    {1000, "1.0kHz"},
        {-2500, "-2.5kHz"}, {999999.9, "1000.0kHz"}, {1.5e6, "1.5MHz"}, {2.5e9, "2.5GHz"},
        {1e12, "1000.0GHz"},
    };
    for (const auto& c : freq) EXPECT_EQ(fncFreqToText(c.value), local(c.text)) << c.value;

    // A period's sign is dropped, -0.002 giving "500.0Hz", whereas fncFreqToText keeps the sign of
    // a frequency.
    const TextCase period[] = {
        {0, "-"},       {-0.0, "-"},     {0.001, "1.0kHz"}, {-0.001, "1.0kHz"},
        {-0.002, "500.0Hz"}, {3, ".333Hz"}, {1e-10, "10.0GHz"}, {2e-6, "500.0kHz"},
    };
    for (const auto& c : period) EXPECT_EQ(fncPeriodToFreqText(c.value), local(c.text)) << c.value;
    expectNothingReported();
}

TEST_P(ValueTextTest, HugeValuesAreWrittenOut) {
    const QString text = fncVoltToText(1e300);
    ASSERT_TRUE(text.endsWith(local(".0kV"))) << text.toStdString();
    EXPECT_EQ(text.size(), 298 + 4);  // 1e297 has 298 digits
    EXPECT_TRUE(text.startsWith(u"1000000000000000"));
    // The largest double has 309 whole digits; the minus sign adds one character and ".0s" three.
    EXPECT_EQ(fncTimeToText(-std::numeric_limits<double>::max()).size(), 1 + 309 + 3);
    expectNothingReported();
}

// A value that is no number, or a period too short for its frequency,
// is trapped: empty text, the error shown and logged.
TEST_P(ValueTextTest, FormatterFailuresGiveEmptyText) {
    for (double v : {kNaN, kInf, -kInf}) {
        EXPECT_EQ(fncVoltToText(v), QString());
        expectReported("fncVoltToText");
        EXPECT_EQ(fncTimeToText(v), QString());
        expectReported("fncTimeToText");
        EXPECT_EQ(fncFreqToText(v), QString());
        expectReported("fncFreqToText");
        EXPECT_EQ(fncPeriodToFreqText(v), QString());
        expectReported("fncPeriodToFreqText");
    }
    // These periods are not zero, so the "-" answer does not apply, but their reciprocals exceed
    // the largest double: 1 / 1e-309 would be 1e309, past about 1.8e308.
    for (double v : {5e-324, -1e-309}) {
        EXPECT_EQ(fncPeriodToFreqText(v), QString()) << v;
        expectReported("fncPeriodToFreqText");
    }
}

// These texts reach the parsers as written, not through local(), because comma and point must both
// be read under either locale.
struct ParseCase {
    const char* text;
    double value;
};

// Blanks are dropped even between digits, so " 1 2 V" is 12. A second separator ends the number
// but the unit still counts: "1,5,5 mV" is 1.5 times 0.001. "D" works as an exponent mark like
// "E", and an exponent without digits is ignored. Text without a number gives 0 and is no error.
TEST_P(ValueTextTest, VoltParser) {
    const ParseCase cases[] = {
        {"500mV", 0.5},     {"2", 2},            {"0,5 V", 0.5},     {"10 uV", 0.00001},
        {"", 0},            {"   ", 0},          {"2 mV", 0.002},    {"2m", 0.002},
        {"1,5 kV", 1500},   {"1.5 K", 1.5},      {"-250mV", -0.25},  {"+.5V", 0.5},
        {"V", 0},           {"abc", 0},          {"mV", 0},          {" 1 2 V", 12},
        {"1e3mV", 1},       {"1D2", 100},        {"1.5 E 3 V", 1500}, {"2e", 2},
        {"1e-400", 0},      {"1,5,5 mV", 0.0015}, {"1.2.3", 1.2},     {"--5", 0},
        {"5UV", 0.000005},  {".5mv", 0.0005},    {"\t3\t", 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(fncVoltTextToDouble(QString::fromUtf8(c.text)), c.value) << c.text;
    expectNothingReported();
}

// A bare number is in seconds, and the unit's case does not matter: "4N" is 4e-9.
TEST_P(ValueTextTest, TimeParser) {
    const ParseCase cases[] = {
        {"100ns", 1e-7},   {"2 us", 2e-6},     {"20ms", 0.02},    {"1.5", 1.5},
        {"2 min", 2e-9},   {"5\u00B5", 5},      {"5\u00B5s", 5e-6}, {"5 \u00B5S", 5e-6},
        {"5u", 5e-6},      {"3 s", 3},         {"1,5ms", 0.0015}, {"", 0},
        {"-2 ms", -0.002}, {"ns", 0},          {"4N", 4e-9},      {"7 M", 0.007},
        {"1e-3", 0.001},   {"xyz", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(fncTimeTextToDouble(QString::fromUtf8(c.text)), c.value) << c.text;
    expectNothingReported();
}

TEST_P(ValueTextTest, ParserOverflowGivesZero) {
    const QString huge = QStringLiteral("9").repeated(400);
    // Three ways to overflow: an exponent too large for a double, an exponent that does not even
    // fit 32 bits, and 400 plain digits without any exponent.
    for (const QString& t : {QStringLiteral("1e400"), QStringLiteral("-2D99999999999 mV"), huge}) {
        EXPECT_EQ(fncVoltTextToDouble(t), 0) << t.toStdString();
        expectReported("fncVoltTextToDouble");
        EXPECT_EQ(fncTimeTextToDouble(t), 0) << t.toStdString();
        expectReported("fncTimeTextToDouble");
    }
    // Tiny values are no failure.
    EXPECT_EQ(fncTimeTextToDouble(QStringLiteral("1e-99999999999")), 0);
    expectNothingReported();
}

// What the formatters show is read back to the same value (within the
// three decimals shown), also with the German separator.
TEST_P(ValueTextTest, TextsReadBack) {
    // Half of the last decimal shown is 0.0005, which is at most 5e-4 of any value of 1 or more in
    // its unit. The values below 1, such as 1e-7 (".1uV"), pass because their text is exact. A new
    // value like 1.2345e-10 would read ".123ns" and miss the tolerance.
    for (double v : {1e-7, 3.3e-6, 0.000999, 0.001, 0.0473, -0.25, 1.0, 7.125, -999.0, 1000.0, 42500.0}) {
        const QString t = fncVoltToText(v);
        EXPECT_NEAR(fncVoltTextToDouble(t), v, std::fabs(v) * 5e-4) << t.toStdString();
    }
    for (double v : {1e-12, 2.5e-9, 4.7e-7, 1e-6, 3.3e-5, 0.0025, -0.5, 2.0, 3600.0}) {
        const QString t = fncTimeToText(v);
        EXPECT_NEAR(fncTimeTextToDouble(t), v, std::fabs(v) * 5e-4) << t.toStdString();
    }
    expectNothingReported();
}

// fnclog10 takes its argument by reference and may change it, hence the variable x. Values too
// small for it, minus infinity included, are raised to 1e-10 in the caller's variable and give
// -10.
TEST_P(ValueTextTest, Log10) {
    double x = 1000;
    EXPECT_DOUBLE_EQ(fnclog10(x), 3);
    EXPECT_EQ(x, 1000);
    for (double v : {0.0, -5.0, 1e-11, -kInf}) {
        x = v;
        EXPECT_DOUBLE_EQ(fnclog10(x), -10) << v;
        EXPECT_EQ(x, 1e-10) << v;
    }
    x = 1;
    EXPECT_EQ(fnclog10(x), 0);
    expectNothingReported();

    // The 0 returned here is also the proper answer for 1, so only the report tells a failure
    // apart.
    for (double v : {kNaN, kInf}) {
        x = v;
        EXPECT_EQ(fnclog10(x), 0);
        expectReported("fnclog10");
    }
}

// The result takes the divisor's sign and loses its fraction: 7 mod -2 is 7 - (-2 * -4) = -1, and
// -7.5 mod 2 is 0.5, cut to 0. A zero divisor gives 0 without a report, even for NaN.
TEST_P(ValueTextTest, WholeNumberModulo) {
    struct {
        double a, b;
        int32_t r;
    } cases[] = {
        {7.5, 2, 1}, {-7, 2, 1}, {7, -2, -1}, {-7.5, 2, 0}, {10, 3, 1}, {2.75, 0.5, 0},
        {5, 0, 0},   {kNaN, 0, 0}, {0, 7, 0}, {2147483647.0, 1e10, 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(fnc_dMod(c.a, c.b), c.r) << c.a << " mod " << c.b;
    expectNothingReported();

    // In the finite rows the quotient is beyond the int32 range, as 1e10 / 1 is, although the
    // remainder itself would fit.
    struct {
        double a, b;
    } failing[] = {{1e10, 1}, {5, 1e-320}, {kNaN, 2}, {kInf, 2}, {-1e12, 3}};
    for (const auto& c : failing) {
        EXPECT_EQ(fnc_dMod(c.a, c.b), 0) << c.a << " mod " << c.b;
        expectReported("fnc_dMod", "-");
    }
}

// The text searched for must be exactly one character; ",," or an empty one leaves the text as it
// was. The replacement may have any length, and case counts.
TEST_P(ValueTextTest, ChangeChar) {
    struct {
        const char *text, *ch, *with, *result;
    } cases[] = {
        {"1,5;2,5", ",", ".", "1.5;2.5"},
        {"a,b", ",,", ".", "a,b"},
        {"a,b", "", ".", "a,b"},
        {"", ",", ".", ""},
        {"aAa", "a", "x", "xAx"},
        {"a,b", ",", "<>", "a<>b"},
        {"a,b,", ",", "", "ab"},
        {"\u00B5s\u00B5", "\u00B5", "u", "usu"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fncStringChangeChar(QString::fromUtf8(c.text), QString::fromUtf8(c.ch), QString::fromUtf8(c.with)),
                  QString::fromUtf8(c.result))
            << c.text;
    expectNothingReported();
}

// Whichever separator comes last decides, slash or backslash, and a path that ends in one has an
// empty name.
TEST_P(ValueTextTest, SeparateFilename) {
    struct {
        const char *path, *name;
    } cases[] = {
        {"C:\\data\\m1.mes", "m1.mes"}, {"/home/u/m1.mes", "m1.mes"}, {"m1.mes", "m1.mes"},
        {"C:\\data\\", ""},             {"/home/u/", ""},             {"", ""},
        {"a/b\\c.mes", "c.mes"},        {"a\\b/c.mes", "c.mes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnc_SeparateFilename(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

class FileExistsTest : public test::TrevioTest {};

TEST_F(FileExistsTest, FilesOfEveryKindAndFoldersCount) {
    const QDir dir(folder());
    test::writeFileBytes(dir.filePath("m1.mes"), "x");
    test::writeFileBytes(dir.filePath(".hidden"), "x");
    test::writeFileBytes(dir.filePath("ro.set"), "x");
    test::writeFileBytes(dir.filePath("a[1].mes"), "x");
    QFile::setPermissions(dir.filePath("ro.set"), QFile::ReadOwner);
    ASSERT_TRUE(dir.mkdir("sub"));
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));

    for (const char* name : {"m1.mes", ".hidden", "ro.set", "sub", "sub/", "a[1].mes", "dangling", "*.mes", "?1.mes",
                             "m*", "*", "s?b"})
        EXPECT_TRUE(fncFileExists(dir.filePath(name))) << name;
    for (const char* name : {"m2.mes", "*.xyz", "???.mes", "a1.mes", "nodir/m1.mes", "nodir/*", "M1.MES"})
        EXPECT_FALSE(fncFileExists(dir.filePath(name))) << name;
    EXPECT_FALSE(fncFileExists(QString()));
    EXPECT_FALSE(fncFileExists(QStringLiteral("  ")));
    EXPECT_TRUE(ui().messages().isEmpty());
    QFile::setPermissions(dir.filePath("ro.set"), QFile::ReadOwner | QFile::WriteOwner);
}

// A zero timer fires only when events are processed, and nothing else here does that before the
// check. Callers must therefore expect other slots to run inside fncFileExists.
TEST_F(FileExistsTest, LetsPendingEventsRunFirst) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    fncFileExists(folder());
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace trevio
