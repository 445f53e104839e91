/*
 * Turns a payload into the bytes of a block reply, spoiled as the faults ask, and splits a
 * finished reply into timed chunks. parseBlockFaults fills the fault set from text, setBlockFaults
 * stores it in the engine, and blockReply decides for each block whether it applies. Faults in the
 * bytes themselves are built in by encodeBlock. Faults of delivery only travel along with the
 * reply, because deliverBlock needs the finished bytes to place them. The stored faults and the
 * number of blocks still to spoil are shared state under the engine's mutex.
 */
#include "SimBlocks.h"

#include <QList>

#include <algorithm>
#include <vector>

namespace trevio::sim {

namespace {

// Constant data: no engine depends on the order in which the files' objects are made.
constexpr const char kReplyEnd[] = "\n\r";

QByteArray terminatorBytes(BlockTerminator t) {
    switch (t) {
    case BlockTerminator::LfCr:
        return kReplyEnd;
    case BlockTerminator::Cr:
        return "\r";
    case BlockTerminator::Lf:
        return "\n";
    case BlockTerminator::CrLf:
        return "\r\n";
    // The length is passed explicitly because the bytes contain a NUL, at which a plain C string
    // would end.
    case BlockTerminator::JunkCr:
        // The LF, then bytes that are neither CR nor LF (a "#" and bytes
        // above 127 among them), then the CR.
        return QByteArray("\nZ#?\xff\x00\r", 7);
    }
    return kReplyEnd;
}

// A whole decimal number of the text, or -1.
qint64 wholeNumber(const QByteArray& text) {
    // Empty text, trailing characters and numbers too large for 64 bits all leave ok false, so
    // they give -1 just as negative numbers do.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

// "K" or "K:N" into k and (when given) n.
bool positionAndValue(const QByteArray& text, qint64* k, qint64* n) {
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() > 2) {
        return false;
    }
    *k = wholeNumber(parts[0]);
    if (*k < 0) {
        return false;
    }
    // Without a second part *n keeps the caller's value, so a caller that starts it at -1 can tell
    // "K" from "K:N".
    if (parts.size() == 2) {
        *n = wholeNumber(parts[1]);
        return *n >= 0;
    }
    return true;
}

}  // namespace

// A source, count or headerDelta alone is no fault: they only qualify the others.
bool SimBlockFaults::any() const {
    return header != BlockHeaderFault::None || terminator != BlockTerminator::LfCr || affectsDelivery();
}

QByteArray blockHeader(qint64 count) {
    const QByteArray digits = QByteArray::number(std::max<qint64>(0, count));
    return '#' + QByteArray::number(digits.size()) + digits;
}

QByteArray encodeBlock(const QByteArray& payload, const SimBlockFaults& f) {
    QByteArray out;
    const qint64 n = payload.size();
    switch (f.header) {
    case BlockHeaderFault::None:
        out = blockHeader(n);
        break;
    case BlockHeaderFault::More:
        out = blockHeader(n + std::max(0, f.headerDelta));
        break;
    case BlockHeaderFault::Fewer:
        // Clamped at zero: 3 bytes with a delta of 10 announce 0, "#10", while the 3 bytes still
        // follow.
        out = blockHeader(std::max<qint64>(0, n - std::max(0, f.headerDelta)));
        break;
    case BlockHeaderFault::Huge:
        out = "#9999999999";
        break;
    case BlockHeaderFault::Zero:
        // Returns early so that the payload is left out.
        return "#0" + terminatorBytes(f.terminator);
    case BlockHeaderFault::StrayLf:
        out = '\n' + blockHeader(n);
        break;
    case BlockHeaderFault::HashInside: {
        const QByteArray h = blockHeader(n);
        // The first two characters are the "#" and the digit count, so "#42000" becomes "#4#2000".
        out = h.left(2) + '#' + h.mid(2);
        break;
    }
    }
    // The 8 spare bytes cover the longest terminator, the 7 of JunkCr.
    out.reserve(out.size() + payload.size() + 8);
    out += payload;
    out += terminatorBytes(f.terminator);
    return out;
}

// Works in three passes: cut the reply, split it at the pause and status positions, then break up
// what lies past trickleFrom. Fault positions count from the block, so start is added to get an
// index into reply.
ReplyChunks deliverBlock(const QByteArray& reply, qsizetype start, const SimBlockFaults& f, int delayMs) {
    QByteArray bytes = reply;
    if (f.cutAfter >= 0) {
        // Bytes ahead of the block do not count: with start 4 and cutAfter 100, 104 bytes remain.
        bytes.truncate(std::min<qint64>(bytes.size(), start + f.cutAfter));
    }
    struct Mark {
        qint64 at;
        int pauseMs;
        unsigned status;
    };
    std::vector<Mark> marks;
    if (f.pauseAt >= 0 && start + f.pauseAt < bytes.size()) {
        marks.push_back({start + f.pauseAt, std::max(0, f.pauseMs), 0});
    }
    // Unlike a pause, a status may sit right after the last byte, so cut=100 with usb-status=100
    // reports it once the 100 bytes are out.
    if (f.usbStatusAt >= 0 && start + f.usbStatusAt <= bytes.size()) {
        marks.push_back({start + f.usbStatusAt, 0, f.usbStatus});
    }
    // Stable, so that at equal positions the pause, pushed first, comes before the status and
    // delays it.
    std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.at < b.at; });

    ReplyChunks out;
    qint64 pos = 0;
    // The delay owed by the next chunk, whichever kind that is. With delayMs 5, a pause of 50 at
    // byte 10 gives bytes 0 to 9 after 5 ms and the rest after 50; at byte 0 of a reply with start
    // 0 both add up to 55.
    int wait = delayMs;
    for (const Mark& m : marks) {
        if (m.at > pos) {
            out.push_back({bytes.mid(pos, m.at - pos), wait});
            wait = 0;
            pos = m.at;
        }
        // A status travels in an empty chunk of its own; 0 marks a pure pause.
        if (m.status != 0) {
            ReplyChunk c{QByteArray(), wait};
            c.usbStatus = m.status;
            out.push_back(std::move(c));
            wait = 0;
        }
        wait += m.pauseMs;
    }
    if (pos < bytes.size()) {
        out.push_back({bytes.mid(pos), wait});
    }
    if (f.trickleFrom < 0) return out;
    // From trickleFrom on, every byte is a chunk of its own after its pause.
    ReplyChunks trickled;
    // Starting at -start makes positions relative to the block, so bytes ahead of it are negative
    // and never trickle.
    qint64 at = -start;
    for (ReplyChunk& c : out) {
        const qint64 first = at;
        at += c.bytes.size();
        // Chunks wholly before trickleFrom, and the empty status chunks, pass unchanged and in
        // order.
        if (at <= f.trickleFrom || c.bytes.isEmpty()) {
            trickled.push_back(std::move(c));
            continue;
        }
        // Bytes of this chunk that still go out together. For 5 bytes from position 0 with
        // trickleFrom 3, the first 3 keep the chunk's delay, then 2 single bytes wait trickleMs
        // each.
        const qsizetype keep = static_cast<qsizetype>(std::max<qint64>(0, f.trickleFrom - first));
        int delay = c.delayMs;
        if (keep > 0) {
            ReplyChunk head = c;
            head.bytes = c.bytes.left(keep);
            trickled.push_back(std::move(head));
            delay = 0;
        }
        for (qsizetype i = keep; i < c.bytes.size(); ++i) {
            ReplyChunk one{c.bytes.mid(i, 1), delay + f.trickleMs};
            // The head, if there is one, already carries the chunk's status, which must not be
            // reported twice.
            if (i == keep) one.usbStatus = keep == 0 ? c.usbStatus : 0;
            trickled.push_back(std::move(one));
            delay = 0;
        }
    }
    return trickled;
}

