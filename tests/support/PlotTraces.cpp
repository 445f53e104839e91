/*
 * Makes the inputs of plot tests and picks out what a plot printed. A record from analogTrace or
 * logicTrace goes through putTrace into the settings fields of its channel, while fill copies its
 * samples into the matching buffers. useRecordingScheme changes the global colour scheme, so that
 * a colour found in a recording names its slot. After the plot, infoLines and labels go through
 * the recorded calls in order, since a line's end and the current colour depend on the calls
 * before.
 */
#include "support/PlotTraces.h"

#include "core/Global.h"

namespace trevio::test {

namespace {

template <typename T>
void fill(std::vector<T>& v, const std::vector<int>& s) {
    // Three zero entries follow the samples, so 200 samples give a buffer of 203. The number of
    // valid samples is therefore the record's Datencount and not the buffer's size.
    v.assign(s.begin(), s.end());
    v.resize(s.size() + 3);
}

void fill(SampleTable& table, int row, const std::vector<int>& s) {
    // The rows share one width, so the table is widened when too narrow and otherwise left alone.
    // The loop then writes the whole row: after 200 samples the width is 203, and 100 samples put
    // there next leave columns 100 to 202 at zero, with nothing of the longer trace remaining.
    if (table.width() < int64_t(s.size()) + 3) table.resizeKeeping(int64_t(s.size()) + 3);
    for (int64_t k = 0; k < table.width(); ++k) table.at(row, k) = k < int64_t(s.size()) ? int16_t(s[std::size_t(k)]) : 0;
}

}  // namespace

TraceRecord analogTrace(int count) {
    TraceRecord t;
    t.boViewSignal = true;
    t.iSignal_YResolution = 25;
    t.iSignal_YReference = 128;
    t.dSignal_YIncrement = 0.01;
    t.dSignal_YOrigin = 0;
    t.lSignal_Datencount = count;
    t.lSignal_ZoomDatencount = count;
    // The record spans 10 ms whatever its count: 500 samples lie 20 us apart, from -5 ms up to +5
    // ms.
    t.dSignal_XIncrement = 1e-2 / count;
    t.dSignal_XOrigin = -5e-3;
    return t;
}

TraceRecord logicTrace(int count, double yPos) {
    TraceRecord t = analogTrace(count);
    t.iSignal_YResolution = 32;
    t.dSignal_YPos = yPos;
    t.boSignal_DatenMinMax = true;
    return t;
}

std::vector<int> constant(int count, int code) { return std::vector<int>(std::size_t(count), code); }

void channelAndTriggerSettings(SettingsRecord& r) {
    r.boTimebaseAOn = true;
    r.dSignal_A_VoltMult = 1;
    r.sSignal_A_Coupling = QStringLiteral("DC");
    // The probe factor is the reciprocal of the ratio: 0.1 stands for 10:1.
    r.dSignal_A_Probe = 0.1;
    r.boSignal_A_50Ohm = true;
    r.dSignal_A_Offset = 0;
    r.dSignal_B_VoltMult = 0.5;
    r.sSignal_B_Coupling = QStringLiteral("AC");
    r.dSignal_B_Probe = 1;
    r.boSignal_B_50Ohm = false;
    r.dSignal_B_Offset = 0.5;
    // The threshold names are padded with spaces to ten characters.
    r.sSignal_C_Threshold = QStringLiteral("TTL       ");
    r.sSignal_D_Threshold = QStringLiteral("CMOS      ");
    r.sSignal_E_Threshold = QStringLiteral("TTL       ");
    r.sSignal_F_Threshold = QStringLiteral("ECL       ");
    r.dSignal_C_Probe = r.dSignal_D_Probe = r.dSignal_E_Probe = 1;
    r.dSignal_F_Probe = 0.1;
    r.boTrigger_A_Edge_On = true;
    r.sTrigger_A_Edge_Source = QStringLiteral("CH1");
    r.sTrigger_A_Edge_Coupling = QStringLiteral("DC");
    r.sTrigger_A_Edge_Slope = QStringLiteral("POS");
    r.sTrigger_A_Mode = QStringLiteral("AUTO");
}

void putTrace(SettingsRecord& r, TraceData& d, TraceSource source, int number, const TraceRecord& t,
              const std::vector<int>& raw, std::optional<std::vector<int>> zoom) {
    // Refers to one of the two parameters without a copy; both outlive the fills below.
    const std::vector<int>& z = zoom ? *zoom : raw;
// The settings hold a separate set of named fields for each channel, so the channel letter is
// pasted into the names. The last assignment has no semicolon, as the place of use supplies it. It
// expands to several statements and so must not be the body of an if without braces.
#define TREVIO_ASSIGN(X)                                             \
    r.boViewSignal_##X = t.boViewSignal;                             \
    r.dSignal_##X##_YPos = t.dSignal_YPos;                           \
    r.boSignal_##X##_DatenMinMax = t.boSignal_DatenMinMax;           \
    r.dSignal_##X##_YIncrement = t.dSignal_YIncrement;               \
    r.dSignal_##X##_YOrigin = t.dSignal_YOrigin;                     \
    r.iSignal_##X##_YReference = t.iSignal_YReference;               \
    r.iSignal_##X##_YResolution = t.iSignal_YResolution;             \
    r.lSignal_##X##_Datencount = t.lSignal_Datencount;               \
    r.lSignal_##X##_ZoomDatencount = t.lSignal_ZoomDatencount;       \
    r.dSignal_##X##_XIncrement = t.dSignal_XIncrement;               \
    r.dSignal_##X##_XOrigin = t.dSignal_XOrigin
    // The number matters for Ref and Math alone, where it must be a valid index and is also the
    // row in the sample tables; the other sources ignore it.
    switch (source) {
    case TraceSource::A: TREVIO_ASSIGN(A); fill(d.iInstData_Signal_A, raw); fill(d.iZoomData_Signal_A, z); break;
    case TraceSource::B: TREVIO_ASSIGN(B); fill(d.iInstData_Signal_B, raw); fill(d.iZoomData_Signal_B, z); break;
    case TraceSource::ADD1:
        TREVIO_ASSIGN(ADD1);
        fill(d.iInstData_Signal_ADD1, raw);
        fill(d.bZoomData_Signal_ADD1, z);
        break;
    case TraceSource::C: TREVIO_ASSIGN(C); r.iSignal_C_Height = 8; fill(d.bInstData_Signal_C, raw); fill(d.bZoomData_Signal_C, z); break;
    case TraceSource::D: TREVIO_ASSIGN(D); r.iSignal_D_Height = 8; fill(d.bInstData_Signal_D, raw); fill(d.bZoomData_Signal_D, z); break;
    case TraceSource::E: TREVIO_ASSIGN(E); r.iSignal_E_Height = 8; fill(d.bInstData_Signal_E, raw); fill(d.bZoomData_Signal_E, z); break;
    case TraceSource::F: TREVIO_ASSIGN(F); r.iSignal_F_Height = 8; fill(d.bInstData_Signal_F, raw); fill(d.bZoomData_Signal_F, z); break;
    case TraceSource::Ref:
        // References and maths traces are kept as whole records, so this copies every field,
        // including those the macro does not list.
        r.Ref[std::size_t(number)] = t;
        fill(d.iInstData_Ref, number, raw);
        fill(d.iZoomData_Ref, number, z);
        break;
    case TraceSource::Math:
        r.Math[std::size_t(number)] = t;
        fill(d.iInstData_Math, number, raw);
        fill(d.iZoomData_Math, number, z);
        break;
    }
#undef TREVIO_ASSIGN
}

// The change is made in the global state and stays after the test that asked for it. Slot 2 gets
// 0x12 on the screen and 0x22 on the printer; the low byte is the red part, which is why a
// recording shows #120000.
void useRecordingScheme() {
    ColorScheme& s = g().ColorSchemeTable[6];
    s.sName = QStringLiteral("Recording");
    for (int k = 0; k < kColorSlotsUsed; ++k) {
        s.lScreenColor[std::size_t(k)] = ColorValue(0x10 + k);
        s.lPrinterColor[std::size_t(k)] = ColorValue(0x20 + k);
    }
    g().iColorScheme = 6;
}

QString schemeColour(ColorSlot slot) {
    // Needs no padding, because 0x10 plus the slot already has two hex digits: slot 13 gives 1d
    // and so "#1d0000".
    return QLatin1Char('#') + QString::number(0x10 + int(slot), 16) + QStringLiteral("0000");
}

std::vector<InfoLine> infoLines(const RecordingCanvas& c) {
    std::vector<InfoLine> out;
    bool open = false;
    for (const RecordedCall& call : c.calls()) {
        // The position decides only about the first text of a line. Once a line is open, its
        // further texts belong to it wherever they were printed.
        if (call.op != CanvasOp::Print || (!open && call.x1 < 4000)) continue;
        if (!open) out.push_back({QString(), call.x1, call.y1, call.value});
        out.back().text += call.text;
        // The flag marks the text that ends its line: "a" without it and "b" with it give the one
        // line "ab".
        open = !call.flag;
    }
    return out;
}

QStringList textsOf(const std::vector<InfoLine>& lines) {
    QStringList out;
    for (const InfoLine& l : lines) out << l.text;
    return out;
}

QStringList labels(const RecordingCanvas& c) {
    QStringList out;
    QString colour;
    // Works on the written form of the calls. The colour is whatever follows the ten characters of
    // "ForeColor ", and it holds for the labels after it until the next change. The label is the
    // part between the first two quotes, so a label with a quote in it would be cut there.
    for (const QString& s : c.describeAll()) {
        if (s.startsWith(QLatin1String("ForeColor "))) colour = s.mid(10);
        if (s.startsWith(QLatin1String("Print -50 "))) out << s.section(QLatin1Char('\''), 1, 1) + QLatin1Char(' ') + colour;
    }
    return out;
}

}  // namespace trevio::test
