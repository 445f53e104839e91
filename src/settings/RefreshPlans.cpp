/*
 * Turns each model's description into the ordered list of steps that show a settings record in the
 * controls of the instrument window. A step names an operation, its controls and a record field
 * but holds no setting value, so one plan serves every refresh of that model. build chooses the
 * blocks by window design, and the add functions append to the same plan in the order in which the
 * steps are to run. Many steps take control and field from the field catalogue by key, and a key
 * it lacks stops the building with an exception. refreshPlan keeps the finished plans for all
 * models.
 */
#include "settings/RefreshPlans.h"

#include <array>
#include <stdexcept>

#include "settings/SettingsFields.h"

namespace trevio {

namespace {

using R = SettingsRecord;
using Op = RefreshOp;
using L = RefreshList;

QString S(const char* s) { return QString::fromLatin1(s); }
QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list) out << S(n);
    return out;
}

// A step on a row of the field catalogue: its record field and its control.
RefreshStep row(Op op, const char* key, L list = L::None) {
    // The catalogue supplies control and field; callers then set what it does not hold, such as
    // variant, control2 or the control groups. A key without a row throws, and since all plans are
    // built together, one wrong key keeps refreshPlan from returning a plan for any model.
    const SettingsField* f = findSettingsField(S(key));
    if (!f) throw std::logic_error(std::string("no settings field ") + key);
    RefreshStep s{op, f->control, QString(), f->field, {}, {}, {}, list};
    return s;
}
// A step on a field the catalogue has no row for in this window (the
// QVFosca window's third and fourth logic channels, the bandwidth boxes
// that only show a flag).
RefreshStep on(Op op, const char* control, FieldRef field, L list = L::None) {
    // Nothing is looked up here, so a misspelt control name is not noticed while the plan is
    // built.
    return {op, S(control), QString(), field, {}, {}, {}, list};
}
// For steps without a record field of their own. The control may stay empty when the operation
// works on a list of controls or on none.
RefreshStep panel(Op op, const char* control = "") { return {op, S(control), QString(), {}, {}, {}, {}}; }

using Plan = std::vector<RefreshStep>;

// The design of a window as far as the refresh goes.
struct Design {
    // build fills this by position from the model description. Three members are plain flags, so a
    // change of order here has to be made there too.
    WindowDesign design;
    bool averageEnabledByType;
    bool keepsTriggerTypeWithoutOne;
    bool fftMode;
};

// Each plan begins with these steps. The frames to show differ by window and come from build;
// variant 1 of the scope mode step stands for a model with FFT mode.
void addPanel(Plan& p, const QStringList& frames, bool fftMode) {
    p.push_back(panel(Op::OutOfRangeImage, "imOutOfRange"));
    p.push_back(panel(Op::Tabs));
    RefreshStep f = panel(Op::ShowFrames);
    f.controls = frames;
    p.push_back(f);
    p.push_back(panel(Op::AutoRefreshPeriod, "txtAutoRefresh"));
    RefreshStep mode = panel(Op::ScopeMode, "opScopeMode");
    mode.variant = fftMode ? 1 : 0;
    p.push_back(mode);
}

