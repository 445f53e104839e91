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
#include <initializer_list>
#include <map>
#include <memory>

#include "core/Global.h"
#include "display/plot/PlotPicture.h"
#include "display/canvas/PainterCanvas.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "fft/frmFFTchart.h"
#include "window/InstrumentWindow.h"
#include "workspace/Framework.h"
#include "workspace/WindowLists.h"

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

// The user's cursor colours, used by no other slot.
constexpr ColorValue kCursorA = 0x40C0FF, kCursorB = 0xFFC040;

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
        user.lScreenColor[kColorCursorA] = kCursorA;
        user.lScreenColor[kColorCursorB] = kCursorB;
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

// Checks every text of a painted picture against the background it stands
// on: a plain text (in none of the scheme's trace and cursor colours) shows
// pixels of a contrast of 4.5 or more that are no line of the scheme; a
// coloured one shows pixels other than its background. Gives back the plain
// texts seen.
QStringList expectTextsStandOut(const QImage& image, const std::vector<TextSpot>& spots, const ColorScheme& s) {
    auto coloured = [&](ColorValue c) {
        for (int k : {kColorSignal1, kColorSignal2, kColorSignal3, kColorSignal4, kColorMemoryA, kColorMemoryB,
                      kColorCursorA, kColorCursorB})
            if ((s.lScreenColor[std::size_t(k)] & 0xFFFFFF) == (c & 0xFFFFFF)) return true;
        return false;
    };
    auto schemeColour = [&](QRgb p) {
        for (int k = 0; k < kColorSlotsUsed; ++k)
            if (rgbOf(s.lScreenColor[std::size_t(k)]) == p) return true;
        return false;
    };
    QStringList plainSeen;
    for (const TextSpot& t : spots) {
        if (t.text.trimmed().isEmpty()) continue;
        SCOPED_TRACE(t.text.toStdString());
        const QRect band = t.box.intersected(image.rect());
        EXPECT_FALSE(band.isEmpty());
        if (band.isEmpty()) continue;
        // The background of the text: the band's most frequent colour.
        std::map<QRgb, int> counts;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x) ++counts[image.pixel(x, y)];
        const QRgb background =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
                ->first;
        const bool plain = !coloured(t.color);
        int standOut = 0;
        for (const auto& [colour, n] : counts) {
            if (colour == background) continue;
            if (!plain || (!schemeColour(colour) && contrast(colour, background) >= 4.5)) standOut += n;
        }
        EXPECT_GE(standOut, 4) << "pixels " << band.left() << "," << band.top() << " to " << band.right() << ","
                               << band.bottom() << ", background " << std::hex << background << ", text colour "
                               << t.color;
        if (plain) plainSeen << t.text.trimmed();
    }
    return plainSeen;
}

void expectAmongThem(const QStringList& seen, std::initializer_list<const char*> starts) {
    for (const char* want : starts)
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                                [&](const QString& t) { return t.startsWith(QLatin1String(want)); }))
            << want << " in " << seen.join('|').toStdString();
}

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
    ASSERT_GT(spots.spots.size(), 5u);
    const QStringList plain = expectTextsStandOut(image, spots.spots, g().ColorSchemeTable[3]);
    EXPECT_GE(plain.size(), 6) << plain.join('|').toStdString();
    expectAmongThem(plain, {"Cursor 1-2", "dt:", "1/dt:"});

    // Both cursor lines run through the signal area in their own colours,
    // never in the colour a not-xor pen makes of them over the background.
    for (ColorValue cursor : {kCursorA, kCursorB}) {
        SCOPED_TRACE(cursor);
        const QRgb wrong = rgbOf(~(cursor ^ GetParam().scheme.signalBackground));
        // The signal area: page heights 2 to 2440 of the page's 2533 to -26.
        const auto row = [&](double y) { return int((2533.0 - y) / 2559.0 * image.height()); };
        int own = 0, inverted = 0;
        for (int y = row(2440); y <= row(2); ++y)
            for (int x = 0; x < image.width(); ++x) {
                own += image.pixel(x, y) == rgbOf(cursor);
                inverted += image.pixel(x, y) == wrong;
            }
        EXPECT_GT(own, image.height() / 4);
        if (wrong != rgbOf(cursor)) { EXPECT_EQ(inverted, 0); }
    }
}

// The FFT window opened by "View FFT" of a QVBorla window draws its title,
// its info column and its cursor readout on the same backgrounds.
class FftSchemeContrast : public test::TrevioTest, public ::testing::WithParamInterface<UserScheme> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        subBuildColorSchemes();
        useScheme(GetParam());
        registerFftWindow();
        test::writeFileBytes(folder() + QStringLiteral("/trevio.dat"), QByteArray());
        setInstanceLockPath(folder() + QStringLiteral("/run/trevio.lock"));
        fw_ = std::make_unique<Framework>();
        ASSERT_EQ(fw_->MDIForm_Load(), StartResult::Running);
        fw_->subProNew();
        fw_->resize(1200, 900);
        fw_->show();
        // The workspace builds its schemes at start-up: the user's comes after.
        useScheme(GetParam());
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, ModelId::QVBorla, kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        const QString owner = QStringLiteral("%1inst%2").arg(kSlot).arg(model(ModelId::QVBorla).tag);
        g().InstrumentList[kSlot].sKey = owner;
        g().InstrumentList[kSlot].bFftWindowFunction = 1;
        g().InstrumentList[kSlot].bFftOption = 0;
        fw_->addTreeNode(kInstrumentRootKey, owner, QStringLiteral("%1 scope").arg(kSlot), kPicWindow);
        sim_->engine().setSetting(":CHAN1:STAT", "ON");
        sim_->engine().setSetting(":CHAN2:STAT", "ON");
    }
    void TearDown() override {
        sim_.reset();
        fw_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setInstanceLockPath(QString());
        TrevioTest::TearDown();
    }
    static void useScheme(const UserScheme& u) {
        ColorScheme user = g().ColorSchemeTable[1];
        user.sName = QStringLiteral("user");
        user.lScreenColor[kColorSignalBackground] = u.signalBackground;
        user.lScreenColor[kColorInfoBackground] = u.infoBackground;
        g().ColorSchemeTable[3] = user;
        g().iColorScheme = 3;
    }
    InstrumentWindow& w() { return sim_->window(); }
    frmFFTchart* fft() { return qobject_cast<frmFFTchart*>(g().InstrumentList[kSlot].FftWindowSlot.oWindow.data()); }

private:
    std::unique_ptr<Framework> fw_;
    std::unique_ptr<test::SimWindow> sim_;
};

TEST_P(FftSchemeContrast, EveryTextOfTheSpectrumStandsOutFromItsBackground) {
    w().control<QPushButton>(QStringLiteral("Command6"))->click();
    w().control<QPushButton>(QStringLiteral("Command14"))->click();
    QApplication::processEvents();
    frmFFTchart* f = fft();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    const QImage image = f->Picture1->picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    TextSpots spots(image.size());
    f->subFFT_PaintGrafik(spots, false);
    ASSERT_GT(spots.spots.size(), 3u);
    const QStringList plain = expectTextsStandOut(image, spots.spots, g().ColorSchemeTable[3]);
    expectAmongThem(plain, {"f/div:", "Cursor 1-2", "df:"});
}

INSTANTIATE_TEST_SUITE_P(Schemes, FftSchemeContrast, ::testing::ValuesIn(kSchemes),
                         [](const ::testing::TestParamInfo<UserScheme>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Schemes, PlotSchemeContrast, ::testing::ValuesIn(everyCase()), caseName);

}  // namespace
}  // namespace trevio
