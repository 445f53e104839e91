// How a child of the start-up benchmark tells that its window is shown:
// events handled until the window is exposed, then what its showing queued,
// and a line "shown" on its standard output.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

namespace trevio::bench {

inline constexpr char kShownLine[] = "shown\n";

inline int reportShown(QWidget& window) {
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
    const auto n = ssize_t(sizeof kShownLine - 1);
    return ::write(STDOUT_FILENO, kShownLine, std::size_t(n)) == n ? 0 : 1;
}

}  // namespace trevio::bench
