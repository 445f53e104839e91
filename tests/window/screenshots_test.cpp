// Pictures of the instrument windows for looking at the design: every tab of
// each model, written as PNG files into the folder TREVIO_SHOTS_DIR names.
// Skipped when that variable is not set.
#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include "core/Global.h"
#include "support/ModelParams.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

class ScreenshotTest : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {};

TEST_P(ScreenshotTest, EveryTab) {
    const QString dir = qEnvironmentVariable("TREVIO_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TREVIO_SHOTS_DIR not set";
    QDir().mkpath(dir);
    const int offset = qEnvironmentVariableIntValue("TREVIO_SHOTS_LANGUAGE");
    const ModelDescription& p = model(GetParam());
    g().iLanguageOffset = int16_t(offset == 1000 ? 1000 : 2000);
    g().InstrumentList[1] = InstListEntry{};
    g().InstrumentList[1].sKey = "1inst" + p.tag;
    g().InstrumentList[1].sNodeText = "1 " + p.tag;
    g().InstrumentList[1].bComPort = 2;
    g().InstrumentList[1].lBaudrate = 115200;
    g().InstrumentList[1].boCtsRts = true;
    InstrumentWindow w(p);
    w.subFormDataSetup(1);
    w.parts().overview().subPaintSettings();
    w.resize(760, 560);
    w.show();
    QApplication::processEvents();
    for (int i = 0; i < w.tabs()->count(); ++i) {
        w.tabs()->setCurrentIndex(i);
        QApplication::processEvents();
        const QString file = QStringLiteral("%1/%2_tab%3.png").arg(dir, p.tag).arg(i);
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    }
    w.hide();
}

INSTANTIATE_TEST_SUITE_P(AllModels, ScreenshotTest, test::everyModel(), test::modelName);

}  // namespace
}  // namespace trevio