// An analog channel: position, volts per division, coupling, probe, the
// check boxes, then its enabling by its own and the sum trace's flag.
void addChannel(Plan& p, int n, const Design& d) {
    // The number names some controls and the letter others: n = 1 gives scCh1YPos but txtVoltDivA.
    // Any n other than 1 is taken as channel B.
    const bool a = n == 1;
    const QString N = QString::number(n);
    const QString X = a ? S("A") : S("B");
    // Returns the key by value, for example ":CHAN1:SCAL". The pointer from constData() holds for
    // the full expression, long enough for row, which copies the text.
    auto key = [&](const char* rest) { return (S(":CHAN") + N + S(rest)).toLatin1(); };
    RefreshStep pos = row(Op::PositionBar, key(":POS").constData());
    // Only the record field of this row is used. The control is replaced by the scroll bar, and
    // the text box showing the value is attached as the second control.
    pos.control = S("scCh") + N + S("YPos");
    pos.control2 = S("txtch") + N + S("YposValue");
    p.push_back(pos);
    p.push_back(row(Op::MarkVolt, key(":SCAL").constData()));
    p.push_back(row(Op::TokenList, key(":COUP").constData(), L::Coupling));
    p.push_back(row(Op::ProbeList, key(":PROB").constData()));
    p.push_back(row(Op::Tick, key(":PROB:AUTO").constData()));
    p.push_back(row(Op::Tick, key(":POL").constData()));
    // Channel 1's flag shows in its own box and in the visible box beside
    // X/Y and ADD (not in the QVFosca window, whose per-channel boxes are
    // the visible ones); channel 2's only in its own.
    const FieldRef bw = a ? FieldRef(&R::boSignal_A_BWLimit) : FieldRef(&R::boSignal_B_BWLimit);
    p.push_back(on(Op::Tick, a ? "ckCHABWLim" : "ckCHBBWLim", bw));
    if (a && d.design != WindowDesign::Fosca) p.push_back(on(Op::Tick, "ckCHBWLim", bw));
    QStringList group = {S("txtVoltDiv") + X, S("ckCh") + X + S("Inv"), S("cbCh") + X + S("Coupling"),
                         S("ckProbeAuto") + X, S("cbProbe") + X, S("lbch") + N + S("YposInfo"),
                         S("txtch") + N + S("YposValue"), S("scCh") + N + S("YPos")};
    // The offset box and the two impedance options have to join the group before it is copied into
    // the enabling step below; added later, they would not be enabled or disabled with the
    // channel.
    if (d.design == WindowDesign::Fosca) {
        p.push_back(row(Op::Impedance, key(":IMP").constData()));
        p.push_back(row(Op::MarkVolt, key(":OFFS").constData()));
        group << S("txtCH") + X + S("Offset") << S("opCH") + X + S("IMP(0)") << S("opCH") + X + S("IMP(1)");
    }
    // Comes after the value steps of the channel. The row of :STAT supplies the channel's own
    // flag, and controls lists everything that follows it.
    RefreshStep en = row(Op::ChannelEnabling, key(":STAT").constData());
    en.controls = group;
    p.push_back(en);
}

// The fields of one logic channel, by trace letter.
struct LogicFields {
    // The rows of kLogic fill this by position, so the member order must match them. The levels
    // array holds user levels 1 to 3 at indexes 0 to 2.
    double R::*pos;
    QString R::*height;
    QString R::*threshold;
    double R::*probe;
    bool R::*probeAuto;
    bool R::*view;
    std::array<double R::*, 3> levels;
};

// Index 0 is trace C and index 3 is trace F. The index is not checked, so a model's logicChannels
// must not exceed four.
const LogicFields kLogic[4] = {
    {&R::dSignal_C_YPos, &R::sSignal_C_Height, &R::sSignal_C_Threshold, &R::dSignal_C_Probe,
     &R::boSignal_C_ProbeAuto, &R::boViewSignal_C,
     {&R::dSignal_C_Thres_Lev_1, &R::dSignal_C_Thres_Lev_2, &R::dSignal_C_Thres_Lev_3}},
    {&R::dSignal_D_YPos, &R::sSignal_D_Height, &R::sSignal_D_Threshold, &R::dSignal_D_Probe,
     &R::boSignal_D_ProbeAuto, &R::boViewSignal_D,
     {&R::dSignal_D_Thres_Lev_1, &R::dSignal_D_Thres_Lev_2, &R::dSignal_D_Thres_Lev_3}},
    {&R::dSignal_E_YPos, &R::sSignal_E_Height, &R::sSignal_E_Threshold, &R::dSignal_E_Probe,
     &R::boSignal_E_ProbeAuto, &R::boViewSignal_E,
     {&R::dSignal_E_Thres_Lev_1, &R::dSignal_E_Thres_Lev_2, &R::dSignal_E_Thres_Lev_3}},
    {&R::dSignal_F_YPos, &R::sSignal_F_Height, &R::sSignal_F_Threshold, &R::dSignal_F_Probe,
     &R::boSignal_F_ProbeAuto, &R::boViewSignal_F,
     {&R::dSignal_F_Thres_Lev_1, &R::dSignal_F_Thres_Lev_2, &R::dSignal_F_Thres_Lev_3}},
};

