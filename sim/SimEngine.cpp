/*
 * Turns received bytes into lines, lines into commands, and the commands' answers into timed reply
 * chunks, with configured faults applied on the way out. feed collects bytes up to a line end,
 * handleLine splits the line at semicolons, handleOne finds and runs a handler, and the joined
 * answers leave through shape, or through deliverBlock when a block reply is spoiled. Handlers get
 * the engine itself and read or change its settings, error list and acquisition state.
 * Registration has two phases: what arrives while rebuildTable runs goes into a table that a model
 * change discards, anything later into one that stays.
 */
#include "SimEngine.h"

#include <algorithm>
#include <chrono>

#include "SimBlocks.h"
#include "SimCommandSets.h"

namespace trevio::sim {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// Splits a line at the semicolons that separate commands, outside quotes.
QList<QByteArray> splitCommands(const QByteArray& line) {
    // The quotes stay in the pieces, and empty pieces are kept for the caller to skip: *CLS;"a;b";
    // gives three pieces, the last one empty. An unclosed quote makes the rest of the line one
    // piece.
    QList<QByteArray> out;
    QByteArray cur;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        }
        if (c == ';' && !quoted) {
            out.append(cur);
            cur.clear();
        } else {
            cur.append(c);
        }
    }
    out.append(cur);
    return out;
}

