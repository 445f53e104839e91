#include <QApplication>
#include <QScreen>

#include "fft/frmFFTchart.h"
#include "window/InstrumentWindow.h"
#include "workspace/Framework.h"
#include "workspace/InfoBox.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevio"));
    trevio::registerDebugLogWindow();
    trevio::registerInstrumentWindows();
    trevio::registerFftWindow();
    trevio::Framework workspace;
    if (workspace.MDIForm_Load() != trevio::StartResult::Running) return 0;
    // Opens maximised; where no window manager maximises, it fills the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) workspace.setGeometry(screen->availableGeometry());
    workspace.showMaximized();
    return app.exec();
}
