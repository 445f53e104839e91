// Hand-built project file bytes for the tests: record images of the newest
// layout, field by field at their byte offsets, cut to an older version's
// record size to make the records of that version.
#pragma once

#include <QByteArray>
#include <vector>

#include "workspace/ProjectFile.h"

namespace trevio::test::project {

inline QByteArray le(int64_t v, int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char((uint64_t(v) >> (8 * i)) & 0xFF);
    return b;
}

// A record image poked field by field at the offsets of the file layout.
struct Rec {
    QByteArray b;
    explicit Rec(qsizetype size) : b(size, '\0') {}
    Rec& t(qsizetype at, int width, const QByteArray& text) {
        b.replace(at, width, text.leftJustified(width, ' ', true));
        return *this;
    }
    Rec& z(qsizetype at, int width) {
        b.replace(at, width, QByteArray(width, '\0'));
        return *this;
    }
    Rec& u8(qsizetype at, int v) { b[at] = char(v); return *this; }
    Rec& i16(qsizetype at, int v) { b.replace(at, 2, le(v, 2)); return *this; }
    Rec& i32(qsizetype at, int64_t v) { b.replace(at, 4, le(v, 4)); return *this; }
    // A window slot: key, node text, state, left twice, top, width, height.
    Rec& slot(qsizetype at, const QByteArray& key, const QByteArray& node, int state, int l, int tp, int w, int h) {
        return t(at, 40, key).t(at + 40, 80, node).u8(at + 120, state).i32(at + 121, l).i32(at + 125, l)
            .i32(at + 129, tp).i32(at + 133, w).i32(at + 137, h);
    }
};

// Measurement records (version 4, 671 bytes).
inline Rec measFree() {
    Rec r(671);
    r.t(0, 40, "").t(40, 80, "").z(120, 250).u8(370, 0).i32(371, 0).i32(375, 0).i32(379, 0).i32(383, 0);
    r.slot(387, "", "", 0, 0, 0, 8000, 7000).slot(528, "", "", 0, 0, 0, 8000, 7000).u8(669, 1).u8(670, 0);
    return r;
}
inline Rec measSample(const QByteArray& key = "2instMeasure") {
    Rec r(671);
    r.t(0, 40, key).t(40, 80, "Messung K\xF6ln").t(120, 250, "/data/m1.mes").u8(370, 0);
    r.i32(371, 120).i32(375, 240).i32(379, 9000).i32(383, 6000);
    r.slot(387, "2 FFT-Meas", "2 FFT", 1, -15, 30, 7000, 5000).slot(528, "r", "rn", 2, 1, 2, 3, 4);
    r.u8(669, 3).u8(670, 1);
    return r;
}
// Instrument records (version 4, 856 bytes).
inline Rec instBase(const QByteArray& key) {
    Rec r(856);
    r.t(0, 40, key).t(40, 80, "").t(120, 250, "").u8(370, 0);
    r.i32(371, 0).i32(375, 0).i32(379, 0).i32(383, 0).i32(387, 0);
    r.u8(391, 2).i32(392, 115200).u8(396, 0).u8(397, 8).u8(398, 0).i16(399, 0).i16(401, -1);
    r.t(403, 80, "").i32(483, 50000).u8(487, 0).t(488, 40, "").t(528, 40, "").i32(568, 0);
    r.slot(572, "", "", 0, 0, 0, 8000, 7000).slot(713, "", "", 0, 0, 0, 8000, 7000).u8(854, 1).u8(855, 0);
    return r;
}
inline Rec instSample(const QByteArray& key = "3instQVDarvo") {
    Rec r = instBase(key);
    r.t(40, 80, "3 QVDarvo").t(120, 250, "/data/s.set").u8(370, 2);
    r.i32(371, 300).i32(375, 300).i32(379, 450).i32(383, 12000).i32(387, 9000);
    r.u8(391, 5).i32(392, 9600).u8(396, 2).u8(397, 7).u8(398, 1).i16(399, -1).i16(401, 0);
    r.t(403, 80, "192.0.2.7").i32(483, 50001).u8(487, 2).t(488, 40, "QVDarvo \x80").t(528, 40, "SN12345").i32(568, 4);
    r.slot(572, "3 FFT-Inst", "3 FFT", 0, 100, 200, 8100, 7100).u8(854, 2).u8(855, 1);
    return r;
}

// A file of a version from v4 record images: each cut to that version's size.
inline QByteArray projectFile(const QByteArray& header, const std::vector<Rec>& meas, const std::vector<Rec>& inst,
                       int version, int measCount = -1000, int instCount = -1000) {
    QByteArray f = header;
    f += le(measCount == -1000 ? int(meas.size()) : measCount, 2);
    for (const Rec& r : meas) f += r.b.left(projectMeasRecordSize(version));
    f += le(instCount == -1000 ? int(inst.size()) : instCount, 2);
    for (const Rec& r : inst) f += r.b.left(projectInstRecordSize(version));
    return f;
}


}  // namespace trevio::test::project
