/*
 * Computes the instrument's traces by formula from the current settings and answers the trace
 * queries with them. computeTrace parses the source and looks for a kept trace; failing that,
 * makeTrace reads the settings into an Acquisition, builds a time axis and preamble and fills in
 * the samples. Preamble numbers are rounded to their reply text first, so that bytes scaled with
 * the replies match the computed volts. SimTraces holds what outlasts a query, under one mutex.
 * The settings must be installed before installTraceCommands, which checks the selected source
 * against them.
 */
#include "SimTraces.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <numbers>
#include <thread>
#include <vector>

#include "SimEngine.h"
#include "SimMath.h"

namespace trevio::sim {

namespace {

// With 25 counts per division around 128, a value four divisions from the centre lands on 28 or
// 228 and still fits a byte.
constexpr int kCountsPerDivision = 25;
constexpr int kCentreCount = 128;
// timeAxis uses half of this number as a literal 5, so the two have to change together.
constexpr int kDivisions = 10;  // across the screen
constexpr int kPeakSubSamples = 16;

constexpr double kSineFrequency = 1000;
constexpr double kSineAmplitude = 1.5;
constexpr double kSquareFrequency = 500;
constexpr double kSquareHigh = 1.0;
// Channel 2 in the X/Y display: a sine of channel 1's frequency, ahead of it
// by a sixth of a period, so that channel 1 against channel 2 is an ellipse.
constexpr double kXySineAmplitude = 1.0;
constexpr double kXyPhaseLead = std::numbers::pi / 3;
constexpr double kPodClock = 1000;
constexpr double kReferenceAmplitude = 1.0;

constexpr int kSettingsConflictCode = -221;

// These models get no delay or zoom settings from the settings table and place the trace with
// ":HOR:POS" instead.
bool isArlenDesign(ModelTag m) {
    return m == ModelTag::QVArlen_2 || m == ModelTag::QVCendo_2 || m == ModelTag::QVElsin_2;
}

// A number as a preamble reply gives it, and the value that text reads as
// (the samples are made with the values the replies tell).
QByteArray numberText(double v) {
    return QByteArray::number(v, 'E', 6);
}
// Rounds a value to what its reply says. An increment of 1/3 is told as 0.3333333; without this
// step sample 30000 would lie 0.001 away from where a reader of the reply puts it.
double told(double v) {
    return numberText(v).toDouble();
}

// An unreadable, infinite or NaN value gives the fallback, so callers need not ask first whether
// the model has the setting, as with ":CHAN1:OFFS".
double numberSetting(const SimEngine& e, const char* key, double fallback) {
    bool ok = false;
    const double v = e.setting(key).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

QByteArray tokenSetting(const SimEngine& e, const QByteArray& key) {
    return e.setting(key).trimmed().toUpper();
}

struct Channel {
    // Scale is in volts per division, position in divisions from the centre and offset in volts.
    double scale = 1;
    double position = 0;
    double offset = 0;
    bool grounded = false;  // coupling GND
    bool ac = false;        // coupling AC
    bool inverted = false;
};

// The settings that shape the traces.
struct Acquisition {
    // Times are in seconds; delay and zoomPosition are the times at the centre of the screen.
    // These defaults also shape the delivered references, which the SimTraces constructor makes
    // from an untouched Acquisition.
    double timebase = 1e-3;
    double delay = 0;
    double zoomScale = 1e-5;
    double zoomPosition = 0;
    bool peakDetect = false;
    bool xyDisplay = false;
    std::array<Channel, 2> channels;
    double sinePhase = 0;
};

// Reads the settings once into a plain struct, so that the sample loops and their threads work on
// fixed values and need not call the engine.
Acquisition acquisition(const SimEngine& e) {
    Acquisition a;
    a.timebase = numberSetting(e, ":HOR:MAIN:SCAL", 1e-3);
    a.delay = isArlenDesign(e.model()) ? numberSetting(e, ":HOR:POS", 0) : numberSetting(e, ":HOR:DEL:TIME", 0);
    a.zoomScale = numberSetting(e, ":HOR:ZOOM:SCAL", 1e-5);
    a.zoomPosition = numberSetting(e, ":HOR:ZOOM:POS", 0);
    a.peakDetect = tokenSetting(e, ":ACQ:PEAK") == "AUTO";
    a.xyDisplay = tokenSetting(e, ":DISP:FORM") == "XY";
    for (int n = 1; n <= 2; ++n) {
        const QByteArray c = ":CHAN" + QByteArray::number(n);
        Channel& ch = a.channels[static_cast<std::size_t>(n - 1)];
        ch.scale = numberSetting(e, (c + ":SCAL").constData(), 1);
        ch.position = numberSetting(e, (c + ":POS").constData(), 0);
        ch.offset = numberSetting(e, (c + ":OFFS").constData(), 0);
        const QByteArray coupling = tokenSetting(e, c + ":COUP");
        ch.grounded = coupling == "GND";
        ch.ac = coupling == "AC";
        ch.inverted = tokenSetting(e, c + ":POL") == "INV";
    }
    // The edge trigger on channel 1 puts its level, on its slope, at time 0.
    if (tokenSetting(e, ":TRIG:A:TYPE") == "EDGE" && tokenSetting(e, ":TRIG:A:EDGE:SOUR") == "CH1") {
        const double sign = a.channels[0].inverted ? -1.0 : 1.0;
        const double level = numberSetting(e, ":TRIG:A:EDGE:LEV", 0);
        // The displayed trace is sign times the sine, so the level is multiplied by sign before
        // asin. A level of 0.125 V gives asin(0.0833), about 0.0834 rad. The clamp keeps a level
        // beyond the amplitude, such as 2 V, from giving NaN and puts the crest at time 0.
        const double base = std::asin(std::clamp(sign * level / kSineAmplitude, -1.0, 1.0));
        const bool rising = tokenSetting(e, ":TRIG:A:EDGE:SLOP") != "NEG";
        // asin gives the rising half of sin; the displayed trace rises there
        // unless the channel is inverted.
        a.sinePhase = (rising == (sign > 0)) ? base : std::numbers::pi - base;
    }
    return a;
}

// Volts of channel n (1, 2) at time t after the trigger, as the input stage
// passes them.
double channelVolts(const Acquisition& a, int n, double t) {
    const Channel& ch = a.channels[static_cast<std::size_t>(n - 1)];
    if (ch.grounded) {
        return 0;
    }
    double v = 0;
    if (n == 1) {
        v = kSineAmplitude * std::sin(2 * std::numbers::pi * kSineFrequency * t + a.sinePhase);
    } else if (a.xyDisplay) {
        // Sharing sinePhase with channel 1 makes the trigger shift both sines alike, so the
        // ellipse keeps its shape.
        v = kXySineAmplitude * std::sin(2 * std::numbers::pi * kSineFrequency * t + a.sinePhase + kXyPhaseLead);
    } else {
        // Subtracting the floor keeps phase in 0..1 before the trigger too: at -0.5 ms, -0.25 -
        // (-1) is 0.75, the low half.
        const double phase = t * kSquareFrequency - std::floor(t * kSquareFrequency);
        v = phase < 0.5 ? kSquareHigh : 0.0;
        // AC coupling removes the mean of the square wave, so 1 V and 0 V become 0.5 V and -0.5 V.
        // The sines average zero and need no such step.
        if (ch.ac) {
            v -= kSquareHigh / 2;
        }
    }
    return ch.inverted ? -v : v;
}

struct TimeAxis {
    double xIncrement;
    double xOrigin;
    int length;
    // Multiplying from the origin keeps rounding errors from adding up and lets a chunk start at
    // any index.
    double at(std::size_t i) const { return xOrigin + static_cast<double>(i) * xIncrement; }
};

// Spreads ten divisions over length samples. At 1 ms per division, no delay and 1000 samples, the
// increment is 10 us and the origin -5 ms; the last sample lies one increment before the right
// edge. length must be above 0 because it divides.
TimeAxis timeAxis(const Acquisition& a, bool zoom, int length) {
    const double base = zoom ? a.zoomScale : a.timebase;
    const double first = zoom ? a.zoomPosition - 5 * a.zoomScale : a.delay - 5 * a.timebase;
    return {told(kDivisions * base / length), told(first), length};
}

TracePreamble analogPreamble(double scale, double position, double offset, const TimeAxis& axis) {
    TracePreamble p;
    p.yIncrement = told(scale / kCountsPerDivision);
    p.yOrigin = told(offset);
    p.yReference = kCentreCount;
    p.yResolution = kCountsPerDivision;
    p.xIncrement = axis.xIncrement;
    p.xOrigin = axis.xOrigin;
    p.xReference = 0;
    p.yDisplay = told(position);
    return p;
}

// The sample byte that shows volts v under preamble p.
char sampleFor(double v, const TracePreamble& p) {
    // At 1 V per division with position and offset 0, 1 V becomes 128 + 1 / 0.04 = 153. A position
    // of 2 divisions adds 50 counts.
    double s = p.yReference + p.yResolution * p.yDisplay;
    // A scale of 0 gives an increment of 0; the trace is then a flat line at its position and
    // nothing is divided by zero.
    if (p.yIncrement != 0) {
        s += (v - p.yOrigin) / p.yIncrement;
    }
    // Values beyond the byte stick at 0 or 255 and do not wrap round. The step through unsigned
    // char keeps the bits of 128..255 whether char is signed or not.
    return static_cast<char>(static_cast<unsigned char>(std::clamp(std::lround(s), 0L, 255L)));
}

// Runs fill(begin, end) over 0..count, in a few chunks side by side when
// the count is large: a long record is made in a fraction of the time one
// thread would take, with the same bytes.
template <typename Fill> void inChunks(int count, Fill fill) {
    // No thread gets a smaller share than this. With eight threads, 200000 items allow 200000 /
    // 65536 = 3 parts, bounded by 0, 66666, 133333 and 200000.
    constexpr int kChunkFloor = 1 << 16;
    // hardware_concurrency may return 0 when the number is not known; the clamp makes that 1.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    if (count < 2 * kChunkFloor || threads == 1) {
        fill(0, count);
        return;
    }
    const int parts = std::min(threads, count / kChunkFloor);
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(parts - 1));
    // The product is formed in long long because count * k can exceed an int. Neighbouring chunks
    // share a bound, so no index is skipped or filled twice.
    const auto bound = [count, parts](int k) { return static_cast<int>(static_cast<long long>(count) * k / parts); };
    // The workers refer to fill and bound on this stack frame and must be joined before it ends.
    // fill runs on several threads at once, so it may write only to places that belong to its own
    // indices.
    for (int k = 1; k < parts; ++k) workers.emplace_back([&fill, &bound, k] { fill(bound(k), bound(k + 1)); });
    fill(0, bound(1));
    for (std::thread& t : workers) t.join();
}

// Turns a function of time into sample bytes. The type is set even when no samples are wanted, so
// that a preamble query agrees with the data that follow. Long records call volts from several
// threads, so it must not change shared state.
template <typename Volts>
TraceBlock analogTrace(const Volts& volts, const TracePreamble& preamble, const TimeAxis& axis, bool peak,
                       bool withSamples) {
    TraceBlock b{preamble, {}};
    peak = peak && axis.length >= 2;
    b.preamble.type = peak ? "MINMAX" : "NORM";
    if (!withSamples) {
        return b;
    }
    if (!peak) {
        b.samples.resize(axis.length);
        // The pointer is taken before the threads start, because data() on a QByteArray may
        // detach, which must not happen in several workers at once.
        char* out = b.samples.data();
        inChunks(axis.length, [&](int from, int to) {
            for (int i = from; i < to; ++i) out[i] = sampleFor(volts(axis.at(static_cast<std::size_t>(i))), b.preamble);
        });
        return b;
    }
    // (minimum, maximum) of each interval of two sample times.
    const int pairs = axis.length / 2;
    // An odd length loses its last sample: 5 gives 2 pairs and 4 bytes.
    b.samples.resize(2 * pairs);
    char* out = b.samples.data();
    inChunks(pairs, [&](int from, int to) {
        for (int j = from; j < to; ++j) {
            const double start = axis.at(static_cast<std::size_t>(2 * j));
            double lo = volts(start);
            double hi = lo;
            for (int k = 1; k < kPeakSubSamples; ++k) {
                // Looks at sixteen evenly spaced points of an interval two increments wide, so a
                // change between two sample times can still show. The point at k = 16 would
                // already belong to the next pair.
                const double v = volts(start + 2 * axis.xIncrement * k / kPeakSubSamples);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            out[2 * j] = sampleFor(lo, b.preamble);
            out[2 * j + 1] = sampleFor(hi, b.preamble);
        }
    });
    return b;
}

// The 1-2-5 step at which the largest magnitude fits four divisions.
double fittingScale(const std::vector<double>& values) {
    // A largest magnitude of 3 gives a scale of 1, and 4.5 gives 2, the first step that holds it.
    // NaN values drop out because std::max then keeps its first argument.
    double largest = 0;
    for (double v : values) largest = std::max(largest, std::fabs(v));
    if (!(largest > 0)) return 1;
    for (double decade = 1e-9; decade < 1e7; decade *= 10) {
        for (double step : {1.0, 2.0, 5.0}) {
            // The small tolerance lets a magnitude of 4 use step 1 despite the rounding in decade,
            // which is built by repeated multiplication.
            if (largest <= 4 * step * decade * (1 + 1e-12)) return step * decade;
        }
    }
    return 1e7;
}

// A stored reference resampled to length samples (by nearest index).
TraceBlock resampled(const TraceBlock& b, int length) {
    if (length <= 0 || b.samples.isEmpty() || length == b.samples.size()) return b;
    TraceBlock out{b.preamble, QByteArray(length, '\0')};
    // Ten samples brought to 4 give a step of 2.5 and the indices 0, 2, 5 and 7. The increment
    // grows by the same factor, so the record covers the same time.
    const double step = static_cast<double>(b.samples.size()) / length;
    for (int i = 0; i < length; ++i) {
        out.samples[i] = b.samples[std::min<qsizetype>(b.samples.size() - 1, static_cast<qsizetype>(i * step))];
    }
    out.preamble.xIncrement = told(b.preamble.xIncrement * step);
    return out;
}

struct Source {
    enum Kind { Channel, Sum, Pod, Reference, Math } kind = Channel;
    int number = 1;
    bool zoom = false;
};

// The two failures lead to different errors in the :TRACe:SOURce handler: Unknown to "OUT OF
// RANGE", NoZoomForm to "SETTINGS CONFLICT".
enum class SourceCheck { Ok, Unknown, NoZoomForm };

// "RE3" with prefix "RE" and numbers 1..9 gives 3; -1 when it is no such name.
int numbered(const QByteArray& name, const char* prefix, int last) {
    const QByteArray p(prefix);
    // Exactly one character may follow the prefix, so "CH12" fails by its size and "RE0" by the
    // range check.
    if (!name.startsWith(p) || name.size() != p.size() + 1) return -1;
    const int n = name.back() - '0';
    return n >= 1 && n <= last ? n : -1;
}

// Checks a name against the present model and writes *out only for Ok. References and math count
// as present when the settings hold the state of their number 1. A source valid on one model may
// be Unknown on another, which is why it is parsed again for each trace.
SourceCheck parseSource(SimEngine& e, const QByteArray& text, Source* out) {
    QByteArray name = text.trimmed().toUpper();
    Source s;
    if (name.startsWith('Z')) {
        s.zoom = true;
        name.remove(0, 1);
    }
    int n = -1;
    if ((n = numbered(name, "CH", 2)) > 0 && n <= modelProfile(e.model()).analogChannels) {
        s.kind = Source::Channel;
    } else if (name == "ADD1") {
        s.kind = Source::Sum;
        n = 1;
    } else if (name == "POD1" && podChannels(e) > 0) {
        s.kind = Source::Pod;
        n = 1;
    } else if ((n = numbered(name, "RE", 9)) > 0 && !e.setting(":REF1:STAT").isEmpty()) {
        s.kind = Source::Reference;
    } else if ((n = numbered(name, "MA", 5)) > 0 && !e.setting(":MATH1:STAT").isEmpty()) {
        s.kind = Source::Math;
    } else {
        return SourceCheck::Unknown;
    }
    s.number = n;
    // Tested ahead of the zoom time base, so "ZRE1" is reported as a conflict wherever references
    // exist.
    if (s.zoom && (s.kind == Source::Reference || s.kind == Source::Math)) {
        return SourceCheck::NoZoomForm;
    }
    if (s.zoom && e.setting(":HOR:ZOOM:SCAL").isEmpty()) {
        return SourceCheck::Unknown;  // no zoom time base
    }
    *out = s;
    return SourceCheck::Ok;
}

// Computes both channels over the whole record even for a preamble, because the scale follows from
// the largest result. An expression that cannot be evaluated gives a preamble with scale 1 and no
// samples.
TraceBlock mathTrace(const SimEngine& e, const Acquisition& a, int n, int length, bool withSamples) {
    const TimeAxis axis = timeAxis(a, false, length);
    MathInputs in;
    in.xIncrement = axis.xIncrement;
    in.ch1.resize(static_cast<std::size_t>(length));
    in.ch2.resize(static_cast<std::size_t>(length));
    inChunks(length, [&](int from, int to) {
        for (auto i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i) {
            in.ch1[i] = channelVolts(a, 1, axis.at(i));
            in.ch2[i] = channelVolts(a, 2, axis.at(i));
        }
    });
    const auto values = evaluateMath(e.setting(":MATH:EXPR" + QByteArray::number(n)), in);
    if (!values) {
        return {analogPreamble(1, 0, 0, axis), {}};
    }
    TraceBlock b{analogPreamble(fittingScale(*values), 0, 0, axis), {}};
    if (withSamples) {
        b.samples.resize(length);
        for (int i = 0; i < length; ++i) b.samples[i] = sampleFor((*values)[static_cast<std::size_t>(i)], b.preamble);
    }
    return b;
}

// Each byte is a bit pattern and not a height, hence increment 1 and reference 0. The pattern
// counts up once per millisecond through 2^channels states.
TraceBlock podTrace(const SimEngine& e, const Acquisition& a, bool zoom, int channels, int length, bool withSamples) {
    const TimeAxis axis = timeAxis(a, zoom, length);
    TraceBlock b;
    b.preamble.yIncrement = 1;
    b.preamble.yOrigin = 0;
    b.preamble.yReference = 0;
    b.preamble.yResolution = kCountsPerDivision;
    b.preamble.xIncrement = axis.xIncrement;
    b.preamble.xOrigin = axis.xOrigin;
    b.preamble.yDisplay = told(numberSetting(e, ":LOG1:POS", 0));
    if (withSamples) {
        const long long states = 1LL << channels;
        b.samples.resize(length);
        char* out = b.samples.data();
        inChunks(length, [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                const auto count =
                    static_cast<long long>(std::floor(axis.at(static_cast<std::size_t>(i)) * kPodClock));
                // The % operator keeps the sign, so with four states a count of -1 before the
                // trigger gives -1; adding 4 and taking % again makes it 3.
                out[i] = static_cast<char>(((count % states) + states) % states);
            }
        });
    }
    return b;
}

std::optional<TraceBlock> makeTrace(SimEngine& e, const QByteArray& sourceText, int length, bool withSamples) {
    Source s;
    if (parseSource(e, sourceText, &s) != SourceCheck::Ok) {
        return std::nullopt;
    }
    // As sent, a stored reference keeps the length it was stored with.
    const bool asSent = length <= 0;
    if (asSent) {
        length = e.traces().recordLength();
    }
    const Acquisition a = acquisition(e);
    switch (s.kind) {
    case Source::Channel: {
        const Channel& ch = a.channels[static_cast<std::size_t>(s.number - 1)];
        const TimeAxis axis = timeAxis(a, s.zoom, length);
        const int n = s.number;
        return analogTrace([&a, n](double t) { return channelVolts(a, n, t); },
                           analogPreamble(ch.scale, ch.position, ch.offset, axis), axis, a.peakDetect, withSamples);
    }
    case Source::Sum: {
        // The sum borrows the scale and position of channel 1 and has no offset.
        const Channel& ch = a.channels[0];
        const TimeAxis axis = timeAxis(a, s.zoom, length);
        return analogTrace([&a](double t) { return channelVolts(a, 1, t) + channelVolts(a, 2, t); },
                           analogPreamble(ch.scale, ch.position, 0, axis), axis, a.peakDetect, withSamples);
    }
    case Source::Pod:
        return podTrace(e, a, s.zoom, podChannels(e), length, withSamples);
    case Source::Reference: {
        auto stored = e.traces().reference(s.number);
        if (!stored) return TraceBlock{analogPreamble(1, 0, 0, timeAxis(a, false, length)), {}};
        // A stored reference keeps the scale and time base it was saved with, whatever the
        // settings are now.
        return asSent || !withSamples ? *stored : resampled(*stored, length);
    }
    case Source::Math:
        return mathTrace(e, a, s.number, length, withSamples);
    }
    return std::nullopt;
}

// The trace of a source as the instrument acquired it: made once for the
// settings, the stored references and the length it is asked for, and kept
// for the queries that follow (a long record's preamble and data queries
// are then answered at once). A preamble query of a source whose preamble
// needs no samples takes no samples.
std::optional<TraceBlock> computeTrace(SimEngine& e, const QByteArray& sourceText, int length, bool withSamples) {
    Source s;
    if (parseSource(e, sourceText, &s) != SourceCheck::Ok) {
        return std::nullopt;
    }
    if (!withSamples && s.kind != Source::Math) {
        return makeTrace(e, sourceText, length, false);
    }
    QByteArray key = QByteArray::number(static_cast<int>(e.model())) + '|' + sourceText.trimmed().toUpper() + '|' +
                     QByteArray::number(length) + '|' + QByteArray::number(e.traces().recordLength()) + '|' +
                     QByteArray::number(e.traces().referenceGeneration());
    // Every setting goes into the key, even those that do not shape a trace. An unrelated change
    // costs a new computation, but a setting that starts to matter needs no change here.
    for (const auto& [k, v] : e.settings()) key += '|' + k + '=' + v;
    if (auto kept = e.traces().keptTrace(key)) return kept;
    // Made with samples whatever was asked, so that an entry kept for a math preamble can also
    // serve a data query of the same length.
    auto made = makeTrace(e, sourceText, length, true);
    if (made) e.traces().keepTrace(key, *made);
    return made;
}

// A query of the preamble: the reply of the selected source's field.
void addPreambleQuery(SimEngine& e, const QByteArray& pattern, QByteArray (*reply)(const TracePreamble&)) {
    e.addCommand(pattern, [reply](SimEngine& en, const SimCommand&) -> std::optional<SimReply> {
        const auto trace = computeTrace(en, en.traces().source(), 0, false);
        if (!trace) return std::nullopt;
        return SimReply(reply(trace->preamble));
    });
}

}  // namespace