// Expects upper-cased text. On false, *on is left as it was.
bool isOnOff(const QByteArray& upper, bool* on) {
    if (upper == "ON" || upper == "1") {
        *on = true;
        return true;
    }
    if (upper == "OFF" || upper == "0") {
        *on = false;
        return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------

QList<QByteArray> SimCommand::parameters() const {
    QList<QByteArray> out;
    // Splitting an empty argument would give one empty parameter instead of none. Empty parameters
    // between commas are kept, so "1,,2" has three.
    if (argument.isEmpty()) {
        return out;
    }
    for (const QByteArray& p : argument.split(',')) {
        out.append(p.trimmed());
    }
    return out;
}

// ---------------------------------------------------------------------------

CommandPattern::CommandPattern(const QByteArray& pattern) : text_(pattern.trimmed()) {
    // Cuts the pattern into nodes once, so that matching only compares names.
    // ":SYSTem:ERRor[:NEXT]?" becomes a query with the nodes SYST/SYSTEM, ERR/ERROR and an
    // optional NEXT.
    QByteArray p = text_;
    if (p.endsWith('?')) {
        query_ = true;
        p.chop(1);
    }
    // The '?' is already gone here, as it is in matches when the two are compared, so the stored
    // name of "*IDN?" is "*IDN".
    if (p.startsWith('*')) {
        common_ = true;
        nodes_.push_back({p.toUpper(), p.toUpper(), false, false});
        return;
    }
    qsizetype i = 0;
    while (i < p.size()) {
        bool optional = false;
        if (p[i] == '[') {
            optional = true;
            ++i;
        }
        // The colon may stand before a node or just inside its bracket; it separates nodes and is
        // not part of the name.
        if (i < p.size() && p[i] == ':') {
            ++i;
        }
        QByteArray name;
        while (i < p.size() && p[i] != ':' && p[i] != '[' && p[i] != ']') {
            name.append(p[i]);
            ++i;
        }
        if (optional && i < p.size() && p[i] == ']') {
            ++i;
        }
        if (name.isEmpty()) {
            continue;
        }
        Node n;
        n.optional = optional;
        if (name.endsWith('#')) {
            n.numericSuffix = true;
            name.chop(1);
        }
        // The short form ends at the first small letter: "STATe" gives STAT and STATE, while an
        // all-capital "LOCK" gives the same text for both forms. The '#' has to be removed before
        // this, or it would end up in the names.
        for (char c : name) {
            if (c >= 'a' && c <= 'z') {
                break;
            }
            n.shortForm.append(c);
        }
        n.longForm = name.toUpper();
        nodes_.push_back(std::move(n));
    }
}

bool CommandPattern::matches(const QByteArray& header, std::vector<int>* suffixes) const {
    QByteArray h = header.trimmed().toUpper();
    const bool query = h.endsWith('?');
    if (query) {
        h.chop(1);
    }
    // A command and its query are separate entries, so a pattern without '?' must not take a
    // header that has one.
    if (query != query_) {
        return false;
    }
    // A star header fits only a star pattern and the reverse. Such a pattern has exactly one node,
    // which makes front() valid.
    if (common_ || h.startsWith('*')) {
        if (!(common_ && h.startsWith('*') && h == nodes_.front().longForm)) {
            return false;
        }
        if (suffixes) {
            suffixes->clear();
        }
        return true;
    }
    // The leading colon is optional: "SYST:LOCK" and ":SYST:LOCK" are the same header.
    if (h.startsWith(':')) {
        h.remove(0, 1);
    }
    const QList<QByteArray> got = h.split(':');
    // Refuses "A::B" and a trailing colon, and also an empty header, which splits into one empty
    // name.
    for (const QByteArray& g : got) {
        if (g.isEmpty()) {
            return false;
        }
    }
    // Collected apart from *suffixes, so that a failed match leaves the caller's vector untouched.
    std::vector<int> found;
    if (!matchFrom(0, got, 0, found)) {
        return false;
    }
    if (suffixes) {
        *suffixes = std::move(found);
    }
    return true;
}

// Matches the nodes from pi on against the header names from gi on, and goes back when a choice
// leads nowhere. It succeeds only when both run out together. An optional node that is left out
// adds no suffix.
bool CommandPattern::matchFrom(std::size_t pi, const QList<QByteArray>& got, qsizetype gi,
                               std::vector<int>& suffixes) const {
    if (pi == nodes_.size()) {
        return gi == got.size();
    }
    const Node& n = nodes_[pi];
    // Leaving the node out is tried first. For ":HORizontal[:MAIN]:SCALe" and HOR:MAIN:SCAL this
    // compares SCALe with MAIN and fails, so the suffixes are put back and MAIN is then matched as
    // a present node.
    if (n.optional) {
        std::vector<int> saved = suffixes;
        if (matchFrom(pi + 1, got, gi, suffixes)) {
            return true;
        }
        suffixes = std::move(saved);
    }
    if (gi >= got.size()) {
        return false;
    }
    QByteArray name = got[gi];
    int number = 1;
    if (n.numericSuffix) {
        qsizetype d = name.size();
        // Takes the digits off the end: CHAN12 becomes CHAN and 12, and plain CHAN keeps the 1 set
        // above.
        while (d > 0 && name[d - 1] >= '0' && name[d - 1] <= '9') {
            --d;
        }
        if (d < name.size()) {
            bool ok = false;
            number = name.mid(d).toInt(&ok);
            // A number too large for an int makes the header not match, so it can end as an
            // undefined header.
            if (!ok) {
                return false;
            }
            name.truncate(d);
        }
    }
    // Only the two exact forms count; SYSTE is neither SYST nor SYSTEM.
    if (name != n.shortForm && name != n.longForm) {
        return false;
    }
    // Stored before going deeper, so that the numbers stand in header order, and taken out again
    // if the remaining nodes do not fit.
    if (n.numericSuffix) {
        suffixes.push_back(number);
    }
    if (matchFrom(pi + 1, got, gi + 1, suffixes)) {
        return true;
    }
    if (n.numericSuffix) {
        suffixes.pop_back();
    }
    return false;
}

// ---------------------------------------------------------------------------

SimEngine::SimEngine(ModelTag model) : model_(model) {
    rebuildTable();
}

// Commands in added_ survive this, but the stored values of their settings are cleared too; their
// queries then answer the initial value given at registration.
void SimEngine::rebuildTable() {
    std::lock_guard lock(mutex_);
    // Directs addCommand to table_ until the flag is cleared. The lock is held throughout, so
    // another thread's addCommand cannot land in the wrong table.
    building_ = true;
    table_.clear();
    settings_.clear();
    installBuiltins();
    // Installed after the built-ins because handleOne searches from the end: a command set can
    // replace a built-in command by registering the same header.
    installCommandSets(*this);
    building_ = false;
}

void SimEngine::installBuiltins() {
    addCommand("*IDN?", [](SimEngine& e, const SimCommand&) -> std::optional<SimReply> {
        return SimReply(e.identification());
    });

    addCommand(":SYSTem:LOCK", [](SimEngine& e, const SimCommand& c) -> std::optional<SimReply> {
        bool on = false;
        // An argument other than ON, OFF, 1 or 0 leaves the lock unchanged and adds an error
        // entry.
        if (isOnOff(c.upperArgument(), &on)) {
            e.locked_ = on;
        } else {
            e.addOutOfRange();
        }
        return std::nullopt;
    });
    addCommand(":SYSTem:LOCK?", [](SimEngine& e, const SimCommand&) -> std::optional<SimReply> {
        return SimReply(e.locked_ ? "ON" : "OFF");
    });

    // The error list is read as a whole and is empty afterwards.
    addCommand(":SYSTem:ELIST?", [](SimEngine& e, const SimCommand&) -> std::optional<SimReply> {
        return SimReply(e.errorListReply());
    });
    // The oldest entry alone.
    addCommand(":SYSTem:ERRor[:NEXT]?", [](SimEngine& e, const SimCommand&) -> std::optional<SimReply> {
        if (e.errors_.empty()) {
            return SimReply("0,\"NO ERROR\"");
        }
        // Copied before the erase, which would leave a reference into the vector pointing at
        // something else.
        const SimError err = e.errors_.front();
        e.errors_.erase(e.errors_.begin());
        return SimReply(QByteArray::number(err.code) + ",\"" + err.text + '"');
    });
    addCommand("*CLS", [](SimEngine& e, const SimCommand&) -> std::optional<SimReply> {
        e.errors_.clear();
        return std::nullopt;
    });

    addCommand(":ACQuire:STATe", [](SimEngine& e, const SimCommand& c) -> std::optional<SimReply> {
        const QByteArray a = c.upperArgument();
        if (a == "RUN") {
            e.acq_ = AcqState::Run;
        } else if (a == "STOP") {
            // Only a running acquisition can be stopped. A second STOP does not restart the
            // countdown, and a completed acquisition stays complete.
            if (e.acq_ == AcqState::Run) {
                e.acq_ = AcqState::Stop;
                e.stopPollsLeft_ = e.stopPolls_;
            }
        } else {
            e.addOutOfRange();
        }
        return std::nullopt;
    });
    addCommand(":ACQuire:STATe?", [](SimEngine& e, const SimCommand&) -> std::optional<SimReply> {
        switch (e.acq_) {
        case AcqState::Run:
            return SimReply("RUN");
        case AcqState::Complete:
            return SimReply("COMP");
        case AcqState::Stop:
            // Asking is what moves the stop forward. With two polls set, the answers after STOP
            // are STOP, STOP, COMP. A count of -1 is neither zero nor lowered, so it keeps
            // answering STOP.
            if (e.stopPollsLeft_ == 0) {
                e.acq_ = AcqState::Complete;
                return SimReply("COMP");
            }
            if (e.stopPollsLeft_ > 0) {
                --e.stopPollsLeft_;
            }
            return SimReply("STOP");
        }
        return std::nullopt;
    });
}

void SimEngine::addCommand(const QByteArray& pattern, SimHandler handler) {
    std::lock_guard lock(mutex_);
    (building_ ? table_ : added_).push_back({CommandPattern(pattern), std::move(handler)});
}

void SimEngine::addSetting(const QByteArray& pattern, const QByteArray& key, const QByteArray& initial,
                           SettingCheck check) {
    std::lock_guard lock(mutex_);
    // Fills in the key when a command arrives: key "pos#" with suffix 2 becomes "pos2". The
    // handlers hold copies of key, check and initial because they outlive this call.
    auto keyFor = [key](const SimCommand& c) {
        QByteArray k = key;
        if (k.contains('#')) {
            k.replace('#', QByteArray::number(c.suffix(0)));
        }
        return k;
    };
    // A key with '#' has no number yet, so nothing is stored for it; its query falls back to
    // initial until a command sets that number.
    if (!key.contains('#')) {
        settings_.emplace(key, initial);
    }
    addCommand(pattern, [keyFor, check](SimEngine& e, const SimCommand& c) -> std::optional<SimReply> {
        // An empty argument is refused even without a check. A refused value leaves the stored one
        // as it was.
        if (c.argument.isEmpty() || (check && !check(c.argument))) {
            e.addOutOfRange();
        } else {
            e.settings_[keyFor(c)] = c.argument;
        }
        return std::nullopt;
    });
    addCommand(pattern + '?', [keyFor, initial](SimEngine& e, const SimCommand& c) -> std::optional<SimReply> {
        auto it = e.settings_.find(keyFor(c));
        return SimReply(it == e.settings_.end() ? initial : it->second);
    });
}

// --- the wire ----------------------------------------------------------------

ReplyChunks SimEngine::feed(const QByteArray& bytes) {
    std::lock_guard lock(mutex_);
    // Logged before parsing, line ends included. Once past 2 MiB the log is cut to its newest 1
    // MiB.
    bytes_.append(bytes);
    // Trimmed in steps of the ring's size, so that the copying stays linear.
    if (!wholeLog_ && bytes_.size() > 2 * kLogBytes) bytes_.remove(0, bytes_.size() - kLogBytes);
    ReplyChunks out;
    for (char c : bytes) {
        // pending_ and overflow_ outlast the call, so a line may arrive in several pieces. CR and
        // LF each end a line; the second of a pair yields an empty line, which handleLine ignores.
        if (c == kCR || c == kLF) {
            if (overflow_) {
                // A line too long to be a command: dropped, with an entry.
                overflow_ = false;
                logLine(pending_);
                addError(kTooMuchDataCode, "TOO MUCH DATA");
            } else {
                for (auto& chunk : handleLine(pending_)) {
                    out.push_back(std::move(chunk));
                }
            }
            pending_.clear();
        } else if (pending_.size() < kMaxLineLength) {
            // A line of exactly kMaxLineLength bytes is still handled; one byte more marks it as
            // too long, and the rest is skipped up to the line end.
            pending_.append(c);
        } else {
            overflow_ = true;
        }
    }
    return out;
}

ReplyChunks SimEngine::handleLine(const QByteArray& rawLine) {
    std::lock_guard lock(mutex_);
    const QByteArray line = rawLine.trimmed();
    // Blank lines are neither logged nor counted.
    if (line.isEmpty()) {
        return {};
    }
    logLine(line);

    // An instrument that goes away as this line arrives answers nothing of it.
    if (faults_.reply == ReplyFault::Gone && replyFaultsLeft_ != 0) {
        // Looks through the whole line before running any of it: one matching command makes the
        // entire line go unexecuted, including the commands before it. It uses up one fault,
        // however many commands match.
        for (const QByteArray& piece : splitCommands(line)) {
            const QByteArray p = piece.trimmed();
            const QByteArray header = p.left(p.indexOf(' ') < 0 ? p.size() : p.indexOf(' '));
            if (p.isEmpty() || !(faults_.replyFaultFor.isEmpty() || CommandPattern(faults_.replyFaultFor).matches(header))) {
                continue;
            }
            if (replyFaultsLeft_ > 0) {
                --replyFaultsLeft_;
            }
            ReplyChunk cut;
            cut.cut = true;
            return {cut};
        }
    }

    // The replies of the queries on one line share one line end, separated
    // by semicolons; an unframed reply goes out as it is.
    QByteArray out;
    // Kept apart from out because a reply may have empty text and still needs its line end.
    bool any = false;
    bool openFramed = false;
    QByteArray firstQueryHeader;
    std::optional<SimBlockFaults> delivery;  // of a spoiled block reply, which starts at deliveryAt
    qsizetype deliveryAt = 0;
    for (const QByteArray& piece : splitCommands(line)) {
        const QByteArray p = piece.trimmed();
        if (p.isEmpty()) {
            continue;
        }
        bool wasQuery = false;
        std::optional<SimReply> r = handleOne(p, &wasQuery);
        // The joined reply is shaped as one, so the first query on the line decides whether a
        // reply fault applies, even if that query is unknown.
        if (wasQuery && firstQueryHeader.isEmpty()) {
            firstQueryHeader = p.left(p.indexOf(' ') < 0 ? p.size() : p.indexOf(' '));
        }
        if (!r) {
            continue;
        }
        // "ON" and "RUN" on one line leave as ON;RUN with a single line end. An unframed reply
        // first closes the framed ones before it, so that its bytes start after a line end.
        if (r->framed) {
            if (openFramed) {
                out += ';';
            }
            openFramed = true;
        } else if (openFramed) {
            // The empty QByteArray makes this text concatenation; the two chars alone would be
            // added as integers, 10 + 13, and append one byte of value 23.
            out += QByteArray() + kLF + kCR;
            openFramed = false;
        }
        // The offset is taken before the text is appended, so it points at the block's first byte
        // within the joined reply. With several spoiled blocks the last one counts.
        if (r->blockDelivery) {
            delivery = r->blockDelivery;
            deliveryAt = out.size();
        }
        out += r->text;
        any = true;
    }
    // Returning before shape means that a line without an answer uses up no reply fault.
    if (!any) {
        return {};
    }
    if (openFramed) {
        out += QByteArray() + kLF + kCR;
    }
    // A spoiled block bypasses shape, so reply faults are neither applied nor counted for this
    // line.
    if (delivery) {
        return deliverBlock(out, deliveryAt, *delivery, replyDelayMs_);
    }
    return shape(out, firstQueryHeader);
}

std::optional<SimReply> SimEngine::handleOne(const QByteArray& piece, bool* wasQuery) {
    SimCommand cmd;
    cmd.line = piece;
    qsizetype sp = 0;
    while (sp < piece.size() && piece[sp] != ' ' && piece[sp] != '\t') {
        ++sp;
    }
    cmd.header = piece.left(sp);
    cmd.argument = piece.mid(sp).trimmed();
    cmd.query = cmd.header.endsWith('?');
    *wasQuery = cmd.query;

    // Later additions come before the built table, and within both lists the newest entry wins.
    // The first match ends the search.
    for (const std::vector<Entry>* list : {&added_, &table_}) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            if (!it->pattern.matches(cmd.header, &cmd.suffixes)) {
                continue;
            }
            // A copy, so that a handler may add commands while it runs.
            const SimHandler handler = it->handler;
            std::optional<SimReply> r = handler(*this, cmd);
            // Whatever a command's handler returns is dropped, so that only queries put text on
            // the wire.
            if (!cmd.query) {
                return std::nullopt;
            }
            return r;
        }
    }
    // An unknown query also gets no reply, just the error entry.
    addError(kUndefinedHeaderCode, "UNDEFINED HEADER");
    return std::nullopt;
}

