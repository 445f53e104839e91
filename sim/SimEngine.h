// The simulated instrument: takes the bytes the program writes, answers
// its commands and queries as one of the eight models would, and can be told
// to misbehave. Frontends (pseudo-terminal, later TCP and USB) only move
// bytes; everything the instrument knows and does lives here.
//
// Commands are dispatched through a table of (pattern, handler). Patterns use
// the SCPI convention: the capital letters of a node are its short form, the
// whole node its long form (":SYSTem:LOCK" takes ":SYST:LOCK", ":system:lock"
// and ":SYSTEM:LOCK"); a node in brackets may be left out
// (":HORizontal[:MAIN]:SCALe"); a node ending in '#' takes a numeric suffix
// (":CHANnel#:POSition" takes ":CHAN1:POS", the number is in
// SimCommand::suffixes; without digits it is 1); a pattern ending in '?' is a
// query. Later registrations take precedence over earlier ones, so more
// commands can be added, or built-in ones replaced, without touching the
// engine.
//
// Thread safety: every public member may be called from any thread; one
// recursive lock guards the whole state, and handlers run under it (they may
// call the engine's members).
#pragma once

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "SimBlockFaults.h"
#include "SimModels.h"
#include "SimTraces.h"

namespace trevio::sim {

// A piece of a reply, written after waiting delayMs.
struct ReplyChunk {
    QByteArray bytes;
    int delayMs = 0;
    // Not 0: the USB driver's read reports this status when it reaches the
    // chunk (test D2XX library only; the other frontends ignore it).
    unsigned usbStatus = 0;
    // The link ends here, as when the instrument is switched off or its
    // simulator killed: the frontend cuts it and serves nothing more on it.
    bool cut = false;
};
using ReplyChunks = std::vector<ReplyChunk>;

// What a query handler answers. A framed reply gets LF CR appended by the
// engine; an unframed one goes on the wire exactly as given.
struct SimReply {
    SimReply() = default;
    SimReply(QByteArray t, bool f = true) : text(std::move(t)), framed(f) {}  // NOLINT: implicit on purpose
    SimReply(const char* t) : text(t) {}                                        // NOLINT
    QByteArray text;
    bool framed = true;
    // A block reply whose delivery is spoiled (cut, pause, USB status).
    std::optional<SimBlockFaults> blockDelivery;
};

// One command or query as received.
struct SimCommand {
    QByteArray line;      // the whole command as received, trimmed
    QByteArray header;    // the header as received (":chan1:pos", "*idn?")
    QByteArray argument;  // the text after the header, trimmed ("" when none)
    bool query = false;
    std::vector<int> suffixes;  // numeric suffixes of the pattern's '#' nodes, in order

    // The argument upper-cased, for comparing tokens.
    QByteArray upperArgument() const { return argument.toUpper(); }
    // The argument's comma-separated parameters, trimmed.
    QList<QByteArray> parameters() const;
    int suffix(std::size_t i = 0) const { return i < suffixes.size() ? suffixes[i] : 1; }
};

class SimEngine;

// Returns the reply of a query (nullopt: the instrument says nothing); for a
// command the result is ignored.
using SimHandler = std::function<std::optional<SimReply>(SimEngine&, const SimCommand&)>;

// A compiled command pattern (see the file comment for the syntax).
class CommandPattern {
public:
    explicit CommandPattern(const QByteArray& pattern);
    // True when the header (with its '?' for a query) matches; the numeric
    // suffixes are stored in *suffixes when given.
    bool matches(const QByteArray& header, std::vector<int>* suffixes = nullptr) const;
    const QByteArray& text() const { return text_; }
    bool isQuery() const { return query_; }

private:
    struct Node {
        QByteArray shortForm;
        QByteArray longForm;
        bool optional = false;
        bool numericSuffix = false;
    };
    bool matchFrom(std::size_t pi, const QList<QByteArray>& got, qsizetype gi, std::vector<int>& suffixes) const;
    QByteArray text_;
    std::vector<Node> nodes_;
    bool query_ = false;
    bool common_ = false;  // "*IDN?" and the like: compared as a whole
};

enum class AcqState { Run, Stop, Complete };

// Ways the instrument can misbehave in its replies.
enum class ReplyFault {
    None,
    Silence,   // no reply at all
    Truncate,  // the first half of the reply, then nothing (no line end)
    Pause,     // the first half, a pause of pauseMs, then the rest
    Garbage,   // bytes that are no valid reply, ended by LF CR
    Flood,     // floodBytes bytes without any line end instead of the reply
    Trickle,   // the reply's text one byte every trickleMs, never its line end
    Empty,     // LF CR alone
    Late,      // the whole reply, after a pause of pauseMs with not one byte before
    Gone,      // the instrument goes away as the line arrives (a command or a
               // query): the link is cut and nothing answers any more
};

struct SimFaults {
    bool wrongModel = false;   // identify as a model that no window accepts
    bool oldFirmware = false;  // firmware one below the model's minimum
    ReplyFault reply = ReplyFault::None;
    int pauseMs = 6000;        // for ReplyFault::Pause and ReplyFault::Late
    int floodBytes = 65536;    // for ReplyFault::Flood
    int trickleMs = 1000;      // for ReplyFault::Trickle
    // The reply fault affects only queries matching this pattern (empty:
    // every query), and only this many of them (-1: all).
    QByteArray replyFaultFor;
    int replyFaultCount = -1;
};

struct SimError {
    int code = 0;
    QByteArray text;
};

class SimEngine {
public:
    explicit SimEngine(ModelTag model = ModelTag::QVDarvo);
    SimEngine(const SimEngine&) = delete;
    SimEngine& operator=(const SimEngine&) = delete;

