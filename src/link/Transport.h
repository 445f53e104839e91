// The one interface under every instrument exchange of a window: serial,
// USB and TCP each implement it, and the connection layer (Connection) and
// the block readers use only these verbs, never asking which transport
// they have. A transport is made for one window by a factory registered
// under its interface kind; it reaches its window's data through the
// Connection that owns it.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "link/BlockRest.h"

namespace trevio {

class Connection;
struct InstrumentIdentity;
enum class TransportKind;

// Time limits of a transport. byteGap: the longest pause between two bytes
// of a reply (serial, USB); total: the longest wait for a whole reply where
// the transport counts it that way (the serial identification, TCP, USB purge);
// settle: how long the line must stay quiet before the query that follows a
// timed-out one (bytes of the late reply that arrive meanwhile are discarded).
struct TransportTimeouts {
    std::chrono::milliseconds byteGap{5000};
    std::chrono::milliseconds total{5000};
    std::chrono::milliseconds settle{100};
};

// Largest reply line a query accepts before it gives up (a device that sends
// bytes without ever ending its reply cannot grow it without limit).
inline constexpr qsizetype kMaxReplyBytes = 32768;

// After a reply or block that ended early, the rest the instrument may still
// be sending is discarded before the next exchange for at most this many byte
// gaps; an instrument that is still sending then is told once, and the
// exchange is not made.
inline constexpr int kRestLimitGaps = 10;

// The slowest rate assumed for the links that have no line rate of their
// own (USB, TCP), in bytes per second: far below what either delivers.
inline constexpr int64_t kSlowestPacketRate = 10000;

enum class ReadStatus {
    Ok,
    Timeout,   // the time limit passed without a complete reply
    Failed,    // the device reported an error, or the link is not usable
    Overflow,  // more than the allowed bytes without a line end
    Cancelled, // the window closed (cancelWaits) or went away during the wait
};

// How the last query of a transport ended.
enum class QueryEnd {
    Reply,       // a complete reply (its text may be empty)
    Silent,      // not one byte came within the time limit
    Incomplete,  // bytes came, but the reply did not end within the limit
                 // (serial: nor within kMaxReplyBytes)
    Failed,      // the port, device or socket failed, or (USB, TCP) the reply never ended
    Cancelled,   // the window closed or went away during the wait
};

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    QByteArray data;  // the reply or block; on failure what had arrived so far
    bool partial = false;  // some bytes had arrived (line ends included)
    int driverStatus = 0;  // the USB driver's status of a failed read (0: none)
    bool ok() const { return status == ReadStatus::Ok; }
};

// Progress of a block read: bytes received so far and the block's length.
using BlockProgress = std::function<void(qsizetype received, qsizetype total)>;

// The line end of a reply: LF, then CR. The LF is dropped; the byte right
// after it is dropped whatever it is, and ends the reply when it is CR; so an
// LF followed by another byte loses both, and a CR that does not follow an
// LF is reply text.
class ReplyFramer {
public:
    // Takes bytes until the reply ends; returns how many it took (the rest
    // belongs to what follows the reply).
    qsizetype feed(const char* bytes, qsizetype count);
    bool complete() const { return complete_; }
    const QByteArray& text() const { return text_; }
    void reset();

private:
    QByteArray text_;
    bool afterLf_ = false;
    bool complete_ = false;
};

// What readInto put into the caller's buffer.
struct ReadInto {
    ReadStatus status = ReadStatus::Failed;
    qsizetype count = 0;   // bytes written to the buffer
    int driverStatus = 0;  // the USB driver's status of a failed read (0: none)
    bool ok() const { return status == ReadStatus::Ok; }
};

class Transport {
public:
    virtual ~Transport();

    // Reaches the instrument and identifies it; true when it belongs to the
    // window and the transport is ready for sends. Failures are logged and
    // shown by the transport.
    virtual bool open() = 0;
    // Closes the port, device or socket; true when it is closed.
    virtual bool close() = 0;
    // Asked after a close that failed: true while the link still holds its
    // port, device or socket, which a later close may try again; false when
    // the failed close let go of it (the USB link does so for a device whose
    // close the driver refused), so that the link counts as closed and its
    // next use opens it afresh.
    virtual bool stillOpen() const { return true; }
    // A query: the complete text with its terminator; returns the reply
    // without its line end, "" after any failure (logged by the transport).
    virtual QString query(const QString& text) = 0;
    // A command: the complete text with its terminator; true when the whole
    // text was handed over. Nothing is read.
    virtual bool command(const QString& text) = 0;

