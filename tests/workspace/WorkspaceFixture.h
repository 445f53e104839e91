// Fixture for the workspace tests: a started workspace window with fake
// child windows, the first-start marker in place and a private lock file.
#pragma once

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <memory>

#include "FakeWindows.h"
#include "support/TestEnv.h"
#include "workspace/Framework.h"

namespace trevio::test {

class WorkspaceTest : public TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        registerFakeWindows();
        writeFileBytes(folder() + QStringLiteral("/trevio.dat"), QByteArray());
        setInstanceLockPath(folder() + QStringLiteral("/run/trevio.lock"));
        Framework::setInfoBoxOpener([this] { ++infoBoxShown; });
    }
    void TearDown() override {
        fw.reset();
        flush();
        Framework::setInfoBoxOpener({});
        setInstanceLockPath(QString());
        TrevioTest::TearDown();
    }
    // Creates and starts the workspace.
    StartResult start() {
        fw = std::make_unique<Framework>();
        return fw->MDIForm_Load();
    }
    // Lets closed windows go.
    static void flush() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QTreeWidgetItem* node(const QString& key) const { return fw->findNode(key); }
    // Opens a window of a model with the New command; returns its entry.
    int newWindow(const QString& model) {
        if (g().sProjectPath.trimmed().isEmpty()) fw->subProNew();
        bool before[kListEntries];
        for (int i = 0; i < kListEntries; ++i) before[i] = !g().InstrumentList[i].sKey.trimmed().isEmpty();
        fw->ctmInstNew(model);
        for (int i = 1; i < kListEntries; ++i) {
            if (!before[i] && !g().InstrumentList[i].sKey.trimmed().isEmpty()) return i;
        }
        return 0;
    }
    QStringList messageTexts() const { return const_cast<WorkspaceTest*>(this)->ui().messageTexts(); }

    std::unique_ptr<Framework> fw;
    int infoBoxShown = 0;
};

}  // namespace trevio::test
