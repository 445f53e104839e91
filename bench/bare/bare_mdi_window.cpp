// The start-up benchmark's baseline: a bare Qt program that shows an empty
// MDI window, maximised, and reports it shown.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include "ShownReport.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QMdiArea);
    window.showMaximized();
    return trevio::bench::reportShown(window);
}
