#include "settings/WritePlans.h"

#include <array>
#include <optional>
#include <stdexcept>

namespace trevio {

namespace {

const SettingsField* row(const char* key) {
    const SettingsField* f = findSettingsField(QString::fromLatin1(key));
    if (!f) throw std::logic_error(std::string("no settings field ") + key);
    return f;
}

void add(WritePlan& p, const char* key, const char* control = nullptr) {
    p.steps.push_back({row(key), control ? QString::fromLatin1(control) : QString(), {}, std::nullopt, {}});
}

// A channel's rows; with its bandwidth, impedance and offset after them
// where the model sets those per channel.
void addChannel(WritePlan& p, int n, bool perChannelInputs = false) {
    const QByteArray c = ":CHAN" + QByteArray::number(n);
    for (const char* rest : {":SCAL", ":POS", ":COUP", ":POL", ":PROB", ":PROB:AUTO"})
        add(p, QByteArray(c + rest).constData());
    if (perChannelInputs)
        for (const char* rest : {":BWL", ":IMP", ":OFFS"}) add(p, QByteArray(c + rest).constData());
}

void addLogic(WritePlan& p, int n, bool thirdLevel) {
    const QByteArray c = ":LOG" + QByteArray::number(n);
    for (const char* rest : {":Pos", ":PROB", ":PROB:AUTO", ":SIZE", ":THR", ":THR:UDL1", ":THR:UDL2"})
        add(p, QByteArray(c + rest).constData());
    if (thirdLevel) add(p, QByteArray(c + ":THR:UDL3").constData());
}

// Display format, trigger, display, acquisition, sum trace and the five
// math expressions sent twice: the end of every plan with a logic trigger.
void addTriggerToMath(WritePlan& p) {
    for (const char* k : {":DISP:FORM", ":HOR:DEL:TIME", ":TRIG:A:TYPE", ":TRIG:A:MODE", ":TRIG:A:EDGE:SOUR",
                          ":TRIG:A:EDGE:SLOP", ":TRIG:A:EDGE:COUP", ":TRIG:A:EDGE:LEV", ":TRIG:A:EDGE:FILT",
                          ":TRIG:A:VID:SOUR", ":TRIG:A:VID:FIELD", ":TRIG:A:VID:STAN", ":TRIG:A:VID:POL",
                          ":TRIG:A:VID:LINE", ":TRIG:A:LOG:FUNC", ":TRIG:A:LOG:WHEN", ":TRIG:A:LOG:SOUR",
                          ":DISP:STYL", ":DISP:TEXT:STAT", ":DISP:TEXT:INT", ":DISP:TRAC:INT",
                          ":DISP:TRAC:ZOOM:INT", ":TRAC:POINT", ":ACQ:AVER:COUN", ":ACQ:PEAK", ":ACQ:REAL",
                          ":ACQ:TYPE", ":ADD:STAT"})
        add(p, k);
    for (int round = 0; round < 2; ++round)
        for (const char* k : {":MATH:EXPR1", ":MATH:EXPR2", ":MATH:EXPR3", ":MATH:EXPR4", ":MATH:EXPR5"}) add(p, k);
}

// The reference design: mode, time bases and zoom, channel and pod states,
// the one bandwidth box beside XY and ADD, both channels, both logic
// channels, then display format to the math expressions.
WritePlan darvo(ModelId m, bool fft) {
    WritePlan p{m, true, fft ? 3 : -1, false, false, false, true, false, true, {}};
    for (const char* k : {":INST:SEL", ":hor:main:scal", ":hor:b:scal", ":hor:b:stat", ":hor:zoom:pos",
                          ":hor:zoom:scal", ":hor:zoom:stat", ":CHAN1:STAT", ":CHAN2:STAT", ":LOG1:STAT"})
        add(p, k);
    add(p, ":CHAN1:BWL", "ckCHBWLim");
    addChannel(p, 1);
    addChannel(p, 2);
    addLogic(p, 1, true);
    addLogic(p, 2, true);
    addTriggerToMath(p);
    return p;
}

// The QVFosca window: the pod state from all four "On" boxes, bandwidth,
// impedance and offset per channel, logic channel 1 alone without its third
// level, and the pattern from the four level boxes.
WritePlan fosca() {
    WritePlan p{ModelId::QVFosca, true, 3, true, false, false, true, false, true, {}};
    for (const char* k : {":INST:SEL", ":hor:main:scal", ":hor:b:scal", ":hor:b:stat", ":hor:zoom:pos",
                          ":hor:zoom:scal", ":hor:zoom:stat", ":CHAN1:STAT", ":CHAN2:STAT"})
        add(p, k);
    p.steps.push_back({row(":LOG1:STAT"), QString(),
                       {QStringLiteral("ckChDOn"), QStringLiteral("ckChEOn"), QStringLiteral("ckChFOn")}, std::nullopt,
                       {}});
    addChannel(p, 1, true);
    addChannel(p, 2, true);
    addLogic(p, 1, false);
    addTriggerToMath(p);
    for (WriteStep& s : p.steps) {
        if (s.field->rule == WriteRule::LogicPattern) {
            s.rule = WriteRule::LevelPattern;
            s.controls = {QStringLiteral("cbTrgLogCh(0)"), QStringLiteral("cbTrgLogCh(1)"),
                          QStringLiteral("cbTrgLogCh(2)"), QStringLiteral("cbTrgLogCh(3)")};
        }
    }
    return p;
}

// The QVArlen_2 design: no zoom, no logic probe, no logic trigger, no
// acquisition, trace points, display style or maths; the trigger delay is
// time base B's, then trigger B, magnifier, position and hold-off.
WritePlan arlen(ModelId m) {
    WritePlan p{m, true, 3, false, false, false, true, false, true, {}};
    for (const char* k : {":INST:SEL", ":hor:main:scal", ":hor:b:scal", ":hor:b:stat", ":CHAN1:STAT", ":CHAN2:STAT"})
        add(p, k);
    add(p, ":CHAN1:BWL", "ckCHBWLim");
    addChannel(p, 1);
    addChannel(p, 2);
    for (const char* k : {":DISP:FORM", ":HOR:B:DEL:TIME", ":TRIG:A:TYPE", ":TRIG:A:MODE", ":TRIG:A:EDGE:SOUR",
                          ":TRIG:A:EDGE:SLOP", ":TRIG:A:EDGE:COUP", ":TRIG:A:EDGE:LEV", ":TRIG:A:EDGE:FILT",
                          ":TRIG:A:VID:SOUR", ":TRIG:A:VID:FIELD", ":TRIG:A:VID:STAN", ":TRIG:A:VID:POL",
                          ":TRIG:A:VID:LINE", ":HOR:MAGN", ":TRIG:B:SLOP", ":TRIG:B:LEV", ":TRIG:B:STAT", ":HOR:POS",
                          ":HOR:MAIN:HOLD", ":DISP:TEXT:STAT", ":DISP:TEXT:INT", ":DISP:TRAC:INT",
                          ":DISP:TRAC:ZOOM:INT", ":ADD:STAT"})
        add(p, k);
    return p;
}

// The two windows without logic probe and logic trigger: the reference rows
// without the pod state, the logic channels and the logic trigger. The
// QVBorla window sends no error-list query of its own and the math
// expressions once; its trigger-type options only switch the trigger
// controls, and it reads two settings back under its own spelling.
WritePlan borla(ModelId m) {
    const bool original = m == ModelId::QVBorla;
    WritePlan p{m, !original, original ? -1 : 3, false, original, true, original, original, !original, {}};
    for (const char* k : {":INST:SEL", ":hor:main:scal", ":hor:b:scal", ":hor:b:stat", ":hor:zoom:pos",
                          ":hor:zoom:scal", ":hor:zoom:stat", ":CHAN1:STAT", ":CHAN2:STAT"})
        add(p, k);
    p.modeOptionsWriteOnClick = original;
    add(p, ":CHAN1:BWL", "ckCHBWLim");
    addChannel(p, 1);
    addChannel(p, 2);
    for (const char* k : {":DISP:FORM", ":HOR:DEL:TIME", ":TRIG:A:TYPE", ":TRIG:A:MODE", ":TRIG:A:EDGE:SOUR",
                          ":TRIG:A:EDGE:SLOP", ":TRIG:A:EDGE:COUP", ":TRIG:A:EDGE:LEV", ":TRIG:A:EDGE:FILT",
                          ":TRIG:A:VID:SOUR", ":TRIG:A:VID:FIELD", ":TRIG:A:VID:STAN", ":TRIG:A:VID:POL",
                          ":TRIG:A:VID:LINE", ":DISP:STYL", ":DISP:TEXT:STAT", ":DISP:TEXT:INT", ":DISP:TRAC:INT",
                          ":DISP:TRAC:ZOOM:INT", ":TRAC:POINT", ":ACQ:AVER:COUN", ":ACQ:PEAK", ":ACQ:REAL",
                          ":ACQ:TYPE", ":ADD:STAT"})
        add(p, k);
    for (int round = 0; round < (original ? 1 : 2); ++round)
        for (const char* k : {":MATH:EXPR1", ":MATH:EXPR2", ":MATH:EXPR3", ":MATH:EXPR4", ":MATH:EXPR5"}) add(p, k);
    if (original) {
        for (WriteStep& s : p.steps) {
            if (s.field->key == QLatin1String(":DISP:TEXT:STAT")) s.query = QStringLiteral(":DISP:TEXT:STATE?");
            if (s.field->key == QLatin1String(":ACQ:AVER:COUN")) s.query = QStringLiteral(":ACQ:AVER:COUNT?");
        }
    }
    return p;
}

}  // namespace

const WritePlan* writePlan(ModelId model) {
    static const std::array<std::optional<WritePlan>, 8> plans = [] {
        std::array<std::optional<WritePlan>, 8> a;
        a[static_cast<std::size_t>(ModelId::QVDarvo)] = darvo(ModelId::QVDarvo, false);
        a[static_cast<std::size_t>(ModelId::QVDarvo_2)] = darvo(ModelId::QVDarvo_2, true);
        a[static_cast<std::size_t>(ModelId::QVFosca)] = fosca();
        a[static_cast<std::size_t>(ModelId::QVBorla_2)] = borla(ModelId::QVBorla_2);
        a[static_cast<std::size_t>(ModelId::QVBorla)] = borla(ModelId::QVBorla);
        for (ModelId m : {ModelId::QVArlen_2, ModelId::QVCendo_2, ModelId::QVElsin_2})
            a[static_cast<std::size_t>(m)] = arlen(m);
        return a;
    }();
    const auto& p = plans[static_cast<std::size_t>(model)];
    return p ? &*p : nullptr;
}

}  // namespace trevio
