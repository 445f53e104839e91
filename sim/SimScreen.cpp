#include "SimScreen.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "SimEngine.h"
#include "SimTraces.h"

namespace trevio::sim {

namespace {

// Palette indices.
enum Colour : std::uint8_t { Black, Grid, Ch1, Ch2, Sum, Logic, Reference, Math, Text, Frame, kColours = 16 };

// Blue, green, red of each palette entry (the rest black).
constexpr std::array<std::array<std::uint8_t, 3>, 10> kPalette = {{
    {0, 0, 0},        // Black
    {80, 80, 80},     // Grid
    {0, 230, 255},    // Ch1: yellow
    {255, 220, 0},    // Ch2: cyan
    {60, 60, 255},    // Sum: red
    {60, 220, 60},    // Logic: green
    {230, 230, 230},  // Reference: white
    {255, 80, 230},   // Math: magenta
    {200, 200, 200},  // Text
    {150, 150, 150},  // Frame
}};

constexpr int kPlotLeft = 35;
constexpr int kPlotTop = 20;
constexpr int kDivision = 25;  // pixels, and sample counts
constexpr int kPlotWidth = 10 * kDivision;
constexpr int kPlotHeight = 8 * kDivision;
constexpr int kCentreCount = 128;

// A 5 x 7 font of the characters the screen shows, one byte a column, bit
// 0 the top row.
struct Glyph {
    char c;
    std::array<std::uint8_t, 5> columns;
};
constexpr Glyph kFont[] = {
    {'0', {0x3E, 0x51, 0x49, 0x45, 0x3E}}, {'1', {0x00, 0x42, 0x7F, 0x40, 0x00}}, {'2', {0x42, 0x61, 0x51, 0x49, 0x46}},
    {'3', {0x21, 0x41, 0x45, 0x4B, 0x31}}, {'4', {0x18, 0x14, 0x12, 0x7F, 0x10}}, {'5', {0x27, 0x45, 0x45, 0x45, 0x39}},
    {'6', {0x3C, 0x4A, 0x49, 0x49, 0x30}}, {'7', {0x01, 0x71, 0x09, 0x05, 0x03}}, {'8', {0x36, 0x49, 0x49, 0x49, 0x36}},
    {'9', {0x06, 0x49, 0x49, 0x29, 0x1E}}, {'A', {0x7E, 0x11, 0x11, 0x11, 0x7E}}, {'B', {0x7F, 0x49, 0x49, 0x49, 0x36}},
    {'C', {0x3E, 0x41, 0x41, 0x41, 0x22}}, {'D', {0x7F, 0x41, 0x41, 0x22, 0x1C}}, {'E', {0x7F, 0x49, 0x49, 0x49, 0x41}},
    {'F', {0x7F, 0x09, 0x09, 0x09, 0x01}}, {'G', {0x3E, 0x41, 0x49, 0x49, 0x7A}}, {'H', {0x7F, 0x08, 0x08, 0x08, 0x7F}},
    {'I', {0x00, 0x41, 0x7F, 0x41, 0x00}}, {'J', {0x20, 0x40, 0x41, 0x3F, 0x01}}, {'K', {0x7F, 0x08, 0x14, 0x22, 0x41}},
    {'L', {0x7F, 0x40, 0x40, 0x40, 0x40}}, {'M', {0x7F, 0x02, 0x0C, 0x02, 0x7F}}, {'N', {0x7F, 0x04, 0x08, 0x10, 0x7F}},
    {'O', {0x3E, 0x41, 0x41, 0x41, 0x3E}}, {'P', {0x7F, 0x09, 0x09, 0x09, 0x06}}, {'Q', {0x3E, 0x41, 0x51, 0x21, 0x5E}},
    {'R', {0x7F, 0x09, 0x19, 0x29, 0x46}}, {'S', {0x46, 0x49, 0x49, 0x49, 0x31}}, {'T', {0x01, 0x01, 0x7F, 0x01, 0x01}},
    {'U', {0x3F, 0x40, 0x40, 0x40, 0x3F}}, {'V', {0x1F, 0x20, 0x40, 0x20, 0x1F}}, {'W', {0x3F, 0x40, 0x38, 0x40, 0x3F}},
    {'X', {0x63, 0x14, 0x08, 0x14, 0x63}}, {'Y', {0x07, 0x08, 0x70, 0x08, 0x07}}, {'Z', {0x61, 0x51, 0x49, 0x45, 0x43}},
    {'.', {0x00, 0x60, 0x60, 0x00, 0x00}}, {':', {0x00, 0x36, 0x36, 0x00, 0x00}}, {'-', {0x08, 0x08, 0x08, 0x08, 0x08}},
    {'+', {0x08, 0x08, 0x3E, 0x08, 0x08}},
    {'/', {0x20, 0x10, 0x08, 0x04, 0x02}}, {'_', {0x40, 0x40, 0x40, 0x40, 0x40}},
    {'a', {0x20, 0x54, 0x54, 0x54, 0x78}}, {'b', {0x7F, 0x48, 0x44, 0x44, 0x38}}, {'c', {0x38, 0x44, 0x44, 0x44, 0x20}},
    {'d', {0x38, 0x44, 0x44, 0x48, 0x7F}}, {'e', {0x38, 0x54, 0x54, 0x54, 0x18}}, {'f', {0x08, 0x7E, 0x09, 0x01, 0x02}},
    {'g', {0x0C, 0x52, 0x52, 0x52, 0x3E}}, {'h', {0x7F, 0x08, 0x04, 0x04, 0x78}}, {'i', {0x00, 0x44, 0x7D, 0x40, 0x00}},
    {'j', {0x20, 0x40, 0x44, 0x3D, 0x00}}, {'k', {0x7F, 0x10, 0x28, 0x44, 0x00}}, {'l', {0x00, 0x41, 0x7F, 0x40, 0x00}},
    {'m', {0x7C, 0x04, 0x18, 0x04, 0x78}}, {'n', {0x7C, 0x08, 0x04, 0x04, 0x78}}, {'o', {0x38, 0x44, 0x44, 0x44, 0x38}},
    {'p', {0x7C, 0x14, 0x14, 0x14, 0x08}}, {'q', {0x08, 0x14, 0x14, 0x18, 0x7C}}, {'r', {0x7C, 0x08, 0x04, 0x04, 0x08}},
    {'s', {0x48, 0x54, 0x54, 0x54, 0x20}}, {'t', {0x04, 0x3F, 0x44, 0x40, 0x20}}, {'u', {0x3C, 0x40, 0x40, 0x20, 0x7C}},
    {'v', {0x1C, 0x20, 0x40, 0x20, 0x1C}}, {'w', {0x3C, 0x40, 0x30, 0x40, 0x3C}}, {'x', {0x44, 0x28, 0x10, 0x28, 0x44}},
    {'y', {0x0C, 0x50, 0x50, 0x50, 0x3C}}, {'z', {0x44, 0x64, 0x54, 0x4C, 0x44}},
};

class Canvas {
public:
    Canvas() : pixels_(static_cast<std::size_t>(kScreenWidth * kScreenHeight), Black) {}