    // --- the wire ---------------------------------------------------------
    // Takes bytes as they arrive (any split); every line ended by CR or LF is
    // handled; returns the reply chunks to write, in order.
    ReplyChunks feed(const QByteArray& bytes);
    // Handles one line without its end; returns the chunks to write.
    ReplyChunks handleLine(const QByteArray& line);

    // --- command table ----------------------------------------------------
    // Commands added after the engine was made survive a change of model
    // and take precedence over the built-in ones and the command sets.
    void addCommand(const QByteArray& pattern, SimHandler handler);
    // A setting kept in the settings map under key: the command stores its
    // argument (when check accepts it, else the error list gets "OUT OF
    // RANGE"), the query (pattern + "?") returns the stored value. A '#' in
    // the key is replaced by the command's first numeric suffix.
    using SettingCheck = std::function<bool(const QByteArray& value)>;
    void addSetting(const QByteArray& pattern, const QByteArray& key, const QByteArray& initial,
                    SettingCheck check = {});

    // --- state ------------------------------------------------------------
    ModelTag model() const;
    const ModelProfile& profile() const;
    // Becomes another model: its command sets are installed afresh and the
    // settings start from that model's initial values; key lock, acquisition
    // state, error list, faults and the log stay.
    void setModel(ModelTag model);
    QByteArray identification() const;  // the "*idn?" reply, faults applied

    bool keysLocked() const;
    AcqState acquisition() const;
    void setAcquisition(AcqState s);
    // After ":ACQ:STAT STOP" the status query answers "STOP" this many times
    // before "COMP" (default 0: complete at once); -1: never complete.
    void setStopPollsBeforeComplete(int n);

    QByteArray setting(const QByteArray& key) const;
    void setSetting(const QByteArray& key, const QByteArray& value);
    std::map<QByteArray, QByteArray> settings() const;

    void addError(int code, const QByteArray& text);
    void addOutOfRange();
    std::vector<SimError> errors() const;
    void clearErrors();

    SimFaults faults() const;
    void setFaults(const SimFaults& f);
    // A pause before every reply (0: none), as a slow instrument would make.
    void setReplyDelayMs(int ms);

    // Faults of the definite-length block replies (SimBlocks.cpp); they
    // stay when the model changes.
    SimBlockFaults blockFaults() const;
    void setBlockFaults(const SimBlockFaults& f);
    // The reply of a block query: payload as a definite-length block, with
    // the block faults applied when they are meant for source ("HCOP" for
    // the screen picture, else the trace source).
    SimReply blockReply(const QByteArray& payload, const QByteArray& source);

    // Trace source, record length, stored references and the pod switch
    // (SimTraces.h); they stay when the model changes.
    SimTraces& traces() { return traces_; }

    // --- what was received --------------------------------------------------
    // The log of what was received is a ring: it keeps the last
    // kLogLines lines and the last kLogBytes bytes, so that an engine that
    // serves a program for days stays small. A test that wants every line
    // and byte, however many, asks for the whole log.
    static constexpr std::size_t kLogLines = 4096;
    static constexpr qsizetype kLogBytes = qsizetype(1) << 20;
    void keepWholeLog(bool whole = true);
    // The non-empty lines received, in order, without their ends (the last
    // kLogLines of them unless the whole log is kept).
    std::vector<QByteArray> receivedLines() const;
    // The bytes received, exactly as they came (the last kLogBytes of them
    // unless the whole log is kept).
    QByteArray receivedBytes() const;
    // Lines received since the log was last cleared, also those that the
    // ring has let go.
    std::size_t receivedLineCount() const;
    void clearLog();
    // Waits until at least count lines have been received since the log was
    // last cleared; false on time-out.
    bool waitForLines(std::size_t count, int timeoutMs) const;

    static constexpr int kOutOfRangeCode = -222;
    static constexpr int kUndefinedHeaderCode = -113;
    static constexpr int kTooMuchDataCode = -223;
    // Longer lines are not commands: the excess is dropped and the line is
    // answered by an error-list entry only (it is logged cut to this length).
    static constexpr qsizetype kMaxLineLength = 65536;

private:
    struct Entry {
        CommandPattern pattern;
        SimHandler handler;
    };
    void rebuildTable();
    void installBuiltins();
    std::optional<SimReply> handleOne(const QByteArray& piece, bool* wasQuery);
    ReplyChunks shape(QByteArray bytes, const QByteArray& header);
    QByteArray errorListReply();

    mutable std::recursive_mutex mutex_;
    mutable std::condition_variable_any lineAdded_;
    std::vector<Entry> table_;  // built-in commands and command sets
    std::vector<Entry> added_;  // commands added afterwards
    bool building_ = false;
    ModelTag model_;
    bool locked_ = false;
    AcqState acq_ = AcqState::Run;
    int stopPolls_ = 0;
    int stopPollsLeft_ = 0;
    std::map<QByteArray, QByteArray> settings_;
    std::vector<SimError> errors_;
    SimFaults faults_;
    int replyFaultsLeft_ = -1;
    int replyDelayMs_ = 0;
    SimBlockFaults blockFaults_;
    int blockFaultsLeft_ = -1;
    SimTraces traces_;
    QByteArray pending_;
    bool overflow_ = false;
    void logLine(const QByteArray& line);
    std::deque<QByteArray> lines_;
    std::size_t lineCount_ = 0;
    QByteArray bytes_;
    bool wholeLog_ = false;
};

}  // namespace trevio::sim