    // Raw verbs for the block readers (nothing is logged here).
    // Discards whatever has arrived and not been read.
    virtual bool purge() = 0;
    // Discards what has arrived without running the event loop (before the
    // unlock that goes out when a link is closed, also from a destructor).
    virtual void discardInput() { purge(); }
    // Reads one reply line by the framing rule above, within byteGap per byte.
    virtual ReadResult readLine() = 0;
    // Reads exactly length raw bytes, within byteGap per byte; progress is
    // called as they arrive. Made of readInto calls.
    ReadResult readBlock(qsizetype length, const BlockProgress& progress = {});

    // Takes what has arrived, waiting at most `wait` for the first byte: at
    // most max bytes, and none when nothing came in that time (status Ok).
    // Failed when the port, device or socket failed or the link is not usable,
    // Cancelled when the window closed. Bytes beyond max stay for the next read.
    virtual ReadResult readSome(qsizetype max, std::chrono::milliseconds wait) = 0;
    // readSome into the caller's buffer: at most max bytes of what has
    // arrived go straight to `to`, with no buffer of the transport's own
    // between; `count` says how many. The block reader takes the samples so.
    virtual ReadInto readInto(char* to, qsizetype max, std::chrono::milliseconds wait);
    // True when what has arrived and is not yet read holds the byte b, after
    // waiting at most `wait` for it; nothing is taken. Only a transport that
    // keeps its received bytes as text (TCP) can look at them; the others say
    // false.
    virtual bool pendingHolds(char /*b*/, std::chrono::milliseconds /*wait*/) { return false; }

    // True once an exchange failed at the port, device or connection itself
    // (not by a time-out): the instrument is taken for gone until the link
    // is opened again. The first such failure of a link is told with one box
    // that names the link and the cause; the connection layer's close then
    // sends nothing more on it (no unlock, no restart, no error list).
    virtual bool lost() const { return false; }
    // Where the link reaches its instrument, as the boxes name it ("COM3",
    // "USB-ID:0", "127.0.0.1:5025").
    virtual QString linkPlace() const { return {}; }
    // Why the port, device or connection failed under a raw verb, in the
    // words of a failed read's box ("the port failed (Input/output error)");
    // empty where the transport has no words of its own for it.
    virtual QString failureCause() const { return {}; }

    // True after an exchange that left the link in a state that cannot be
    // trusted (a reply that never ended within kMaxReplyBytes): the
    // connection layer then drops the link. Cleared by open().
    virtual bool broken() const { return false; }

