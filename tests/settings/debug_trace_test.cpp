// What the readback writes to the debug log while debug mode is on (the
// instrument commands' entries are tested through the windows).
#include <QCoreApplication>
#include <QEvent>

#include "core/Global.h"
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

}  // namespace
}  // namespace trevio::test
