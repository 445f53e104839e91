// Test main: an offscreen Qt application, a private program folder for the
// files the program writes, and the scripted user-interface service, so that
// no test ever touches the real program folder or waits on a dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "support/TestEnv.h"
#include "workspace/InfoBox.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevio"));
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir folder;
    trevio::test::setTestProgramFolder(folder.path());
    // As the program does at start: debug log entries go to the debug window.
    trevio::registerDebugLogWindow();
    return RUN_ALL_TESTS();
}
