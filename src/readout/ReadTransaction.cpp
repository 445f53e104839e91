#include "readout/ReadTransaction.h"

#include <algorithm>

#include "readout/TraceRow.h"

namespace trevio {

namespace {

std::vector<uint8_t>* logicSamples(TraceData& d, int k) { return rawSamples(d, logicChannel(k)).levels; }

// The samples of channel n (1, 2, 200 the sum trace); nullptr for another code.
std::vector<int16_t>* channelSamples(TraceData& d, int n) {
    const std::vector<TraceKey> t = tracesOf(TraceFamily::Channel, n, 0);
    return t.empty() ? nullptr : rawSamples(d, t[0]).codes;
}

// Frees a vector's memory.
template <typename T> void release(std::vector<T>& v) { std::vector<T>().swap(v); }

}  // namespace

ReadTransaction::ReadTransaction(SettingsRecord& record, TraceData& traces, Connection& connection, int podChannels)
    : record_(record), traces_(traces), connection_(connection), windowTitle_(connection.windowIdentity().sTitle),
      podChannels_(std::clamp(podChannels, 0, 4)) {}

void ReadTransaction::begin() {
    clearStage();
    next_ = record_;
    identityStage_.emplace(connection_);
    connection_.noteReadBegins();
    open_ = true;
}

void ReadTransaction::touch(TraceFamily family, int n) {
    const std::pair<TraceFamily, int> t{family, n};
    if (std::find(read_.begin(), read_.end(), t) == read_.end()) read_.push_back(t);
    // The trace's block goes into the memory of the one it replaced last.
    switch (family) {
    case TraceFamily::Channel:
        if (std::vector<int16_t>* v = channelSamples(staged_, n); v && v->empty()) v->swap(*channelSamples(spare_, n));
        break;
    case TraceFamily::Pod:
        for (int k = 0; k < podChannels_; ++k)
            if (logicSamples(staged_, k)->empty()) logicSamples(staged_, k)->swap(*logicSamples(spare_, k));
        break;
    default: break;
    }
}

bool ReadTransaction::commit() {
    // What the user may change while the read runs, and the read never
    // sets (the cursors dragged, a zoom window chosen, the auto-read period
    // typed), stays as the user left it.
    next_.lCursorA_XPos = record_.lCursorA_XPos;
    next_.lCursorB_XPos = record_.lCursorB_XPos;
    next_.lZoom_Start = record_.lZoom_Start;
    next_.lZoom_Stop = record_.lZoom_Stop;
    next_.lAutoRefreshTime = record_.lAutoRefreshTime;
    // A trace read keeps the generation of the samples it replaces when it
    // brought the same count of the same samples.
    for (const auto& [family, n] : read_)
        for (const TraceKey& k : tracesOf(family, n, podChannels_))
            carryGeneration(staged_, next_, traces_, record_, k);
    record_ = next_;
    connection_.commitIdentity();
    connection_.noteReadCommitted();
    const bool tracesRead = !read_.empty();
    for (const auto& [family, n] : read_) {
        for (const TraceKey& k : tracesOf(family, n, podChannels_)) {
            const TraceSamples from = rawSamples(staged_, k), to = rawSamples(traces_, k);
            if (to.codes) to.codes->swap(*from.codes);
            if (to.levels) to.levels->swap(*from.levels);
            if (to.table) {
                // The table as wide as the longest of its traces now needs.
                to.table->resizeKeeping(from.table->width());
                to.table->putRow(k.number, from.table->takeRow(k.number));
            }
            moveGeneration(traces_, staged_, k);
        }
    }
    if (titleSet_) windowTitle_ = title_;
    const bool settingsView = settingsView_;
    clearStage();
    if (settingsView) dropWindowTraces();
    return tracesRead;
}

void ReadTransaction::rollback() { clearStage(); }

void ReadTransaction::clearStage() {
    open_ = false;
    identityStage_.reset();
    // The samples a committed read replaced (or a failed one brought) are
    // kept for the next read of the same trace.
    for (int n : {1, 2, 200}) {
        std::vector<int16_t>& spare = *channelSamples(spare_, n);
        if (spare.empty()) spare.swap(*channelSamples(staged_, n));
    }
    for (int k = 0; k < 4; ++k)
        if (logicSamples(spare_, k)->empty()) logicSamples(spare_, k)->swap(*logicSamples(staged_, k));
    staged_ = TraceData();
    read_.clear();
    title_.clear();
    titleSet_ = false;
    settingsView_ = false;
}

void ReadTransaction::dropWindowTraces() {
    // The settings-only view shows no trace: the window holds none, so that
    // nothing takes traces it does not show.
    SettingsRecord& r = record_;
    for (const TraceKey& k : kSingleTraces) {
        const TraceRecordRef t = traceFields(r, k);
        *t.count = *t.zoomCount = 0;
    }
    for (TraceRecord& t : r.Ref) t.lSignal_Datencount = t.lSignal_ZoomDatencount = 0;
    for (TraceRecord& t : r.Math) t.lSignal_Datencount = t.lSignal_ZoomDatencount = 0;
    // The samples are gone: every trace takes a new generation.
    traces_ = TraceData();
    for (const TraceKey& k : allTraces()) renewGeneration(traces_, k);
    spare_ = TraceData();
}

}  // namespace trevio
