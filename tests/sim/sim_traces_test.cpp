// The simulator's traces as the program meets them on the wire: the source
// command, the nine preamble queries, the definite-length block of
// ":TRAC:DATA?", and samples that the volts formula turns back into the
// signals the simulator generates.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>

#include <cmath>
#include <numbers>
#include <vector>

#include "SimMath.h"
#include "SimTraces.h"
#include "SimWire.h"

namespace trevio::sim::test {
namespace {

struct Preamble {
    QByteArray type;
    double yIncrement = 0, yOrigin = 0;
    int yReference = 0, yResolution = 0;
    double xIncrement = 0, xOrigin = 0;
    int xReference = 0;
    double yDisplay = 0;
};

// A number reply: sign, digits, decimal point, exponent.
bool isNumberReply(const QByteArray& r) {
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?(E[+-]?[0-9]+)?$"));
    return form.match(QString::fromLatin1(r)).hasMatch();
}
// An integer reply inside the 16-bit range.
bool isInt16Reply(const QByteArray& r) {
    static const QRegularExpression form(QStringLiteral("^-?[0-9]+$"));
    return form.match(QString::fromLatin1(r)).hasMatch() && r.toInt() >= -32768 && r.toInt() <= 32767;
}

// The nine preamble queries in their order, each reply checked for its form.
Preamble readPreamble(Wire& w, bool withDisplay = true) {
    Preamble p;
    p.type = w.query(":TRAC:TYPE?");
    EXPECT_FALSE(p.type.isEmpty());
    auto number = [&w](const char* q) {
        const QByteArray r = w.query(q);
        EXPECT_TRUE(isNumberReply(r)) << q << " -> " << r.toStdString();
        return r.toDouble();
    };
    auto integer = [&w](const char* q) {
        const QByteArray r = w.query(q);
        EXPECT_TRUE(isInt16Reply(r)) << q << " -> " << r.toStdString();
        return r.toInt();
    };
    p.yIncrement = number(":TRAC:YINC?");
    p.yOrigin = number(":TRAC:YOR?");
    p.yReference = integer(":TRAC:YREF?");
    p.yResolution = integer(":TRAC:YRES?");
    p.xIncrement = number(":TRAC:XINC?");
    p.xOrigin = number(":TRAC:XOR?");
    p.xReference = integer(":TRAC:XREF?");
    if (withDisplay) p.yDisplay = number(":TRAC:YDIS?");
    return p;
}

// ":TRAC:DATA?" and its block: "#", digit count n, n digits of N, N sample
// bytes, LF CR. Returns the samples.
QByteArray readBlock(Wire& w) {
    w.send(":TRAC:DATA?");
    const QByteArray head = w.readCount(2);
    EXPECT_EQ(head.left(1), QByteArray("#"));
    const int n = head.size() == 2 ? head[1] - '0' : 0;
    EXPECT_TRUE(n >= 1 && n <= 9) << head.toStdString();
    const QByteArray digits = w.readCount(n);
    const qsizetype count = digits.toLongLong();
    QByteArray rest = w.readCount(count + 2);
    EXPECT_EQ(rest.size(), count + 2);
    EXPECT_EQ(rest.right(2), QByteArray("\n\r"));
    rest.chop(2);
    return rest;
}

// The volts of each sample: ((sample - YResolution x YPos) - YReference) x YIncrement + YOrigin.
std::vector<double> volts(const QByteArray& samples, const Preamble& p) {
    std::vector<double> v;
    for (char c : samples) {
        const int s = static_cast<unsigned char>(c);
        v.push_back(((s - p.yResolution * p.yDisplay) - p.yReference) * p.yIncrement + p.yOrigin);
    }
    return v;
}

double timeOf(const Preamble& p, std::size_t i) {
    return p.xOrigin + static_cast<double>(i) * p.xIncrement;
}

class Traces : public ::testing::TestWithParam<Transport> {};

TEST_P(Traces, BlockLayoutForEveryRecordLength) {
    Wire w(GetParam(), ModelTag::QVDarvo);
    TREVIO_WIRE_OR_SKIP(w);
    w.send(":ACQ:PEAK OFF");
    w.send(":TRAC:SOUR CH1");
    struct Case {
        int length;
        const char* header;
    };
    for (const Case& c : {Case{1, "#11"}, Case{9, "#19"}, Case{10, "#210"}, Case{99, "#299"}, Case{2000, "#42000"},
                          Case{123456, "#6123456"}}) {
        SCOPED_TRACE(c.length);
        w.engine().traces().setRecordLength(c.length);
        w.send(":TRAC:DATA?");
        const QByteArray reply = w.readCount(qsizetype(qstrlen(c.header)) + c.length + 2);
        EXPECT_EQ(reply.left(qstrlen(c.header)), QByteArray(c.header));
        EXPECT_EQ(reply.size(), qsizetype(qstrlen(c.header)) + c.length + 2);
        EXPECT_TRUE(reply.endsWith("\n\r"));
    }
}

TEST_P(Traces, PreambleDescribesTheScreen) {
    Wire w(GetParam(), ModelTag::QVDarvo);
    TREVIO_WIRE_OR_SKIP(w);
    w.send(":ACQ:PEAK OFF");
    w.send(":HOR:MAIN:SCAL 2.000E-04");
    w.send(":HOR:DEL:TIME 1.000E-04");
    w.send(":CHAN2:SCAL 2.000E-01");
    w.send(":CHAN2:POS 1.500E+00");
    w.send(":TRAC:SOUR CH2");
    EXPECT_EQ(w.query(":TRAC:SOUR?"), QByteArray("CH2"));
    const Preamble p = readPreamble(w);
    const QByteArray samples = readBlock(w);
    EXPECT_EQ(p.type, QByteArray("NORM"));
    // YResolution counts a division of 0.2 V; YPos the position in divisions.
    EXPECT_NEAR(p.yIncrement * p.yResolution, 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(p.yDisplay, 1.5);
    EXPECT_DOUBLE_EQ(p.yOrigin, 0.0);
    // Ten divisions of 0.2 ms across the record, the first sample five
    // divisions before the delayed trigger point.
    EXPECT_NEAR(p.xIncrement * static_cast<double>(samples.size()), 10 * 2e-4, 1e-12);
    EXPECT_NEAR(p.xOrigin, 1e-4 - 5 * 2e-4, 1e-12);
    EXPECT_EQ(p.xReference, 0);
    EXPECT_EQ(samples.size(), SimTraces::kDefaultRecordLength);
}

TEST_P(Traces, SamplesTurnIntoTheGeneratedVolts) {
    Wire w(GetParam(), ModelTag::QVFosca);
    TREVIO_WIRE_OR_SKIP(w);
    w.send(":ACQ:PEAK OFF");
    w.send(":TRIG:A:EDGE:LEV 5.000E-01");
    struct Case {
        const char* setup;
        double scale, position;
    };
    // Channel 1: a sine of 1.5 V at 1 kHz, whatever its scale, position and
    // offset; the trigger level 0.5 V rising at time 0.
    for (const Case& c : {Case{":CHAN1:POS 0", 1.0, 0.0}, Case{":CHAN1:POS 2.000E+00", 1.0, 2.0},
                          Case{":CHAN1:SCAL 5.000E-01", 0.5, 2.0}, Case{":CHAN1:OFFS 2.500E-01", 0.5, 2.0}}) {
        SCOPED_TRACE(c.setup);
        w.send(c.setup);
        w.send(":TRAC:SOUR CH1");
        const Preamble p = readPreamble(w);
        const std::vector<double> v = volts(readBlock(w), p);
        EXPECT_NEAR(p.yIncrement * p.yResolution, c.scale, 1e-9);
        EXPECT_DOUBLE_EQ(p.yDisplay, c.position);
        const double phase = std::asin(0.5 / 1.5);
        for (std::size_t i = 0; i < v.size(); i += 37) {
            const double t = timeOf(p, i);
            EXPECT_NEAR(v[i], 1.5 * std::sin(2 * std::numbers::pi * 1000 * t + phase), p.yIncrement * 0.51) << i;
        }
    }
    // Channel 2: a square of 500 Hz between 0 V and 1 V (DC), centred by AC
    // coupling, flat on ground, turned over when inverted.
    struct Square {
        const char* setup;
        double high, low;
    };
    w.send(":CHAN2:SCAL 5.000E-01");
    w.send(":CHAN2:POL NORM");
    for (const Square& s : {Square{":CHAN2:COUP DC", 1.0, 0.0}, Square{":CHAN2:COUP AC", 0.5, -0.5},
                            Square{":CHAN2:POL INV", -0.5, 0.5}, Square{":CHAN2:COUP GND", 0.0, 0.0}}) {
        SCOPED_TRACE(s.setup);
        w.send(s.setup);
        w.send(":TRAC:SOUR CH2");
        const Preamble p = readPreamble(w);
        const std::vector<double> v = volts(readBlock(w), p);
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double t = timeOf(p, i);
            const bool firstHalf = t * 500 - std::floor(t * 500) < 0.5;
            EXPECT_NEAR(v[i], firstHalf ? s.high : s.low, p.yIncrement * 0.51) << i;
        }
    }
}

TEST_P(Traces, XyDisplayTurnsChannelTwoIntoASineAheadOfChannelOne) {
    Wire w(GetParam(), ModelTag::QVDarvo);
    TREVIO_WIRE_OR_SKIP(w);
    w.send(":ACQ:PEAK OFF");
    w.send(":TRIG:A:EDGE:LEV 0.000E+00");
    w.send(":CHAN2:SCAL 5.000E-01");
    w.send(":CHAN2:COUP DC");
    w.send(":CHAN2:POL NORM");
    w.send(":DISP:FORM XY");
    EXPECT_EQ(w.query(":DISP:FORM?"), QByteArray("XY"));
    // Channel 1 stays the 1.5 V sine rising through 0 V at time 0; channel 2
    // is a 1 V sine of the same 1 kHz, a sixth of a period ahead.
    w.send(":TRAC:SOUR CH1");
    const Preamble p1 = readPreamble(w);
    const std::vector<double> v1 = volts(readBlock(w), p1);
    w.send(":TRAC:SOUR CH2");
    const Preamble p2 = readPreamble(w);
    const std::vector<double> v2 = volts(readBlock(w), p2);
    ASSERT_EQ(v1.size(), v2.size());
    for (std::size_t i = 0; i < v2.size(); i += 23) {
        const double t = timeOf(p2, i);
        EXPECT_NEAR(v1[i], 1.5 * std::sin(2 * std::numbers::pi * 1000 * t), p1.yIncrement * 0.51) << i;
        EXPECT_NEAR(v2[i], 1.0 * std::sin(2 * std::numbers::pi * 1000 * t + std::numbers::pi / 3),
                    p2.yIncrement * 0.51)
            << i;
    }
    // Back in the Y/T display channel 2 is the square again.
    w.send(":DISP:FORM YT");
    const Preamble p = readPreamble(w);
    const std::vector<double> v = volts(readBlock(w), p);
    for (std::size_t i = 0; i < v.size(); i += 23) {
        const double t = timeOf(p, i);
        EXPECT_NEAR(v[i], t * 500 - std::floor(t * 500) < 0.5 ? 1.0 : 0.0, p.yIncrement * 0.51) << i;
    }
}

TEST_P(Traces, SumAndMathFollowTheChannels) {
    Wire w(GetParam(), ModelTag::QVDarvo_2);
    TREVIO_WIRE_OR_SKIP(w);
    w.send(":ACQ:PEAK OFF");
    w.send(":CHAN2:COUP DC");
    w.send(":TRAC:SOUR CH1");
    const Preamble p1 = readPreamble(w);
    const std::vector<double> ch1 = volts(readBlock(w), p1);
    w.send(":TRAC:SOUR CH2");
    const Preamble p2 = readPreamble(w);
    const std::vector<double> ch2 = volts(readBlock(w), p2);
    const double channelStep = p1.yIncrement + p2.yIncrement;

    w.send(":TRAC:SOUR ADD1");
    const Preamble ps = readPreamble(w);
    const std::vector<double> sum = volts(readBlock(w), ps);
    ASSERT_EQ(sum.size(), ch1.size());
    EXPECT_EQ(ps.xIncrement, p1.xIncrement);
    for (std::size_t i = 0; i < sum.size(); ++i) {
        EXPECT_NEAR(sum[i], ch1[i] + ch2[i], ps.yIncrement * 0.51 + channelStep) << i;
    }

    struct Expr {
        const char* text;
        double (*f)(double, double);
        double gain;  // how much the channels' quantisation can move the result
    };
    const Expr exprs[] = {
        {"CH1+CH2", [](double a, double b) { return a + b; }, 1},
        {"  CH1*CH2", [](double a, double b) { return a * b; }, 1.5},
        {"-CH1", [](double a, double) { return -a; }, 1},
        {"CH2-CH1", [](double a, double b) { return b - a; }, 1},
        {"2*(ch1 - 0.5)", [](double a, double) { return 2 * (a - 0.5); }, 2},
        {"ABS(CH1)/2", [](double a, double) { return std::fabs(a) / 2; }, 1},
    };
    for (const Expr& e : exprs) {
        SCOPED_TRACE(e.text);
        w.send(QByteArray(":MATH:EXPR3 ") + e.text);
        w.send(":TRAC:SOUR MA3");
        const Preamble pm = readPreamble(w);
        const std::vector<double> m = volts(readBlock(w), pm);
        ASSERT_EQ(m.size(), ch1.size());
        EXPECT_EQ(pm.type, QByteArray("NORM"));
        double largest = 0;
        for (std::size_t i = 0; i < m.size(); ++i) {
            const double expected = e.f(ch1[i], ch2[i]);
            largest = std::max(largest, std::fabs(expected));
            EXPECT_NEAR(m[i], expected, pm.yIncrement * 0.51 + e.gain * channelStep) << i;
        }
        // The math trace fits the screen: four divisions either side.
        EXPECT_LE(largest, 4 * pm.yIncrement * pm.yResolution + channelStep);
    }
    // An expression the instrument cannot read has no data.
    w.send(":MATH:EXPR3 CH1+");
    w.send(":TRAC:SOUR MA3");
    w.send(":TRAC:DATA?");
    EXPECT_EQ(w.readCount(5), QByteArray("#10\n\r"));
}

TEST_P(Traces, PeakDetectSendsMinMaxPairs) {
    Wire w(GetParam(), ModelTag::QVBorla);
    TREVIO_WIRE_OR_SKIP(w);
    w.send(":ACQ:PEAK AUTO");
    w.send(":CHAN2:COUP DC");
    w.send(":CHAN2:POL NORM");
    // 10 ms/div: 50 periods of the square, 100 edges in the record; the delay
    // puts each edge inside an interval.
    w.send(":HOR:MAIN:SCAL 1.000E-02");
    w.send(":HOR:DEL:TIME 5.000E-05");
    w.engine().traces().setRecordLength(1000);
    for (const char* source : {"CH1", "CH2", "ADD1", "ZCH2"}) {
        SCOPED_TRACE(source);
        w.send(QByteArray(":TRAC:SOUR ") + source);
        const Preamble p = readPreamble(w);
        const QByteArray samples = readBlock(w);
        EXPECT_EQ(p.type, QByteArray("MINMAX"));
        ASSERT_EQ(samples.size(), 1000);
        for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
            EXPECT_LE(static_cast<unsigned char>(samples[i]), static_cast<unsigned char>(samples[i + 1])) << i;
        }
    }
    // A pair holding an edge of the square spans both levels.
    w.send(":TRAC:SOUR CH2");
    const Preamble p = readPreamble(w);
    const std::vector<double> v = volts(readBlock(w), p);
    int spanning = 0;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
        if (std::fabs(v[i]) < p.yIncrement && std::fabs(v[i + 1] - 1.0) < p.yIncrement) ++spanning;
    }
    EXPECT_GE(spanning, 90);
    // Peak detect off: plain samples again.
    w.send(":ACQ:PEAK OFF");
    EXPECT_EQ(w.query(":TRAC:TYPE?"), QByteArray("NORM"));
}