ReplyChunks SimEngine::shape(QByteArray bytes, const QByteArray& header) {
    ReplyFault fault = ReplyFault::None;
    // The count drops only when a fault is really applied; -1 stays as it is and means without
    // limit.
    if (faults_.reply != ReplyFault::None && replyFaultsLeft_ != 0 &&
        (faults_.replyFaultFor.isEmpty() || CommandPattern(faults_.replyFaultFor).matches(header))) {
        fault = faults_.reply;
        if (replyFaultsLeft_ > 0) {
            --replyFaultsLeft_;
        }
    }
    const int delay = replyDelayMs_;
    switch (fault) {
    case ReplyFault::None:
        return {{bytes, delay}};
    case ReplyFault::Silence:
        return {};
    case ReplyFault::Truncate:
        // Half the length less one, at least one byte: the 5 bytes of RUN with its line end are
        // cut to "R", 12 bytes to 5. Pause splits at the same place.
        return {{bytes.left(std::max<qsizetype>(1, bytes.size() / 2 - 1)), delay}};
    case ReplyFault::Pause: {
        const qsizetype half = std::max<qsizetype>(1, bytes.size() / 2 - 1);
        return {{bytes.left(half), delay}, {bytes.mid(half), faults_.pauseMs}};
    }
    // The length is given explicitly because the text starts with NUL, where a constructor without
    // a length would stop.
    case ReplyFault::Garbage: {
        // NUL, high bytes, a CR without LF and an LF without CR: none of them
        // ends a reply, and there is no comma to split at.
        QByteArray g("\x00\xff\x81?\r#\n\x7fZ\xfe", 10);
        g.append(kLF).append(kCR);
        return {{g, delay}};
    }
    case ReplyFault::Flood: {
        ReplyChunks out;
        // Sent in pieces of up to 4096 bytes, so the default 65536 makes 16 chunks. Only the first
        // one waits; zero or a negative size sends nothing.
        int left = std::max(0, faults_.floodBytes);
        bool first = true;
        while (left > 0) {
            const int n = std::min(left, 4096);
            out.push_back({QByteArray(n, 'U'), first ? delay : 0});
            first = false;
            left -= n;
        }
        return out;
    }
    case ReplyFault::Trickle: {
        ReplyChunks out;
        // Leaves off the two bytes of the line end: RUN goes out as three one-byte chunks, the
        // first after the normal delay.
        const qsizetype textSize = std::max<qsizetype>(1, bytes.size() - 2);
        for (qsizetype i = 0; i < textSize; ++i) {
            out.push_back({bytes.mid(i, 1), i == 0 ? delay : faults_.trickleMs});
        }
        return out;
    }
    case ReplyFault::Empty:
        return {{QByteArray("\n\r"), delay}};
    case ReplyFault::Late:
        // The pause comes on top of the normal delay: 50 ms and 6000 ms make 6050 ms.
        return {{bytes, delay + faults_.pauseMs}};
    case ReplyFault::Gone:
        break;  // cut in handleLine, commands as well as queries
    }
    return {};
}

