#include "window/WindowFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/SafeFile.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Waits.h"
#include "core/WorkerJob.h"
#include "display/columns/Reduction.h"
#include "display/overview/SettingsPanel.h"
#include "display/plot/PlotPicture.h"
#include "files/Container.h"
#include "files/Exporter.h"
#include "files/OutsideFile.h"
#include "link/Connection.h"
#include "settings/SettingsLink.h"
#include "strings/StringData.h"
#include "strings/StringTable.h"
#include "window/FileCommandHold.h"
#include "window/PartWindow.h"

namespace trevio {

namespace {

// The type of a chosen name by its last three letters, in the order the
// command tests them; an empty text for none.
QString fileType(const QString& name, const QStringList& types) {
    const QString ending = name.right(3).toUpper();
    return types.contains(ending) ? ending : QString();
}

// The save and load dialogs: the preset name "*.ext" names the default
// extension; the save asks before replacing and shows no read-only box, the
// load takes only an existing file in an existing folder.
constexpr int kSaveFlags = cdlOFNOverwritePrompt | cdlOFNHideReadOnly | cdlOFNCreatePrompt;  // 8198
constexpr int kLoadFlags = cdlOFNHideReadOnly | cdlOFNPathMustExist | cdlOFNFileMustExist;   // 6148

FileDialogRequest dialog(int title, int filter, const QString& initialFile, int flags) {
    FileDialogRequest request;
    request.title = fncText(title);
    request.filter = fncText(filter);
    request.defaultExt = QFileInfo(initialFile).suffix();
    request.filterIndex = 1;
    request.initialFile = initialFile;
    request.flags = flags;
    return request;
}

const QStringList& saveTypes() {
    static const QStringList types{QStringLiteral("MES"), QStringLiteral("SET"), QStringLiteral("CSV"),
                                   QStringLiteral("BMP")};
    return types;
}

[[maybe_unused]] QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw ProcError(53, QStringLiteral("File not found: ") + path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw ProcError(57, QStringLiteral("Device I/O error: ") + path);
    return bytes;
}

// The traces a load replaced given back off the event loop when the window
// allows it.
void releaseOffLoop(TraceData&& traces) {
    try {
        WorkerJob::run([&traces] { TraceData gone = std::move(traces); });
    } catch (...) {
    }
}

}  // namespace

bool isSettingsFile(const QString& path) {
    return QFileInfo(path.trimmed()).suffix().compare(QLatin1String("set"), Qt::CaseInsensitive) == 0;
}

WindowFiles::WindowFiles(PartWindow& window, const FileProfile& profile, QPlainTextEdit& TxtBoxNotes)
    : w_(window), profile_(profile), notes_(TxtBoxNotes) {}

InstrumentIdentity& WindowFiles::identity() { return w_.identity(); }

QString WindowFiles::withModelSuffix(const QString& path, const QString& ext, const QString& modelName) {
    const QFileInfo info(path);
    QString name = info.fileName();
    const QString suffix = QStringLiteral("_") + modelName;
    // A suffix already there is cut off with what follows it, then placed
    // anew before the extension: it is never doubled.
    if (const qsizetype at = name.indexOf(suffix, 0, Qt::CaseInsensitive); at >= 0)
        name = name.left(at) + QLatin1Char('.') + ext;
    const qsizetype dot = name.indexOf(QLatin1Char('.') + ext, 0, Qt::CaseInsensitive);
    if (dot < 0) return QString();
    return path.left(path.size() - info.fileName().size()) + name.left(dot) + suffix + QLatin1Char('.') + ext;
}

QString WindowFiles::tempPath(const QString& name) {
    // Without a usable system temporary folder Qt's own default would fall
    // back to a name in the file system's root; refuse instead.
    if (!temp_ || !temp_->isValid()) {
        const QString base = QDir::tempPath();
        if (base.isEmpty() || !QFileInfo(base).isDir()) {
            // Error.log in English, the box in the user's language.
            const QString access = QStringLiteral("Path/File access error: ");
            const QString folder = QStringLiteral(" (") + QString::fromLocal8Bit(qgetenv("TMPDIR")) + QLatin1Char(')');
            throw ProcError(75, access + textOfLanguage(strings::kEnglishOffset, 922) + folder,
                            QStringLiteral("75 -> ") + access + fncText(922) + folder);
        }
        temp_.emplace(base);
    }
    if (!temp_->isValid())
        throw ProcError(75, QStringLiteral("Path/File access error: ") + temp_->errorString());
    return QDir(temp_->path()).filePath(name);
}

MeasurementState WindowFiles::current() {
    MeasurementState s;
    s.record = w_.settings();
    s.identity = identity();
    s.notes = notesText(notes_);
    s.iLoadedDBVersion = iLoadedDBVersion_;
    return s;
}

void WindowFiles::apply(MeasurementState& s) {
    w_.settings() = std::move(s.record);
    std::swap(w_.traces(), s.traces);
    InstrumentIdentity& id = identity();
    const QString info = id.sInstrumentInfo;
    id = s.identity;
    id.sInstrumentInfo = info;
    setNotesText(notes_, s.notes);
    iLoadedDBVersion_ = s.iLoadedDBVersion;
}

void WindowFiles::recordPath(const QString& path) {
    const QString trimmed = path.trimmed();
    QString node;
    if (ListEntryCommon* e = w_.listEntry()) {
        // Whole, however long: the project file carries a path longer than
        // its field in its appendix.
        e->sFilePath = trimmed;
        e->fileReplaced = false;
        node = e->sNodeText.trimmed();
    }
    w_.setWindowTitle(node + QStringLiteral("  ") + trimmed);
}

void WindowFiles::fileReplaced() {
    ListEntryCommon* e = w_.listEntry();
    if (!e || e->fileReplaced || e->sFilePath.trimmed().isEmpty()) return;
    e->fileReplaced = true;
    // The path stays in the entry: the project keeps naming the file.
    w_.setWindowTitle(e->sNodeText.trimmed());
}

bool WindowFiles::saveDatabase(const QString& target, bool withData) {
    const QString T = tempPath(QStringLiteral("savetemp.mdb"));
    // The window's traces are written where they are: the hold keeps every
    // command that changes them back until the save has ended.
    const MeasurementState s = current();
    const TraceData& traces = w_.traces();
    const QString& info = w_.sInstrumentInfo;
    // The database is built and compressed off the event loop, the window's
    // commands held meanwhile as during a read.
    const FileCommandHold hold(w_);
    // A full temporary folder is told naming the file being saved.
    const PrivateCopy copy(T, target, true, fncText(83));
    // The copy goes when the save has ended, however it ended.
    const RemovedAtEnd removed{T};
    if (!fncGenerateDB(profile_, T, info)) return false;
    if (withData && !fncSaveDataDB(profile_, T, s.record, traces, info)) return false;
    if (!fncSaveSetDB(profile_, T, s, info) || !fncSaveHeadDB(profile_, T, s, info)) return false;
    // The container takes the chosen name only when it was written whole; a
    // failure, already reported, leaves an older file of that name as it was.
    return fncCompressFile(T, target);
}

bool WindowFiles::refusedWhileBusy(int title) {
    // Only the window's own work holds its file commands back: an action on
    // its link, or a file command of its own that still runs. Another
    // window's work does not.
    const SettingsLink* link = w_.actionLink();
    const bool busy = running_ || (link && link->actionRunning());
    if (busy) ui().messageBox(fncText(930), vbOKOnly | vbExclamation, fncText(title));
    return busy;
}

QString WindowFiles::chosenType(const QString& chosen, const QStringList& types) {
    // A pattern ("*.mes", the dialog's preset) names no file.
    const QString type = hasWildcards(QFileInfo(chosen).fileName()) ? QString() : fileType(chosen, types);
    if (type.isEmpty()) {
        if (chosen.trimmed().isEmpty())
            subBusyOff();
        else
            ui().messageBox(fncText(905), vbOKOnly, fncText(83));
    }
    return type;
}

QString WindowFiles::savedName(const QString& chosen) const {
    const QString type = fileType(chosen, saveTypes());
    if (type.isEmpty() || hasWildcards(QFileInfo(chosen).fileName())) return QString();
    return withModelSuffix(chosen, type.toLower(), requireText(profile_.modelTextNumber));
}

void WindowFiles::Command3_Click() {
    if (refusedWhileBusy(83)) return;
    const QScopedValueRollback running(running_, true);
    errorTrapVoid(w_.trapSite(QStringLiteral("Command3_Click")), [&] {
        FileDialogRequest request = dialog(83, profile_.saveFilter, profile_.initialFile, kSaveFlags);
        // The dialog asks before replacing the file that is written, the
        // name with the model suffix.
        request.finalName = [this](const QString& name) { return savedName(name); };
        const QString chosen = ui().getSaveFileName(request);
        if (chosen.isEmpty()) return;
        const QString type = chosenType(chosen, saveTypes());
        if (type.isEmpty()) return;
        // A file name without "." before its type ending ("x.times") is no
        // name of that type.
        const QString name = savedName(chosen);
        if (name.isEmpty()) {
            ui().messageBox(fncText(905), vbOKOnly, fncText(83));
            return;
        }
        if (type == QLatin1String("CSV")) {
            // The table's own trap reports its failure; path and caption stay.
            subBusyOn();
            errorTrapVoid(w_.trapSite(QStringLiteral("subSaveTab")), [&] {
                const CsvExporter table(profile_, w_.settings(), w_.traces());
                // The rows are written off the event loop, a piece at a
                // time, from the window's traces where they are: the hold
                // keeps every command that changes them back meanwhile, as
                // for a measurement file.
                const FileCommandHold hold(w_);
                WorkerJob::run([&] { table.write(name); });
            });
            subBusyOff();
            return;
        }
        if (type == QLatin1String("BMP")) {
            BmpExporter(w_.plot()->picture()).write(name);
            return;
        }
        if (!saveDatabase(name, type == QLatin1String("MES"))) return;
        recordPath(name);
    });
}

bool WindowFiles::expandInto(const QString& sFile, const QString& target, const QString& procedure) {
    // A refused file is named in one box under the Load command's title.
    return fncExpandOutsideFile(sFile, target, fncText(85), w_.trapSite(procedure));
}

bool WindowFiles::loadMeasurement(const QString& sFile) {
    const QString L = tempPath(QStringLiteral("loadtemp.mdb"));
    // A damaged database or a full temporary folder is told naming sFile;
    // the copy goes when the load has ended.
    const PrivateCopy copy(L, sFile, false, fncText(85));
    const RemovedAtEnd removed{L};
    return expandInto(sFile, L, QStringLiteral("Command1_Click")) && loadDatabase(L);
}

bool WindowFiles::loadDatabase(const QString& L) {
    // The window's traces are read where they are; the loaded ones, made
    // afresh, are moved in.
    MeasurementState loaded;
    if (!fncLoadFileDB(profile_, L, current(), w_.traces(), loaded, w_.sInstrumentInfo)) return false;
    apply(loaded);
    subDataZoomReduce(w_.profile(), w_.settings(), w_.traces(), w_.sInstrumentInfo,
                      w_.settings().lZoomDatencount);
    // The traces replaced go while the window's loop runs again, before the
    // repaint.
    releaseOffLoop(std::move(loaded.traces));
    w_.overview().subRefreshAll();
    return true;
}

bool WindowFiles::openDatabase(const QString& L) {
    const QScopedValueRollback running(running_, true);
    const FileCommandHold hold(w_);
    return loadDatabase(L);
}

bool WindowFiles::loadSettings(const QString& sFile, const QString& procedure) {
    const QString L = tempPath(QStringLiteral("loadtemp.mdb"));
    const PrivateCopy copy(L, sFile, false, fncText(85));
    const RemovedAtEnd removed{L};
    if (!expandInto(sFile, L, procedure)) return false;
    MeasurementState loaded;
    if (!fncLoadSettingsFileDB(profile_, L, current(), w_.traces(), loaded, w_.sInstrumentInfo)) return false;
    apply(loaded);
    w_.overview().subViewOnlySettings();
    w_.overview().subPaintSettings();
    releaseOffLoop(std::move(loaded.traces));
    return true;
}

bool WindowFiles::reloadSettings(const QString& sFile) {
    PartWindow::ActionScope scope(w_);
    scope.holdCommBusy();
    const bool loaded = errorTrap(w_.trapSite(QStringLiteral("subFormData")),
                                  [&] { return loadSettings(sFile.trimmed(), QStringLiteral("subFormData")); }, false);
    scope.releaseCommBusy();
    if (!loaded) return false;
    recordPath(sFile);
    // The settings shown can be sent to the instrument.
    if (QWidget* b = w_.control(QStringLiteral("Command7"))) b->setEnabled(true);
    return true;
}

void WindowFiles::Command1_Click() {
    if (refusedWhileBusy(85)) return;
    const QScopedValueRollback running(running_, true);
    PartWindow::ActionScope scope(w_);
    errorTrapVoid(w_.trapSite(QStringLiteral("Command1_Click")), [&] {
        FileDialogRequest request = dialog(85, profile_.loadFilter, profile_.initialFile, kLoadFlags);
        const QString chosen = ui().getOpenFileName(request);
        if (chosen.isEmpty()) return;
        const QString type = chosenType(chosen, {QStringLiteral("MES"), QStringLiteral("SET")});
        if (type.isEmpty()) return;
        scope.holdCommBusy();
        bool loaded = false;
        {
            // The file is expanded and read off the event loop.
            const FileCommandHold hold(w_);
            loaded = type == QLatin1String("MES") ? loadMeasurement(chosen)
                                                   : loadSettings(chosen, QStringLiteral("Command1_Click"));
        }
        scope.releaseCommBusy();
        if (!loaded) return;
        recordPath(chosen);
        // A view-only window keeps its stored measurement: it saves nothing
        // and sends no settings.
        if (w_.boViewOnly) return;
        for (const char* button : {"Command3", "Command7"})
            if (QWidget* b = w_.control(QString::fromLatin1(button))) b->setEnabled(true);
    });
}

}  // namespace trevio
