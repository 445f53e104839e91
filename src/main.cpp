#include <QApplication>
#include <QMainWindow>

#include "strings/StringTable.h"
#include "workspace/Global.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevio"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Trevio"));
    window.showMaximized();
    return app.exec();
}