    // How the last query ended. A reply that was not complete leaves the link
    // out of step: a late rest of it may still come and must never be taken
    // as the reply to a later query. After a query that got no byte at all
    // the next query first discards what has arrived and what arrives until
    // the line has been quiet for timeouts().settle. After a reply or block
    // that ended early (out of step) it discards until the line has been
    // quiet for a whole byte gap (the longest pause within a reply), for at
    // most kRestLimitGaps byte gaps; the rest of a block of known length that
    // the user or a closing window left (noteBlockRest) goes by while it
    // keeps coming, its quiet counted from the block's last byte, and all of
    // it come ends the wait at once. A rest given up, or the bytes discarded,
    // are written to Error.log once; an instrument still sending then is told
    // once, and the query is not made.
    QueryEnd lastQuery() const { return lastQuery_; }
    // Out of step until the link is opened again.
    bool outOfStep() const { return outOfStep_; }
    // A block reader's read that ended before the block did (a time-out, a
    // failed read, a closed window): the rest may still come, so the link is
    // out of step as after an incomplete reply. A read given up by its limit
    // (not cancelled) waits for the block's rest no longer than for a rest
    // of unknown length: a quiet byte gap ends that wait.
    void noteBlockBroken(bool cancelled) {
        if (!cancelled) blockRest_.timedOut = true;
        noteQueryEnd(cancelled ? QueryEnd::Cancelled : QueryEnd::Incomplete);
    }
    // After a block that was refused or not taken whole: what is still
    // arriving of it is discarded until the line has been quiet for a whole
    // byte gap (a block may pause that long between two of its bytes), at
    // most for `limit`. True when the line went quiet (the link is in step
    // again); false leaves the link out of step.
    bool discardRestOfBlock(std::chrono::milliseconds limit);
    // The block reader says, as it goes, what is still due of the block it
    // reads: `bytes` more bytes, then its reply end of at most `endBytes`
    // bytes up to a CR (see BlockRest). The rest of a block left part-way
    // then goes by before the next exchange while it keeps coming, for at
    // most restLimit() after its last byte, and is given up once the line
    // has been quiet for a byte gap since that byte. A block read to its
    // end, or one whose rest cannot be told, leaves nothing known.
    void noteBlockRest(int64_t bytes, int endBytes);
    void forgetBlockRest() { blockRest_ = {}; }
    const BlockRest& blockRest() const { return blockRest_; }
    // The slowest rate the link may deliver a reply at, in bytes per second
    // (0: none known); it bounds a block read as a whole.
    virtual int64_t slowestBytesPerSecond() const { return 0; }

    // The longest a query waits for its reply to begin, as the messages
    // give it: the byte gap, where the transport counts no whole reply.
    virtual std::chrono::milliseconds replyLimit() const { return timeouts_.byteGap; }

    void setTimeouts(const TransportTimeouts& t) { timeouts_ = t; }
    const TransportTimeouts& timeouts() const { return timeouts_; }

protected:
    struct Discarded {
        bool quiet = true;        // no byte came for the quiet time, or all of a block's rest came
        bool cancelled = false;   // the window closed (or went away) first
        bool failed = false;      // the port, device or connection failed first
        bool stopped = false;     // the user ended the discard with the wait button
        qsizetype bytes = 0;      // how many bytes were discarded
        int64_t givenUp = 0;      // bytes still due of a rest the user or a closing window left, when the line went quiet
    };
    // Discards everything that has arrived and that arrives until no byte has
    // come for `quiet`, at most for `limit` in all; asks drainStopped() after
    // every step and ends (stopped) when it says true. The quiet counts the
    // instrument's silence alone (a box the user holds open meanwhile does
    // not make the line quiet), and it is judged only after a look at the
    // line. While a block's rest of known length is due (blockRest()), the
    // quiet counts from the block's last byte, and the discard ends at once
    // when all of the rest has come; a quiet line gives up what is still due
    // of it (givenUp).
    Discarded discardUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
    // One look at the line for a discard: appends to `to` what has arrived,
    // waiting at most `wait` for it, and lets the event loop run. Failed when
    // the port, device or connection failed (nothing is told: the exchange
    // that follows tells it), Cancelled when the window closed or the
    // transport went away. A transport without input of its own cannot look.
    enum class Look { Taken, Failed, Cancelled };
    virtual Look takeArrived(QByteArray& /*to*/, std::chrono::milliseconds /*wait*/) { return Look::Failed; }
    // Before a discard: drops what has arrived already, where the transport
    // does not count it among the discarded bytes (a block's rest among it
    // still goes by as such); false when the port, device or connection
    // failed.
    virtual bool dropWaiting() { return true; }
    // Lets bytes of the line go by as the block's rest: those a discard
    // takes, and those the transport drops without one (what a close of the
    // link finds waiting). They came no later than now, which becomes the
    // block's last byte.
    void letGoArrived(const QByteArray& bytes) {
        if (bytes.isEmpty() || !blockRest_.known()) return;
        blockRest_.letGo(bytes.constData(), bytes.size());
        blockRest_.lastByte = std::chrono::steady_clock::now();
    }
    // How long after its last byte a block's rest that keeps coming may go
    // on: the rest limit of kRestLimitGaps byte gaps, and the time its bytes
    // take at the link's slowest rate.
    std::chrono::milliseconds restLimit() const;
    // Asked by discardUntilQuiet between its steps: true once the user
    // pressed the window's wait button, which a discard shows, like a block
    // read, once it has run for a while.
    bool drainStopped();
    // Writes down a text of the link's rest discard under the transport's
    // query procedure, shown in a box when `show`.
    virtual void tellRest(const QString& /*text*/, bool /*show*/) {}
    // The link this transport serves: its window's owner token (0 for a
    // transport made without a window).
    intptr_t linkOwner() const;
    // What a transport tells, it tells of its link: it writes its Error.log
    // entries, its boxes and its model check through the three below, whose
    // boxes are held while its link's boxes are (HeldMessageBoxes) and
    // shown otherwise. The boxes of other windows are never held by them.
    void subErrorLog(const QString& sMsg, const QString& sDetail, const QString& sContext, bool boShowMsgBox,
                     const QString& sShown = QString()) const;
    // Writes an entry to Error.log without its box and shows `told` in its
    // place (with the log file's line).
    void logAndShow(const QString& message, const QString& detail, const QString& context, const QString& told) const;
    // The model check of the link's opening (see Identification.h), its box
    // told for the link.
    bool acceptSupportedInstrument(const InstrumentIdentity& id, const QString& sModelId) const;
    // Records how a query ended (see lastQuery()).
    void noteQueryEnd(QueryEnd end);
    // The settle step before a query: runs only after a query that timed out
    // or a reply or block that ended early. False when the query must not be
    // made: the instrument is still sending (told), or the window closed.
    bool settleBeforeQuery();
    // The rest discard after a reply or block that ended early (see
    // lastQuery()); false when the instrument is still sending (told) or the
    // window closed. A link that failed meanwhile counts as settled: its
    // next exchange reports the failure.
    bool discardRest();
    // A freshly opened link is in step.
    void resetExchangeState();
    // Whether the instrument may still send something of an exchange that
    // ended before its reply did: the settle step has not run since.
    bool restMayCome() const { return settlePending_; }
    // A link opened where an earlier link left a late reply (restOfReply
    // false) or the rest of a reply or block (true, with what is known of a
    // block's rest) on the way: the settle step runs before the first query,
    // as after such an exchange of its own.
    void expectRest(bool restOfReply, const BlockRest& block = {}) {
        settlePending_ = true;
        outOfStep_ = outOfStep_ || restOfReply;
        blockRest_ = block;
    }
    // False once the transport is destroyed: a read that lets the event loop
    // run learns from it that its window (and the transport) went away.
    std::shared_ptr<bool> aliveToken() const { return alive_; }

