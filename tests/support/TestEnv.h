// Shared test environment: the private program folder and a fixture that
// gives each test fresh program state and a scripted user-interface service.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include "support/QtPrinters.h"
#include "support/ScriptedUi.h"

namespace trevio::test {

void setTestProgramFolder(const QString& folder);
QString testProgramFolder();

QByteArray readFileBytes(const QString& path);
void writeFileBytes(const QString& path, const QByteArray& bytes);

// Lets the event loop run until pred holds or ms have passed; true when it
// held. Replies of a simulator on another thread and closes seen by a peer
// arrive meanwhile. The default is far beyond any link limit of the program,
// so that only an event that never comes makes it run out.
template <typename P>
bool waitFor(P pred, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Lets the event loop run, deferred deletions too, until every one of the
// objects is gone; true when they went.
template <typename... O>
bool waitForDeletion(const QPointer<O>&... objects) {
    return waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return (objects.isNull() && ...);
    });
}

// Each test starts with freshly reset program state, an empty program
// folder and a scripted user-interface service (ui()).
class TrevioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ScriptedUi& ui() { return *ui_; }
    QString folder() const { return testProgramFolder(); }

private:
    ScriptedUi* ui_ = nullptr;
};

}  // namespace trevio::test