// --- the trace state -------------------------------------------------------------

SimTraces::SimTraces() {
    // The references as delivered: sines of n kHz at 1 V/div, 1 ms/div.
    Acquisition a;
    // The axis covers 10 ms, which is ten periods of reference 1 and ninety of reference 9.
    const TimeAxis axis = timeAxis(a, false, kDefaultRecordLength);
    for (int n = 1; n <= 9; ++n) {
        const double f = n * 1000.0;
        references_[static_cast<std::size_t>(n)] = analogTrace(
            [f](double t) { return kReferenceAmplitude * std::sin(2 * std::numbers::pi * f * t); },
            analogPreamble(1, 0, 0, axis), axis, false, true);
    }
}

QByteArray SimTraces::source() const {
    std::lock_guard lock(mutex_);
    return source_;
}

void SimTraces::setSource(const QByteArray& source) {
    std::lock_guard lock(mutex_);
    source_ = source.trimmed().toUpper();
}

int SimTraces::recordLength() const {
    std::lock_guard lock(mutex_);
    return recordLength_;
}

// The lower bound of 1 matters because timeAxis divides by the length.
void SimTraces::setRecordLength(int n) {
    std::lock_guard lock(mutex_);
    recordLength_ = std::clamp(n, 1, kMaxRecordLength);
}

