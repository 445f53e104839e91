// The connection layer of an instrument window: every exchange of a window
// with its instrument goes through it, whichever interface the window's
// list entry names. It opens the link on first use (transport open and
// identification, key lock, error list read away), sends commands, numeric
// settings and queries, halts and restarts the acquisition around trace
// reads, and closes the link (unlock, restart, error list, transport close).
//
// Embedding: the instrument window owns one Connection as a member and
// constructs it with ConnectionSetup, filled from its model description and
// its own state:
//   - model: the window's model, whose description gives the names in the
//     error-log texts and the few places where a model's link differs;
//   - sModelId: the window's model identification text (string-table
//     constant 10010.., not offset by the language);
//   - iInstListIndex: the window's entry in g().InstrumentList (interface
//     mode and line settings are read from there at every operation);
//   - ownerToken: ownerTokenOf(window), the token the window's ports and
//     devices are recorded under;
//   - identity: the window's InstrumentIdentity (sInstrumentInfo is the
//     context of every log entry; the identification fills it); it must
//     outlive the Connection;
//   - showWaitButton / setWaitButtonColor: show or hide buWaitfortrigger and
//     colour its background while fnc_SetInstStop waits for data;
//   - waitOwner: the window as a QObject, so that waits end when it closes.
// The window's buWaitfortrigger click sets boWaitForData = false (or calls
// buWaitfortrigger_Click()); its load sets boWaitForData = true (the default).
// The operations let the event loop run (the settle wait after a port opens,
// the acquisition wait). The window's unload calls abortWait() (or
// cancelWaits(window)) to end a running acquisition wait, which then returns
// False; should the window be destroyed during that wait, the stop returns
// False at once without touching the destroyed Connection, and the caller
// must not touch its window either. The serial and USB reads let the event
// loop run as well; a close of the window (cancelWaits) ends a running read at
// its next poll. Destroying a Connection whose link is open sends the unlock
// (pending input discarded first) and closes the transport, so the keys are
// free and the port is free for the next window.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "link/InstrumentIdentity.h"
#include "link/Transport.h"
#include "model/ModelDescription.h"

class QObject;

namespace trevio {

struct InstListEntry;

struct ConnectionSetup {
    ModelId model = ModelId::QVDarvo;
    QString sModelId;
    int iInstListIndex = 0;
    intptr_t ownerToken = 0;
    InstrumentIdentity* identity = nullptr;  // the window's; the Connection's own when null
    std::function<void(bool visible)> showWaitButton;
    std::function<void(const QColor& background)> setWaitButtonColor;
    QObject* waitOwner = nullptr;
};

class Connection {
public:
    explicit Connection(ConnectionSetup setup);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // ---- the six operations ---------------------------------------------
    // Makes sure the link is open: transport open, ":SYST:LOCK ON",
    // ":SYST:ELIST?" (reply dropped). True when open and locked; an error
    // list that got no reply (lastQueryFailed) unlocks and closes the link
    // again, False.
    bool fnc_Communication_open();
    // Ends the use of the link: pending input dropped, ":SYST:LOCK OFF",
    // acquisition restart (where the model has it), ":SYST:ELIST?" (errors
    // of a complete, non-empty list logged and shown, "OUT OF RANGE" sets
    // boOutOfRange; on a link out of step, or when the instrument did not
    // answer the last query, the list is not asked for, and Error.log says
    // so), transport close. A link whose port, device or connection failed
    // (Transport::lost()) gets no unlock, restart or error list, and a
    // failure of its transport's close is logged without a box (the loss was
    // told in one). True when the link was not open or the transport closed;
    // False when a close of this window is already running, or when the
    // transport's close failed (the link then stays open unless the
    // transport let go of its port or device, Transport::stillOpen()).
    bool fnc_Communication_close();
    // ":SYST:LOCK ON" / ":SYST:LOCK OFF"; a failed send closes the link.
    bool fnc_SetKeyLock(bool bStatus);
    // A query; returns the reply without its line end, "" on failure.
    QString fnc_Sendcmd(const QString& stext);
    // True when the last fnc_Sendcmd got no complete reply: no byte came
    // within the limit, bytes came but the reply did not end, the link
    // failed or did not open, or the window closed during the wait. A
    // complete empty reply is no failure.
    bool lastQueryFailed() const;
    // A command without reply.
    bool fnc_SendTxt(const QString& stext);
    // A command with one numeric parameter: header, one blank, the value.
    bool fnc_SendValue_dbl(const QString& sComand, double dValue);

    // ---- acquisition stop and start ---------------------------------------
    // Halts a running acquisition and waits (polling every 200 ms, the event
    // loop running) until the instrument reports it complete or the user
    // presses the wait button.
    bool fnc_SetInstStop();
    // Lets the acquisition run again unless the last stop found it stopped.
    bool fnc_SetInstStart();
    // The wait button's click.
    void buWaitfortrigger_Click() { boWaitForData = false; }
    // Ends a running acquisition wait with False (the window is closing).
    void abortWait();

    // A read that may take long (a block that arrives slowly): once it has
    // run for kOfferStopAfterMs it shows the wait button, and a click on the
    // button (boWaitForData cleared) asks it to stop. The button is hidden
    // again and boWaitForData set when the read ends; nothing of the
    // Connection is touched once it was destroyed during the read.
    class StoppableRead {
    public:
        explicit StoppableRead(Connection& connection);
        ~StoppableRead();
        StoppableRead(const StoppableRead&) = delete;
        StoppableRead& operator=(const StoppableRead&) = delete;
        // True once the user pressed the wait button during the read; shows
        // the button when the read has run long enough.
        bool stopRequested();

