// The windows of all eight models open side by side in the workspace; the
// language is switched with the workspace's own "Deutsch" and "English"
// menu items, there and back. After each switch every shown toolbar button
// and every shown tab of every window shows its whole caption in the new
// language, the window at its smallest size.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <map>
#include <memory>

#include "core/Global.h"
#include "model/ModelDescription.h"
#include "support/ModelParams.h"
#include "support/CaptionFit.h"
#include "support/ErrorLogFile.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"
#include "workspace/Framework.h"

namespace trevio {
namespace {

// Opens one instrument window per model inside a single Framework and checks what those windows
// show after menu items have switched the language. SetUp keeps a fixed order: window types
// registered, data file and lock path in place, MDIForm_Load reporting Running, subProNew, and
// then the windows. The tests reach them through windows() and watch the global iLanguageOffset,
// which is 2000 for English and 1000 for German. A menu action is followed by processEvents, so
// that pending layout work is done before anything is measured.
class CaptionsAfterMenuSwitch : public test::TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        registerInstrumentWindows();
        test::writeFileBytes(folder() + QStringLiteral("/trevio.dat"), QByteArray());
        setInstanceLockPath(folder() + QStringLiteral("/run/trevio.lock"));
        fw_ = std::make_unique<Framework>();
        ASSERT_EQ(fw_->MDIForm_Load(), StartResult::Running);
        fw_->subProNew();
        fw_->resize(1400, 1000);
        fw_->show();
        // The opening order matters: the caption test counts entry numbers along kAllModels again
        // and expects them to match.
        for (ModelId m : kAllModels) fw_->ctmInstNew(model(m).tag);
        QApplication::processEvents();
    }
    void TearDown() override {
        fw_.reset();
        // Objects handed to deleteLater wait for an event loop that a test does not run, so they
        // are deleted here by hand, before the lock path and the base fixture go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setInstanceLockPath(QString());
        TrevioTest::TearDown();
    }
    std::vector<InstrumentWindow*> windows() {
        std::vector<InstrumentWindow*> out;
        // The cast gives null for any loaded window that is not an instrument window, and those
        // are left out. The list is built anew on each call and owns nothing.
        for (QWidget* w : fw_->loadedWindows())
            if (auto* i = qobject_cast<InstrumentWindow*>(w)) out.push_back(i);
        return out;
    }
    std::unique_ptr<Framework> fw_;
};

TEST_F(CaptionsAfterMenuSwitch, EveryToolbarButtonAndTabShowsItsWholeCaption) {
    // Without this count a window that failed to open would simply be missing from the loops
    // below, and the test would still pass.
    ASSERT_EQ(windows().size(), std::size(kAllModels)) << test::reportedText(ui()).toStdString();
    ASSERT_EQ(g().iLanguageOffset, 2000);
    std::map<InstrumentWindow*, QString> english;
    // The English text is taken from each window before the first switch, as the measure for both
    // directions.
    for (InstrumentWindow* w : windows()) english[w] = w->control<QPushButton>(QStringLiteral("Command6"))->text();
    // The second "mnul_deutsch" starts from a window that has already been switched twice, so
    // leftovers of an earlier language would show.
    for (const char* item : {"mnul_deutsch", "mnul_english", "mnul_deutsch"}) {
        fw_->menuItem(QLatin1String(item))->trigger();
        QApplication::processEvents();
        const int offset = QLatin1String(item) == QLatin1String("mnul_deutsch") ? 1000 : 2000;
        ASSERT_EQ(g().iLanguageOffset, offset);
        for (InstrumentWindow* w : windows()) {
            QWidget* frame = w->parentWidget() ? w->parentWidget() : w;
            // The frame around the window shrinks first and the window after it. boundedTo only
            // ever makes it smaller: a hint 900 wide on a frame 800 wide leaves 800.
            frame->resize(frame->minimumSizeHint().boundedTo(frame->size()));
            w->resize(w->minimumSize());
            QApplication::processEvents();
            SCOPED_TRACE(w->windowTitle().toStdString() + " " + item);
            // "Read scope" speaks the menu's language.
            const QString read = w->control<QPushButton>(QStringLiteral("Command6"))->text();
            if (offset == 2000) EXPECT_EQ(read, english.at(w));
            else EXPECT_NE(read, english.at(w)) << "the switch did not reach the window";
            int buttons = 0;
            for (QAbstractButton* b : w->control(QStringLiteral("Picture1"))->findChildren<QAbstractButton*>()) {
                // Hidden buttons and those without text have no caption to measure; the count
                // below makes sure that the filter did not skip nearly everything.
                if (!b->isVisible() || b->text().isEmpty()) continue;
                ++buttons;
                EXPECT_GE(b->width(), test::captionWidthNeeded(b)) << b->objectName().toStdString() << " \"" << b->text().toStdString()
                                              << "\"";
                // The right edge is mapped into window coordinates, because the button's own
                // position is relative to its parent: an edge mapped to 580 needs a window at
                // least 580 wide.
                EXPECT_LE(b->mapTo(w, QPoint(b->width(), 0)).x(), w->width()) << b->objectName().toStdString();
            }
            EXPECT_GE(buttons, 2);
            QTabBar* bar = w->tabs()->tabBar();
            for (int i = 0; i < w->tabs()->count(); ++i) {
                if (!w->tabs()->isTabVisible(i)) continue;
                EXPECT_GE(bar->tabRect(i).width(), test::tabWidthNeeded(bar, i))
                    << "tab " << i << " \"" << w->tabs()->tabText(i).toStdString() << "\"";
            }
        }
    }
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
}

// Every window keeps the caption the workspace gave it, its entry number, a
// blank and the model's text, through a switch to German and back.
TEST_F(CaptionsAfterMenuSwitch, EveryWindowKeepsItsEntryNumberInItsCaption) {
    // The key is the model's tag, the value the text in the caption; they differ where the tag has
    // an underscore and the caption a hyphen.
    const std::map<QString, QString> modelText = {
        {"QVDarvo", "QVDarvo"},     {"QVDarvo_2", "QVDarvo-2"}, {"QVBorla", "QVBorla"},
        {"QVBorla_2", "QVBorla-2"}, {"QVFosca", "QVFosca"},     {"QVArlen_2", "QVArlen-2"},
        {"QVCendo_2", "QVCendo-2"}, {"QVElsin_2", "QVElsin-2"}};
    ASSERT_EQ(windows().size(), modelText.size()) << test::reportedText(ui()).toStdString();
    // The windows were opened in turn on the free entries 1 to 8.
    std::map<InstrumentWindow*, QString> caption;
    int entry = 0;
    for (ModelId m : kAllModels) {
        ++entry;
        // Windows are matched by model name, so the order in which loadedWindows lists them does
        // not matter. The third model opened gets "3 " before its text.
        for (InstrumentWindow* w : windows())
            if (w->modelName() == model(m).tag)
                caption[w] = QString::number(entry) + QLatin1Char(' ') + modelText.at(model(m).tag);
    }
    // A window without a match would make caption.at() throw further down.
    ASSERT_EQ(caption.size(), modelText.size());
    for (InstrumentWindow* w : windows()) EXPECT_EQ(w->windowTitle(), caption.at(w));
    for (const char* item : {"mnul_deutsch", "mnul_english"}) {
        fw_->menuItem(QLatin1String(item))->trigger();
        QApplication::processEvents();
        for (InstrumentWindow* w : windows()) EXPECT_EQ(w->windowTitle(), caption.at(w)) << "after " << item;
    }
    EXPECT_EQ(g().iLanguageOffset, 2000);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
}

}  // namespace
}  // namespace trevio
