/*
 * Builds one table that maps a field's name to a pointer to member of the settings record, so that
 * text can address typed fields. The table is made on the first findSettingsMember call and is
 * only read afterwards. Fields that the record holds by name are entered by macros, the numbered
 * Ref and Math traces by loops over traceFields. A caller looks up a name, gets a typed pointer
 * into its own record from slot, and calls markRead once a value is stored.
 */
#include "settings/SettingsMembers.h"

#include <QHash>
#include <vector>

namespace trevio {

namespace {

// The twelve trace fields under their name patterns, %1 the trace.
template <typename Add>
void traceFields(Add&& add) {
    // The callback is generic because the member pointers passed to it differ in type. A trace
    // field added here also belongs in TREVIO_TRACE, which repeats the list for the traces that
    // are not array elements.
    add(QStringLiteral("boViewSignal_%1"), &TraceRecord::boViewSignal);
    add(QStringLiteral("dSignal_%1_YPos"), &TraceRecord::dSignal_YPos);
    add(QStringLiteral("boSignal_%1_DatenMinMax"), &TraceRecord::boSignal_DatenMinMax);
    add(QStringLiteral("dSignal_%1_YIncrement"), &TraceRecord::dSignal_YIncrement);
    add(QStringLiteral("dSignal_%1_YOrigin"), &TraceRecord::dSignal_YOrigin);
    add(QStringLiteral("iSignal_%1_YReference"), &TraceRecord::iSignal_YReference);
    add(QStringLiteral("iSignal_%1_YResolution"), &TraceRecord::iSignal_YResolution);
    add(QStringLiteral("lSignal_%1_Datencount"), &TraceRecord::lSignal_Datencount);
    add(QStringLiteral("lSignal_%1_ZoomDatencount"), &TraceRecord::lSignal_ZoomDatencount);
    add(QStringLiteral("dSignal_%1_XIncrement"), &TraceRecord::dSignal_XIncrement);
    add(QStringLiteral("dSignal_%1_XOrigin"), &TraceRecord::dSignal_XOrigin);
    add(QStringLiteral("iSignal_%1_XReference"), &TraceRecord::iSignal_XReference);
}

// Needs a local vector called v. The name is taken from the identifier itself, so the two cannot
// drift apart, and the member's type picks the alternative of Named; a type outside its five does
// not compile.
#define TREVIO_M(f) v.emplace_back(QStringLiteral(#f), &SettingsRecord::f)
// The pasting is done before TREVIO_M is expanded, so TREVIO_TRACE(A) enters the full name
// "boViewSignal_A".
#define TREVIO_TRACE(X)                                                              \
    TREVIO_M(boViewSignal_##X); TREVIO_M(dSignal_##X##_YPos);                        \
    TREVIO_M(boSignal_##X##_DatenMinMax); TREVIO_M(dSignal_##X##_YIncrement);        \
    TREVIO_M(dSignal_##X##_YOrigin); TREVIO_M(iSignal_##X##_YReference);             \
    TREVIO_M(iSignal_##X##_YResolution); TREVIO_M(lSignal_##X##_Datencount);         \
    TREVIO_M(lSignal_##X##_ZoomDatencount); TREVIO_M(dSignal_##X##_XIncrement);      \
    TREVIO_M(dSignal_##X##_XOrigin); TREVIO_M(iSignal_##X##_XReference)
#define TREVIO_CHANNEL(X)                                                            \
    TREVIO_M(dSignal_##X##_VoltMult); TREVIO_M(dSignal_##X##_YPos_Div);              \
    TREVIO_M(sSignal_##X##_Coupling); TREVIO_M(boSignal_##X##_Inverted);             \
    TREVIO_M(dSignal_##X##_Probe); TREVIO_M(boSignal_##X##_ProbeAuto);               \
    TREVIO_M(boSignal_##X##_BWLimit); TREVIO_M(dSignal_##X##_Offset);                \
    TREVIO_M(boSignal_##X##_50Ohm)
// Shares the Probe and ProbeAuto names with TREVIO_CHANNEL, so a trace takes one of the two
// macros; both would enter those names twice.
#define TREVIO_LOGIC(X)                                                              \
    TREVIO_M(sSignal_##X##_Height); TREVIO_M(iSignal_##X##_Height);                  \
    TREVIO_M(dSignal_##X##_Probe); TREVIO_M(boSignal_##X##_ProbeAuto);               \
    TREVIO_M(sSignal_##X##_Threshold); TREVIO_M(dSignal_##X##_Thres_Lev_0);          \
    TREVIO_M(dSignal_##X##_Thres_Lev_1); TREVIO_M(dSignal_##X##_Thres_Lev_2);        \
    TREVIO_M(dSignal_##X##_Thres_Lev_3)

std::vector<SettingsMember> buildMembers() {
    std::vector<SettingsMember> v;
    // A field of the record that is left out of this list compiles without complaint but cannot be
    // found by name.
    TREVIO_M(boDigitalMode); TREVIO_M(boCombotestOn); TREVIO_M(boFFTOn);
    TREVIO_M(boTimebaseAOn); TREVIO_M(boTimebaseBOn);
    TREVIO_M(dTimebase_A); TREVIO_M(dTimebase_B); TREVIO_M(sTimebase_B_State);
    TREVIO_M(dHorizontal_Zoom_Pos); TREVIO_M(dHorizontal_Zoom_Scale); TREVIO_M(sHorizontal_Zoom_State);
    TREVIO_M(dTrigger_A_Delay_Time);
    TREVIO_M(boHorizontal_MagnifyOn); TREVIO_M(dHorizontal_Pos); TREVIO_M(dHorizontal_Holdoff);
    TREVIO_M(dHorizontal_B_DelayTime);
    TREVIO_M(boTrigger_A_Edge_On); TREVIO_M(boTrigger_A_Video_On); TREVIO_M(boTrigger_A_Logic_On);
    TREVIO_M(sTrigger_A_Mode); TREVIO_M(sTrigger_A_Edge_Source); TREVIO_M(sTrigger_A_Edge_Slope);
    TREVIO_M(sTrigger_A_Edge_Coupling); TREVIO_M(dTrigger_A_Edge_Level);
    TREVIO_M(boTrigger_A_Edge_Filter_LPass); TREVIO_M(boTrigger_A_Edge_Filter_NReject);
    TREVIO_M(sTrigger_A_Video_Source); TREVIO_M(sTrigger_A_Video_Field); TREVIO_M(sTrigger_A_Video_Standard);
    TREVIO_M(sTrigger_A_Video_Polarity); TREVIO_M(iTrigger_A_Video_Line);
    TREVIO_M(sTrigger_A_Logic_Function); TREVIO_M(sTrigger_A_Logic_Source); TREVIO_M(boTrigger_A_Logic_When);
    TREVIO_M(boTrigger_B_On); TREVIO_M(sTrigger_B_Slope); TREVIO_M(dTrigger_B_Level);
    TREVIO_TRACE(A); TREVIO_CHANNEL(A);
    TREVIO_TRACE(B); TREVIO_CHANNEL(B);
    TREVIO_TRACE(C); TREVIO_LOGIC(C);
    TREVIO_TRACE(D); TREVIO_LOGIC(D);
    TREVIO_TRACE(E); TREVIO_LOGIC(E);
    TREVIO_TRACE(F); TREVIO_LOGIC(F);
    TREVIO_TRACE(ADD1);
    TREVIO_M(sMathfunction_1); TREVIO_M(sMathfunction_2); TREVIO_M(sMathfunction_3);
    TREVIO_M(sMathfunction_4); TREVIO_M(sMathfunction_5);
    TREVIO_M(boMathfunction_On_1); TREVIO_M(boMathfunction_On_2); TREVIO_M(boMathfunction_On_3);
    TREVIO_M(boMathfunction_On_4); TREVIO_M(boMathfunction_On_5);
    TREVIO_M(boViewSignal_XY); TREVIO_M(boCursorOn); TREVIO_M(sDisplay_Style); TREVIO_M(boDisplay_Text_State);
    TREVIO_M(dDisplay_Text_Intensity); TREVIO_M(dDisplay_Trace_Intensity); TREVIO_M(dDisplay_Trace_Zoom_Intensity);
    TREVIO_M(boTrace_Max_Points); TREVIO_M(lAcquire_Average_Count); TREVIO_M(boAcquire_Realtime);
    TREVIO_M(boAcquire_Peakdetect); TREVIO_M(sAcquire_Type);
    TREVIO_M(lZoom_Start); TREVIO_M(lZoom_Stop); TREVIO_M(lCursorA_XPos); TREVIO_M(lCursorB_XPos);
    TREVIO_M(lAutoRefreshTime); TREVIO_M(lZoomDatencount);
    // Counting starts at 1 because the number is both part of the name and the array index: n = 3
    // turns "dSignal_%1_YPos" into "dSignal_Ref3_YPos" and reaches Ref[3]. Element 0 has no name
    // here.
    for (int n = 1; n <= 9; ++n)
        traceFields([&](const QString& pattern, auto field) {
            v.emplace_back(pattern.arg(QStringLiteral("Ref%1").arg(n)), SettingsMember::Traces::Ref, n, field);
        });
    for (int n = 1; n <= 5; ++n)
        traceFields([&](const QString& pattern, auto field) {
            v.emplace_back(pattern.arg(QStringLiteral("Math%1").arg(n)), SettingsMember::Traces::Math, n, field);
        });
    return v;
}

#undef TREVIO_M
#undef TREVIO_TRACE
#undef TREVIO_CHANNEL
#undef TREVIO_LOGIC

}  // namespace

MemberSlot SettingsMember::slot(SettingsRecord& record) const {
    // The returned pointer leads into the record passed in and is valid only as long as that
    // record lives. Writing through it does not mark the field as read.
    if (traces_ == Traces::None)
        return std::visit([&](auto field) -> MemberSlot { return &(record.*field); }, named_);
    // None has already returned, so whatever is not Ref is Math. The number is used as index
    // without a check and relies on the ranges of buildMembers, 1 to 9 and 1 to 5.
    TraceRecord& trace = traces_ == Traces::Ref ? record.Ref[std::size_t(number_)] : record.Math[std::size_t(number_)];
    return std::visit([&](auto field) -> MemberSlot { return &(trace.*field); }, traceField_);
}

void SettingsMember::markRead(SettingsRecord& record) const {
    // Elements of Ref and Math are left without a mark; only a field named directly in the record
    // is passed to setRead.
    if (traces_ != Traces::None) return;
    std::visit([&](auto field) { setRead(record, FieldRef(field)); }, named_);
}

const SettingsMember* findSettingsMember(const QString& name) {
    // Must come before byName, which keeps pointers into this vector. It is never changed after it
    // is built, so those pointers and the ones returned to callers stay valid.
    static const std::vector<SettingsMember> members = buildMembers();
    static const QHash<QString, const SettingsMember*> byName = [] {
        QHash<QString, const SettingsMember*> map;
        // Keys are lower case, so two names that differ only in case would share one entry and the
        // later one would win.
        for (const SettingsMember& m : members) map.insert(m.name().toLower(), &m);
        return map;
    }();
    // The name is lowered like the keys but not trimmed: "DSIGNAL_REF3_YPOS" is found, the same
    // name with a blank after it gives nullptr.
    return byName.value(name.toLower(), nullptr);
}

}  // namespace trevio