    void dot(int x, int y, Colour c) {
        if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
            pixels_[static_cast<std::size_t>(y * kScreenWidth + x)] = c;
        }
    }
    void vertical(int x, int y0, int y1, Colour c) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) dot(x, y, c);
    }
    void horizontal(int x0, int x1, int y, Colour c) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) dot(x, y, c);
    }
    // Text from (x, y), its top left corner; a character without a glyph
    // is a blank.
    void text(int x, int y, const QByteArray& s, Colour c) {
        for (char ch : s) {
            const Glyph* g = glyph(ch);
            for (int col = 0; g && col < 5; ++col) {
                for (int row = 0; row < 7; ++row) {
                    if (g->columns[static_cast<std::size_t>(col)] & (1 << row)) dot(x + col, y + row, c);
                }
            }
            x += 6;
        }
    }

    // The bitmap file: file header, information header, palette, rows from
    // the bottom up (each row's length a multiple of 4 bytes already).
    QByteArray bitmapFile() const {
        const std::uint32_t paletteBytes = kColours * 4;
        const std::uint32_t offset = 14 + 40 + paletteBytes;
        const std::uint32_t imageBytes = kScreenWidth * kScreenHeight;
        QByteArray b;
        b.reserve(static_cast<qsizetype>(offset + imageBytes));
        auto u16 = [&b](std::uint32_t v) {
            b.append(static_cast<char>(v & 0xff)).append(static_cast<char>((v >> 8) & 0xff));
        };
        auto u32 = [&u16](std::uint32_t v) {
            u16(v & 0xffff);
            u16(v >> 16);
        };
        b.append("BM");
        u32(offset + imageBytes);
        u32(0);
        u32(offset);
        u32(40);
        u32(kScreenWidth);
        u32(kScreenHeight);
        u16(1);
        u16(8);
        u32(0);  // no compression
        u32(imageBytes);
        u32(2835);  // 72 dpi
        u32(2835);
        u32(kColours);
        u32(0);
        for (int i = 0; i < kColours; ++i) {
            const auto& bgr = i < static_cast<int>(kPalette.size()) ? kPalette[static_cast<std::size_t>(i)]
                                                                      : std::array<std::uint8_t, 3>{0, 0, 0};
            b.append(static_cast<char>(bgr[0])).append(static_cast<char>(bgr[1])).append(static_cast<char>(bgr[2]));
            b.append('\0');
        }
        for (int y = kScreenHeight - 1; y >= 0; --y) {
            b.append(reinterpret_cast<const char*>(&pixels_[static_cast<std::size_t>(y * kScreenWidth)]), kScreenWidth);
        }
        return b;
    }