QByteArray SimEngine::errorListReply() {
    if (errors_.empty()) {
        return "0,\"NO ERROR\"";
    }
    // Oldest first, all in one reply, such as -113,"UNDEFINED HEADER",-222,"OUT OF RANGE".
    QList<QByteArray> parts;
    for (const SimError& e : errors_) {
        parts.append(QByteArray::number(e.code) + ",\"" + e.text + '"');
    }
    errors_.clear();
    return parts.join(',');
}

// --- state -------------------------------------------------------------------

ModelTag SimEngine::model() const {
    std::lock_guard lock(mutex_);
    return model_;
}

const ModelProfile& SimEngine::profile() const {
    std::lock_guard lock(mutex_);
    return modelProfile(model_);
}

void SimEngine::setModel(ModelTag model) {
    std::lock_guard lock(mutex_);
    // Set before the rebuild, so that the command sets find the new model when they are installed.
    // The lock spans both steps, so no line meets the new model with the old table.
    model_ = model;
    rebuildTable();
}

QByteArray SimEngine::identification() const {
    std::lock_guard lock(mutex_);
    const ModelProfile& p = modelProfile(model_);
    // "QVZento" occurs in none of the program's model identification texts.
    const QByteArray model = faults_.wrongModel ? QByteArray("QVZento") : p.model;
    // The two identity faults are independent and can apply together.
    const QByteArray firmware = faults_.oldFirmware ? firmwareText(p.minFirmware - 1) : p.firmware;
    return p.manufacturer + ',' + model + ',' + p.serial + ',' + p.hardware + ',' + firmware;
}

