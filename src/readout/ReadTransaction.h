// A read of an instrument window as one transaction: the read fills a
// settings record and a sample store of its own, the window's untouched
// meanwhile, and they take the window's place in one step once every
// exchange of the read succeeded. Until then whatever looks at the window
// (a paint, a cursor drag, a print, Save, View FFT) sees the read before.
// A read that fails leaves the window as it was; one that ends in the
// settings-only view leaves the window without traces.
#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "readout/TraceData.h"
#include "readout/TraceKinds.h"
#include "settings/SettingsRecord.h"

namespace trevio {

class ReadTransaction {
public:
    // The window's record, samples and plot title; podChannels: the logic
    // channels the pod's block fills.
    ReadTransaction(SettingsRecord& record, TraceData& traces, QString& title, int podChannels);
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    // Opens the transaction where none is open and ends it as it was left:
    // committed, or else given up. Inside an open one (an exchange of the
    // read of all data) it does nothing: that read ends it.
    class Scope {
    public:
        explicit Scope(ReadTransaction& t) : t_(t), owner_(!t.open_) {
            if (owner_) t_.begin();
        }
        ~Scope() {
            if (owner_ && t_.open_) t_.rollback();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        void commit() {
            if (owner_) t_.commit();
        }

    private:
        ReadTransaction& t_;
        bool owner_;
    };

    bool isOpen() const { return open_; }
    // The record the read fills: the window's as the read began, and what
    // the read has brought since. The same object for every read.
    SettingsRecord& record() { return next_; }
    // The samples of the traces the read fills.
    TraceData& traces() { return staged_; }
    // The read fills this trace: its samples take the window's at the commit.
    void touch(TraceFamily family, int n);
    // The plot title the read gives the window at its commit.
    void setTitle(const QString& title) {
        title_ = title;
        titleSet_ = true;
    }
    // The read ends in the settings-only view: when it ends, the window has
    // no traces (whether the read's settings were committed or not).
    void endInSettingsView() { settingsView_ = true; }

private:
    void begin();
    void commit();
    void rollback();
    void clearStage();
    void dropWindowTraces();

    SettingsRecord& record_;
    TraceData& traces_;
    QString& windowTitle_;
    int podChannels_;
    bool open_ = false;
    SettingsRecord next_;
    TraceData staged_;
    // The channel and logic samples the last read replaced, whose memory the
    // next read of the same trace takes.
    TraceData spare_;
    std::vector<std::pair<TraceFamily, int>> read_;
    QString title_;
    bool titleSet_ = false;
    bool settingsView_ = false;
};

}  // namespace trevio
