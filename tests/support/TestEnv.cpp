#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "core/QtTranslations.h"
#include "link/SerialPort.h"
#include "workspace/InfoBox.h"

namespace trevio::test {

namespace {
QString& folderPath() {
    static QString path;
    return path;
}
}  // namespace

void setTestProgramFolder(const QString& folder) {
    folderPath() = folder;
    setProgramFolderOverride(folder);
}

QString testProgramFolder() { return folderPath(); }

QByteArray readFileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

void TrevioTest::SetUp() {
    resetGlobal();
    // A test starts as the program does: no port expects what an earlier
    // test's instrument may still have been sending (the rest of a block a
    // read left part-way). That instrument went with its terminal, and the
    // next link on the port would otherwise wait out and note a rest that
    // never comes.
    for (int port = 1; port < kComPorts; ++port) serialSetPortRest(port, PortRest::None);
    // The built-in colour schemes, as the workspace makes them at start-up:
    // without them every colour is black and a plot draws nothing visible.
    subBuildColorSchemes();
    QDir dir(folderPath());
    // Hidden files and dangling links too; a link is removed, never followed.
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFileInfo info(dir.filePath(name));
        if (info.isDir() && !info.isSymLink()) QDir(info.filePath()).removeRecursively();
        else QFile::remove(info.filePath());
    }
    auto scripted = std::make_unique<ScriptedUi>();
    ui_ = scripted.get();
    setUiServices(std::move(scripted));
}

void TrevioTest::TearDown() {
    // The debug window is program-wide: one that a test opened, or closed
    // without letting it go, must not take the next test's entries.
    if (InfoBox* box = infoBox()) box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Qt's own texts go back to English with the interface.
    useQtTranslations(2000);
    ui_ = nullptr;
}

}  // namespace trevio::test
