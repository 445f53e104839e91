#include "workspace/ProgramStart.h"

#include <QGuiApplication>
#include <QScreen>

#include "fft/frmFFTchart.h"
#include "window/InstrumentWindow.h"
#include "workspace/InfoBox.h"

namespace trevio {

std::unique_ptr<Framework> startProgram() {
    registerDebugLogWindow();
    registerInstrumentWindows();
    registerFftWindow();
    auto workspace = std::make_unique<Framework>();
    if (workspace->MDIForm_Load() != StartResult::Running) return nullptr;
    // Opens maximised; where no window manager maximises, it fills the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) workspace->setGeometry(screen->availableGeometry());
    workspace->showMaximized();
    return workspace;
}

}  // namespace trevio
