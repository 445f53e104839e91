// Opening a stored measurement file into a view-only window.
#include "core/ChildWindow.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/TempFolder.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Waits.h"
#include "core/WorkerJob.h"
#include "files/Database.h"
#include "files/OutsideFile.h"
#include "model/ModelDescription.h"
#include "strings/StringData.h"
#include "strings/StringTable.h"
#include "workspace/Framework.h"
#include "workspace/WindowLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace trevio {

QString Framework::fncGetInstType(const QString& sFile, bool* refused) {
    subBusyOn();
    QString tag;
    const TrapSite site = frameworkSite(QStringLiteral("fncGetInstType"));
    std::optional<std::pair<int, QString>> failure;
    bool told = false;
    try {
        // Off the event loop inside an open's scope, as the expansion.
        WorkerJob::run([&] {
            auto db = Database::openOutside(sFile);
            auto head = db->prepare(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(QStringLiteral("head"))));
            if (!head.step()) throw ProcError(3021, QStringLiteral("No current record: head"));
            for (int c = 0; c < head.columnCount(); ++c) {
                if (head.columnName(c).compare(QLatin1String("sDBInstrument"), Qt::CaseInsensitive) != 0) continue;
                if (head.isNull(c)) throw ProcError(94, QStringLiteral("Invalid use of Null: sDBInstrument"));
                tag = head.textAt(c);
                return;
            }
            throw ProcError(3265, QStringLiteral("Item not found in this collection: sDBInstrument"));
        });
    } catch (const std::exception& e) {
        failure = describeException(e);
        // A copy of the user's file that the engine finds damaged refuses
        // that file.
        told = reportForUserFile(sFile, site, e);
    }
    if (failure) {
        if (!told) logTrappedError(site, failure->first, failure->second);
        if (refused) *refused = told;
        subBusyOff();
    }
    return tag;
}

bool Framework::refusedWhileOpening() {
    if (opening_ == 0) return false;
    ui().messageBox(fncText(930), vbOKOnly | vbExclamation, fncText(85));
    return true;
}

bool Framework::fnc_ViewMeasurement(QString& sFile, int iIndex, bool boFormVisible) {
    TrapSite site = frameworkSite(QStringLiteral("subViewMeasurement"));
    // The file is expanded, read and loaded off the event loop, as the
    // window's Load does it; meanwhile the workspace's commands that would
    // take the entry or close the project say so in one box.
    struct Opening {
        int& count;
        explicit Opening(int& c) : count(++c) {}
        ~Opening() { --count; }
    } opening(opening_);
    const WorkerJob::OffEventLoop offLoop;
    return errorTrap(site, [&] {
        if (iIndex < 1 || iIndex >= kListEntries) return false;
        MeasListEntry& entry = g().MeasurementList[iIndex];
        if (!QFileInfo::exists(sFile)) {
            FileDialogRequest request;
            request.title = fncText(85);
            request.filter = fncText(84);
            request.defaultExt = QStringLiteral("mes");
            request.initialFile = QFileInfo(sFile).fileName();
            request.flags = cdlOFNHideReadOnly | cdlOFNPathMustExist | cdlOFNFileMustExist;
            const QString chosen = ui().getOpenFileName(request);
            if (chosen.isEmpty()) {
                subBusyOff();
                return false;
            }
            sFile = chosen;
            entry.sFilePath = sFile;
        }
        const QString ending = sFile.right(3);
        if (ending != QStringLiteral("mes") && ending != QStringLiteral("MES")) {
            if (!sFile.trimmed().isEmpty()) ui().messageBox(fncText(905), vbOKOnly, fncText(83));
            subBusyOff();
            return false;
        }
        // The database is expanded into a folder of its own for this open.
        PrivateTempFolder temp(QDir::tempPath());
        if (QDir::tempPath().isEmpty() || !temp.isValid()) {
            // Error.log in English, the box in the user's language.
            const QString access = QStringLiteral("Path/File access error: ");
            throw ProcError(75, access + textOfLanguage(strings::kEnglishOffset, 922),
                            QStringLiteral("75 -> ") + access + fncText(922));
        }
        const QString loadtemp = QDir(temp.path()).filePath(QStringLiteral("loadtemp.mdb"));
        // A damaged database or a full temporary folder is told naming sFile.
        const PrivateCopy copy(loadtemp, sFile, false, fncText(85));
        const RemovedAtEnd removed{loadtemp};
        if (!fncExpandOutsideFile(sFile, loadtemp, fncText(85), site)) {
            subBusyOff();
            return false;
        }
        bool refused = false;
        const QString tag = fncGetInstType(loadtemp, &refused);
        if (refused) return false;
        const ModelDescription* m = tag.isEmpty() ? nullptr : findModel(tag);
        if (!m || m->tag != tag || !m->opensStoredMeasurements) {
            ui().messageBox(fncText(905), vbOKOnly, fncText(83));
            subBusyOff();
            return false;
        }
        subBusyOn();
        // A record of a project keeps its place when its file is refused.
        const MeasListEntry before = entry;
        entry.sKey = QString::number(iIndex) + QStringLiteral("instMeasure");
        entry.sNodeText = (QString::number(iIndex) + QLatin1Char(' ') + sFile).left(80);
        g().boViewOnlyRequest = true;
        QWidget* window = createChildWindow(m->tag);
        ChildWindow* child = asChildWindow(window);
        if (!child) {
            entry = before;
            throw ProcError(429, QStringLiteral("ActiveX component can't create object: ") + m->tag);
        }
        entry.oWindow = window;
        // The window is shown once it holds the stored measurement: while
        // its load runs there is nothing in it to see or close.
        addToWorkspace(window, false);
        window->setWindowTitle(entry.sNodeText.trimmed());
        child->subFormDataSetup(iIndex);
        if (!child->fncLoadFileDB(loadtemp)) {
            // The entry is free again before the window goes: its unload
            // looks for no node, since none was added.
            entry.sKey.clear();
            entry.sNodeText.clear();
            unloadWindow(window);
            entry = before;
            entry.oWindow = nullptr;
            subBusyOff();
            return false;
        }
        entry.sFilePath = sFile;
        if (boFormVisible) addToWorkspace(window, true);
        addTreeNode(kMeasurementRootKey, entry.sKey.trimmed(), entry.sNodeText.trimmed(), kPicWindow);
        expandNode(kMeasurementRootKey);
        subBusyOff();
        return true;
    }, false);
}

}  // namespace trevio