    private:
        Connection& c_;
        std::shared_ptr<bool> alive_;
        std::chrono::steady_clock::time_point start_;
        bool shown_ = false;
    };
    static constexpr int kOfferStopAfterMs = 500;

    // The value text of fnc_SendValue_dbl: "." as decimal point, at most 15
    // significant digits, exponent as E-09; throws for a value that is not a
    // finite number.
    static QString fncValueText(double dValue);

    // ---- window state of the link ----------------------------------------
    bool boLinkOpen = false;
    bool boOutOfRange = false;
    bool boAcqWasStopped = false;
    bool boWaitForData = true;

    // ---- what transports and block readers use ----------------------------
    // The transport of the entry's current interface mode (made on first
    // use); nullptr when that interface is not available.
    Transport* transport();
    const ModelDescription& profile() const { return profile_; }
    const QString& sModelId() const { return setup_.sModelId; }
    int iInstListIndex() const { return setup_.iInstListIndex; }
    intptr_t ownerToken() const { return setup_.ownerToken; }
    // The window whose close ends the link's waits (may be null).
    QObject* waitOwner() const { return setup_.waitOwner; }
    // The identification the link fills and its log entries take their
    // context from: the staged one while a read is built aside, else the
    // window's.
    InstrumentIdentity& identity() { return staging_ ? staged_ : *identity_; }
    const InstrumentIdentity& identity() const { return staging_ ? staged_ : *identity_; }
    // The window's identification: that of the last read that succeeded
    // (or of the Test, or the file loaded), whatever a running read stages.
    InstrumentIdentity& windowIdentity() { return *identity_; }

    // A read is one transaction, and so is the identification it brings.
    // While a stage lives, every identification (the one of the link's open
    // and the readback's) fills a copy of the window's identification, which
    // the log entries take their context from meanwhile; commitIdentity()
    // makes it the window's, and a stage that ends without it leaves the
    // window's as it was before. Inside a stage a new one does nothing (a
    // read inside a command that stages from its first exchange).
    class IdentityStage {
    public:
        explicit IdentityStage(Connection& connection);
        ~IdentityStage();
        IdentityStage(const IdentityStage&) = delete;
        IdentityStage& operator=(const IdentityStage&) = delete;

    private:
        Connection& c_;
        std::shared_ptr<bool> alive_;
        bool owner_;
    };
    // The staged identification (its five fields and the reply) becomes the
    // window's; the plot title stays the read's to give.
    void commitIdentity();
    // A read over the open link has taken the window's place. Should the
    // close of that link then fail (the unlock, the restart or the error
    // list not answered, the link lost, the port not closed), the failures
    // are logged without their own boxes, and one box says that the read
    // was taken and what the close could not do.
    void noteReadCommitted() {
        if (boLinkOpen) readCommitted_ = true;
    }
    // A read begins over the link: what the close that follows can say of
    // the reads is that of this read alone. An earlier read that took the
    // window's place over the same open link (an auto-read tick before)
    // says nothing of it: should this one fail, its close is no close after
    // a read taken.
    void noteReadBegins() { readCommitted_ = false; }
    // The identification a read fills while a stage lives: the same object
    // for every read.
    InstrumentIdentity& stagedIdentity() { return staged_; }
    // The window's list entry; a run-time error (9) when the index is not 0..20.
    InstListEntry& entry() const;

    // Time limits for every transport of this connection (tests shorten them).
    void setTimeouts(const TransportTimeouts& t);
    const TransportTimeouts& timeouts() const { return timeouts_; }
    // Pause between two status polls of the acquisition wait (200 ms).
    void setPollIntervalMs(long ms) { pollMs_ = ms; }

private:
    Transport& transportOrThrow();
    // The transport's open with its identification, which outside a read
    // changes only the window's log context (sInstrumentInfo).
    bool openTransport(Transport& t);
    void trace(const QString& label, const QString& data) const;
    void dropLink();
    // The end of every close of an open link: pending input discarded, the
    // unlock sent (it needs no reply), the transport closed; true when closed.
    bool unlockAndClose(Transport& t);
    // The transport's close. A lost link has told its loss in the box that
    // names it; should its close fail as well (a driver that refuses to
    // close a device that went away), that failure is logged without a box.
    bool closeTransport(Transport& t);
    // The close's error-list step. With holdBoxes its query's failure is
    // logged without a box (the instrument's own list is shown as ever).
    // Returns what made the list's query fail, in the words of the box after
    // a read (972 to 974); empty when it was answered or not asked.
    QString readErrorList(Transport* t, bool holdBoxes);
    // What the close after a committed read could not do, in the words of
    // its box; empty when it did everything.
    struct CloseFaults {
        QStringList what;
        void add(const QString& text) {
            if (!what.contains(text)) what << text;
        }
    };
    // Why a step of the close could not be made (the transport's cause).
    QString closeCause(const Transport* t) const;
    void setButtonColor(const QColor& c);
    void showButton(bool visible);

    ConnectionSetup setup_;
    const ModelDescription& profile_;
    InstrumentIdentity ownIdentity_;
    InstrumentIdentity* identity_;
    InstrumentIdentity staged_;
    bool staging_ = false;  // while an IdentityStage lives
    std::array<std::unique_ptr<Transport>, 3> transports_;
    Transport* opened_ = nullptr;  // the transport the link was opened on
    QueryEnd lastQueryEnd_ = QueryEnd::Reply;
    TransportTimeouts timeouts_;
    long pollMs_ = 200;
    bool closing_ = false;  // the close guard
    bool readCommitted_ = false;  // a read over the open link took the window's place
    bool waiting_ = false;
    bool abortWait_ = false;
    // False once the Connection is destroyed: a wait that lets the event
    // loop run learns from it that its window went away meanwhile.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QColor buttonColor_{255, 128, 128};
};

}  // namespace trevio