// Logic channel i (0 = C, control number 3): position, size, threshold,
// probe, probe-auto, the enabling, then the three user levels.
void addLogicChannel(Plan& p, int i, const Design& d) {
    // For i = 1 the number is 4 and the letter D, giving scCh4YPos, cbCH4Size and ckChDOn. The
    // names mix Ch, CH and ch, and each must be spelt exactly as its control.
    const LogicFields& f = kLogic[i];
    const QString n = QString::number(i + 3);
    const QString letter = QString(QChar('C' + i));
    auto name = [&](const char* a, const char* b = "") { return S(a) + n + S(b); };
    // The steps are written out from kLogic instead of the catalogue, so the same code serves all
    // four traces, including the two without a catalogue row in the QVFosca window.
    RefreshStep pos{Op::PositionBar, name("scCh", "YPos"), name("txtch", "YposValue"), f.pos, {}, {}, {}};
    p.push_back(pos);
    p.push_back({Op::TokenList, name("cbCH", "Size"), QString(), f.height, {}, {}, {}, L::LogicSize});
    p.push_back({Op::TokenList, name("cbCH", "Threshold"), QString(), f.threshold, {}, {}, {}, L::LogicThreshold});
    p.push_back({Op::ProbeList, name("cbCH", "Probe"), QString(), f.probe, {}, {}, {}});
    p.push_back({Op::Tick, name("ckProbeCH", "Auto"), QString(), f.probeAuto, {}, {}, {}});
    RefreshStep en{Op::LogicEnabling, S("ckCh") + letter + S("On"), QString(), f.view, {}, {}, {}};
    // The threshold box is left out of this list because the QVFosca window treats it differently
    // for the first logic channel than for the others.
    const QStringList rest = {name("cbCH", "Size"), name("cbCH", "Probe"), name("ckProbeCH", "Auto"),
                              name("txtch", "YposValue"), name("scCh", "YPos")};
    // Outside the QVFosca window all seven controls go into controls, the group that follows the
    // channel's state, and controls2 stays empty.
    if (d.design != WindowDesign::Fosca) {
        en.controls = {name("cbCH", "Size"), name("cbCH", "Threshold"), name("ckProbeCH", "Auto"),
                       name("cbCH", "Probe"), name("lbch", "YposInfo"), name("txtch", "YposValue"),
                       name("scCh", "YPos")};
    } else if (i == 0) {
        // Only the first logic channel's threshold follows its state.
        en.controls = {name("cbCH", "Threshold")};
        // The other five controls go into the second list, which keeps them apart from the group
        // that follows the state.
        en.controls2 = rest;
    } else {
        // For channels D to F controls stays empty. With i = 1 the second list is ckChDOn,
        // cbCH4Threshold and then the five common controls, so even the channel's own check box is
        // in it.
        en.controls2 = QStringList{en.control, name("cbCH", "Threshold")} + rest;
    }
    p.push_back(en);
    // Names count from 1 and the array from 0: for trace C, k = 0 gives txtCH3LogicThreholdU1 with
    // level 1. The control names are spelt this way, so the text must not be altered here alone.
    for (int k = 0; k < 3; ++k)
        p.push_back({Op::MarkVolt, name("txtCH", "LogicThreholdU") + QString::number(k + 1), QString(), f.levels[k],
                     {}, {}, {}});
}

void addXyAndSum(Plan& p) {
    p.push_back(row(Op::Tick, ":DISP:FORM"));
    p.push_back(row(Op::Tick, ":ADD:STAT"));
}

