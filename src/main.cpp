/*
 * Builds the workspace and runs the Qt event loop; without a workspace the process ends with 0.
 */
#include <QApplication>

#include "workspace/ProgramStart.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevio"));
    const std::unique_ptr<trevio::Framework> workspace = trevio::startProgram();
    if (!workspace) return 0;
    return app.exec();
}
