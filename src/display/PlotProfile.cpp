/*
 * Builds the tables a plot works from: the traces in order with their colour slots and labels, the
 * rows of the info column, and the two orders of the cursor rows. One base profile holds
 * everything, and the variants are copies of it with other cursor rows. plotProfile picks one by
 * the plotRows value of the model; the profiles are built once, on first use, and handed out as
 * shared constant references.
 */
#include "display/PlotProfile.h"

namespace trevio {

namespace {

CursorRow row(TraceSource source, const char* label) { return {source, QString::fromLatin1(label)}; }

PlotProfile makeReference() {
    PlotProfile p;
    p.traces = {
        {TraceSource::A, 0, kColorSignal1, TraceColorRule::Slot, QStringLiteral("1"), QStringLiteral("CH1")},
        {TraceSource::B, 0, kColorSignal2, TraceColorRule::Slot, QStringLiteral("2"), QStringLiteral("CH2")},
        {TraceSource::ADD1, 0, kColorSignal1, TraceColorRule::Slot, QStringLiteral("A"), QStringLiteral("ADD1")},
        {TraceSource::C, 0, kColorSignal3, TraceColorRule::Slot, QStringLiteral("3"), QStringLiteral("CH3")},
        {TraceSource::D, 0, kColorSignal4, TraceColorRule::Slot, QStringLiteral("4"), QStringLiteral("CH4")},
    };
    // Numbering starts at 1, matching the reference and math tables, whose row 0 is passed over
    // when the display buffers are filled; n = 3 gives the labels "R3" and "Ref3".
    for (int n = 1; n <= 9; ++n)
        p.traces.push_back({TraceSource::Ref, n, kColorMemoryA, TraceColorRule::MemoryAB,
                            QStringLiteral("R") + QString::number(n), QStringLiteral("Ref") + QString::number(n)});
    for (int n = 1; n <= 5; ++n)
        p.traces.push_back({TraceSource::Math, n, kColorMemoryA, TraceColorRule::MemoryAB,
                            QStringLiteral("M") + QString::number(n), QStringLiteral("Math") + QString::number(n)});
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

// Replaces the cursor rows alone, so a change to the traces or info rows in makeReference reaches
// each variant too.
PlotProfile withCursors(CursorRows rows) {
    PlotProfile p = makeReference();
    p.cursors = std::move(rows);
    return p;
}

}  // namespace

CursorRows referenceCursorRows() {
    using S = TraceSource;
    // Both lists must name the same traces; they differ only in the place of the sum, third in the
    // first list and last in the second.
    return {{row(S::A, "CH1"), row(S::B, "CH2"), row(S::ADD1, "ADD"), row(S::C, "CH3"), row(S::D, "CH4")},
            {row(S::A, "CH1"), row(S::B, "CH2"), row(S::C, "CH3"), row(S::D, "CH4"), row(S::ADD1, "ADD")}};
}

CursorRows fourLogicCursorRows() {
    using S = TraceSource;
    // C to F carry the labels LP1 to LP4 here, while the base profile's trace and info rows still
    // call C and D CH3 and CH4.
    return {{row(S::A, "CH1"), row(S::B, "CH2"), row(S::ADD1, "ADD"), row(S::C, "LP1"), row(S::D, "LP2"),
             row(S::E, "LP3"), row(S::F, "LP4")},
            {row(S::A, "CH1"), row(S::B, "CH2"), row(S::C, "LP1"), row(S::D, "LP2"), row(S::E, "LP3"),
             row(S::F, "LP4"), row(S::ADD1, "ADD")}};
}

CursorRows noLogicCursorRows() {
    using S = TraceSource;
    // Without logic rows the sum is last in both orders, so the two lists are equal.
    return {{row(S::A, "CH1"), row(S::B, "CH2"), row(S::ADD1, "ADD")},
            {row(S::A, "CH1"), row(S::B, "CH2"), row(S::ADD1, "ADD")}};
}

const PlotProfile& referencePlotProfile() {
    static const PlotProfile p = makeReference();
    return p;
}

const PlotProfile& plotProfile(ModelId model) {
    // The window with four logic channels and the one without logic draw the
    // two-channel traces and info column; their cursors have rows of their own.
    static const PlotProfile fourLogic = withCursors(fourLogicCursorRows());
    static const PlotProfile noLogic = withCursors(noLogicCursorRows());
    switch (trevio::model(model).plotRows) {
    case PlotRowSet::FourLogic: return fourLogic;
    case PlotRowSet::NoLogic: return noLogic;
    case PlotRowSet::Reference: break;
    }
    // Reached for Reference and for a value outside the enumeration, so a profile is returned in
    // either case.
    return referencePlotProfile();
}

}  // namespace trevio