std::optional<TraceBlock> SimTraces::reference(int n) const {
    std::lock_guard lock(mutex_);
    if (n < 1 || n > 9) return std::nullopt;
    return references_[static_cast<std::size_t>(n)];
}

// Raising the generation changes the key computeTrace builds, so traces kept before the store are
// no longer found.
void SimTraces::storeReference(int n, const TraceBlock& trace) {
    std::lock_guard lock(mutex_);
    if (n >= 1 && n <= 9) {
        references_[static_cast<std::size_t>(n)] = trace;
        ++referenceGeneration_;
    }
}

int SimTraces::referenceGeneration() const {
    std::lock_guard lock(mutex_);
    return referenceGeneration_;
}

// A hit does not move the entry, so keepTrace drops traces by age and not by last use.
std::optional<TraceBlock> SimTraces::keptTrace(const QByteArray& key) const {
    std::lock_guard lock(mutex_);
    for (const auto& [k, trace] : kept_)
        if (k == key) return trace;
    return std::nullopt;
}

// Traces are computed outside the lock, so two threads may make the same one; replacing an equal
// key keeps it single in the list.
void SimTraces::keepTrace(const QByteArray& key, const TraceBlock& trace) {
    std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
        if (it->first == key) {
            kept_.erase(it);
            break;
        }
    kept_.emplace_front(key, trace);
    while (kept_.size() > kKeptTraces) kept_.pop_back();
}

