// Definite-length blocks as the instrument sends them: "#", one digit n, n
// decimal digits of the byte count N, the N bytes, and the reply end LF CR;
// with the faults of SimBlockFaults applied.
#pragma once

#include <QByteArray>

#include "SimBlockFaults.h"
#include "SimEngine.h"

namespace trevio::sim {

// "#", the number of digits of count, the digits ("#42000" for 2000; "#10"
// for 0).
QByteArray blockHeader(qint64 count);

// The whole reply for payload: header, payload and terminator as the faults
// say (cut, pause and USB status are left to deliverBlock).
QByteArray encodeBlock(const QByteArray& payload, const SimBlockFaults& faults);

// The chunks that put reply on the wire, the block starting at byte start of
// it: cut after, paused at and a USB status at the faults' positions; the
// first chunk waits delayMs.
ReplyChunks deliverBlock(const QByteArray& reply, qsizetype start, const SimBlockFaults& faults, int delayMs);

}  // namespace trevio::sim
