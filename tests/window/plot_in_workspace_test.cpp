// The plot of an instrument window maximised in the workspace (and restored
// again), read while another tab of the window is shown: once the plot's tab
// is chosen again,
// the plot box fills the tab, its picture is the box's size and shows the
// page a paint at that size draws, the info column whole at its right edge.
// A window maximised before its first read shows its empty plot, and then
// that read, at the size of its tab, with both cursors' handles whole in the
// bottom margin; so does a maximised plot under a style that keeps a wider
// margin round the tab's page. And while the wait button shows in a window
// of its smallest size, in either language, the window and every control of
// its toolbar stay inside what the workspace's frame shows, and the plot
// read after the wait inside its tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "core/Global.h"
#include "display/plot/PlotPicture.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "support/Workspace.h"
#include "window/InstrumentWindow.h"
#include "workspace/Framework.h"

namespace trevio {
namespace {

constexpr int kSlot = 4;

class PlotInWorkspace : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        fw_ = test::startWorkspace(folder(), QSize(1400, 1000));
        ASSERT_TRUE(fw_);
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT"}) sim_->engine().setSetting(key, "ON");
        frame_ = fw_->addToWorkspace(&w(), true);
        ASSERT_TRUE(frame_);
        QApplication::processEvents();
    }
    void TearDown() override {
        sim_.reset();
        test::endWorkspace(fw_);
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    void chooseTab(int index) { test::chooseTab(w(), index); }
    void readScope() {
        w().control<QPushButton>(QStringLiteral("Command6"))->click();
        QApplication::processEvents();
    }
    // The plot box fills the page of its tab, its picture is the box's size
    // and shows what a paint at that size draws, the info column whole.
    void expectThePlotFillsItsTab() {
        PlotPicture* plot = w().plot();
        QWidget* page = w().tabs()->widget(model(GetParam()).tabs.signal);
        ASSERT_TRUE(plot->isVisible());
        const QRect onPage(plot->mapTo(page, QPoint(0, 0)), plot->size());
        EXPECT_TRUE(page->rect().contains(onPage))
            << "the plot reaches past its tab: " << onPage.bottom() << " below the page's top of height " << page->height();
        EXPECT_GE(plot->width(), page->width() * 95 / 100);
        EXPECT_GE(plot->height(), page->height() * 90 / 100);
        const QImage shown = plot->picture().copy();
        ASSERT_EQ(shown.size(), plot->size());
        w().parts().plot().paintScreen();
        EXPECT_TRUE(shown == plot->picture()) << "the picture shown is not the page painted at the box's size";
        // The page runs from x -50 to 4950 and from y 2533 down to -26 over
        // the picture; the info column's outline from x 4000 to 4900 and from
        // y 0 to 2508 stands whole where the page puts it.
        const auto px = [&](double x) { return int((x + 50) / 5000 * shown.width()); };
        const auto py = [&](double y) { return int((2533 - y) / 2559 * shown.height()); };
        const ColorValue edge = w().parts().plot().style().lColor[kColorGrid2];
        const QRgb want = qRgb(edge & 0xFF, (edge >> 8) & 0xFF, (edge >> 16) & 0xFF);
        const auto outlineNear = [&](int x, int y, bool across) {
            for (int d = -2; d <= 2; ++d) {
                const QPoint p = across ? QPoint(x + d, y) : QPoint(x, y + d);
                if (shown.rect().contains(p) && shown.pixel(p) == want) return true;
            }
            return false;
        };
        for (double x : {4000.0, 4900.0})
            for (double y : {2400.0, 1254.0, 100.0})
                EXPECT_TRUE(outlineNear(px(x), py(y), true)) << "no outline at x " << x << ", y " << y;
        for (double y : {0.0, 2508.0})
            for (double x : {4100.0, 4450.0, 4800.0})
                EXPECT_TRUE(outlineNear(px(x), py(y), false)) << "no outline at x " << x << ", y " << y;
    }

    // A widget's rectangle in the coordinates of `in`.
    static QRect rectIn(const QWidget* widget, const QWidget* in) {
        return QRect(widget->mapTo(in, QPoint(0, 0)), widget->size());
    }
    // The window stands whole in what its frame shows, and every shown
    // control of its toolbar whole in the window.
    void expectTheToolbarShownWhole() {
        EXPECT_TRUE(frame_->rect().contains(rectIn(&w(), frame_)))
            << "the window is " << w().width() << " wide in a frame of " << frame_->width();
        QWidget* strip = w().control(QStringLiteral("Picture1"));
        int shown = 0;
        for (QWidget* c : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!c->isVisible()) continue;
            ++shown;
            EXPECT_TRUE(w().rect().contains(rectIn(c, &w())))
                << c->objectName().toStdString() << " ends at " << rectIn(c, &w()).right() << " in a window of "
                << w().width();
        }
        EXPECT_GE(shown, 5);
    }
    // The plot box, its picture the box's size, stands whole on its tab's
    // page, and the page whole in the window.
    void expectThePlotInsideItsTab() {
        PlotPicture* plot = w().plot();
        QWidget* page = w().tabs()->widget(model(GetParam()).tabs.signal);
        EXPECT_EQ(plot->picture().size(), plot->size());
        EXPECT_TRUE(page->rect().contains(rectIn(plot, page)))
            << "the plot ends at " << rectIn(plot, page).right() << ", " << rectIn(plot, page).bottom()
            << " on a page of " << page->width() << " x " << page->height();
        EXPECT_TRUE(w().rect().contains(rectIn(page, &w())));
    }
    // Below the signal area (plot y 0), in the bottom margin down to the
    // page's lower edge (y -26, the picture's last row), cursor A shows one
    // line and cursor B a pair 20 plot units apart, at the cursors' x in the
    // signal area (4000 / (stop - start) x (position - start)); each differs
    // from the margin's background in every row of the margin.
    void expectTheCursorHandlesWhole() {
        const QImage shown = w().plot()->picture().copy();
        const auto px = [&](double x) { return int((x + 50) / 5000 * shown.width()); };
        const int first = int((2533.0 - 0) / 2559 * shown.height()) + 2;
        const SettingsRecord& r = w().settings();
        const double k = 4000.0 / (r.lZoom_Stop - r.lZoom_Start);
        const double a = k * (r.lCursorA_XPos - r.lZoom_Start), b = k * (r.lCursorB_XPos - r.lZoom_Start);
        ASSERT_LT(first, shown.height() - 3);
        const int margin = px(-25);  // the page's left margin, beside the signal area
        for (double x : {a, b - 10, b + 10}) {
            int missing = 0;
            for (int y = first; y < shown.height(); ++y) {
                bool line = false;
                for (int d = -1; d <= 1; ++d) line = line || shown.pixel(px(x) + d, y) != shown.pixel(margin, y);
                if (!line) ++missing;
            }
            EXPECT_EQ(missing, 0) << "the handle at x " << x << " lacks " << missing << " of the margin's "
                                  << shown.height() - first << " rows";
        }
    }