// A long record made in parts side by side, and kept for the queries that
// follow, is the record made in one piece: every pair of a 2^20-sample
// peak-detect record spans what its sixteen sub-samples span, and the record
// follows each change of the settings (a kept record is never sent again
// for other settings).
TEST_P(Traces, ALongRecordIsMadeOnceAndFollowsEveryChange) {
    Wire w(GetParam(), ModelTag::QVDarvo);
    TREVIO_WIRE_OR_SKIP(w);
    w.send(":ACQ:PEAK AUTO");
    w.send(":HOR:MAIN:SCAL 1.000E-03");
    w.send(":TRIG:A:EDGE:LEV 0.000E+00");
    w.send(":TRIG:A:EDGE:SLOP POS");
    w.engine().traces().setRecordLength(1 << 20);
    w.send(":TRAC:SOUR CH1");
    const Preamble p = readPreamble(w);
    const QByteArray first = readBlock(w);
    ASSERT_EQ(first.size(), 1 << 20);
    EXPECT_EQ(readBlock(w), first);
    // Every pair against the sine it was made from, far from the pieces'
    // bounds and on them.
    const double dt = p.xIncrement;
    for (std::size_t j : {std::size_t(0), std::size_t(65535), std::size_t(65536), std::size_t(131071),
                          std::size_t(262144), std::size_t(524287)}) {
        SCOPED_TRACE(j);
        double lo = 1e9, hi = -1e9;
        for (int k = 0; k < 16; ++k) {
            const double t = p.xOrigin + static_cast<double>(2 * j) * dt + 2 * dt * k / 16;
            const double v = 1.5 * std::sin(2 * std::numbers::pi * 1000 * t);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        const std::vector<double> pair = volts(first.mid(qsizetype(2 * j), 2), p);
        EXPECT_NEAR(pair[0], lo, p.yIncrement);
        EXPECT_NEAR(pair[1], hi, p.yIncrement);
    }
    w.send(":CHAN1:SCAL 2.000E+00");
    const Preamble q = readPreamble(w);
    EXPECT_NEAR(q.yIncrement * q.yResolution, 2.0, 1e-9);
    const QByteArray second = readBlock(w);
    EXPECT_NE(second, first);
    const std::vector<double> v = volts(second.mid(0, 2), q);
    EXPECT_NEAR(v[0], volts(first.mid(0, 2), p)[0], 2 * q.yIncrement);
}

TEST_P(Traces, LogicPodCountsInItsChannels) {
    struct Case {
        ModelTag model;
        int states;
    };
    for (const Case& c : {Case{ModelTag::QVDarvo, 4}, Case{ModelTag::QVFosca, 16}}) {
        SCOPED_TRACE(modelProfile(c.model).tagName.toStdString());
        Wire w(GetParam(), c.model);
        TREVIO_WIRE_OR_SKIP(w);
        w.send(":HOR:MAIN:SCAL 2.000E-03");  // 20 counts across the screen
        w.send(":TRAC:SOUR POD1");
        EXPECT_EQ(w.query(":TRAC:SOUR?"), QByteArray("POD1"));
        const Preamble p = readPreamble(w, false);
        const QByteArray samples = readBlock(w);
        ASSERT_EQ(samples.size(), SimTraces::kDefaultRecordLength);
        // A count: each sample the same as the one before or one more,
        // wrapping after the last state; every state shows up.
        std::vector<int> seen(static_cast<std::size_t>(c.states), 0);
        for (qsizetype i = 0; i < samples.size(); ++i) {
            const int s = static_cast<unsigned char>(samples[i]);
            ASSERT_LT(s, c.states) << i;
            ++seen[static_cast<std::size_t>(s)];
            if (i > 0) {
                const int before = static_cast<unsigned char>(samples[i - 1]);
                EXPECT_TRUE(s == before || s == (before + 1) % c.states) << i;
            }
        }
        for (int n : seen) EXPECT_GT(n, 0);
        EXPECT_NEAR(p.xIncrement * static_cast<double>(samples.size()), 10 * 2e-3, 1e-12);
    }
}

TEST_P(Traces, PodOnlyWhereTheModelHasOne) {
    // QVBorla: no pod; the QVArlen_2 design only when switched on.
    {
        Wire w(GetParam(), ModelTag::QVBorla);
        TREVIO_WIRE_OR_SKIP(w);
        w.send(":TRAC:SOUR CH2");
        w.send(":TRAC:SOUR POD1");
        EXPECT_EQ(w.query(":TRAC:SOUR?"), QByteArray("CH2"));
        EXPECT_EQ(w.query(":SYST:ERR?"), QByteArray("-222,\"OUT OF RANGE\""));
    }
    for (ModelTag m : {ModelTag::QVArlen_2, ModelTag::QVCendo_2, ModelTag::QVElsin_2}) {
        SCOPED_TRACE(modelProfile(m).tagName.toStdString());
        Wire w(GetParam(), m);
        TREVIO_WIRE_OR_SKIP(w);
        EXPECT_FALSE(w.query(":TRAC:SOUR:CAT?").contains("POD1"));
        w.send(":TRAC:SOUR POD1");
        EXPECT_EQ(w.query(":SYST:ERR?"), QByteArray("-222,\"OUT OF RANGE\""));

        setPodOnArlenDesign(w.engine(), true);
        EXPECT_TRUE(w.query(":TRAC:SOUR:CAT?").contains("POD1"));
        w.send(":TRAC:SOUR POD1");
        EXPECT_EQ(w.query(":SYST:ERR?"), QByteArray("0,\"NO ERROR\""));
        const QByteArray samples = readBlock(w);
        ASSERT_FALSE(samples.isEmpty());
        for (char s : samples) EXPECT_LT(static_cast<unsigned char>(s), 4);
        // The switch stays when the model changes.
        w.engine().setModel(m);
        EXPECT_TRUE(w.query(":TRAC:SOUR:CAT?").contains("POD1"));
    }
}

TEST_P(Traces, ZoomSourcesAndTheirRefusals) {
    Wire w(GetParam(), ModelTag::QVDarvo);
    TREVIO_WIRE_OR_SKIP(w);
    w.send(":HOR:ZOOM:SCAL 2.000E-05");
    w.send(":HOR:ZOOM:POS 3.000E-04");
    for (const char* source : {"ZCH1", "ZCH2", "ZADD1", "ZPOD1"}) {
        SCOPED_TRACE(source);
        w.send(QByteArray(":TRAC:SOUR ") + source);
        EXPECT_EQ(w.query(":TRAC:SOUR?"), QByteArray(source));
        const double xInc = w.query(":TRAC:XINC?").toDouble();
        const double xOr = w.query(":TRAC:XOR?").toDouble();
        EXPECT_NEAR(xInc * SimTraces::kDefaultRecordLength, 10 * 2e-5, 1e-12);
        EXPECT_NEAR(xOr, 3e-4 - 5 * 2e-5, 1e-12);
        EXPECT_EQ(readBlock(w).size(), SimTraces::kDefaultRecordLength);
    }
    // Stored and math traces have no zoom form: an error entry, the source
    // stays.
    for (const char* source : {"ZRE1", "ZMA2", "ZRE9", "ZMA5"}) {
        SCOPED_TRACE(source);
        w.send(QByteArray(":TRAC:SOUR ") + source);
        EXPECT_EQ(w.query(":TRAC:SOUR?"), QByteArray("ZPOD1"));
        EXPECT_EQ(w.query(":SYST:ERR?"), QByteArray("-221,\"SETTINGS CONFLICT\""));
    }
    // Without a zoom time base there is no zoom source.
    Wire arlen(GetParam(), ModelTag::QVArlen_2);
    TREVIO_WIRE_OR_SKIP(arlen);
    arlen.send(":TRAC:SOUR ZCH1");
    EXPECT_EQ(arlen.query(":TRAC:SOUR?"), QByteArray("CH1"));
    EXPECT_EQ(arlen.query(":SYST:ERR?"), QByteArray("-222,\"OUT OF RANGE\""));
}

TEST_P(Traces, StoredReferencesKeepWhatWasSaved) {
    Wire w(GetParam(), ModelTag::QVFosca);
    TREVIO_WIRE_OR_SKIP(w);
    w.send(":ACQ:PEAK OFF");
    // Reference 3 as delivered: a stored trace of its own length.
    w.engine().traces().setRecordLength(500);
    w.send(":TRAC:SOUR RE3");
    const Preamble p3 = readPreamble(w);
    const QByteArray re3 = readBlock(w);
    EXPECT_EQ(re3.size(), SimTraces::kDefaultRecordLength);
    EXPECT_EQ(p3.type, QByteArray("NORM"));

    // Saving reference 4 stores channel 1 as it is now.
    w.send(":CHAN1:SCAL 5.000E-01");
    w.send(":CHAN1:POS 1.000E+00");
    w.send(":TRAC:SOUR CH1");
    const Preamble p1 = readPreamble(w);
    const QByteArray ch1 = readBlock(w);
    w.send(":TRAC:REF:SAVE 4");
    w.send(":CHAN1:SCAL 2.000E+00");  // later changes do not reach the reference
    w.send(":TRAC:SOUR RE4");
    const Preamble p4 = readPreamble(w);
    EXPECT_EQ(readBlock(w), ch1);
    EXPECT_EQ(p4.yIncrement, p1.yIncrement);
    EXPECT_EQ(p4.yDisplay, p1.yDisplay);
    EXPECT_EQ(p4.xIncrement, p1.xIncrement);
    EXPECT_EQ(w.query(":SYST:ERR?"), QByteArray("0,\"NO ERROR\""));

    // The QVArlen_2 design has neither references nor math traces.
    Wire arlen(GetParam(), ModelTag::QVElsin_2);
    TREVIO_WIRE_OR_SKIP(arlen);
    for (const char* source : {"RE1", "MA1"}) {
        arlen.send(QByteArray(":TRAC:SOUR ") + source);
        EXPECT_EQ(arlen.query(":SYST:ERR?"), QByteArray("-222,\"OUT OF RANGE\"")) << source;
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, Traces, ::testing::Values(Transport::Pty, Transport::Tcp, Transport::Usb),
                         transportParamName);

}  // namespace
}  // namespace trevio::sim::test

