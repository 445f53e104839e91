// A long trace painted again after a change of what it shows gives, pixel
// for pixel, the picture of a window that paints the changed trace for the
// first time: new samples read into the same buffer, another zoom window,
// another window size, another vertical position; for line traces (past the
// clip levels), min/max records and the logic pod of 16 M samples.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Global.h"
#include "display/plot/PlotPicture.h"
#include "display/columns/Reduction.h"
#include "display/plot/YtPlot.h"
#include "support/PlotTraces.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr int kSamples = 1 << 24;

enum class Kind { Line, MinMax, Logic };
enum class Change { Samples, Zoom, Size, Position };

// A small generator of the same numbers on every machine.
struct Lcg {
    uint32_t state;
    int below(int n) {
        state = state * 1664525u + 1013904223u;
        return int((uint64_t(state >> 8) * uint64_t(n)) >> 24);
    }
};

// Samples of the kind: a line of noise around three periods of a sine that
// reaches past both clip levels at its crests, (minimum, maximum) pairs
// around a sine, or logic levels in runs of up to 150,000 samples (some
// device columns at one level, some with both) as pairs.
std::vector<int> makeSamples(Kind kind, int n, uint32_t seed) {
    std::vector<int> s(static_cast<std::size_t>(n));
    Lcg random{seed};
    const double period = 2 * M_PI * (2 + seed % 3) / n;
    if (kind == Kind::Logic) {
        int level = int(seed % 2);
        for (int k = 0; k < n;) {
            for (int m = 1 + random.below(150000); m > 0 && k < n; --m, ++k) s[std::size_t(k)] = level;
            level ^= 1;
        }
    } else {
        for (int k = 0; k < n; ++k) {
            const double centre = 128 + 100 * std::sin(double(k) * period);
            s[std::size_t(k)] = std::clamp(int(std::lround(centre)) + random.below(25) - 12, 0, 255);
        }
    }
    if (kind != Kind::Line)
        for (int k = 0; k + 1 < n; k += 2)
            if (s[std::size_t(k)] > s[std::size_t(k + 1)]) std::swap(s[std::size_t(k)], s[std::size_t(k + 1)]);
    return s;
}

// The samples of the kind and seed, made once for the cases of one kind.
const std::vector<int>& samplesOf(Kind kind, int n, uint32_t seed) {
    struct Made {
        Kind kind;
        int n;
        uint32_t seed;
        std::vector<int> samples;
    };
    static std::vector<Made> made;
    for (const Made& m : made)
        if (m.kind == kind && m.n == n && m.seed == seed) return m.samples;
    std::erase_if(made, [&](const Made& m) { return m.kind != kind; });
    made.push_back({kind, n, seed, makeSamples(kind, n, seed)});
    return made.back().samples;
}

// The trace of the kind: channel 1, or logic channel 1 of the pod.
TraceSource sourceOf(Kind kind) { return kind == Kind::Logic ? TraceSource::C : TraceSource::A; }

TraceRecord recordOf(Kind kind) {
    if (kind == Kind::Logic) return test::logicTrace(kSamples, -1.5);
    TraceRecord t = test::analogTrace(kSamples);
    t.boSignal_DatenMinMax = kind == Kind::MinMax;
    return t;
}

// The display buffers made as after every read.
void reduce(InstrumentWindow& w) {
    subDataZoomReduce(w.profile(), w.settings(), w.parts().traces(), QStringLiteral("-"), 1000);
}

struct Case {
    const char* name;
    Kind kind;
    Change change;
};

