// A read of an instrument window as one transaction: the read fills a
// settings record, a sample store and an identification of its own, the
// window's untouched meanwhile, and they take the window's place in one step
// once every exchange of the read succeeded. Until then whatever looks at the
// window (a paint, a cursor drag, a print, Save, View FFT) sees the read
// before, and the log entries written after a read that failed name the
// instrument of the read before. A read that fails, a block without data
// included, leaves the window as it was; one that succeeds in the
// settings-only view leaves the window without traces.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "link/Connection.h"
#include "readout/TraceData.h"
#include "readout/TraceKinds.h"
#include "settings/SettingsRecord.h"

namespace trevio {

class ReadTransaction {
public:
    // The window's record and samples, and the connection whose
    // identification (and the window's plot title) the read gives the
    // window; podChannels: the logic channels the pod's block fills.
    ReadTransaction(SettingsRecord& record, TraceData& traces, Connection& connection, int podChannels);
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
        // True when this scope ended the transaction with a read that
        // brought traces (the traces and the settings then belong together
        // again).
        bool commit() { return owner_ && t_.commit(); }
        // Whether this scope opened the transaction, and so ends it.
        bool owns() const { return owner_; }

    private:
        ReadTransaction& t_;
        bool owner_;
    };

    // A command of the window that ends in this read (Read, Reset, Auto Set,
    // a memory command, the start of auto-read): from the command's first
    // exchange to its end (the link's close after the read included), the
    // identification the link brings (its open's and the readback's) is the
    // read's, and it becomes the window's only with the read's commit. A
    // command that fails before its read, or whose read fails, leaves the
    // window's identification as it was; inside a command the read stages
    // nothing of its own.
    class Command {
    public:
        explicit Command(ReadTransaction& t) : identification_(t.connection_) {}
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        Connection::IdentityStage identification_;
    };

    bool isOpen() const { return open_; }
    // The record the read fills: the window's as the read began, and what
    // the read has brought since. The same object for every read.
    SettingsRecord& record() { return next_; }
    // The samples of the traces the read fills.
    TraceData& traces() { return staged_; }
    // The identification the read fills: the same object for every read.
    InstrumentIdentity& identity() { return connection_.stagedIdentity(); }
    // The read fills this trace: its samples take the window's at the commit.
    void touch(TraceFamily family, int n);
    // The plot title the read gives the window at its commit.
    void setTitle(const QString& title) {
        title_ = title;
        titleSet_ = true;
    }
    // The read ends in the settings-only view: once it is committed, the
    // window has no traces.
    void endInSettingsView() { settingsView_ = true; }

private:
    void begin();
    // True when the read brought traces.
    bool commit();
    void rollback();
    void clearStage();
    void dropWindowTraces();

    SettingsRecord& record_;
    TraceData& traces_;
    Connection& connection_;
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
    std::optional<Connection::IdentityStage> identityStage_;
};

}  // namespace trevio