namespace trevio::sim::test {
namespace {

TEST(MathExpressions, FunctionsNumbersAndTextsThatAreNone) {
    MathInputs in;
    in.xIncrement = 0.5;
    in.ch1 = {1, 2, 4, -3};
    in.ch2 = {2, 0, 1, 1};
    struct Case {
        const char* text;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"CH1/CH2", {0.5, 0, 4, -3}},  // a division by 0 gives 0
        {"sqrt(ch1)", {1, std::sqrt(2.0), 2, 0}},
        {"SQR(CH1)-1.5E1", {-14, -11, 1, -6}},
        {"INT(CH2)", {0, 0.5, 0.75, 1.25}},  // trapezoids of 0.5 s
        {"DIFF(CH1)", {2, 2, 4, -14}},
        {"- -CH1 * (CH2 + .5)", {2.5, 1, 6, -4.5}},
        {"ABS( CH1 ) + 2e0", {3, 4, 6, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = evaluateMath(c.text, in);
        ASSERT_TRUE(v.has_value());
        ASSERT_EQ(v->size(), c.expected.size());
        for (std::size_t i = 0; i < v->size(); ++i) EXPECT_NEAR((*v)[i], c.expected[i], 1e-12) << i;
    }
    const QByteArray deep = QByteArray(5000, '(') + "CH1" + QByteArray(5000, ')');
    for (const QByteArray& none : {QByteArray(""), QByteArray("CH3"), QByteArray("CH1+"), QByteArray("LOG(CH1)"),
                                   QByteArray("(CH1"), QByteArray("CH1 CH2"), QByteArray("1.2.3"), deep}) {
        EXPECT_FALSE(evaluateMath(none, in).has_value()) << none.left(20).toStdString();
    }
}

}  // namespace
}  // namespace trevio::sim::test
