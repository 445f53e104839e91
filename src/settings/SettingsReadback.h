// The settings readback of an instrument window (fnc_ReadSettings): it
// identifies the instrument, checks its model and firmware, learns its mode
// and walks the model's query table (ReadbackTables) into the window's
// SettingsRecord. On success the link stays open for the caller; on every
// failure after a successful open it is closed.
#pragma once

#include <QSet>
#include <QString>
#include <memory>

#include "model/ModelDescription.h"
#include "settings/ReadbackTables.h"

namespace trevio {

struct InstrumentIdentity;
struct SettingsRecord;
class SettingsLink;

class SettingsReadback {
public:
    SettingsReadback(SettingsLink& link, ModelId model, SettingsRecord& settings, InstrumentIdentity& identity);

    // True when every query was answered and accepted (link left open).
    bool fnc_ReadSettings();

    // The query whose empty reply ended the last readback ("" when none did).
    const QString& emptyReplyQuery() const { return emptyQuery_; }

    ModelId model() const { return model_; }

    // The readbacks of one window (its reads', its settings writes') log a
    // reply not understood once between them, for as long as the
    // instrument keeps giving it: this readback takes the memory of other's.
    void shareRepliesNotUnderstood(const SettingsReadback& other) { notUnderstood_ = other.notUnderstood_; }

private:
    enum class Outcome { Done, Failed };
    Outcome identify();
    Outcome readMode();
    Outcome runSequence();
    Outcome visibilityStep();
    // Sends a query; ok is false (and the query is noted) when the reply is
    // empty and the query may not reply empty.
    QString ask(const QString& query, bool endsOnEmpty, bool& ok);
    void apply(const ReadbackQuery& q, const QString& reply);
    // Logs a reply that a number rule could not read.
    void notUnderstood(const ReadbackQuery& q, const QString& reply);

    SettingsLink& link_;
    ModelId model_;
    const ModelDescription& info_;
    const ReadbackProfile& profile_;
    SettingsRecord& s_;
    InstrumentIdentity& id_;
    QString emptyQuery_;
    // The replies not understood (query and reply) by the last readback and
    // by the running one.
    struct RepliesNotUnderstood {
        QSet<QString> before, now;
    };
    std::shared_ptr<RepliesNotUnderstood> notUnderstood_ = std::make_shared<RepliesNotUnderstood>();
    bool failedQuery_ = false;  // the query's exchange failed (not an empty reply)
};

// Reading rules shared with the other readers of instrument replies.
// The leading number rounded to the nearest integer, halves to even;
// ProcError 6 "Overflow" outside [lo, hi].
long long roundedInteger(const QString& reply, long long lo, long long hi);

}  // namespace trevio