bool SimEngine::keysLocked() const {
    std::lock_guard lock(mutex_);
    return locked_;
}

AcqState SimEngine::acquisition() const {
    std::lock_guard lock(mutex_);
    return acq_;
}

void SimEngine::setAcquisition(AcqState s) {
    std::lock_guard lock(mutex_);
    acq_ = s;
    // Reloaded so that a stop set here counts its polls as one made by command does, but from
    // whatever state came before.
    stopPollsLeft_ = stopPolls_;
}

void SimEngine::setStopPollsBeforeComplete(int n) {
    std::lock_guard lock(mutex_);
    stopPolls_ = n;
    // Also restarts a countdown that is already running.
    stopPollsLeft_ = n;
}

QByteArray SimEngine::setting(const QByteArray& key) const {
    std::lock_guard lock(mutex_);
    auto it = settings_.find(key);
    // An unknown key and a stored empty value look the same. A numbered setting that was never set
    // gives empty text here, although its query answers the initial value.
    return it == settings_.end() ? QByteArray() : it->second;
}

void SimEngine::setSetting(const QByteArray& key, const QByteArray& value) {
    std::lock_guard lock(mutex_);
    // No check is run here, unlike in the command; the key must already have its number filled in.
    settings_[key] = value;
}

std::map<QByteArray, QByteArray> SimEngine::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void SimEngine::addError(int code, const QByteArray& text) {
    std::lock_guard lock(mutex_);
    errors_.push_back({code, text});
}

