// Instrument windows opened and closed again, by every path that closes
// one, leave nothing behind: the workspace's list of loaded windows, its
// frames and tree nodes, and the application's widgets and objects are back
// where they were.
#include <QAbstractAnimation>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <tuple>

#include "support/ModelParams.h"
#include "window/InstrumentWindow.h"
#include "WorkspaceFixture.h"

namespace trevio {
namespace {

// What a closed window could leave behind.
struct Footprint {
    qsizetype tracked = 0;      // entries in the workspace's list of loaded windows
    qsizetype loaded = 0;       // loaded windows still alive
    qsizetype frames = 0;       // frames in the multiple-document area
    qsizetype nodes = 0;        // tree nodes
    qsizetype topLevel = 0;     // top-level widgets of the application
    qsizetype widgets = 0;      // all widgets of the application
    qsizetype workspaceObjects = 0;  // objects below the workspace window
    qsizetype appObjects = 0;   // objects below the application object
    bool operator==(const Footprint&) const = default;
};

void PrintTo(const Footprint& f, std::ostream* os) {
    *os << "{tracked " << f.tracked << ", loaded " << f.loaded << ", frames " << f.frames << ", nodes " << f.nodes
        << ", top-level " << f.topLevel << ", widgets " << f.widgets << ", workspace objects " << f.workspaceObjects
        << ", application objects " << f.appObjects << "}";
}

qsizetype nodeCount(QTreeWidget* tree) {
    qsizetype n = 0;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        ++n;
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
    return n;
}

// Objects other than the style's running animations, which end by
// themselves.
qsizetype lasting(const QList<QObject*>& objects) {
    return std::count_if(objects.begin(), objects.end(),
                         [](QObject* o) { return !qobject_cast<QAbstractAnimation*>(o); });
}

// The paths by which a user closes an instrument window.
enum class CloseBy { FrameButton, FrameButtonMaximised, FrameButtonMinimised, TreeCommand, ProjectClose };

const char* closeByName(CloseBy path) {
    switch (path) {
        case CloseBy::FrameButton: return "FrameButton";
        case CloseBy::FrameButtonMaximised: return "FrameButtonMaximised";
        case CloseBy::FrameButtonMinimised: return "FrameButtonMinimised";
        case CloseBy::TreeCommand: return "TreeCommand";
        case CloseBy::ProjectClose: return "ProjectClose";
    }
    return "?";
}

void PrintTo(CloseBy path, std::ostream* os) { *os << closeByName(path); }

class WindowMemoryTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        registerInstrumentWindows();
        ASSERT_EQ(start(), StartResult::Running);
        fw->resize(1200, 800);
        fw->show();
        fw->subProNew();
    }
    Footprint footprint() {
        flush();
        Footprint f;
        f.tracked = fw->trackedWindowCount();
        f.loaded = fw->loadedWindows().size();
        f.frames = fw->mdiArea()->subWindowList().size();
        f.nodes = nodeCount(fw->findChild<QTreeWidget*>());
        f.topLevel = QApplication::topLevelWidgets().size();
        f.widgets = QApplication::allWidgets().size();
        f.workspaceObjects = lasting(fw->findChildren<QObject*>());
        f.appObjects = lasting(qApp->findChildren<QObject*>());
        return f;
    }
    void close(CloseBy path, int entry) {
        auto* frame = qobject_cast<QMdiSubWindow*>(g().InstrumentList[entry].oWindow->parentWidget());
        ASSERT_NE(frame, nullptr);
        switch (path) {
            case CloseBy::FrameButtonMaximised: frame->showMaximized(); break;
            case CloseBy::FrameButtonMinimised: frame->showMinimized(); break;
            default: break;
        }
        switch (path) {
            case CloseBy::TreeCommand:
                ASSERT_TRUE(fw->selectNode(g().InstrumentList[entry].sKey));
                fw->ctmInstClose_Click();
                break;
            case CloseBy::ProjectClose:
                ui().answerMessage(vbNo);
                fw->mnuproclose_Click();
                fw->subProNew();
                break;
            default:
                frame->close();  // its close button
                break;
        }
    }
};

using ModelAndPath = std::tuple<ModelId, CloseBy>;

class WindowMemoryEveryModel : public WindowMemoryTest, public ::testing::WithParamInterface<ModelAndPath> {};

TEST_P(WindowMemoryEveryModel, AWindowClosedLeavesNothingBehind) {
    const auto [model, path] = GetParam();
    // One window first, so that what the first window sets up once (styles,
    // fonts, the shared pictures) is part of the starting point.
    ASSERT_GT(newWindow(QStringLiteral("QVDarvo")), 0);
    fw->selectNode(g().InstrumentList[1].sKey);
    fw->ctmInstClose_Click();
    const Footprint start = footprint();
    ASSERT_EQ(start.loaded, 1);  // the workspace itself

    const int entry = newWindow(trevio::model(model).tag);
    ASSERT_GT(entry, 0);
    QPointer<QWidget> window = g().InstrumentList[entry].oWindow.data();
    close(path, entry);
    flush();
    ASSERT_TRUE(window.isNull());
    EXPECT_EQ(footprint(), start);
}

// Each case named "<model>_<path>": "QVDarvo_2_TreeCommand".
INSTANTIATE_TEST_SUITE_P(AllModels, WindowMemoryEveryModel,
                         ::testing::Combine(test::everyModel(),
                                            ::testing::Values(CloseBy::FrameButton, CloseBy::FrameButtonMaximised,
                                                              CloseBy::FrameButtonMinimised, CloseBy::TreeCommand,
                                                              CloseBy::ProjectClose)),
                         [](const ::testing::TestParamInfo<ModelAndPath>& info) {
                             return test::modelTagOf(std::get<0>(info.param)) + "_" +
                                    closeByName(std::get<1>(info.param));
                         });

TEST_F(WindowMemoryTest, PicturesAreDrawnOnceForAllWindows) {
    const int first = newWindow(QStringLiteral("QVDarvo"));
    const int second = newWindow(QStringLiteral("QVFosca"));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    QWidget* a = g().InstrumentList[first].oWindow;
    QWidget* b = g().InstrumentList[second].oWindow;
    const QList<QPushButton*> buttons = a->findChildren<QPushButton*>();
    int pictures = 0;
    for (QPushButton* button : buttons) {
        if (button->icon().isNull()) continue;
        ++pictures;
        auto* twin = b->findChild<QPushButton*>(button->objectName());
        ASSERT_NE(twin, nullptr) << button->objectName().toStdString();
        EXPECT_EQ(twin->icon().cacheKey(), button->icon().cacheKey()) << button->objectName().toStdString();
    }
    EXPECT_GE(pictures, 4);
    QTreeWidgetItem* nodeA = node(g().InstrumentList[first].sKey);
    QTreeWidgetItem* nodeB = node(g().InstrumentList[second].sKey);
    ASSERT_NE(nodeA, nullptr);
    ASSERT_NE(nodeB, nullptr);
    EXPECT_FALSE(nodeA->icon(0).isNull());
    EXPECT_EQ(nodeA->icon(0).cacheKey(), nodeB->icon(0).cacheKey());
}

}  // namespace
}  // namespace trevio
