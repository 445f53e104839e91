// The plot host of an instrument window with a view of its own beside the
// Y/T and X/Y views: the paint queue (a repaint asked for during a paint is
// made once after it, a printout asked for meanwhile is not repeated) and the
// faults a view gives back (each logged once while it lasts, without a box;
// a failure logged and shown once per paint).
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "display/plot/TracePlotHost.h"
#include "display/plot/PlotPicture.h"
#include "display/canvas/RecordingCanvas.h"
#include "support/ErrorLogFile.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

// A view that records its paints and does what the test gives it to do.
class ProbeView : public PlotView {
public:
    struct Paint {
        Canvas* target;
        bool boprint;
        PlotPhases phases;
    };
    std::vector<Paint> paints;
    int depth = 0, deepest = 0;
    std::function<PaintResult(int)> onPaint;  // by the paint's number, from 0

    PaintResult paint(Canvas& hZiel, bool boprint, const PlotPhases& phases) override {
        paints.push_back({&hZiel, boprint, phases});
        ++depth;
        deepest = std::max(deepest, depth);
        PaintResult result = onPaint ? onPaint(int(paints.size()) - 1) : PaintResult{};
        --depth;
        return result;
    }
};

class PlotHostTest : public test::TrevioTest {
protected:
    void SetUp() override {
        test::TrevioTest::SetUp();
        window_ = std::make_unique<InstrumentWindow>(model(ModelId::QVDarvo));
        window_->resize(640, 480);
        window_->show();
        QApplication::processEvents();
        test::clearErrorLog();
    }
    void TearDown() override {
        window_.reset();
        test::TrevioTest::TearDown();
    }
    TracePlotHost& host() { return window_->parts().plot(); }
    Canvas& pictureCanvas() { return window_->plot()->canvas(); }

    std::unique_ptr<InstrumentWindow> window_;
};

TEST_F(PlotHostTest, RepaintsAskedForDuringAPaintAreMadeOnceAfterIt) {
    ProbeView view;
    RecordingCanvas first, paper;
    view.onPaint = [&](int n) {
        if (n == 0) {
            // Two screen repaints of different parts and a printout.
            host().paintView(view, pictureCanvas(), false, PlotPhases{true, false, false, false});
            host().paintView(view, paper, true);
            host().paintView(view, pictureCanvas(), false, PlotPhases{false, false, false, true});
            EXPECT_TRUE(host().painting());
        }
        return PaintResult{};
    };
    host().paintView(view, first, false);

    ASSERT_EQ(view.paints.size(), 2u);
    EXPECT_EQ(view.deepest, 1);
    EXPECT_EQ(view.paints[0].target, &first);
    EXPECT_EQ(view.paints[1].target, &pictureCanvas());
    EXPECT_FALSE(view.paints[1].boprint);
    const PlotPhases& p = view.paints[1].phases;
    EXPECT_TRUE(p.zoom && p.title);
    EXPECT_FALSE(p.signal || p.info);
    EXPECT_FALSE(host().painting());
}

TEST_F(PlotHostTest, TheRepaintGoesToTheViewAskedForLast) {
    ProbeView view;
    RecordingCanvas first;
    // The Y/T plot asked for during the view's paint, then the view again:
    // the view paints once more, the Y/T plot not at all.
    const uint64_t clears = window_->plot()->canvas().clears();
    view.onPaint = [&](int n) {
        if (n == 0) {
            host().paintScreen();
            host().paintView(view, pictureCanvas(), false);
        }
        return PaintResult{};
    };
    host().paintView(view, first, false);
    EXPECT_EQ(view.paints.size(), 2u);
    EXPECT_EQ(window_->plot()->canvas().clears(), clears);
}

TEST_F(PlotHostTest, AFaultIsLoggedOnceWhileItLastsAndAFailureOncePerPaint) {
    ProbeView view;
    const QString key = QStringLiteral("subPaintGrafik/probe");
    std::vector<std::optional<Fault>> script{Fault{11, QStringLiteral("probe: gone")},
                                             Fault{11, QStringLiteral("probe: gone")},
                                             Fault{11, QStringLiteral("probe: gone")},
                                             std::nullopt,
                                             Fault{11, QStringLiteral("probe: gone")},
                                             Fault{6, QStringLiteral("probe: too far")}};
    view.onPaint = [&](int n) {
        return PaintResult{QStringLiteral("subPaintGrafik"), {{QStringLiteral("subPaintGrafik"), key, script[std::size_t(n)]}},
                           std::nullopt};
    };
    RecordingCanvas c;
    const auto entriesAfter = [&](int paints) {
        for (int k = 0; k < paints; ++k) host().paintView(view, c, false);
        return test::errorLogEntries();
    };
    // Three paints with the same fault: one entry.
    QStringList entries = entriesAfter(3);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(QLatin1String("Error in procedure subPaintGrafik of Formular frmQVDarvo")));
    EXPECT_TRUE(entries[0].contains(QLatin1String("probe: gone")));
    // Gone for a paint, then back: logged again; another cause: logged.
    EXPECT_EQ(entriesAfter(2).size(), 2);
    EXPECT_EQ(entriesAfter(1).size(), 3);
    EXPECT_TRUE(ui().messages().isEmpty());

    // A failure that ends a paint: one entry and one box for each paint.
    view.onPaint = [&](int) {
        return PaintResult{QStringLiteral("subPaintXYGrafik"), {}, Fault{9, QStringLiteral("Subscript out of range")}};
    };
    entries = entriesAfter(2);
    ASSERT_EQ(entries.size(), 5);
    EXPECT_TRUE(entries[4].contains(QLatin1String("Error in procedure subPaintXYGrafik of Formular frmQVDarvo")));
    EXPECT_EQ(ui().messages().size(), 2);
}

}  // namespace
}  // namespace trevio
