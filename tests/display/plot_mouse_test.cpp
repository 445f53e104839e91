// The plot box's mouse as movements in plot units and the actions each
// gives: arming and following a cursor drag, the rubber band and the zoom
// window it chooses, which drag a movement serves, the title strip, the
// pointer shapes, and movements that cannot be served.
#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

#include "display/plot/PlotMouse.h"

namespace trevio {
namespace {

// One mouse movement and the complete list of actions it has to give, in order. The button is the
// state held during the movement: 0 for none, 1 for the left one, 3 for the left one together with
// another.
struct Step {
    int button;
    float x, y;
    QStringList actions;
};

// Heights in plot units that choose which part of the plot a step hits. The steps vary x freely
// and take y from here, except where a drag is followed at y 300 to show that it goes on away from
// the height it began at.
constexpr float kSignal = 1000, kStrip = 2200, kTitle = 2480;

// Actions are compared as text, so a failed step prints readable words and each kind shows just
// the values that matter to it.
QString describe(const MouseAction& a) {
    switch (a.kind) {
    case MouseAction::Pointer: {
        // Indexed by the number of the pointer value, so the order here must follow the enum's
        // order; a shape added there needs its name at the same place.
        const char* names[] = {"arrow", "text bar", "west-east", "own"};
        return QStringLiteral("pointer ") + QString::fromLatin1(names[int(a.pointer)]);
    }
    case MouseAction::MoveCursor:
        return QStringLiteral("move %1 to %2").arg(a.cursorB ? QStringLiteral("B") : QStringLiteral("A")).arg(a.position);
    case MouseAction::Band: return QStringLiteral("band %1..%2").arg(a.x1).arg(a.x2);
    case MouseAction::Zoom: return QStringLiteral("zoom %1..%2").arg(a.x1).arg(a.x2);
    case MouseAction::Fault: return QStringLiteral("fault");
    }
    // Reached only by a kind without a case above; the empty text then matches no expected action
    // and the step fails.
    return {};
}

// A painted plot of the whole record with cursors A at 100 and B at 300.
MouseWorld painted() {
    // The window 0..4000 is as wide as the signal area, so x and record position are the same
    // number: a drag to x 1000 expects "move A to 1000". Tests that need another scale change the
    // window afterwards.
    MouseWorld w;
    w.boGraphPainted = true;
    w.boCursorOn = true;
    w.layout = computePlotLayout();
    w.lZoom_Start = 0;
    w.lZoom_Stop = 4000;
    w.lCursorA_XPos = 100;
    w.lCursorB_XPos = 300;
    return w;
}

// Runs the steps; a cursor moved takes its new place in the world.
void run(PlotMouse& mouse, MouseWorld& w, const std::vector<Step>& steps) {
    // The mouse only gives back actions, so this loop carries them out in the caller's world, and
    // each step starts from what the earlier ones left behind. The caller can also change the
    // world between two runs and go on with the same drag.
    for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        QStringList got;
        for (const MouseAction& a : mouse.move(steps[k].button, steps[k].x, steps[k].y, w)) {
            got << describe(a);
            if (a.kind == MouseAction::MoveCursor) (a.cursorB ? w.lCursorB_XPos : w.lCursorA_XPos) = a.position;
            // The chosen window stays in force for the later steps. In the snapping case the
            // window is 0..410 after the first release, yet the next band still gives 3700..3999:
            // x in the strip counts over the whole record, not through the current window.
            if (a.kind == MouseAction::Zoom) {
                w.lZoom_Start = a.x1;
                w.lZoom_Stop = a.x2;
            }
        }
        // The whole list must agree, so an additional, missing or reordered action fails too. The
        // loop goes on after a mismatch, and later failures in the same case may just follow from
        // the first.
        EXPECT_EQ(got, steps[k].actions);
    }
}

TEST(PlotMouse, Movements) {
    struct Case {
        const char* name;
        MouseWorld world;
        std::vector<Step> steps;
    };
    MouseWorld xy = painted();
    xy.boViewSignal_XY = true;
    MouseWorld viewOnly = painted();
    viewOnly.boViewOnly = true;
    MouseWorld unpainted = painted();
    unpainted.boGraphPainted = false;
    // Half the record over the 4000 units of the signal area, so position = 1000 + x / 2: x 1000
    // gives 1500, and x 4800 would give 3400 but stops at 3000. Cursor A at 2000 is therefore
    // grabbed at x 2000.
    MouseWorld zoomed = painted();
    zoomed.lZoom_Start = 1000;
    zoomed.lZoom_Stop = 3000;
    zoomed.lCursorA_XPos = 2000;
    // Cursor A lies outside the window 0..4000. A press at 4490 is only 10 units from it and gives
    // no action at all, not even a pointer; at 4400 it is out of reach and gives the plain arrow.
    MouseWorld beyond = painted();
    beyond.lCursorA_XPos = 4500;

    // A band that grows gives its old range first and then the new one, as in 1000..1500 followed
    // by 1000..2000. A short band is widened to 400 units and cut at 3999: 3700 to 3800 would end
    // at 4100 and gives 3700..3999. Releasing the button below the strip does not drop a band; it
    // waits for the next movement at the strip's height.
    for (const Case& k : std::vector<Case>{
             {"the first held movement arms, the next ones follow, the release moves once more",
              painted(),
              {{1, 110, kSignal, {"pointer west-east"}},
               {1, 1000, kSignal, {"pointer west-east", "move A to 1000"}},
               {1, 1500, 300, {"pointer west-east", "move A to 1500"}},
               {0, 1600, 300, {"pointer west-east", "move A to 1600"}},
               {0, 1700, kSignal, {"pointer arrow"}}}},
             {"both cursors within reach: A",
              [] { MouseWorld w = painted(); w.lCursorB_XPos = 110; return w; }(),
              {{1, 105, kSignal, {"pointer west-east"}}, {1, 900, kSignal, {"pointer west-east", "move A to 900"}}}},
             {"cursor B, and the stops at the window's ends",
              painted(),
              {{1, 310, kSignal, {"pointer west-east"}},
               {1, 4600, kSignal, {"pointer west-east", "move B to 4000"}},
               {1, -40, kSignal, {"pointer west-east", "move B to 0"}}}},
             {"in a zoom window: x through the window, stops at its ends",
              zoomed,
              {{1, 2000, kSignal, {"pointer west-east"}},
               {1, 1000, kSignal, {"pointer west-east", "move A to 1500"}},
               {1, 4800, kSignal, {"pointer west-east", "move A to 3000"}},
               {0, -50, kSignal, {"pointer west-east", "move A to 1000"}}}},
             {"another button with the left one counts as a release",
              painted(),
              {{1, 100, kSignal, {"pointer west-east"}},
               {3, 800, kSignal, {"pointer west-east", "move A to 800"}},
               {3, 900, kSignal, {"pointer arrow"}}}},
             {"a cursor drag taken into the zoom strip starts a band and resumes below it",
              painted(),
              {{1, 100, kSignal, {"pointer west-east"}},
               {1, 500, kStrip, {"pointer own"}},
               {1, 700, kStrip, {"pointer own", "band 500..700"}},
               {1, 800, kSignal, {"pointer west-east", "move A to 800"}}}},
             {"a band: armed, drawn, redrawn, applied; the cursors stay",
              painted(),
              {{1, 1000, kStrip, {"pointer own"}},
               {1, 1500.4f, kStrip, {"pointer own", "band 1000..1500"}},
               {1, 2000, kStrip, {"pointer own", "band 1000..1500", "band 1000..2000"}},
               {0, 2500, kStrip, {"pointer own", "zoom 1000..2500"}}}},
             {"short bands snap: 10 gives 0..410, 3700 gives 3700..3999, right to left the same",
              painted(),
              {{1, 10, kStrip, {"pointer own"}},
               {0, 100, kStrip, {"pointer own", "zoom 0..410"}},
               {1, 3800, kStrip, {"pointer own"}},
               {0, 3700, kStrip, {"pointer own", "zoom 3700..3999"}},
               {1, 2500, kStrip, {"pointer own"}},
               {0, 1500, kStrip, {"pointer own", "zoom 1500..2500"}}}},
             {"a band beyond the record's end keeps 400 units before it",
              painted(),
              {{1, 3999.6f, kStrip, {"pointer own"}}, {0, 4000, kStrip, {"pointer own", "zoom 3599..3999"}}}},
             {"a pending band is applied at the strip's height, also over the info column",
              painted(),
              {{1, 3000, kStrip, {"pointer own"}},
               {1, 3200, kStrip, {"pointer own", "band 3000..3200"}},
               {0, 3300, kSignal, {"pointer arrow"}},
               {0, 4500, kStrip, {"pointer own", "zoom 3000..3999"}}}},
             {"the X/Y view has no zoom strip",
              xy,
              {{1, 1000, kStrip, {"pointer arrow"}}, {0, 2000, kStrip, {"pointer arrow"}},
               {0, 2000, kTitle, {"pointer text bar"}}}},
             {"before the first plot only the arrow",
              unpainted,
              {{1, 100, kSignal, {"pointer arrow"}}, {1, 1000, kStrip, {"pointer arrow"}},
               {0, 1000, kTitle, {"pointer arrow"}}}},
             {"a view-only window's title is not offered",
              viewOnly,
              {{0, 1000, kTitle, {"pointer arrow"}}, {1, 100, kSignal, {"pointer west-east"}}}},
             {"a cursor beyond the signal area's bounds is not taken",
              beyond,
              {{1, 4490, kSignal, {}}, {1, 4400, kSignal, {"pointer arrow"}}}},
         }) {
        SCOPED_TRACE(k.name);
        // The drag state lives in the mouse object, so each case needs a fresh one, or a drag left
        // open by one case would run on into the next.
        PlotMouse mouse;
        // A copy, because run writes cursor places and zoom windows into the world while the
        // table's entry is const.
        MouseWorld w = k.world;
        run(mouse, w, k.steps);
    }
}

// A cursor is taken within 20 units of the signal area (0.5 % of its 4000)
// on either side, edge included; half a unit farther it is not. In a zoom
// window the distance stays 20 units of the signal area.
TEST(PlotMouse, GrabDistance) {
    struct Case {
        const char* name;
        MouseWorld world;
        float press, to;  // the press, then a held movement to x
        // A press only arms the drag, so the second movement is needed to prove which cursor was
        // taken, or that none was.
        QStringList pressed, moved;
    };
    const QStringList taken{"pointer west-east"};
    const QStringList passed{"pointer arrow"};
    // Two units of the signal area make one record position here. At x 2020.5 cursor A is only
    // 10.25 positions away, so a reach counted in positions would wrongly take it.
    MouseWorld zoomed = painted();
    zoomed.lZoom_Start = 1000;
    zoomed.lZoom_Stop = 3000;
    zoomed.lCursorA_XPos = 2000;  // at x 2000 of the signal area
    zoomed.lCursorB_XPos = 2500;  // at x 3000
    // The second x of each row lies far from both cursors. A press that missed therefore cannot be
    // made good by the following held movement, which must give the arrow again.
    for (const Case& k : std::vector<Case>{
             {"A, 20 to the right", painted(), 120, 600, taken, {"pointer west-east", "move A to 600"}},
             {"A, 20.5 to the right", painted(), 120.5f, 600, passed, passed},
             {"A, 20 to the left", painted(), 80, 600, taken, {"pointer west-east", "move A to 600"}},
             {"A, 20.5 to the left", painted(), 79.5f, 600, passed, passed},
             {"B, 20 to the right", painted(), 320, 1000, taken, {"pointer west-east", "move B to 1000"}},
             {"B, 20.5 to the right", painted(), 320.5f, 1000, passed, passed},
             {"B, 20 to the left", painted(), 280, 1000, taken, {"pointer west-east", "move B to 1000"}},
             {"B, 20.5 to the left", painted(), 279.5f, 1000, passed, passed},
             {"zoomed A, 20 to the right", zoomed, 2020, 2400, taken, {"pointer west-east", "move A to 2200"}},
             {"zoomed A, 20.5 to the right", zoomed, 2020.5f, 2400, passed, passed},
             {"zoomed B, 20 to the left", zoomed, 2980, 2600, taken, {"pointer west-east", "move B to 2300"}},
             {"zoomed B, 20.5 to the left", zoomed, 2979.5f, 2600, passed, passed},
         }) {
        SCOPED_TRACE(k.name);
        PlotMouse mouse;
        MouseWorld w = k.world;
        run(mouse, w, {{kMouseLeft, k.press, kSignal, k.pressed}, {kMouseLeft, k.to, kSignal, k.moved}});
    }
}

// The click itself carries no position; the answer comes from the last movement, and before the
// first one it is no.
TEST(PlotMouse, TitleClickFollowsTheLastMovement) {
    PlotMouse mouse;
    MouseWorld w = painted();
    EXPECT_FALSE(mouse.clickEditsTitle());
    mouse.move(0, 1000, kTitle, w);
    EXPECT_TRUE(mouse.clickEditsTitle());
    mouse.move(0, 1000, kSignal, w);
    EXPECT_FALSE(mouse.clickEditsTitle());
}

TEST(PlotMouse, DragsThatCannotBeFollowed) {
    // The cursors switched off during a drag: it ends without a word.
    PlotMouse mouse;
    MouseWorld w = painted();
    run(mouse, w, {{1, 100, kSignal, {"pointer west-east"}}});
    // Stops the test here if nothing was armed, since the checks after it would then pass without
    // a drag to end.
    ASSERT_EQ(mouse.bDragCursorA, 1);
    w.boCursorOn = false;
    run(mouse, w, {{1, 500, kSignal, {"pointer arrow"}}});
    EXPECT_EQ(mouse.bDragCursorA, 0);
    w.boCursorOn = true;
    // Switching the cursors on again does not revive the drag, although the button is still held;
    // cursor A stayed at 100, out of reach of x 500.
    run(mouse, w, {{1, 500, kSignal, {"pointer arrow"}}});

    // An empty zoom window: the movement reports it and no drag follows.
    run(mouse, w, {{1, 100, kSignal, {"pointer west-east"}}});
    // With start equal to stop there is no width to convert x through, so no position can be given
    // for the cursor.
    w.lZoom_Start = w.lZoom_Stop = 1000;
    run(mouse, w, {{1, 500, kSignal, {"fault", "pointer arrow"}}});
    EXPECT_EQ(mouse.bDragCursorA, 0);

    // A whole repaint took the band away: the next one is drawn afresh.
    PlotMouse band;
    MouseWorld b = painted();
    run(band, b, {{1, 1000, kStrip, {"pointer own"}}, {1, 1200, kStrip, {"pointer own", "band 1000..1200"}}});
    // Forgets the band that was drawn but keeps its start: the next movement gives 1000..1300
    // alone, without repeating 1000..1200 first.
    band.fullRepaint();
    run(band, b, {{1, 1300, kStrip, {"pointer own", "band 1000..1300"}}});
    // The window's load ends every drag.
    band.resetDrags();
    // Here the start is gone as well, so the release changes the pointer and gives no zoom.
    run(band, b, {{0, 1400, kStrip, {"pointer own"}}});
}

}  // namespace
}  // namespace trevio