// Time bases, zoom, delay, trigger mode and the edge trigger.
void addTimebase(Plan& p, bool zoom, const char* delayKey) {
    // The QVArlen_2 design passes false for zoom and gets no step that touches a zoom control.
    p.push_back(row(Op::TimeDivList, ":hor:main:scal"));
    p.push_back(row(Op::TimeDivList, ":hor:b:scal"));
    p.push_back(row(Op::TokenList, ":hor:b:stat", L::ZoomState));
    // This operation reads no field of its own, so variant tells the groups apart: 1 marks the
    // boxes of time base B, while the zoom group below keeps the default.
    RefreshStep b = panel(Op::EnableByMode);
    b.controls = names({"cbTimeDivB", "cbTimeBState"});
    b.variant = 1;
    p.push_back(b);
    if (zoom) {
        p.push_back(row(Op::TokenList, ":hor:zoom:stat", L::ZoomState));
        // The position is a time, written as the write reads it back.
        p.push_back(row(Op::TimeText, ":hor:zoom:pos"));
        // Variant 1 sets the zoom scale apart from the two time-base lists, which use the same
        // operation.
        RefreshStep scale = row(Op::TimeDivList, ":hor:zoom:scal");
        scale.variant = 1;
        p.push_back(scale);
        RefreshStep z = panel(Op::EnableByMode);
        z.controls = names({"txtZoomPos", "cbZoomScale", "cbZoom"});
        p.push_back(z);
    }
    // The caller decides which delay this box shows: ":HOR:DEL:TIME" for the windows with zoom,
    // ":HOR:B:DEL:TIME" for the QVArlen_2 design.
    p.push_back(row(Op::MarkTime, delayKey));
    p.push_back(row(Op::TokenList, ":TRIG:A:MODE", L::TriggerMode));
    p.push_back(panel(Op::ResetButton, "cbReset"));
    p.push_back(row(Op::MarkVolt, ":TRIG:A:EDGE:LEV"));
    p.push_back(row(Op::TriggerSourceList, ":TRIG:A:EDGE:SOUR"));
    p.push_back(row(Op::TokenList, ":TRIG:A:EDGE:SLOP", L::TriggerSlope));
    p.push_back(row(Op::TokenList, ":TRIG:A:EDGE:COUP", L::TriggerCoupling));
    p.push_back(row(Op::EdgeFilter, ":TRIG:A:EDGE:FILT"));
}

void addVideo(Plan& p) {
    p.push_back(row(Op::TokenList, ":TRIG:A:VID:SOUR", L::VideoSource));
    p.push_back(row(Op::TokenList, ":TRIG:A:VID:STAN", L::VideoStandard));
    p.push_back(row(Op::VideoFieldList, ":TRIG:A:VID:FIELD"));
    p.push_back(row(Op::TokenList, ":TRIG:A:VID:POL", L::VideoPolarity));
    p.push_back(row(Op::MarkLine, ":TRIG:A:VID:LINE"));
}

// The logic trigger: function, condition, the pattern over its controls.
QStringList addLogicTrigger(Plan& p, const Design& d) {
    // Besides adding its steps, this returns the names of all logic trigger controls. The caller
    // needs them for addTriggerType, so this has to run first.
    p.push_back(row(Op::TokenList, ":TRIG:A:LOG:FUNC", L::LogicFunction));
    p.push_back(row(Op::LogicWhenList, ":TRIG:A:LOG:WHEN"));
    RefreshStep pattern = row(Op::LogicPattern, ":TRIG:A:LOG:SOUR");
    QStringList group = names({"cbTriggerLogicFunction", "cbTriggerLogicWhen"});
    // Here the pattern spreads over four boxes, indexes 0 to 3, and the single control from the
    // catalogue row is cleared. In the other windows the boxes start at index 1, and the options
    // opTrgLogCh(0) and opTrgLogCh(1) join the group.
    if (d.design == WindowDesign::Fosca) {
        pattern.control.clear();
        pattern.controls = names({"cbTrgLogCh(0)", "cbTrgLogCh(1)", "cbTrgLogCh(2)", "cbTrgLogCh(3)"});
    } else {
        pattern.controls = names({"cbTrgLogCh(1)", "cbTrgLogCh(2)", "cbTrgLogCh(3)"});
        group << S("opTrgLogCh(0)") << S("opTrgLogCh(1)");
    }
    // The pattern boxes belong to the group as well, so they are enabled together with the
    // function and condition lists.
    group << pattern.controls;
    p.push_back(pattern);
    return group;
}

