// What is still on the way of a definite-length block that a read left
// part-way (the user stopped it, its limit ran out, its window closed): the
// block's header said how long it is, so the bytes still due are known, and
// after them comes the block's reply end (every byte up to a CR, a few at
// most). Letting the line's bytes go by as the rest's tells when all of it
// has gone; a line quiet for a byte gap since the last of them tells that the
// instrument has stopped, whatever the count still says (the line may have
// dropped bytes of it).
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace trevio {

struct BlockRest {
    // The block's bytes still due before its reply end; -1: nothing known.
    int64_t bytes = -1;
    // Then its reply end: at most this many bytes, the last of them a CR
    // (0: the block has no reply end of its own).
    int endBytes = 0;
    // When the last byte of the block came (or was last found waiting).
    std::chrono::steady_clock::time_point lastByte{};
    // The read gave the block up after a pause longer than its limit
    // allows, not the user or a closing window: the line has been quiet for
    // a byte gap already, and the wait for the rest counts a further quiet
    // byte gap from its own start, as for a rest of unknown length.
    bool timedOut = false;

    bool known() const { return bytes >= 0; }
    // All of it has gone by.
    bool gone() const { return bytes == 0 && endBytes == 0; }

    // Takes n bytes of the line as the rest's. Bytes beyond the rest's end
    // are no concern of it. A reply end longer than it may be is not the
    // block's: the rest is then no longer known.
    void letGo(const char* b, qsizetype n) {
        if (!known() || gone() || n <= 0) return;
        const int64_t samples = std::min<int64_t>(bytes, n);
        bytes -= samples;
        for (qsizetype i = samples; i < n && endBytes > 0; ++i) {
            --endBytes;
            if (b[i] == '\r') {
                endBytes = 0;
                return;
            }
            if (endBytes == 0) bytes = -1;
        }
    }
};

}  // namespace trevio