bool parseBlockFaults(const QByteArray& spec, SimBlockFaults* faults, QString* error) {
    // Items change a copy, so a bad one leaves *faults untouched even when earlier items were
    // good.
    SimBlockFaults f = *faults;
    auto fail = [error](const QByteArray& item) {
        if (error) {
            *error = QStringLiteral("bad block fault \"%1\"").arg(QString::fromLatin1(item));
        }
        return false;
    };
    for (const QByteArray& rawItem : spec.split(',')) {
        const QByteArray item = rawItem.trimmed();
        // Empty items are skipped, so an empty text or a trailing comma is valid.
        if (item.isEmpty()) {
            continue;
        }
        const qsizetype eq = item.indexOf('=');
        if (eq <= 0) {
            return fail(item);
        }
        const QByteArray key = item.left(eq).trimmed().toLower();
        const QByteArray value = item.mid(eq + 1).trimmed();
        qint64 k = -1;
        qint64 n = -1;
        if (key == "cut") {
            f.cutAfter = wholeNumber(value);
            if (f.cutAfter < 0) return fail(item);
        } else if (key == "pause") {
            // The duration is required here: if it is left out, n stays -1 and the item fails.
            if (!positionAndValue(value, &k, &n) || n < 0 || n > 3600000) return fail(item);
            f.pauseAt = k;
            f.pauseMs = static_cast<int>(n);
        } else if (key == "usb-status") {
            // The status is optional, and without it the present one stays. Zero is refused
            // because deliverBlock reads it as no status.
            if (!positionAndValue(value, &k, &n) || n == 0 || n > 0xffffffffLL) return fail(item);
            f.usbStatusAt = k;
            if (n > 0) f.usbStatus = static_cast<unsigned>(n);
        } else if (key == "trickle") {
            if (!positionAndValue(value, &k, &n) || n < 0 || n > 3600000) return fail(item);
            f.trickleFrom = k;
            f.trickleMs = static_cast<int>(n);
        } else if (key == "for") {
            // Upper case to match the comparison in blockReply; an empty value selects every block
            // again.
            f.source = value.toUpper();
        } else if (key == "count") {
            bool ok = false;
            f.count = value.toInt(&ok);
            if (!ok || f.count < -1) return fail(item);
        } else if (key == "terminator") {
            const QByteArray v = value.toLower();
            if (v == "lfcr") f.terminator = BlockTerminator::LfCr;
            else if (v == "cr") f.terminator = BlockTerminator::Cr;
            else if (v == "lf") f.terminator = BlockTerminator::Lf;
            else if (v == "crlf") f.terminator = BlockTerminator::CrLf;
            else if (v == "junk") f.terminator = BlockTerminator::JunkCr;
            else return fail(item);
        } else if (key == "header") {
            const QList<QByteArray> parts = value.toLower().split(':');
            const QByteArray kind = parts[0];
            if (parts.size() > 2 || (parts.size() == 2 && kind != "more" && kind != "fewer")) return fail(item);
            if (parts.size() == 2) {
                const qint64 d = wholeNumber(parts[1]);
                // The limit keeps the cast to int in range.
                if (d < 0 || d > 1000000000) return fail(item);
                f.headerDelta = static_cast<int>(d);
            }
            // Clears a header fault that *faults already held.
            if (kind == "none") f.header = BlockHeaderFault::None;
            else if (kind == "more") f.header = BlockHeaderFault::More;
            else if (kind == "fewer") f.header = BlockHeaderFault::Fewer;
            else if (kind == "huge") f.header = BlockHeaderFault::Huge;
            else if (kind == "zero") f.header = BlockHeaderFault::Zero;
            else if (kind == "stray-lf") f.header = BlockHeaderFault::StrayLf;
            else if (kind == "hash") f.header = BlockHeaderFault::HashInside;
            else return fail(item);
        } else {
            return fail(item);
        }
    }
    *faults = f;
    return true;
}

