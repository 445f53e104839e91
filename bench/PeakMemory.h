// The peak resident size of the benchmark's own process, measured within
// one run: the peak is started again from the current resident size, the
// work done, and the peak read back.
#pragma once

#include <QByteArray>
#include <QFile>

#include <cstring>

namespace trevio::bench {

// The kilobytes of a line of /proc/self/status ("VmHWM:", "VmRSS:"); -1
// when there is none.
inline qint64 statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Lets the peak resident size start again from the current one.
inline bool resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The bytes the resident size grows to at most while work runs, over its
// size when the work began; -1 when the peak cannot be measured here.
template <typename Work>
qint64 addedPeakBytes(const Work& work) {
    if (!resetPeak()) {
        work();
        return -1;
    }
    const qint64 before = statusKb("VmRSS:");
    work();
    const qint64 peak = statusKb("VmHWM:");
    return before < 0 || peak < 0 ? -1 : (peak - before) * 1024;
}

}  // namespace trevio::bench
