// The project commands of the workspace (new, open, save, save as, close,
// exit) and the re-creation of a loaded project's windows.
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QTreeWidgetItem>

#include "core/ChildWindow.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Waits.h"
#include "workspace/Framework.h"
#include "workspace/IniFile.h"
#include "workspace/ProjectFile.h"
#include "workspace/WindowLists.h"

namespace trevio {

namespace {

TrapSite frameworkSite(const QString& procedure) {
    return TrapSite{procedure, QStringLiteral("Framework"), false, QStringLiteral("Framework"), true};
}

bool projectOpen() { return !g().sProjectPath.trimmed().isEmpty(); }

bool endsInPrd(const QString& name) { return name.endsWith(QStringLiteral("prd"), Qt::CaseInsensitive); }

const QString kNewProject = QStringLiteral("New_Project");

void clearSlotKey(WindowSlot& slot) {
    slot.sKey.clear();
    slot.sNodeText.clear();
}

}  // namespace

void Framework::subSetProjectState(ProjectState state) {
    const bool open = state != ProjectState::None;
    menuItem(QStringLiteral("ctmOpen"))->setEnabled(open);
    for (ModelId id : newItemModels())
        menuItem(QStringLiteral("ctmInstNew") + model(id).tag)->setEnabled(open);
    menuItem(QStringLiteral("mnuproclose"))->setEnabled(open);
    menuItem(QStringLiteral("mnuprosave"))->setEnabled(state == ProjectState::Loaded);
    menuItem(QStringLiteral("mnuprosaveas"))->setEnabled(open);
    const QColor color = open ? QColor(Qt::black) : QColor(192, 192, 192);
    for (const QString& key : {kInstrumentRootKey, kMeasurementRootKey}) {
        if (QTreeWidgetItem* item = findNode(key)) item->setForeground(0, color);
    }
}

void Framework::subProNew() {
    errorTrapVoid(frameworkSite(QStringLiteral("subProNew")), [&] {
        if (projectOpen()) subProClose();
        g().sProjectPath = kNewProject;
        subSetProjectState(ProjectState::New);
    });
}

void Framework::subProOpen() {
    const TrapSite site = frameworkSite(QStringLiteral("subProOpen"));
    try {
        if (projectOpen()) subProClose();
        FileDialogRequest request;
        request.title = fncText(86);
        request.filter = fncText(82);
        request.initialFile = QStringLiteral("*.prd");
        const QString name = ui().getOpenFileName(request);
        if (!name.isEmpty() && endsInPrd(name)) {
            g().sProjectPath = name;
            setupRan_ = false;
            subProLoad();
            // A file that was not a project, or broke off while it was read,
            // leaves records without windows: they are dropped.
            if (!setupRan_) freeRemainingEntries();
        }
        subBusyOff();
    } catch (const std::exception& e) {
        subBusyOff();
        auto [number, text] = describeException(e);
        logTrappedError(site, number, text);
    }
}

void Framework::mnuprosave_Click() { subProSave(); }

void Framework::subProSaveAs() {
    errorTrapVoid(frameworkSite(QStringLiteral("subProSaveAs")), [&] {
        FileDialogRequest request;
        request.title = fncText(81);
        request.filter = fncText(82);
        request.initialFile = g().sProjectPath;
        const QString name = ui().getSaveFileName(request);
        if (name.isEmpty() || !endsInPrd(name)) return;
        g().sProjectPath = name;
        subProSave();
    });
}

void Framework::subProClose() {
    errorTrapVoid(frameworkSite(QStringLiteral("subProClose")), [&] {
        if (projectOpen()) {
            if (ui().messageBox(QStringLiteral("Save project settings"), vbYesNo, QStringLiteral("Close project")) ==
                vbYes)
                subProSaveAs();
        }
        subHistoryNew(g().sProjectPath);
        for (int i = 1; i < kListEntries; ++i) {
            MeasListEntry& e = g().MeasurementList[i];
            if (!e.sKey.trimmed().isEmpty()) unloadWindow(e.oWindow);
        }
        for (int i = 1; i < kListEntries; ++i) {
            InstListEntry& e = g().InstrumentList[i];
            if (!e.sKey.trimmed().isEmpty()) unloadWindow(e.oWindow);
        }
        // A record that never got a window (or whose window did not free it)
        // must not stay behind in the closed project.
        freeRemainingEntries();
        closeAllOtherForms();
        g().sProjectPath.clear();
        subSetProjectState(ProjectState::None);
    });
}

void Framework::freeRemainingEntries() {
    auto freeSlot = [this](WindowSlot& slot) {
        if (slot.sKey.trimmed().isEmpty()) return;
        removeTreeNode(slot.sKey.trimmed());
        clearSlotKey(slot);
    };
    for (int i = 1; i < kListEntries; ++i) {
        MeasListEntry& e = g().MeasurementList[i];
        freeSlot(e.FftWindowSlot);
        if (e.sKey.trimmed().isEmpty()) continue;
        removeTreeNode(e.sKey.trimmed());
        e.sKey.clear();
        e.sNodeText.clear();
    }
    for (int i = 1; i < kListEntries; ++i) {
        InstListEntry& e = g().InstrumentList[i];
        freeSlot(e.FftWindowSlot);
        if (e.sKey.trimmed().isEmpty()) continue;
        removeTreeNode(e.sKey.trimmed());
        e.sKey.clear();
        e.sNodeText.clear();
    }
}

void Framework::mnuproexit_Click() {
    if (projectOpen()) subProClose();
    close();
}

bool Framework::validateProjectRecords() {
    // A record that names another entry, or interface values outside their
    // range, would bind a window to the wrong entry or open a port that does
    // not exist: such records are refused, the others load.
    QStringList refused = takeRefusedProjectRecords();
    auto slotKeyOk = [](const WindowSlot& slot, int i) {
        return slot.sKey.trimmed().isEmpty() || fncKeyIndex(slot.sKey) == i;
    };
    for (int i = 1; i < kListEntries; ++i) {
        MeasListEntry& e = g().MeasurementList[i];
        const QString key = e.sKey.trimmed();
        if (key.isEmpty()) {
            if (!slotKeyOk(e.FftWindowSlot, i)) clearSlotKey(e.FftWindowSlot);
            continue;
        }
        if (fncKeyIndex(key) == i && slotKeyOk(e.FftWindowSlot, i)) continue;
        refused << QStringLiteral("measurement %1 (%2)").arg(i).arg(key);
        e.sKey.clear();
        e.sNodeText.clear();
        clearSlotKey(e.FftWindowSlot);
    }
    for (int i = 1; i < kListEntries; ++i) {
        InstListEntry& e = g().InstrumentList[i];
        const QString key = e.sKey.trimmed();
        if (key.isEmpty()) {
            if (!slotKeyOk(e.FftWindowSlot, i)) clearSlotKey(e.FftWindowSlot);
            continue;
        }
        const bool ok = fncKeyIndex(key) == i && e.bComPort >= 1 && e.bComPort <= 16 &&
                        e.bInterfaceMode <= kInterfaceUsb && e.lIPPort >= 0 && e.lIPPort <= 65535 &&
                        e.lUSBIndex >= 0 && e.lUSBIndex < kUsbDevices && slotKeyOk(e.FftWindowSlot, i);
        if (ok) continue;
        refused << QStringLiteral("instrument %1 (%2)").arg(i).arg(key);
        e.sKey.clear();
        e.sNodeText.clear();
        clearSlotKey(e.FftWindowSlot);
    }
    if (refused.isEmpty()) return true;
    ui().messageBox(QStringLiteral("Damaged project records were not loaded: ") + refused.join(QStringLiteral(", ")),
                    vbOKOnly | vbExclamation, fncText(86));
    return false;
}

void Framework::recreateFftWindow(bool measurement, int index, const QString& ownerKey) {
    WindowSlot& slot =
        measurement ? g().MeasurementList[index].FftWindowSlot : g().InstrumentList[index].FftWindowSlot;
    if (slot.sKey.trimmed().isEmpty()) return;
    // The FFT window reads which list it belongs to from the view-only request.
    g().boViewOnlyRequest = measurement;
    QWidget* window = createChildWindow(kFftWindowModel);
    if (!window) {
        clearSlotKey(slot);
        return;
    }
    slot.oWindow = window;
    addTreeNode(ownerKey, slot.sKey.trimmed(), slot.sNodeText.trimmed(), kPicFft);
    expandNode(ownerKey);
    addToWorkspace(window, false);
    if (ChildWindow* child = asChildWindow(window)) child->subFormDataSetup(index);
    addToWorkspace(window, true);
    window->setWindowTitle(slot.sNodeText.trimmed());
}

void Framework::subProSetup() {
    errorTrapVoid(frameworkSite(QStringLiteral("subProSetup")), [&] {
        validateProjectRecords();
        for (int i = 1; i < kListEntries; ++i) {
            MeasListEntry& e = g().MeasurementList[i];
            if (e.sKey.trimmed().isEmpty()) continue;
            QString file = e.sFilePath.trimmed();
            if (!fnc_ViewMeasurement(file, i, false)) {
                // Refused before a window existed: the record is dropped so
                // that saving and closing never meet an entry without a window.
                if (!e.oWindow && !e.sKey.trimmed().isEmpty()) {
                    removeTreeNode(e.sKey.trimmed());
                    e.sKey.clear();
                    e.sNodeText.clear();
                    clearSlotKey(e.FftWindowSlot);
                }
                continue;
            }
            recreateFftWindow(true, i, e.sKey.trimmed());
            subApplyPlacement(e.oWindow, {e.lLeft, e.lTop, e.lWidth, e.lHeight, e.bWindowState});
            addToWorkspace(e.oWindow, true);
            QCoreApplication::processEvents();
        }
        for (int i = 1; i < kListEntries; ++i) {
            InstListEntry& e = g().InstrumentList[i];
            const QString key = e.sKey.trimmed();
            if (key.isEmpty()) continue;
            g().boViewOnlyRequest = false;
            const ModelDescription* model = modelFromKey(key);
            QWidget* window = model ? createChildWindow(model->tag) : nullptr;
            if (!window) {
                ui().messageBox(QStringLiteral("Instrument is not supported by this Version"), vbOKOnly, QString());
                e.sKey.clear();
                e.sNodeText.clear();
                clearSlotKey(e.FftWindowSlot);
                continue;
            }
            addTreeNode(kInstrumentRootKey, key, e.sNodeText.trimmed(), kPicWindow);
            expandNode(kInstrumentRootKey);
            e.oWindow = window;
            addToWorkspace(window, false);
            window->setWindowTitle(e.sNodeText.trimmed());
            if (ChildWindow* child = asChildWindow(window)) child->subFormDataSetup(i);
            subApplyPlacement(window, {e.lLeft, e.lTop, e.lWidth, e.lHeight, e.bWindowState});
            addToWorkspace(window, true);
            recreateFftWindow(false, i, key);
            QCoreApplication::processEvents();
        }
    });
}

}  // namespace trevio

namespace trevio {

void Framework::mnuhistory_Click(int index) {
    setupRan_ = false;
    trevio::mnuhistory_Click(index);
    if (!setupRan_) freeRemainingEntries();
}

}  // namespace trevio
