/*
 * Builds the ordered list of queries that a settings readback works through for each model and
 * hands it out by model. Small helpers turn a query text and a member pointer of SettingsRecord
 * into one entry, block functions group entries by subject, and darvo, fosca, borla and arlen join
 * the blocks in sending order. The finished profiles sit in one constant table that is built at
 * the first request. markUnread walks the same profiles, so a field added to a sequence under a
 * value-holding rule is marked there without further work.
 */
#include "settings/ReadbackTables.h"

#include <array>

namespace trevio {

namespace {

using R = SettingsRecord;
using Seq = std::vector<ReadbackQuery>;

// The entry keeps a member pointer, not an address, so one shared table serves any record. The
// braces follow the member order of ReadbackQuery: query, field, rule, endsOnEmpty, x.
ReadbackQuery num(const char* q, double R::*f) { return {QString::fromLatin1(q), f, ReadRule::Number, true, {}}; }
ReadbackQuery tok(const char* q, QString R::*f) { return {QString::fromLatin1(q), f, ReadRule::Token, true, {}}; }
ReadbackQuery tokUp(const char* q, QString R::*f) {
    return {QString::fromLatin1(q), f, ReadRule::TokenUpper, true, {}};
}
ReadbackQuery text(const char* q, QString R::*f) { return {QString::fromLatin1(q), f, ReadRule::Text, true, {}}; }
// Only the reply is upper-cased before the comparison, so x has to be written in upper case; "on"
// would not match. Pass ends as false where an empty reply must not stop the readback.
ReadbackQuery eq(const char* q, bool R::*f, const char* x, bool ends = true) {
    return {QString::fromLatin1(q), f, ReadRule::Equals, ends, QString::fromLatin1(x)};
}
// Any reply other than x sets the flag, an unexpected one included.
ReadbackQuery neq(const char* q, bool R::*f, const char* x) {
    return {QString::fromLatin1(q), f, ReadRule::NotEquals, true, QString::fromLatin1(x)};
}
// For rules that compare with no token. The field stays at its default where the rule chooses its
// own targets, as TriggerType, DisplayFormat and Visibility do.
ReadbackQuery special(const char* q, ReadRule rule, FieldRef f = {}, bool ends = true) {
    return {QString::fromLatin1(q), f, rule, ends, {}};
}

// The order of append calls is the order on the wire. The entries are copied, so a temporary block
// may be passed, but more must not be s itself.
void append(Seq& s, const Seq& more) { s.insert(s.end(), more.begin(), more.end()); }

// Queries 1-3: the time bases.
Seq timeBases() {
    return {num(":hor:main:scal?", &R::dTimebase_A), num(":hor:b:scal?", &R::dTimebase_B),
            tokUp(":hor:b:state?", &R::sTimebase_B_State)};
}

// Queries 4-7: zoom and trigger delay.
Seq zoom() {
    // This block has to follow timeBases: when the zoom state is "ONLY", the ZoomState rule copies
    // dTimebase_B into dTimebase_A. Read earlier, it would copy an old value and the main scale
    // query would then overwrite it.
    return {num(":hor:zoom:pos?", &R::dHorizontal_Zoom_Pos), num(":hor:zoom:scal?", &R::dHorizontal_Zoom_Scale),
            special(":hor:zoom:state?", ReadRule::ZoomState, &R::sHorizontal_Zoom_State),
            num(":HOR:DEL:TIME?", &R::dTrigger_A_Delay_Time)};
}

// Queries 8-20: trigger A type, edge and video.
Seq triggerA() {
    return {special(":TRIG:A:TYPE?", ReadRule::TriggerType),
            tok(":TRIG:A:MODE?", &R::sTrigger_A_Mode),
            tok(":TRIG:A:EDGE:SOUR?", &R::sTrigger_A_Edge_Source),
            tok(":TRIG:A:EDGE:SLOP?", &R::sTrigger_A_Edge_Slope),
            tok(":TRIG:A:EDGE:COUP?", &R::sTrigger_A_Edge_Coupling),
            num(":TRIG:A:EDGE:LEV?", &R::dTrigger_A_Edge_Level),
            eq(":TRIG:A:EDGE:FILT:LPAS?", &R::boTrigger_A_Edge_Filter_LPass, "ON"),
            eq(":TRIG:A:EDGE:FILT:NREJ?", &R::boTrigger_A_Edge_Filter_NReject, "ON"),
            tok(":TRIG:A:VID:SOUR?", &R::sTrigger_A_Video_Source),
            tok(":TRIG:A:VID:FIELD?", &R::sTrigger_A_Video_Field),
            tok(":TRIG:A:VID:STAN?", &R::sTrigger_A_Video_Standard),
            tok(":TRIG:A:VID:POL?", &R::sTrigger_A_Video_Polarity),
            special(":TRIG:A:VID:LINE?", ReadRule::Int16, &R::iTrigger_A_Video_Line)};
}

// Queries 21-23: logic trigger.
Seq logicTrigger() {
    return {tok(":TRIG:A:LOG:FUNC?", &R::sTrigger_A_Logic_Function),
            tok(":TRIG:A:LOG:SOUR?", &R::sTrigger_A_Logic_Source),
            eq(":TRIG:A:LOG:WHEN?", &R::boTrigger_A_Logic_When, "TRUE")};
}

// Queries 24-27: trace visibility and the sum trace.
Seq visibilityAndSum() {
    // The first entry stands for up to three queries (catalogue, channel 1 state, channel 2
    // state), which is why the four numbers 24-27 need just two entries. Its own flag lets an
    // empty reply pass; the profile has catalogueEndsOnEmpty for the catalogue.
    return {special(":TRAC:SOUR:CAT?", ReadRule::Visibility, {}, false),
            eq(":ADD:STAT?", &R::boViewSignal_ADD1, "ON")};
}

// Lets channel() be written once for both channels. The macro below fills it by position, so the
// two orders must agree; two swapped pointers of the same type would still compile.
struct ChannelFields {
    double R::*volt; double R::*pos; QString R::*coup; bool R::*inv; double R::*probe; bool R::*probeAuto;
    bool R::*bwl; bool R::*ohm; double R::*offset;
};
// Pastes the trace letter into the member names: A gives &R::dSignal_A_VoltMult and so on. The
// record needs all nine names for a letter, even where impedance and offset are not queried.
#define TREVIO_CHANNEL(X)                                                                                     \
    ChannelFields {                                                                                          \
        &R::dSignal_##X##_VoltMult, &R::dSignal_##X##_YPos_Div, &R::sSignal_##X##_Coupling,                  \
            &R::boSignal_##X##_Inverted, &R::dSignal_##X##_Probe, &R::boSignal_##X##_ProbeAuto,              \
            &R::boSignal_##X##_BWLimit, &R::boSignal_##X##_50Ohm, &R::dSignal_##X##_Offset                   \
    }

// Queries 28-34 (channel 1) or 35-41 (channel 2); with impedance and offset
// after the bandwidth limit in the QVFosca window.
Seq channel(int n, const ChannelFields& f, bool impedanceAndOffset) {
    // With n = 1, q(":SCAL?") yields ":CHAN1:SCAL?". The temporary byte arrays live to the end of
    // the full expression and the helpers copy the text into a QString, so no entry keeps a
    // pointer into them.
    const QByteArray c = ":CHAN" + QByteArray::number(n);
    auto q = [&c](const char* rest) { return QByteArray(c + rest); };
    Seq s = {num(q(":SCAL?").constData(), f.volt),     num(q(":Pos?").constData(), f.pos),
             tok(q(":COUP?").constData(), f.coup),     neq(q(":POL?").constData(), f.inv, "NORM"),
             num(q(":PROB?").constData(), f.probe),    eq(q(":PROB:AUTO?").constData(), f.probeAuto, "ON"),
             eq(q(":BWL?").constData(), f.bwl, "ON", false)};
    // These follow the seven common entries and make nine. An empty reply to :IMP?, as to :BWL?,
    // does not end the readback; an empty one to :OFFS? does.
    if (impedanceAndOffset) {
        s.push_back(special(q(":IMP?").constData(), ReadRule::FiftyOhm, f.ohm, false));
        s.push_back(num(q(":OFFS?").constData(), f.offset));
    }
    return s;
}

// Filled by position like ChannelFields. The three levels share one type, so a mix-up among them
// would go unnoticed by the compiler.
struct LogicFields {
    double R::*pos; double R::*probe; bool R::*probeAuto; QString R::*size; QString R::*thr;
    double R::*lev1; double R::*lev2; double R::*lev3;
};
#define TREVIO_LOGIC(X)                                                                                        \
    LogicFields {                                                                                             \
        &R::dSignal_##X##_YPos, &R::dSignal_##X##_Probe, &R::boSignal_##X##_ProbeAuto, &R::sSignal_##X##_Height, \
            &R::sSignal_##X##_Threshold, &R::dSignal_##X##_Thres_Lev_1, &R::dSignal_##X##_Thres_Lev_2,           \
            &R::dSignal_##X##_Thres_Lev_3                                                                        \
    }

// Queries 42-49 (LOG1) or 50-57 (LOG2); the QVFosca blocks leave out UDL3.
Seq logicBlock(int n, const LogicFields& f, bool thirdLevel) {
    // Block numbers start at 1 while the letters start at C: block 2 goes with D, so
    // ":LOG2:THR:UDL1?" fills dSignal_D_Thres_Lev_1.
    const QByteArray c = ":LOG" + QByteArray::number(n);
    auto q = [&c](const char* rest) { return QByteArray(c + rest); };
    Seq s = {num(q(":Pos?").constData(), f.pos),
             num(q(":PROB?").constData(), f.probe),
             eq(q(":PROB:AUTO?").constData(), f.probeAuto, "ON"),
             tok(q(":SIZE?").constData(), f.size),
             tok(q(":THR?").constData(), f.thr),
             num(q(":THR:UDL1?").constData(), f.lev1),
             num(q(":THR:UDL2?").constData(), f.lev2)};
    // Without this entry the block has seven queries, and the readback leaves the third level
    // field as it was.
    if (thirdLevel) s.push_back(num(q(":THR:UDL3?").constData(), f.lev3));
    return s;
}

// Queries 58-63: display; the QVArlen_2 design has no display style, the
// QVBorla window spells the text state in full.
Seq display(bool withStyle, const char* textState) {
    // The style must be added second to keep its place in the sequence. Without it the block has
    // five entries instead of six.
    Seq s = {special(":DISP:FORM?", ReadRule::DisplayFormat)};
    if (withStyle) s.push_back(tok(":DISP:STYL?", &R::sDisplay_Style));
    append(s, {eq(textState, &R::boDisplay_Text_State, "ON"),
               num(":DISP:TEXT:INT?", &R::dDisplay_Text_Intensity),
               num(":DISP:TRAC:INT?", &R::dDisplay_Trace_Intensity),
               num(":DISP:TRAC:ZOOM:INT?", &R::dDisplay_Trace_Zoom_Intensity)});
    return s;
}

// Queries 64-73: trace points, acquisition and math expressions.
Seq acquisitionAndMath(const char* averageCount) {
    // The flags come from exact words: :TRAC:POIN? sets its flag for "MAX" alone, so a plain point
    // count clears it.
    return {eq(":TRAC:POIN?", &R::boTrace_Max_Points, "MAX"),
            special(averageCount, ReadRule::Int32, &R::lAcquire_Average_Count),
            eq(":ACQ:REAL?", &R::boAcquire_Realtime, "ON"),
            eq(":ACQ:PEAK?", &R::boAcquire_Peakdetect, "AUTO"),
            tok(":ACQ:TYPE?", &R::sAcquire_Type),
            text(":MATH:EXPR1?", &R::sMathfunction_1),
            text(":MATH:EXPR2?", &R::sMathfunction_2),
            text(":MATH:EXPR3?", &R::sMathfunction_3),
            text(":MATH:EXPR4?", &R::sMathfunction_4),
            text(":MATH:EXPR5?", &R::sMathfunction_5)};
}

// Queries 17-23 of the QVArlen_2 design: magnifier, trigger B, position,
// hold-off and the delay of time base B.
Seq arlenHorizontal() {
    return {eq(":HOR:MAGN?", &R::boHorizontal_MagnifyOn, "ON"),
            tok(":TRIG:B:SLOP?", &R::sTrigger_B_Slope),
            num(":TRIG:B:LEV?", &R::dTrigger_B_Level),
            eq(":TRIG:B:STAT?", &R::boTrigger_B_On, "ON"),
            num(":HOR:POS?", &R::dHorizontal_Pos),
            num(":HOR:MAIN:HOLD?", &R::dHorizontal_Holdoff),
            num(":HOR:B:DEL:TIME?", &R::dHorizontal_B_DelayTime)};
}

// The numbers in the block comments above fit this sequence: 71 entries, counted as 73 queries
// because the visibility step takes three numbers.
ReadbackProfile darvo(ModelId m) {
    ReadbackProfile p{m, PodRule::CD, false, {}};
    Seq& s = p.sequence;
    append(s, timeBases());
    append(s, zoom());
    append(s, triggerA());
    append(s, logicTrigger());
    append(s, visibilityAndSum());
    append(s, channel(1, TREVIO_CHANNEL(A), false));
    append(s, channel(2, TREVIO_CHANNEL(B), false));
    append(s, logicBlock(1, TREVIO_LOGIC(C), true));
    append(s, logicBlock(2, TREVIO_LOGIC(D), true));
    append(s, display(true, ":DISP:TEXT:STAT?"));
    append(s, acquisitionAndMath(":ACQ:AVER:COUN?"));
    return p;
}

// Each analog channel has nine entries here and each of the four logic blocks seven, so the
// numbers given at the blocks no longer hold after channel 1's bandwidth query.
ReadbackProfile fosca() {
    ReadbackProfile p{ModelId::QVFosca, PodRule::CDEF, false, {}};
    Seq& s = p.sequence;
    append(s, timeBases());
    append(s, zoom());
    append(s, triggerA());
    append(s, logicTrigger());
    append(s, visibilityAndSum());
    append(s, channel(1, TREVIO_CHANNEL(A), true));
    append(s, channel(2, TREVIO_CHANNEL(B), true));
    append(s, logicBlock(1, TREVIO_LOGIC(C), false));
    append(s, logicBlock(2, TREVIO_LOGIC(D), false));
    append(s, logicBlock(3, TREVIO_LOGIC(E), false));
    append(s, logicBlock(4, TREVIO_LOGIC(F), false));
    append(s, display(true, ":DISP:TEXT:STAT?"));
    append(s, acquisitionAndMath(":ACQ:AVER:COUN?"));
    return p;
}

// The two windows without logic probe and logic trigger.
ReadbackProfile borla(ModelId m) {
    // One flag decides four things together: the logic view flags stay untouched instead of being
    // cleared, an empty catalogue reply ends the readback, and the text state and average count
    // queries use their long spelling.
    const bool original = m == ModelId::QVBorla;
    ReadbackProfile p{m, original ? PodRule::Untouched : PodRule::Clear, original, {}};
    Seq& s = p.sequence;
    append(s, timeBases());
    append(s, zoom());
    append(s, triggerA());
    append(s, visibilityAndSum());
    append(s, channel(1, TREVIO_CHANNEL(A), false));
    append(s, channel(2, TREVIO_CHANNEL(B), false));
    append(s, display(true, original ? ":DISP:TEXT:STATE?" : ":DISP:TEXT:STAT?"));
    append(s, acquisitionAndMath(original ? ":ACQ:AVER:COUNT?" : ":ACQ:AVER:COUN?"));
    return p;
}

// There is no zoom block, so triggerA takes numbers 4-16 and arlenHorizontal follows at 17.
// Acquisition and math are not queried.
ReadbackProfile arlen(ModelId m) {
    ReadbackProfile p{m, PodRule::CD, false, {}};
    Seq& s = p.sequence;
    append(s, timeBases());
    append(s, triggerA());
    append(s, arlenHorizontal());
    append(s, visibilityAndSum());
    append(s, channel(1, TREVIO_CHANNEL(A), false));
    append(s, channel(2, TREVIO_CHANNEL(B), false));
    append(s, display(false, ":DISP:TEXT:STAT?"));
    return p;
}

}  // namespace

// The table is built once, on the first call, and the returned reference stays valid until the
// program ends.
const ReadbackProfile& readbackProfile(ModelId model) {
    static const std::array<ReadbackProfile, 8> profiles = {
        darvo(ModelId::QVDarvo),     darvo(ModelId::QVDarvo_2),   borla(ModelId::QVBorla),
        borla(ModelId::QVBorla_2),   fosca(),                        arlen(ModelId::QVArlen_2),
        arlen(ModelId::QVCendo_2),   arlen(ModelId::QVElsin_2)};
    // The model's numeric value is the index and is not range-checked. The initialisers above must
    // therefore stand in the order of the ModelId values, and a new model needs its own entry at
    // the matching place.
    return profiles[static_cast<std::size_t>(model)];
}

// Collects the fields of all models, not just those of the record's own, and changes only the
// list, not the field values. Models share many fields, so isUnread keeps duplicates out:
// dTimebase_A occurs in all eight sequences but is listed once. Fields under flag rules such as
// Equals are not listed.
void markUnread(SettingsRecord& record) {
    record.unreadFields.clear();
    for (ModelId m : kAllModels) {
        for (const ReadbackQuery& q : readbackProfile(m).sequence) {
            if (holdsReadValue(q.rule) && !isUnread(record, q.field)) record.unreadFields.push_back(q.field);
        }
    }
}

}  // namespace trevio