    std::unique_ptr<Framework> fw_;
    std::unique_ptr<test::SimWindow> sim_;
    QMdiSubWindow* frame_ = nullptr;
};

TEST_P(PlotInWorkspace, AWindowMaximisedBeforeItsFirstReadShowsItsEmptyPlotAndThatReadAtTheSizeOfItsTab) {
    const TabSet& t = model(GetParam()).tabs;
    // The user chooses the connection on its tab, maximises the window there
    // and reads from the plot's tab.
    chooseTab(t.settings);
    frame_->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(frame_->isMaximized());
    chooseTab(t.signal);
    ASSERT_FALSE(w().boSignalPainted);
    {
        // The empty plot shown until then, a dark picture with a black
        // border, fills the plot box from corner to corner: its corners and
        // the middles of its lower and right edges are dark, not the box's
        // own light background.
        PlotPicture* plot = w().plot();
        QWidget* empty = w().control(QStringLiteral("Image1"));
        ASSERT_TRUE(empty->isVisible());
        EXPECT_EQ(empty->geometry(), plot->rect());
        const QImage shown = plot->grab().toImage();
        const int r = shown.width() - 1, b = shown.height() - 1;
        for (const QPoint p : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b), QPoint(r / 2, b), QPoint(r, b / 2),
                               QPoint(3, 3), QPoint(r - 3, b - 3)})
            EXPECT_LT(qGray(shown.pixel(p)), 64) << "no dark picture at " << p.x() << ", " << p.y();
    }
    readScope();
    ASSERT_TRUE(w().boSignalPainted) << test::reportedText(ui()).toStdString();
    expectThePlotFillsItsTab();
    expectTheCursorHandlesWhole();
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
}

