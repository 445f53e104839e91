// Language > Deutsch widens the instrument windows whose toolbar captions
// need more room in German; a window that grows stays inside the workspace:
// one at the area's left edge grows in place, one at its right edge moves
// left as far as it grew. Back in English both are still inside.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "window/InstrumentWindow.h"
#include "WorkspaceFixture.h"

namespace trevio {
namespace {

class LanguageGrowthTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        registerInstrumentWindows();
        ASSERT_EQ(start(), StartResult::Running);
        fw->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        fw->show();
    }
    void TearDown() override {
        g().iLanguageOffset = 2000;
        WorkspaceTest::TearDown();
    }
    QMdiSubWindow* frameOf(int entry) {
        return qobject_cast<QMdiSubWindow*>(g().InstrumentList[entry].oWindow->parentWidget());
    }
    // What the screen shows of the area.
    QRect shown() const {
        QWidget* viewport = fw->mdiArea()->viewport();
        const QRect screen = viewport->screen()->availableGeometry();
        return viewport->rect() & QRect(viewport->mapFromGlobal(screen.topLeft()), screen.size());
    }
    static std::string where(const QWidget* frame) {
        return std::to_string(frame->x()) + "," + std::to_string(frame->y()) + " " + std::to_string(frame->width()) +
               " x " + std::to_string(frame->height());
    }
};

TEST_F(LanguageGrowthTest, AWindowThatGrowsStaysInsideTheWorkspace) {
    QMdiSubWindow* left = frameOf(newWindow(QStringLiteral("QVDarvo")));
    QMdiSubWindow* right = frameOf(newWindow(QStringLiteral("QVDarvo")));
    ASSERT_TRUE(left && right);
    const QRect area = shown();
    // Both as narrow as they may be, one at each edge of the area.
    for (QMdiSubWindow* frame : {left, right}) frame->resize(1, frame->height());
    left->move(area.left(), area.top());
    right->move(area.right() + 1 - right->width(), area.top());
    ASSERT_TRUE(area.contains(left->geometry()) && area.contains(right->geometry()));
    const int narrow = right->width();

    fw->menuItem(QStringLiteral("mnul_deutsch"))->trigger();
    ASSERT_TRUE(test::waitFor([&] { return left->width() > narrow && right->width() > narrow; }))
        << "the German captions need no more room: " << where(right);
    flush();
    ASSERT_LE(right->width(), area.width());
    EXPECT_TRUE(area.contains(right->geometry())) << where(right);
    EXPECT_TRUE(area.contains(left->geometry())) << where(left);
    EXPECT_EQ(left->x(), area.left());
    EXPECT_EQ(right->geometry().right(), area.right());

    fw->menuItem(QStringLiteral("mnul_english"))->trigger();
    flush();
    EXPECT_TRUE(area.contains(right->geometry())) << where(right);
    EXPECT_TRUE(area.contains(left->geometry())) << where(left);
    EXPECT_TRUE(ui().messages().isEmpty());
}

}  // namespace
}  // namespace trevio