bool SimTraces::podOnArlenDesign() const {
    std::lock_guard lock(mutex_);
    return podOnArlen_;
}

// --- functions -------------------------------------------------------------------

std::optional<TraceBlock> traceFor(SimEngine& engine, const QByteArray& source, int length) {
    return computeTrace(engine, source, length, true);
}

// The model's own logic channels come first; the other design has two while its pod is switched
// on. With 0, "POD1" is no source.
int podChannels(SimEngine& engine) {
    const int channels = modelProfile(engine.model()).logicChannels;
    if (channels > 0) return channels;
    return isArlenDesign(engine.model()) && engine.traces().podOnArlenDesign() ? 2 : 0;
}

void setPodOnArlenDesign(SimEngine& engine, bool on) {
    {
        // The inner block frees the mutex before the engine is called below.
        std::lock_guard lock(engine.traces().mutex_);
        engine.traces().podOnArlen_ = on;
    }
    // On other models just the flag is kept; installTraceCommands sets the key from it when such a
    // design is installed later.
    if (isArlenDesign(engine.model())) {
        engine.setSetting(":POD1:STAT", on ? "ON" : "OFF");
    }
}

// Stores channel 1 as acquired now, whatever source is selected. The copy has its own preamble and
// samples, so later setting changes do not touch it.
bool saveReferenceTrace(SimEngine& engine, int n) {
    if (n < 1 || n > 9) return false;
    const auto trace = traceFor(engine, "CH1");
    if (!trace) return false;
    engine.traces().storeReference(n, *trace);
    return true;
}