// The defaults quoted in the text repeat the initial values in SimBlockFaults and have to change
// with them.
QString blockFaultsHelp() {
    return QStringLiteral(
        "Block faults, for the replies to \":TRAC:DATA?\" and \":HCOP:DATA?\" (positions count\n"
        "the bytes of the reply from its first byte):\n"
        "  cut=K                 send only the first K bytes\n"
        "  header=more[:N]       the header announces N (default 10) bytes more than follow\n"
        "  header=fewer[:N]      ... N bytes fewer\n"
        "  header=huge           the header announces 999999999 bytes\n"
        "  header=zero           \"#0\" and the reply end only\n"
        "  header=stray-lf       a line feed before the \"#\"\n"
        "  header=hash           a second \"#\" inside the header\n"
        "  pause=K:MS            a pause of MS milliseconds before byte K\n"
        "  terminator=lfcr|cr|lf|crlf|junk   the bytes after the data (junk: LF, a few other bytes, CR)\n"
        "  trickle=K:MS          from byte K on, one byte every MS milliseconds\n"
        "  usb-status=K[:STATUS] the USB driver's read reports STATUS (default 4) at byte K\n"
        "                        (test D2XX library only)\n"
        "  for=SOURCE            only blocks of this trace source (CH1, ZCH2, RE3, POD1, ...)\n"
        "                        or of the screen picture (HCOP)\n"
        "  count=N               only the first N such blocks (-1: all)\n");
}

// --- the engine's block replies ------------------------------------------------

SimReply SimEngine::blockReply(const QByteArray& payload, const QByteArray& source) {
    std::lock_guard lock(mutex_);
    // Only the block's source is upper-cased here, so a source given through setBlockFaults must
    // already be in upper case.
    const bool applies = blockFaults_.any() && blockFaultsLeft_ != 0 &&
                         (blockFaults_.source.isEmpty() || blockFaults_.source == source.toUpper());
    // Only matching blocks use up the count: with 2, the third matching block goes out plain. A
    // negative count is never lowered and so never runs out.
    if (applies && blockFaultsLeft_ > 0) {
        --blockFaultsLeft_;
    }
    SimReply r(encodeBlock(payload, applies ? blockFaults_ : SimBlockFaults{}), false);
    // encodeBlock ignores these faults, so they are recorded in the reply.
    if (applies && blockFaults_.affectsDelivery()) {
        r.blockDelivery = blockFaults_;
    }
    return r;
}

SimBlockFaults SimEngine::blockFaults() const {
    std::lock_guard lock(mutex_);
    // The count in this copy is the one that was set, not how many blocks are left.
    return blockFaults_;
}

void SimEngine::setBlockFaults(const SimBlockFaults& f) {
    std::lock_guard lock(mutex_);
    blockFaults_ = f;
    // Setting faults restarts the count, even when they are the same as before.
    blockFaultsLeft_ = f.count;
}

}  // namespace trevio::sim
