// A second program that writes files the way Trevio does, for the tests of
// what a program killed on the way leaves behind:
//   trevio-file-child save <target> <bytes> [--pause]
//     replaces target with that many bytes; with --pause it writes half,
//     says "writing" and goes on only once its input ends;
//   trevio-file-child temp <folder>
//     makes a private temporary folder in folder with a database in it,
//     prints the folder's path and keeps it until its input ends.
// Each first prints "pid" and its process id, and "done" when it is through;
// a failure ends it with status 1.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <unistd.h>

#include "core/SafeFile.h"
#include "core/TempFolder.h"

namespace {

void say(const QByteArray& line) {
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// Until the test closes the input or ends this program.
void waitForInputToEnd() {
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
}

int save(const QString& target, qsizetype size, bool pause) {
    trevio::SafeFileWriter file(target);
    const QByteArray half(size / 2, 'k');
    const QByteArray rest(size - half.size(), 'k');
    if (!file.open() || !file.write(half)) return 1;
    if (pause) {
        say("writing");
        waitForInputToEnd();
    }
    if (!file.write(rest) || !file.commit()) return 1;
    say("done");
    return 0;
}

int temp(const QString& base) {
    trevio::PrivateTempFolder folder(base);
    if (!folder.isValid()) return 1;
    QFile db(QDir(folder.path()).filePath(QStringLiteral("savetemp.mdb")));
    if (!db.open(QIODevice::WriteOnly) || db.write("SQLite format 3") < 0) return 1;
    db.close();
    say(QFile::encodeName(folder.path()));
    waitForInputToEnd();
    say("done");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    say("pid " + QByteArray::number(qint64(::getpid())));
    if (args.size() >= 4 && args[1] == QLatin1String("save"))
        return save(args[2], args[3].toLongLong(), args.size() > 4 && args[4] == QLatin1String("--pause"));
    if (args.size() == 3 && args[1] == QLatin1String("temp")) return temp(args[2]);
    std::fputs("usage: trevio-file-child save <target> <bytes> [--pause] | temp <folder>\n", stderr);
    return 2;
}
