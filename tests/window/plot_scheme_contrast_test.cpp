// The texts of the Y/T plot stay readable whatever colour scheme the user
// made: after "Read scope" in the window of each of the eight models, over
// the simulator on a pseudo-terminal, every plain text of the plot box (the
// title, the info column and the cursor readout's "Cursor 1-2", "dt:" and
// "1/dt:") shows pixels that stand out against the background they are
// drawn on, on a white, a light, a mid-grey, a dark-grey, a near-black, a
// black and a dark-blue background alike. A coloured text (a trace's or a
// cursor's value) shows pixels other than its background.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/Global.h"
#include "display/PlotPicture.h"
#include "display/PainterCanvas.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr int kSlot = 4;

// Colours as the schemes store them: 0x00BBGGRR.
QRgb rgbOf(ColorValue c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Relative luminance and contrast ratio as the accessibility guidelines
// define them.
double luminance(QRgb p) {
    auto lin = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(p)) + 0.7152 * lin(qGreen(p)) + 0.0722 * lin(qBlue(p));
}
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One text as drawn: its pixels' box and its colour.
struct TextSpot {
    QString text;
    QRect box;
    ColorValue color;
};

// An image canvas that notes where every text goes.
class TextSpots : public ImageCanvas {
public:
    explicit TextSpots(QSize size) : ImageCanvas(size) {}
    std::vector<TextSpot> spots;

protected:
    void apply(const Call& call) override {
        if (call.op == CanvasOp::Print && !call.text.isEmpty()) {
            const QSizeF extent = textExtent(call.text);
            spots.push_back({call.text,
                             QRect(int(deviceX(call.x1)), int(deviceY(call.y1)), int(std::ceil(extent.width())),
                                   int(std::ceil(extent.height()))),
                             call.color});
        }
        ImageCanvas::apply(call);
    }
};

struct UserScheme {
    const char* name;
    ColorValue signalBackground;
    ColorValue infoBackground;
};

// Backgrounds of the signal area (where the cursor readout is drawn) and
// of the info column and title strip. The traces and cursors keep the
// built-in colours, each of which differs from every background here.
const UserScheme kSchemes[] = {
    {"White", 0xFFFFFF, 0xEFEFEF},       {"LightYellow", 0xD2FFFF, 0xE0F0F0},
    {"MidGrey", 0x9A9A9A, 0xA0A0A0},     {"DarkGrey", 0x303030, 0x404040},
    {"NearBlack", 0x101010, 0x0A0A0A},   {"Black", 0x000000, 0x000000},
    {"DarkBlue", 0x600000, 0x400000},    {"DarkBlueGreyInfo", 0x3A1010, 0x202020},
};

struct Case {
    ModelId model;
    UserScheme scheme;
};

std::vector<Case> everyCase() {
    std::vector<Case> cases;
    for (ModelId m : kAllModels)
        for (const UserScheme& s : kSchemes) cases.push_back({m, s});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return test::modelTagOf(info.param.model) + "_" + info.param.scheme.name;
}

class PlotSchemeContrast : public test::TrevioTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        subBuildColorSchemes();
        ColorScheme user = g().ColorSchemeTable[1];
        user.sName = QStringLiteral("user");
        user.lScreenColor[kColorSignalBackground] = GetParam().scheme.signalBackground;
        user.lScreenColor[kColorInfoBackground] = GetParam().scheme.infoBackground;
        g().ColorSchemeTable[3] = user;
        g().iColorScheme = 3;
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam().model, kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        w().resize(900, 650);
        QApplication::processEvents();
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }

private:
    std::unique_ptr<test::SimWindow> sim_;
};

TEST_P(PlotSchemeContrast, EveryTextOfThePlotStandsOutFromItsBackground) {
    w().control<QPushButton>(QStringLiteral("Command6"))->click();
    ASSERT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    ASSERT_TRUE(w().settings().boCursorOn);
    const QImage image = w().plot()->picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());

    // Where each text went: the same paint on an image canvas of the box's
    // size, which takes the text's place and extent in pixels as it draws.
    TextSpots spots(image.size());
    w().parts().plot().subPaintGrafik(spots, false);

    // The colours the scheme gives traces and cursors; any other text colour
    // is the plot's own plain one.
    const ColorScheme& s = g().ColorSchemeTable[3];
    auto coloured = [&](ColorValue c) {
        for (int k : {kColorSignal1, kColorSignal2, kColorSignal3, kColorSignal4, kColorMemoryA, kColorMemoryB,
                      kColorCursorA, kColorCursorB})
            if ((s.lScreenColor[std::size_t(k)] & 0xFFFFFF) == (c & 0xFFFFFF)) return true;
        return false;
    };

    QStringList plainSeen;
    int texts = 0;
    for (const TextSpot& t : spots.spots) {
        if (t.text.trimmed().isEmpty()) continue;
        const QRect band = t.box.intersected(image.rect());
        ASSERT_FALSE(band.isEmpty()) << t.text.toStdString();
        const int x0 = band.left(), y0 = band.top(), x1 = band.right(), y1 = band.bottom();
        // The background of the text: the band's most frequent colour.
        std::map<QRgb, int> counts;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) ++counts[image.pixel(x, y)];
        const QRgb background =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
                ->first;
        const bool plain = !coloured(t.color);
        // A plain text's pixels are neither the background nor a line of the
        // scheme (a frame or grid line crossing the band).
        auto schemeColour = [&](QRgb p) {
            for (int k = 0; k < kColorSlotsUsed; ++k)
                if (rgbOf(s.lScreenColor[std::size_t(k)]) == p) return true;
            return false;
        };
        int standOut = 0;
        for (const auto& [colour, n] : counts) {
            if (colour == background) continue;
            if (!plain || (!schemeColour(colour) && contrast(colour, background) >= 4.5)) standOut += n;
        }
        SCOPED_TRACE(t.text.toStdString());
        EXPECT_GE(standOut, 4) << "pixels " << x0 << "," << y0 << " to " << x1 << "," << y1 << ", background " << std::hex << background << " text colour " << t.color;
        ++texts;
        if (plain) plainSeen << t.text.trimmed();
    }
    EXPECT_GT(texts, 5);
    for (const char* want : {"Cursor 1-2", "dt:", "1/dt:"})
        EXPECT_TRUE(std::any_of(plainSeen.begin(), plainSeen.end(),
                                [&](const QString& t) { return t.startsWith(QLatin1String(want)); }))
            << want << " in " << plainSeen.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Schemes, PlotSchemeContrast, ::testing::ValuesIn(everyCase()), caseName);

}  // namespace
}  // namespace trevio