// Hands over three groups, one for each trigger type: edge in controls, video in controls2, logic
// in controls3. The last is empty in a window without logic trigger controls. noType says what
// happens to the type option when neither edge nor video is on.
void addTriggerType(Plan& p, const QStringList& logicGroup, NoTriggerType none) {
    RefreshStep t = panel(Op::TriggerType, "opTriggermode");
    t.controls = names({"cbTriggerSource", "cbTriggerSlope", "cbTriggerCoupling", "txtTriggerLevel",
                        "opTriggerEdgeFilter(0)", "opTriggerEdgeFilter(1)", "opTriggerEdgeFilter(2)"});
    t.controls2 = names({"cbTriggerVideoSource", "cbTriggerVideoField", "cbTriggerVideoStandard",
                         "cbTriggerVideoPolarity", "txtTriggerVideoLine"});
    t.controls3 = logicGroup;
    t.noType = none;
    p.push_back(t);
}

void addIntensities(Plan& p) {
    p.push_back(row(Op::IntensityBar, ":DISP:TEXT:INT"));
    p.push_back(row(Op::IntensityBar, ":DISP:TRAC:INT"));
    p.push_back(row(Op::IntensityBar, ":DISP:TRAC:ZOOM:INT"));
}

// Display, acquisition and the math traces.
void addDisplayToMath(Plan& p, const Design& d) {
    // Used by the three designs that have acquisition and math; the QVArlen_2 design adds its few
    // display steps in build.
    p.push_back(row(Op::TokenList, ":DISP:STYL", L::DisplayStyle));
    p.push_back(row(Op::Tick, ":DISP:TEXT:STAT"));
    addIntensities(p);
    p.push_back(row(Op::Tick, ":TRAC:POINT"));
    p.push_back(row(Op::TokenList, ":ACQ:TYPE", L::AcquireType));
    p.push_back(row(Op::AverageList, ":ACQ:AVER:COUN"));
    // The step has no field, so variant carries the model's rule: 1 when the acquisition type
    // decides whether the average box is enabled, 0 otherwise.
    RefreshStep avg = panel(Op::EnableAverage, "cbAcquireAverage");
    avg.variant = d.averageEnabledByType ? 1 : 0;
    p.push_back(avg);
    p.push_back(row(Op::Tick, ":ACQ:PEAK"));
    RefreshStep random = row(Op::Tick, ":ACQ:REAL");
    random.variant = 1;  // "Random Auto" shows real-time sampling off
    p.push_back(random);
    // Expressions count from 1, the check boxes from 0: k = 1 pairs ckMathOn(0) with
    // ":MATH:EXPR1". MathOn has no field, so variant carries the expression number.
    for (int k = 1; k <= 5; ++k) {
        RefreshStep onBox = panel(Op::MathOn);
        onBox.control = QStringLiteral("ckMathOn(%1)").arg(k - 1);
        onBox.variant = k;
        p.push_back(onBox);
        p.push_back(row(Op::MarkExpression, QByteArray(":MATH:EXPR" + QByteArray::number(k)).constData()));
    }
}