// A style that keeps a wider margin round the pages of a tab control, as
// desktop styles do: 8 pixels beside and below the page.
class WidePageMargins : public QProxyStyle {
public:
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override {
        const QRect r = QProxyStyle::subElementRect(element, option, widget);
        return element == SE_TabWidgetTabContents ? r.adjusted(8, 0, -8, -8) : r;
    }
};

TEST_P(PlotInWorkspace, AMaximisedPlotShowsItsCursorHandlesWholeWhateverMarginItsTabKeeps) {
    WidePageMargins style;
    w().tabs()->setStyle(&style);
    frame_->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(frame_->isMaximized());
    readScope();
    ASSERT_TRUE(w().boSignalPainted) << test::reportedText(ui()).toStdString();
    expectThePlotFillsItsTab();
    expectTheCursorHandlesWhole();
    // And after a read on another tab, back on the plot's tab.
    chooseTab(model(GetParam()).tabs.channels);
    frame_->showNormal();
    QApplication::processEvents();
    readScope();
    frame_->showMaximized();
    QApplication::processEvents();
    chooseTab(model(GetParam()).tabs.signal);
    expectThePlotFillsItsTab();
    expectTheCursorHandlesWhole();
    w().tabs()->setStyle(nullptr);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
}

TEST_P(PlotInWorkspace, WhileTheWaitButtonShowsTheToolbarAndThePlotStayInsideTheWindow) {
    sim_->engine().setStopPollsBeforeComplete(-1);  // the acquisition never completes
    auto* wait = w().control<QPushButton>(QStringLiteral("buWaitfortrigger"));
    for (const char* item : {"mnul_deutsch", "mnul_english"}) {
        SCOPED_TRACE(item);
        fw_->menuItem(QLatin1String(item))->trigger();
        QApplication::processEvents();
        frame_->resize(frame_->minimumSizeHint());
        QApplication::processEvents();
        expectTheToolbarShownWhole();
        // Once the read shows the wait button, the strip is looked at and
        // the button clicked: the read goes on with what the instrument holds.
        test::When shown([&] { return wait->isVisible(); }, [&] {
            expectTheToolbarShownWhole();
            QTest::mouseClick(wait, Qt::LeftButton);
        });
        readScope();
        ASSERT_TRUE(shown.ran());
        ASSERT_TRUE(w().boSignalPainted) << test::reportedText(ui()).toStdString();
        EXPECT_FALSE(wait->isVisible());
        expectTheToolbarShownWhole();
        expectThePlotInsideItsTab();
    }
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
}

TEST_P(PlotInWorkspace, AReadOnAnotherTabOfAMaximisedWindowFillsThePlotsTab) {
    const TabSet& t = model(GetParam()).tabs;
    // A first read shows the window's settings tabs.
    readScope();
    ASSERT_TRUE(w().boSignalPainted) << test::reportedText(ui()).toStdString();
    chooseTab(t.channels);
    frame_->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(frame_->isMaximized());
    readScope();
    chooseTab(t.signal);
    {
        SCOPED_TRACE("maximised");
        expectThePlotFillsItsTab();
    }
    // And back to its own size, again while another tab is shown.
    chooseTab(t.timebase);
    frame_->showNormal();
    QApplication::processEvents();
    ASSERT_FALSE(frame_->isMaximized());
    readScope();
    chooseTab(t.signal);
    {
        SCOPED_TRACE("restored");
        expectThePlotFillsItsTab();
    }
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Models, PlotInWorkspace, test::everyModel(), test::modelName);

}  // namespace
}  // namespace trevio
