#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include "core/Global.h"
#include "core/ProgramFolder.h"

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
    QDir dir(folderPath());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFileInfo info(dir.filePath(name));
        if (info.isDir()) QDir(info.filePath()).removeRecursively();
        else QFile::remove(info.filePath());
    }
    auto scripted = std::make_unique<ScriptedUi>();
    ui_ = scripted.get();
    setUiServices(std::move(scripted));
}

void TrevioTest::TearDown() { ui_ = nullptr; }

}  // namespace trevio::test