void SimEngine::addOutOfRange() {
    addError(kOutOfRangeCode, "OUT OF RANGE");
}

std::vector<SimError> SimEngine::errors() const {
    std::lock_guard lock(mutex_);
    // A copy; unlike the error queries, reading it here removes nothing.
    return errors_;
}

void SimEngine::clearErrors() {
    std::lock_guard lock(mutex_);
    errors_.clear();
}

SimFaults SimEngine::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void SimEngine::setFaults(const SimFaults& f) {
    std::lock_guard lock(mutex_);
    faults_ = f;
    // Setting the same faults again starts the count afresh. The remaining number is kept outside
    // faults_, so faults() returns the count as configured.
    replyFaultsLeft_ = f.replyFaultCount;
}

void SimEngine::setReplyDelayMs(int ms) {
    std::lock_guard lock(mutex_);
    replyDelayMs_ = std::max(0, ms);
}

// --- what was received ---------------------------------------------------------

void SimEngine::logLine(const QByteArray& line) {
    // Called with mutex_ held. The counter keeps rising when the ring drops lines, and waiting
    // threads wake to compare it.
    lines_.push_back(line);
    ++lineCount_;
    if (!wholeLog_) {
        while (lines_.size() > kLogLines) lines_.pop_front();
    }
    lineAdded_.notify_all();
}

void SimEngine::keepWholeLog(bool whole) {
    std::lock_guard lock(mutex_);
    // Turning this on does not bring back what was dropped. Turning it off trims the stored lines
    // when the next one is logged.
    wholeLog_ = whole;
}

std::vector<QByteArray> SimEngine::receivedLines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

QByteArray SimEngine::receivedBytes() const {
    std::lock_guard lock(mutex_);
    // Between trims bytes_ may hold up to twice the ring's size, so the excess is cut here.
    return wholeLog_ ? bytes_ : bytes_.right(kLogBytes);
}

std::size_t SimEngine::receivedLineCount() const {
    std::lock_guard lock(mutex_);
    return lineCount_;
}

void SimEngine::clearLog() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    // Waiting starts from zero again. A half-received line in pending_ is kept and counts once it
    // is complete.
    lineCount_ = 0;
    bytes_.clear();
}

bool SimEngine::waitForLines(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // The wait releases the lock so that feed can run on another thread. It compares lineCount_
    // rather than the stored lines, which the ring caps at 4096: a wait for 5000 could otherwise
    // not succeed.
    return lineAdded_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return lineCount_ >= count; });
}

}  // namespace trevio::sim
