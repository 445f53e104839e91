/*
 * Builds the fixed tables that say which traces, info rows and cursor rows a plot has, and in what
 * order. Three builders put the same analog rows first and the same memory rows last, and differ
 * in the logic channels between them. Each finished profile is kept once and handed out by
 * constant reference; plotProfile() picks one by the model's plotRows.
 */
#include "display/plot/PlotProfile.h"

namespace trevio {

namespace {

// The number is 0 because these sources are single; only the reference and math rows count theirs
// from 1.
TraceRow slotRow(TraceSource source, ColorSlot color, const char* label, const char* name) {
    return {source, 0, color, TraceColorRule::Slot, QString::fromLatin1(label), QString::fromLatin1(name)};
}

// CH1, CH2 and the sum trace, which every plot draws first.
std::vector<TraceRow> analogRows() {
    // The sum trace shares the colour slot of CH1.
    return {slotRow(TraceSource::A, kColorSignal1, "1", "CH1"), slotRow(TraceSource::B, kColorSignal2, "2", "CH2"),
            slotRow(TraceSource::ADD1, kColorSignal1, "A", "ADD1")};
}

// References 1..9 and math traces 1..5, which every plot draws last.
void addMemoryRows(std::vector<TraceRow>& rows) {
    // The number goes into the row, its label and its name alike: n = 3 gives R3 and Ref3. With
    // the math rows below, fourteen rows are appended, all with the same slot and colour rule.
    for (int n = 1; n <= 9; ++n)
        rows.push_back({TraceSource::Ref, n, kColorMemoryA, TraceColorRule::MemoryAB,
                        QStringLiteral("R") + QString::number(n), QStringLiteral("Ref") + QString::number(n)});
    for (int n = 1; n <= 5; ++n)
        rows.push_back({TraceSource::Math, n, kColorMemoryA, TraceColorRule::MemoryAB,
                        QStringLiteral("M") + QString::number(n), QStringLiteral("Math") + QString::number(n)});
}

CursorRow row(TraceSource source, const char* label) { return {source, QString::fromLatin1(label)}; }

// Gives 3 analog, 2 logic and 14 memory rows, 19 traces in all. CH3 and CH4 have colour slots of
// their own here.
PlotProfile makeReference() {
    PlotProfile p;
    p.traces = analogRows();
    p.traces.push_back(slotRow(TraceSource::C, kColorSignal3, "3", "CH3"));
    p.traces.push_back(slotRow(TraceSource::D, kColorSignal4, "4", "CH4"));
    addMemoryRows(p.traces);
    // Rows that belong to no channel, such as the time base and the trigger, name no source and
    // keep the default.
    p.info = {
        {InfoRowKind::TimeBase},
        {InfoRowKind::AnalogChannel, TraceSource::A, QStringLiteral("CH1:")},
        {InfoRowKind::AnalogChannel, TraceSource::B, QStringLiteral("CH2:")},
        {InfoRowKind::LogicChannel, TraceSource::C, QStringLiteral("CH3:")},
        {InfoRowKind::LogicChannel, TraceSource::D, QStringLiteral("CH4:")},
        {InfoRowKind::Trigger},
    };
    p.cursors = referenceCursorRows();
    return p;
}

// Gives 3 + 4 + 14 = 21 traces. Four logic traces meet four signal slots, so LP1 and LP2 share the
// colours of CH1 and CH2, and LP3 and LP4 take slots 3 and 4.
PlotProfile makeFourLogic() {
    PlotProfile p;
    p.traces = analogRows();
    p.traces.push_back(slotRow(TraceSource::C, kColorSignal1, "3", "LP1"));
    p.traces.push_back(slotRow(TraceSource::D, kColorSignal2, "4", "LP2"));
    p.traces.push_back(slotRow(TraceSource::E, kColorSignal3, "5", "LP3"));
    p.traces.push_back(slotRow(TraceSource::F, kColorSignal4, "6", "LP4"));
    addMemoryRows(p.traces);
    // Unlike in the other two profiles, each analog channel is followed by an offset row, which
    // must name the same source as the row above it.
    p.info = {
        {InfoRowKind::TimeBase},
        {InfoRowKind::AnalogChannel, TraceSource::A, QStringLiteral("CH1:"), true},
        {InfoRowKind::ChannelOffset, TraceSource::A},
        {InfoRowKind::AnalogChannel, TraceSource::B, QStringLiteral("CH2:"), true},
        {InfoRowKind::ChannelOffset, TraceSource::B},
        {InfoRowKind::LogicChannel, TraceSource::C, QStringLiteral("LP1:")},
        {InfoRowKind::LogicChannel, TraceSource::D, QStringLiteral("LP2:")},
        {InfoRowKind::LogicChannel, TraceSource::E, QStringLiteral("LP3:")},
        {InfoRowKind::LogicChannel, TraceSource::F, QStringLiteral("LP4:")},
        {InfoRowKind::Trigger},
    };
    p.cursors = fourLogicCursorRows();
    return p;
}

// Gives 3 + 14 = 17 traces; sources C to F appear in none of its lists.
PlotProfile makeNoLogic() {
    PlotProfile p;
    p.traces = analogRows();
    addMemoryRows(p.traces);
    p.info = {
        {InfoRowKind::TimeBase},
        {InfoRowKind::AnalogChannel, TraceSource::A, QStringLiteral("CH1:")},
        {InfoRowKind::AnalogChannel, TraceSource::B, QStringLiteral("CH2:")},
        {InfoRowKind::Trigger},
    };
    p.cursors = noLogicCursorRows();
    return p;
}

}  // namespace

// Both lists hold the same sources in different orders: the sum stands third in the first list and
// last in the second. A channel added to one belongs in the other too. The sum's label is ADD
// here, while its trace row is named ADD1.
CursorRows referenceCursorRows() {
    using S = TraceSource;
    return {{row(S::A, "CH1"), row(S::B, "CH2"), row(S::ADD1, "ADD"), row(S::C, "CH3"), row(S::D, "CH4")},
            {row(S::A, "CH1"), row(S::B, "CH2"), row(S::C, "CH3"), row(S::D, "CH4"), row(S::ADD1, "ADD")}};
}

CursorRows fourLogicCursorRows() {
    using S = TraceSource;
    return {{row(S::A, "CH1"), row(S::B, "CH2"), row(S::ADD1, "ADD"), row(S::C, "LP1"), row(S::D, "LP2"),
             row(S::E, "LP3"), row(S::F, "LP4")},
            {row(S::A, "CH1"), row(S::B, "CH2"), row(S::C, "LP1"), row(S::D, "LP2"), row(S::E, "LP3"),
             row(S::F, "LP4"), row(S::ADD1, "ADD")}};
}

// With no logic channels to stand between CH2 and the sum, the two orders are the same.
CursorRows noLogicCursorRows() {
    using S = TraceSource;
    return {{row(S::A, "CH1"), row(S::B, "CH2"), row(S::ADD1, "ADD")},
            {row(S::A, "CH1"), row(S::B, "CH2"), row(S::ADD1, "ADD")}};
}

// The static is built on the first call, once even if several threads call together, and lives
// until the program ends, so callers may keep the reference.
const PlotProfile& referencePlotProfile() {
    static const PlotProfile p = makeReference();
    return p;
}

const PlotProfile& fourLogicPlotProfile() {
    static const PlotProfile p = makeFourLogic();
    return p;
}

const PlotProfile& noLogicPlotProfile() {
    static const PlotProfile p = makeNoLogic();
    return p;
}

// The two-channel case leaves the switch for the return below it, as would a value without a case,
// so the reference profile is also the fallback.
const PlotProfile& plotProfile(ModelId id) {
    switch (model(id).plotRows) {
    case PlotRows::FourLogic: return fourLogicPlotProfile();
    case PlotRows::NoLogic: return noLogicPlotProfile();
    case PlotRows::TwoChannel: break;
    }
    return referencePlotProfile();
}

}  // namespace trevio