private:
    static const Glyph* glyph(char c) {
        for (const Glyph& g : kFont) {
            if (g.c == c) return &g;
        }
        return nullptr;
    }
    std::vector<std::uint8_t> pixels_;
};

void drawGraticule(Canvas& cv) {
    for (int d = 0; d <= 10; ++d) {
        const int x = kPlotLeft + d * kDivision;
        for (int y = kPlotTop; y <= kPlotTop + kPlotHeight; y += (d == 0 || d == 10) ? 1 : 5) {
            cv.dot(x, y, d == 0 || d == 10 ? Frame : Grid);
        }
    }
    for (int d = 0; d <= 8; ++d) {
        const int y = kPlotTop + d * kDivision;
        for (int x = kPlotLeft; x <= kPlotLeft + kPlotWidth; x += (d == 0 || d == 8) ? 1 : 5) {
            cv.dot(x, y, d == 0 || d == 8 ? Frame : Grid);
        }
    }
    // Ticks on the centre lines.
    const int cx = kPlotLeft + kPlotWidth / 2;
    const int cy = kPlotTop + kPlotHeight / 2;
    for (int x = kPlotLeft; x <= kPlotLeft + kPlotWidth; x += 5) cv.vertical(x, cy - 2, cy + 2, Grid);
    for (int y = kPlotTop; y <= kPlotTop + kPlotHeight; y += 5) cv.horizontal(cx - 2, cx + 2, y, Grid);
}

int rowOf(unsigned char sample) {
    const int y = kPlotTop + kPlotHeight / 2 - (static_cast<int>(sample) - kCentreCount);
    return std::clamp(y, kPlotTop, kPlotTop + kPlotHeight);
}