class KeptDrawingTest : public test::TrevioTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        test::useRecordingScheme();
    }
    // A window of a model with a four-channel pod, 800 x 600, showing the
    // trace of the kind with the samples of the seed.
    std::unique_ptr<InstrumentWindow> open(Kind kind, uint32_t seed) {
        auto w = std::make_unique<InstrumentWindow>(model(ModelId::QVFosca));
        w->resize(800, 600);
        w->show();
        QApplication::processEvents();
        SettingsRecord& r = w->settings();
        r.boCursorOn = false;
        r.dTimebase_A = 1e-3;
        r.sHorizontal_Zoom_State = QStringLiteral("OFF");
        r.lZoom_Start = 0;
        r.lZoom_Stop = 4000;
        test::putTrace(r, w->parts().traces(), sourceOf(kind), 0, recordOf(kind), samplesOf(kind, kSamples, seed));
        reduce(*w);
        return w;
    }
    // The change, made as the window makes it; new samples are read into
    // the buffer the trace has.
    static void apply(InstrumentWindow& w, Kind kind, Change change) {
        SettingsRecord& r = w.settings();
        TraceData& d = w.parts().traces();
        switch (change) {
        case Change::Samples: {
            const std::vector<int>& s = samplesOf(kind, kSamples, 2);
            if (kind == Kind::Logic) std::copy(s.begin(), s.end(), d.bInstData_Signal_C.begin());
            else std::copy(s.begin(), s.end(), d.iInstData_Signal_A.begin());
            reduce(w);
            break;
        }
        case Change::Zoom:
            r.lZoom_Start = 1000;
            r.lZoom_Stop = 1300;
            break;
        case Change::Size:
            w.resize(960, 700);
            QApplication::processEvents();
            break;
        case Change::Position:
            if (kind == Kind::Logic) r.dSignal_C_YPos = 0.5;
            else r.dSignal_A_YPos = 1.5;
            break;
        }
    }
    static QImage paint(InstrumentWindow& w) {
        w.parts().plot().paintScreen();
        return w.plot()->picture().copy();
    }
};

int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) n += (pa[x] & 0xFFFFFF) != (pb[x] & 0xFFFFFF);
    }
    return n;
}

TEST_P(KeptDrawingTest, RepaintAfterAChangeShowsTheChangedTrace) {
    const Case& cs = GetParam();
    auto kept = open(cs.kind, 1);
    const QImage before = paint(*kept);
    // A repaint of what did not change shows the same.
    EXPECT_EQ(differing(paint(*kept), before), 0);

    const void* buffer = cs.kind == Kind::Logic ? static_cast<const void*>(kept->parts().traces().bInstData_Signal_C.data())
                                                : static_cast<const void*>(kept->parts().traces().iInstData_Signal_A.data());
    apply(*kept, cs.kind, cs.change);
    const QImage after = paint(*kept);
    if (cs.change == Change::Samples) {
        const void* now = cs.kind == Kind::Logic ? static_cast<const void*>(kept->parts().traces().bInstData_Signal_C.data())
                                                 : static_cast<const void*>(kept->parts().traces().iInstData_Signal_A.data());
        EXPECT_EQ(now, buffer);
    }

    auto fresh = open(cs.kind, 1);
    if (cs.change == Change::Samples) {
        test::putTrace(fresh->settings(), fresh->parts().traces(), sourceOf(cs.kind), 0, recordOf(cs.kind),
                       samplesOf(cs.kind, kSamples, 2));
        reduce(*fresh);
    } else {
        apply(*fresh, cs.kind, cs.change);
    }
    const QImage expected = paint(*fresh);

    EXPECT_GT(differing(after, before), 1000);
    EXPECT_EQ(differing(after, expected), 0);
}

INSTANTIATE_TEST_SUITE_P(KeptDrawing, KeptDrawingTest,
                         ::testing::Values(Case{"LineSamples", Kind::Line, Change::Samples},
                                           Case{"LineZoom", Kind::Line, Change::Zoom},
                                           Case{"LineSize", Kind::Line, Change::Size},
                                           Case{"LinePosition", Kind::Line, Change::Position},
                                           Case{"MinMaxSamples", Kind::MinMax, Change::Samples},
                                           Case{"MinMaxZoom", Kind::MinMax, Change::Zoom},
                                           Case{"MinMaxSize", Kind::MinMax, Change::Size},
                                           Case{"MinMaxPosition", Kind::MinMax, Change::Position},
                                           Case{"LogicSamples", Kind::Logic, Change::Samples},
                                           Case{"LogicZoom", Kind::Logic, Change::Zoom},
                                           Case{"LogicSize", Kind::Logic, Change::Size},
                                           Case{"LogicPosition", Kind::Logic, Change::Position}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trevio
