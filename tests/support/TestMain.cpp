// Test main: an offscreen Qt application, a private program folder for the
// files the program writes, and the scripted user-interface service, so that
// no test ever touches the real program folder or waits on a dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "support/TestEnv.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevio"));
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir folder;
    trevio::test::setTestProgramFolder(folder.path());
    return RUN_ALL_TESTS();
}
