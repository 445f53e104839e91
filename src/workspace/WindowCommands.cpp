// The New and Close commands of the tree's context menus and the opening of
// stored measurements.
#include <QMdiSubWindow>
#include <QTreeWidgetItem>

#include "core/ChildWindow.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "workspace/Framework.h"
#include "workspace/WindowLists.h"

namespace trevio {

// Opens a new instrument window in the first free InstrumentList entry. The entry's key and node
// text are filled first, then the tree node, then the window, and subFormDataSetup last, so that
// it finds a complete entry. A model name that findModel doesn't know ends the command without a
// message.
void Framework::ctmInstNew(const QString& model) {
    const ModelDescription* m = findModel(model);
    if (!m) return;
    errorTrapVoid(frameworkSite(QStringLiteral("ctmInstNew") + model + QStringLiteral("_Click")), [&] {
        int entry = 0;
        // Entry 0 is never handed out, which lets 0 mean that no free entry was found. A key of
        // blanks only counts as free.
        for (int i = 1; i < kListEntries; ++i) {
            if (g().InstrumentList[i].sKey.trimmed().isEmpty()) {
                entry = i;
                break;
            }
        }
        if (entry == 0) {
            ui().messageBox(QStringLiteral("Maximum Files selected"), vbOKOnly, QString());
            return;
        }
        InstListEntry& e = g().InstrumentList[entry];
        // The entry number leads the key, so fncKeyIndex can get it back from the selected node: a
        // key that starts with 4 and goes on with a non-digit gives entry 4.
        e.sKey = fncFixedText(QString::number(entry) + m->keySuffix(), 40);
        e.sNodeText = fncFixedText(fncModelNodeText(*m, entry), 80);
        // Taken from the stored field, after the cut to 40 characters, so that the tree node and
        // the entry carry the same key.
        const QString key = e.sKey.trimmed();
        addTreeNode(kInstrumentRootKey, key, e.sNodeText.trimmed(), kPicWindow);
        expandNode(kInstrumentRootKey);
        // The window takes the view-only request over when it is constructed.
        g().boViewOnlyRequest = false;
        QWidget* window = createChildWindow(m->tag);
        if (!window) {
            // No window of this model in this build: undo the node and free the entry.
            removeTreeNode(key);
            // The blank key is what makes the entry free again for the search above.
            e.sKey.clear();
            e.sNodeText.clear();
            ui().messageBox(QStringLiteral("Instrument is not supported by this Version"), vbOKOnly, QString());
            return;
        }
        e.oWindow = window;
        addToWorkspace(window, true);
        window->setWindowTitle(e.sNodeText.trimmed());
        // Starting interface values of a new instrument. They must be in the entry before
        // subFormDataSetup is called with its number.
        e.bComPort = 2;
        e.lBaudrate = 115200;
        e.bDataBits = 8;
        e.bParity = 0;
        e.bStopBits = 0;
        e.boXonXoff = false;
        e.boCtsRts = true;
        e.lIPPort = 50000;
        if (ChildWindow* child = asChildWindow(window)) child->subFormDataSetup(entry);
        keepInsideWorkspace(window);
    });
}

void Framework::ctmClose_Click() {
    errorTrapVoid(frameworkSite(QStringLiteral("ctmClose_Click")), [&] {
        // The root keys begin with a letter, so fncKeyIndex gives 0 for them and the message
        // appears instead of an access to entry 0.
        const int n = fncKeyIndex(selectedKey());
        if (n <= 0 || n >= kListEntries) {
            ui().messageBox(QStringLiteral("Can't find Window"), vbOKOnly, QString());
            return;
        }
        unloadWindow(g().MeasurementList[n].oWindow);
    });
}

// Works as ctmClose_Click does, but reads the selected number as an index into InstrumentList.
void Framework::ctmInstClose_Click() {
    errorTrapVoid(frameworkSite(QStringLiteral("ctmInstClose_Click")), [&] {
        const int n = fncKeyIndex(selectedKey());
        if (n <= 0 || n >= kListEntries) {
            ui().messageBox(QStringLiteral("Can't find Window"), vbOKOnly, QString());
            return;
        }
        unloadWindow(g().InstrumentList[n].oWindow);
    });
}

void Framework::ctmOpen_Click() {
    if (refusedWhileOpening()) return;
    errorTrapVoid(frameworkSite(QStringLiteral("ctmOpen_Click")), [&] {
        FileDialogRequest request;
        request.title = fncText(85);
        request.filter = fncText(91);
        request.defaultExt = QStringLiteral("mes");
        request.initialFile = QStringLiteral("*.mes");
        request.flags = cdlOFNHideReadOnly | cdlOFNPathMustExist | cdlOFNFileMustExist;
        QString file = ui().getOpenFileName(request);
        // An empty name means that no file was chosen; the command ends before it looks for an
        // entry.
        if (file.isEmpty()) return;
        int entry = 0;
        for (int i = 1; i < kListEntries; ++i) {
            if (g().MeasurementList[i].sKey.trimmed().isEmpty()) {
                entry = i;
                break;
            }
        }
        if (entry == 0) {
            ui().messageBox(QStringLiteral("Maximum Files selected"), vbOKOnly, QString());
            return;
        }
        // The entry is only picked here, not marked as taken; its number goes to
        // fnc_ViewMeasurement together with the file.
        fnc_ViewMeasurement(file, entry, true);
    });
}

}  // namespace trevio