// The design selects the blocks, while the description's capabilities set the number of logic
// channels and the FFT variant. The append order is the refresh order, so moving a call moves its
// steps.
Plan build(ModelId id) {
    const ModelDescription& m = model(id);
    const Design d{m.design, m.averageEnabledByType, m.keepsTriggerTypeWithoutOne, m.caps.fftMode};
    Plan p;
    switch (d.design) {
    case WindowDesign::Darvo:
    case WindowDesign::Fosca:
    case WindowDesign::Borla: {
        // Of the three designs sharing this branch, Borla is the one without logic probe frames
        // and logic trigger.
        const bool logic = d.design != WindowDesign::Borla;
        QStringList frames = names({"frmChA", "frmChB"});
        if (logic) frames << S("frmChC") << S("frmChD");
        if (d.design == WindowDesign::Fosca) frames << S("frmChE") << S("frmChF");
        frames << names({"frmChAB", "frmTimeBaseA", "frmTimeBaseB", "frmTriggerEdge", "frmTriggerVideo"});
        if (logic) frames << S("frmTriggerLogic");
        frames << names({"frmTriggerMode", "frmScopeMode", "frmDisplay", "frmAcquire", "frmZoom"});
        addPanel(p, frames, d.fftMode);
        addChannel(p, 1, d);
        addChannel(p, 2, d);
        // A count of 0 adds nothing. The index goes straight into kLogic.
        for (int i = 0; i < m.caps.logicChannels; ++i) addLogicChannel(p, i, d);
        addXyAndSum(p);
        addTimebase(p, true, ":HOR:DEL:TIME");
        addVideo(p);
        // Stays empty for the Borla design, which leaves the logic group of the trigger type step
        // empty too.
        QStringList logicGroup;
        if (logic) logicGroup = addLogicTrigger(p, d);
        // Without a logic trigger the first window leaves the trigger type
        // alone when neither edge nor video is on; the later one clears it.
        const NoTriggerType none = logic ? NoTriggerType::Logic
                                         : (d.keepsTriggerTypeWithoutOne ? NoTriggerType::Keep : NoTriggerType::Clear);
        addTriggerType(p, logicGroup, none);
        addDisplayToMath(p, d);
        break;
    }
    // This plan has no zoom, logic, acquisition or math steps. It adds trigger B, the magnifier,
    // the horizontal position and the hold-off, the settings that arlenHorizontal queries in the
    // readback.
    case WindowDesign::Arlen:
        addPanel(p,
                 names({"frmChA", "frmChB", "frmChAB", "frmTimeBaseA", "frmTimeBaseB", "frmTriggerEdge",
                        "frmTriggerVideo", "frmTriggerMode", "frmScopeMode", "frmDisplay"}),
                 d.fftMode);
        addChannel(p, 1, d);
        addChannel(p, 2, d);
        addXyAndSum(p);
        addTimebase(p, false, ":HOR:B:DEL:TIME");
        addVideo(p);
        // The hidden logic option stands for "neither".
        addTriggerType(p, {}, NoTriggerType::Logic);
        p.push_back(row(Op::Tick, ":TRIG:B:STAT"));
        p.push_back(row(Op::MarkVolt, ":TRIG:B:LEV"));
        p.push_back(row(Op::TokenList, ":TRIG:B:SLOP", L::TriggerBSlope));
        p.push_back(row(Op::Tick, ":HOR:MAGN"));
        {
            // row sets no pattern, so the number format for the position text is given here.
            RefreshStep pos = row(Op::PatternText, ":HOR:POS");
            pos.pattern = S("0.00");
            p.push_back(pos);
        }
        p.push_back(row(Op::HoldOffBar, ":HOR:MAIN:HOLD"));
        p.push_back(row(Op::Tick, ":DISP:TEXT:STAT"));
        addIntensities(p);
        break;
    }
    return p;
}

}  // namespace

// The reference stays valid until the program ends. The index is not checked, so id must be one of
// the values in kAllModels.
const std::vector<RefreshStep>& refreshPlan(ModelId id) {
    // All plans are built in one go on the first call. If build throws, the table counts as not
    // initialised, the exception reaches the caller, and the next call tries again.
    static const std::array<Plan, std::size(kAllModels)> plans = [] {
        std::array<Plan, std::size(kAllModels)> a;
        // Each plan is stored under its model's numeric value, so the order of kAllModels does not
        // matter, but each value must be below the number of models.
        for (ModelId m : kAllModels) a[static_cast<std::size_t>(m)] = build(m);
        return a;
    }();
    return plans[static_cast<std::size_t>(id)];
}

}  // namespace trevio