// An analog trace, one sample a column, neighbours joined; min/max pairs
// fill the two columns of their interval.
void drawAnalog(Canvas& cv, const TraceBlock& t, Colour c) {
    const auto* s = reinterpret_cast<const unsigned char*>(t.samples.constData());
    const int n = static_cast<int>(std::min<qsizetype>(t.samples.size(), kPlotWidth));
    if (t.preamble.type == "MINMAX") {
        for (int i = 0; i + 1 < n; i += 2) {
            cv.vertical(kPlotLeft + i, rowOf(s[i]), rowOf(s[i + 1]), c);
            cv.vertical(kPlotLeft + i + 1, rowOf(s[i]), rowOf(s[i + 1]), c);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        cv.vertical(kPlotLeft + i, rowOf(s[i]), rowOf(s[i > 0 ? i - 1 : i]), c);
    }
}

// The pod's logic channels as lines near the bottom, channel 1 lowest.
void drawLogic(Canvas& cv, const TraceBlock& t, int channels) {
    const auto* s = reinterpret_cast<const unsigned char*>(t.samples.constData());
    const int n = static_cast<int>(std::min<qsizetype>(t.samples.size(), kPlotWidth));
    for (int ch = 0; ch < channels; ++ch) {
        const int low = kPlotTop + kPlotHeight - 6 - ch * 16;
        for (int i = 0; i < n; ++i) {
            const int y = (s[i] >> ch) & 1 ? low - 8 : low;
            const int before = i > 0 && ((s[i - 1] >> ch) & 1) ? low - 8 : low;
            cv.vertical(kPlotLeft + i, y, before, Logic);
        }
    }
}

// "500mV", "1V", "200us": the value with a prefix that leaves 1..999.
QByteArray engineeringText(double v, const char* unit) {
    struct Prefix {
        double factor;
        const char* name;
    };
    static constexpr Prefix prefixes[] = {{1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}};
    const double magnitude = std::fabs(v);
    Prefix chosen = prefixes[std::size(prefixes) - 1];
    for (const Prefix& p : prefixes) {
        if (magnitude >= p.factor * 0.9995) {
            chosen = p;
            break;
        }
    }
    QByteArray mantissa = QByteArray::number(v / chosen.factor, 'f', 2);
    while (mantissa.contains('.') && (mantissa.endsWith('0') || mantissa.endsWith('.'))) mantissa.chop(1);
    return mantissa + chosen.name + unit;
}

bool isOn(const SimEngine& e, const QByteArray& key) {
    return e.setting(key).trimmed().toUpper() == "ON";
}

}  // namespace

QByteArray screenPicture(SimEngine& e) {
    Canvas cv;
    drawGraticule(cv);

    auto draw = [&](const QByteArray& source, Colour c) {
        if (const auto t = traceFor(e, source, kPlotWidth)) drawAnalog(cv, *t, c);
    };
    for (int n = 1; n <= 9; ++n) {
        if (isOn(e, ":REF" + QByteArray::number(n) + ":STAT")) draw("RE" + QByteArray::number(n), Reference);
    }
    for (int n = 1; n <= 5; ++n) {
        if (isOn(e, ":MATH" + QByteArray::number(n) + ":STAT")) draw("MA" + QByteArray::number(n), Math);
    }
    if (isOn(e, ":ADD:STAT")) draw("ADD1", Sum);
    if (isOn(e, ":CHAN2:STAT")) draw("CH2", Ch2);
    if (isOn(e, ":CHAN1:STAT")) draw("CH1", Ch1);
    if (isOn(e, ":POD1:STAT")) {
        if (const auto t = traceFor(e, "POD1", kPlotWidth)) drawLogic(cv, *t, podChannels(e));
    }

    const AcqState acq = e.acquisition();
    cv.text(kPlotLeft, 6, e.profile().model, Text);
    cv.text(kPlotLeft + kPlotWidth - 24, 6, acq == AcqState::Run ? "RUN" : "STOP", Text);
    // The scales as the preambles tell them.
    QByteArray scales;
    for (int n = 1; n <= 2; ++n) {
        const QByteArray source = "CH" + QByteArray::number(n);
        const auto t = traceFor(e, source, kPlotWidth);
        if (t && isOn(e, ":CHAN" + QByteArray::number(n) + ":STAT")) {
            scales += source + ' ' + engineeringText(t->preamble.yIncrement * t->preamble.yResolution, "V") + "  ";
        }
    }
    if (const auto t = traceFor(e, "CH1", kPlotWidth)) {
        scales += engineeringText(t->preamble.xIncrement * kPlotWidth / 10, "s");
    }
    cv.text(kPlotLeft, kPlotTop + kPlotHeight + 8, scales, Text);
    return cv.bitmapFile();
}

void installScreenCommands(SimEngine& e) {
    e.addCommand(":HCOPy:DATA?", [](SimEngine& en, const SimCommand&) -> std::optional<SimReply> {
        return en.blockReply(screenPicture(en), "HCOP");
    });
}

}  // namespace trevio::sim