void installTraceCommands(SimEngine& e) {
    // A source the new model lacks gives way to channel 1.
    Source unused;
    // Reference, math and zoom sources are recognised by their settings keys; if those were not
    // installed yet, a valid "RE3" would be replaced by "CH1" here.
    if (parseSource(e, e.traces().source(), &unused) != SourceCheck::Ok) {
        e.traces().setSource("CH1");
    }
    if (isArlenDesign(e.model()) && e.traces().podOnArlenDesign()) {
        e.setSetting(":POD1:STAT", "ON");
    }

    e.addCommand(":TRACe:SOURce", [](SimEngine& en, const SimCommand& c) -> std::optional<SimReply> {
        Source s;
        switch (parseSource(en, c.argument, &s)) {
        case SourceCheck::Ok:
            en.traces().setSource(c.argument);
            break;
        case SourceCheck::NoZoomForm:
            en.addError(kSettingsConflictCode, "SETTINGS CONFLICT");
            break;
        case SourceCheck::Unknown:
            en.addOutOfRange();
            break;
        }
        return std::nullopt;
    });
    e.addCommand(":TRACe:SOURce?", [](SimEngine& en, const SimCommand&) -> std::optional<SimReply> {
        return SimReply(en.traces().source());
    });

    addPreambleQuery(e, ":TRACe:TYPE?", [](const TracePreamble& p) { return p.type; });
    addPreambleQuery(e, ":TRACe:YINCrement?", [](const TracePreamble& p) { return numberText(p.yIncrement); });
    addPreambleQuery(e, ":TRACe:YORigin?", [](const TracePreamble& p) { return numberText(p.yOrigin); });
    addPreambleQuery(e, ":TRACe:YREFerence?", [](const TracePreamble& p) { return QByteArray::number(p.yReference); });
    addPreambleQuery(e, ":TRACe:YRESolution?", [](const TracePreamble& p) { return QByteArray::number(p.yResolution); });
    addPreambleQuery(e, ":TRACe:XINCrement?", [](const TracePreamble& p) { return numberText(p.xIncrement); });
    addPreambleQuery(e, ":TRACe:XORigin?", [](const TracePreamble& p) { return numberText(p.xOrigin); });
    addPreambleQuery(e, ":TRACe:XREFerence?", [](const TracePreamble& p) { return QByteArray::number(p.xReference); });
    addPreambleQuery(e, ":TRACe:YDISplay?", [](const TracePreamble& p) { return numberText(p.yDisplay); });

    e.addCommand(":TRACe:DATA?", [](SimEngine& en, const SimCommand&) -> std::optional<SimReply> {
        // Read once, so that the samples and the name given to blockReply belong together even if
        // the source changes meanwhile.
        const QByteArray source = en.traces().source();
        const auto trace = traceFor(en, source);
        return en.blockReply(trace ? trace->samples : QByteArray(), source);
    });
}

}  // namespace trevio::sim
