/*
 * Starts a Framework on files in the caller's folder and tears it down again, the lock path being
 * set by one function and cleared by the other.
 */
#include "support/Workspace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "fft/frmFFTchart.h"
#include "support/TestEnv.h"
#include "workspace/Framework.h"

namespace trevio::test {

std::unique_ptr<Framework> startWorkspace(const QString& folder, QSize size) {
    registerFftWindow();
    writeFileBytes(folder + QStringLiteral("/trevio.dat"), QByteArray());
    setInstanceLockPath(folder + QStringLiteral("/run/trevio.lock"));
    auto fw = std::make_unique<Framework>();
    const bool running = fw->MDIForm_Load() == StartResult::Running;
    EXPECT_TRUE(running);
    // The lock path stays set here; endWorkspace accepts the null pointer and clears it.
    if (!running) return nullptr;
    fw->subProNew();
    if (size.isValid()) fw->resize(size);
    fw->show();
    return fw;
}

void endWorkspace(std::unique_ptr<Framework>& workspace) {
    workspace.reset();
    // Objects handed to deleteLater are destroyed now, without waiting for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setInstanceLockPath(QString());
}

}  // namespace trevio::test
