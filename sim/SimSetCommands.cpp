#include "SimSetCommands.h"

#include <cmath>

#include "SimEngine.h"
#include "SimModels.h"
#include "SimSettings.h"

namespace trevio::sim {

namespace {

// The fastest time per division: 2 ns in the QVFosca and the QVElsin_2,
// 5 ns in the others; the slowest is 50 s in every model.
double fastestTimeDiv(ModelTag m) {
    return m == ModelTag::QVFosca || m == ModelTag::QVElsin_2 ? 2e-9 : 5e-9;
}
constexpr double kSlowestTimeDiv = 50;
// Ten divisions of the slowest time base either way.
constexpr double kTimeOffset = 10 * kSlowestTimeDiv;

struct RangeRow {
    const char* key;
    double min;
    double max;
    ValueKind kind;
};

// The numbers of every model; the time bases take the model's own range.
const RangeRow kRanges[] = {
    {":HOR:ZOOM:POS", -kTimeOffset, kTimeOffset, ValueKind::Number},
    {":HOR:DEL:TIME", -kTimeOffset, kTimeOffset, ValueKind::Number},
    {":HOR:B:DEL:TIME", -kTimeOffset, kTimeOffset, ValueKind::Number},
    {":HOR:POS", -10, 10, ValueKind::Number},         // divisions
    {":HOR:MAIN:HOLD", 0, 100, ValueKind::Number},    // percent
    {":TRIG:A:EDGE:LEV", -200, 200, ValueKind::Number},
    {":TRIG:B:LEV", -200, 200, ValueKind::Number},
    {":TRIG:A:VID:LINE", 1, 625, ValueKind::Whole},
    {":CHAN#:SCAL", 1e-3, 200, ValueKind::Number},    // volts per division
    {":CHAN#:POS", -12, 12, ValueKind::Number},       // divisions
    {":CHAN#:PROB", 1e-3, 1, ValueKind::Number},      // 1 / probe factor
    {":CHAN#:OFFS", -20, 20, ValueKind::Number},
    {":LOG#:POS", -12, 12, ValueKind::Number},
    {":LOG#:PROB", 1e-3, 1, ValueKind::Number},
    {":LOG#:THR:UDL#", -20, 20, ValueKind::Number},
    {":DISP:TEXT:INT", 0, 100, ValueKind::Number},    // percent
    {":DISP:TRAC:INT", 0, 100, ValueKind::Number},
    {":DISP:TRAC:ZOOM:INT", 0, 100, ValueKind::Number},
};

bool within(double v, double min, double max) {
    // A little slack for numbers that went through a unit conversion.
    return v >= min - std::abs(min) * 1e-9 && v <= max + std::abs(max) * 1e-9;
}

}  // namespace

ValueRule valueRule(ModelTag model, const QByteArray& keyTemplate) {
    ValueRule r;
    r.tokens = acceptedTokens(model, keyTemplate);
    if (!r.tokens.isEmpty()) {
        r.kind = ValueKind::Token;
        return r;
    }
    if (keyTemplate == ":HOR:MAIN:SCAL" || keyTemplate == ":HOR:B:SCAL" || keyTemplate == ":HOR:ZOOM:SCAL") {
        r.kind = ValueKind::Number;
        r.min = fastestTimeDiv(model);
        r.max = kSlowestTimeDiv;
        return r;
    }
    for (const RangeRow& row : kRanges) {
        if (keyTemplate == row.key) {
            r.kind = row.kind;
            r.min = row.min;
            r.max = row.max;
            return r;
        }
    }
    if (keyTemplate == ":TRIG:A:LOG:SOUR") {
        // One level per input: the two channels and two logic channels, or
        // the QVFosca's four logic channels.
        r.kind = ValueKind::Pattern;
        r.patternLength = 4;
        return r;
    }
    if (keyTemplate == ":MATH:EXPR#") {
        r.kind = ValueKind::Text;
        return r;
    }
    // A setting without a rule takes no value at all.
    r.kind = ValueKind::Token;
    return r;
}

std::optional<QByteArray> acceptedValue(ModelTag model, const QByteArray& keyTemplate, const QByteArray& argument) {
    const QByteArray a = argument.trimmed();
    if (a.isEmpty()) return std::nullopt;
    const ValueRule r = valueRule(model, keyTemplate);
    switch (r.kind) {
    case ValueKind::Token: {
        const QByteArray upper = a.toUpper();
        if (r.tokens.contains(upper)) return upper;
        return std::nullopt;
    }
    case ValueKind::Number:
    case ValueKind::Whole: {
        bool ok = false;
        const double v = a.toDouble(&ok);
        if (!ok || !std::isfinite(v) || !within(v, r.min, r.max)) return std::nullopt;
        if (r.kind == ValueKind::Whole && std::floor(v) != v) return std::nullopt;
        return a;
    }
    case ValueKind::Pattern: {
        const QByteArray upper = a.toUpper();
        if (upper.size() != r.patternLength + 2 || !upper.startsWith('"') || !upper.endsWith('"')) {
            return std::nullopt;
        }
        for (qsizetype i = 1; i <= r.patternLength; ++i) {
            if (upper[i] != 'H' && upper[i] != 'L' && upper[i] != 'X') return std::nullopt;
        }
        return upper;
    }
    case ValueKind::Text:
        return a;
    }
    return std::nullopt;
}

QByteArray settingKey(const QByteArray& keyTemplate, const std::vector<int>& suffixes) {
    QByteArray k = keyTemplate;
    for (int s : suffixes) {
        const qsizetype i = k.indexOf('#');
        if (i < 0) break;
        k.replace(i, 1, QByteArray::number(s));
    }
    return k;
}

void applySetCommand(SimEngine& engine, const QByteArray& keyTemplate, const SimCommand& command) {
    const QByteArray key = settingKey(keyTemplate, command.suffixes);
    const bool known = engine.settings().count(key) > 0;
    const std::optional<QByteArray> value =
        known ? acceptedValue(engine.model(), keyTemplate, command.argument) : std::nullopt;
    if (value) {
        engine.setSetting(key, *value);
    } else {
        engine.addOutOfRange();
    }
}

void installSetCommandSpellings(SimEngine& engine) {
    const int logicChannels = modelProfile(engine.model()).logicChannels;
    if (logicChannels > 0) {
        // All logic channels sit on the one pod: each channel's state is the
        // pod's.
        const auto onPod = [logicChannels](const SimCommand& c) {
            return c.suffix() >= 1 && c.suffix() <= logicChannels;
        };
        engine.addCommand(":LOGic#:STATe", [onPod](SimEngine& e, const SimCommand& c) -> std::optional<SimReply> {
            if (!onPod(c)) {
                e.addOutOfRange();
                return std::nullopt;
            }
            SimCommand pod = c;
            pod.suffixes = {1};
            applySetCommand(e, ":POD#:STAT", pod);
            return std::nullopt;
        });
        engine.addCommand(":LOGic#:STATe?", [onPod](SimEngine& e, const SimCommand& c) -> std::optional<SimReply> {
            if (!onPod(c)) return std::nullopt;
            return SimReply(e.setting(":POD1:STAT"));
        });
    }
    if (engine.settings().count(":TRAC:POIN") > 0) {
        engine.addCommand(":TRACe:POINT", [](SimEngine& e, const SimCommand& c) -> std::optional<SimReply> {
            applySetCommand(e, ":TRAC:POIN", c);
            return std::nullopt;
        });
        engine.addCommand(":TRACe:POINT?", [](SimEngine& e, const SimCommand&) -> std::optional<SimReply> {
            return SimReply(e.setting(":TRAC:POIN"));
        });
    }
}

}  // namespace trevio::sim
