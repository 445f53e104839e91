// The program's workspace as its start leaves it, for window tests that need
// it (the FFT window opens in it): the FFT window registered, a first-start
// marker and an instance lock in the test's folder, a new project, shown.
#pragma once

#include <QSize>
#include <QString>

#include <memory>

namespace trevio {
class Framework;
}

namespace trevio::test {

// The started workspace; nullptr (with a test failure) when it did not start.
std::unique_ptr<Framework> startWorkspace(const QString& folder, QSize size = QSize());
// Closes it and lets go of the instance lock.
void endWorkspace(std::unique_ptr<Framework>& workspace);

}  // namespace trevio::test
