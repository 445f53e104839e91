#include "display/PlotProfile.h"

namespace trevio {

namespace {

PlotProfile makeReference() {
    PlotProfile p;
    p.traces = {
        {TraceSource::A, 0, kColorSignal1, TraceColorRule::Slot, QStringLiteral("1"), QStringLiteral("CH1")},
        {TraceSource::B, 0, kColorSignal2, TraceColorRule::Slot, QStringLiteral("2"), QStringLiteral("CH2")},
        {TraceSource::ADD1, 0, kColorSignal1, TraceColorRule::Slot, QStringLiteral("A"), QStringLiteral("ADD1")},
        {TraceSource::C, 0, kColorSignal3, TraceColorRule::Slot, QStringLiteral("3"), QStringLiteral("CH3")},
        {TraceSource::D, 0, kColorSignal4, TraceColorRule::Slot, QStringLiteral("4"), QStringLiteral("CH4")},
    };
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
    return p;
}

}  // namespace

const PlotProfile& referencePlotProfile() {
    static const PlotProfile p = makeReference();
    return p;
}

const PlotProfile& plotProfile(ModelId model) {
    // QVFosca's four logic channels and QVBorla's plot without logic come with
    // their own rows (issue 16); until then they draw the two-channel plot.
    (void)model;
    return referencePlotProfile();
}

}  // namespace trevio