    TransportTimeouts timeouts_;

private:
    friend std::unique_ptr<Transport> makeTransport(TransportKind, Connection&);
    // The discard of the link's rest, with the wait button of the window.
    Discarded discardWatched(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);

    struct DrainWatch;  // the running discard's wait button
    Connection* connection_ = nullptr;  // the window's connection, which made the transport
    DrainWatch* drainWatch_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QueryEnd lastQuery_ = QueryEnd::Reply;
    bool outOfStep_ = false;
    bool settlePending_ = false;
    BlockRest blockRest_;
};

// Interface kinds, by the list entry's bInterfaceMode: 0 serial, 1 Ethernet,
// any other value USB.
enum class TransportKind { Serial = 0, Ethernet = 1, Usb = 2 };
TransportKind transportKindOf(int bInterfaceMode);

using TransportFactory = std::function<std::unique_ptr<Transport>(Connection&)>;

// Registers the factory of a kind and returns the one it replaced (empty
// when there was none); an empty factory leaves the kind without transport.
// The serial, Ethernet and USB transports are registered from the start.
TransportFactory registerTransport(TransportKind kind, TransportFactory factory);
// Makes the transport of a kind for a connection; nullptr when none is registered.
std::unique_ptr<Transport> makeTransport(TransportKind kind, Connection& connection);

// A command or query as a box shows it: without its terminator (no CR or LF
// of the wire inside the text).
QString shownCommand(const QString& stext);
// A time limit as the messages give it, in seconds ("5", "0.4").
QString secondsText(std::chrono::milliseconds limit);

}  // namespace trevio
