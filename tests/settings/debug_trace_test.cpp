// What the readback and the instrument actions write to the debug log while
// debug mode is on.
#include <QCoreApplication>
#include <QEvent>
#include <QRegularExpression>

#include "core/Global.h"
#include "settings/InstrumentActions.h"
#include "SettingsFixture.h"
#include "workspace/InfoBox.h"

namespace trevio::test {
namespace {

class DebugTrace : public SettingsTest {
protected:
    void TearDown() override {
        g().boDebugInfo = false;
        if (InfoBox* box = infoBox()) {
            box->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        SettingsTest::TearDown();
    }
    QString debugLog() const { return infoBox() ? infoBox()->logText() : QString(); }
};

TEST_F(DebugTrace, ReadbackTracesTheModelCheck) {
    start(ModelId::QVDarvo_2);
    g().boDebugInfo = true;
    ASSERT_TRUE(readback->fnc_ReadSettings());
    const QString log = debugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("--> Geräteliste: QVDarvo-2 (DEVELOP)#########  ->  ")));
    EXPECT_TRUE(log.contains(QStringLiteral("--> Gerät: QVDARVO-2  ->  ")));
    EXPECT_TRUE(log.contains(QStringLiteral("--> Enthalten ab Pos: 1  ->  \r\n")));
}

TEST_F(DebugTrace, ASuccessfulActionLeavesOneTimingEntryAFailedOneNone) {
    start(ModelId::QVDarvo);
    InstrumentActionHooks hooks;
    hooks.wait = [](long, const QString&) { return true; };
    InstrumentActions actions(*link, *readback, hooks);
    g().boDebugInfo = true;
    ASSERT_TRUE(actions.cbReadset_Click(QStringLiteral("4")));  // memory 4 is empty: the error list says so
    const QRegularExpression timing(QStringLiteral("\\*\\*\\*\\*> Read Settings & Daten zeichnen: \\d+[.,]\\d{3}  ->  \r\n"));
    EXPECT_EQ(debugLog().count(timing), 1);

    infoBox()->clearLog();
    g().InstrumentList[1].bComPort = 9;
    ui().clear();
    EXPECT_FALSE(actions.cbAutoSet_Click());
    EXPECT_FALSE(debugLog().contains(QStringLiteral("Daten zeichnen")));
}

}  // namespace
}  // namespace trevio::test
