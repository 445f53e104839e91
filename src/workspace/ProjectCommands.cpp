// The project commands of the workspace (new, open, save, save as, close,
// exit) and the re-creation of a loaded project's windows.
#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidgetItem>
#include <array>

#include "core/ChildWindow.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Waits.h"
#include "fft/frmFFTchart.h"
#include "workspace/Framework.h"
#include "workspace/IniFile.h"
#include "workspace/ProjectFile.h"
#include "workspace/WindowLists.h"

namespace trevio {

namespace {

bool projectOpen() { return !g().sProjectPath.trimmed().isEmpty(); }

bool endsInPrd(const QString& name) { return name.endsWith(QStringLiteral("prd"), Qt::CaseInsensitive); }

const QString kNewProject = QStringLiteral("New_Project");

void clearSlotKey(WindowSlot& slot) {
    slot.sKey.clear();
    slot.sNodeText.clear();
}

// The keyed records of a loaded project that may get a window.
struct UsableRecords {
    std::array<bool, kListEntries> meas{};
    std::array<bool, kListEntries> inst{};
};

// A record that names another entry, or values outside their range, would
// bind a window to the wrong entry, open a port that does not exist or set a
// state that has no meaning: such a record gets no window, and neither does
// its FFT window. It stays in the list as it was read, so that the next save
// writes it back unchanged. The refused records are named in one message.
UsableRecords fncUsableRecords() {
    UsableRecords usable;
    QStringList refused;
    auto slotOk = [](const WindowSlot& slot, int i) {
        return slot.sKey.trimmed().isEmpty() || (fncKeyIndex(slot.sKey) == i && slot.bWindowState <= 2);
    };
    auto commonOk = [&](const auto& e, int i) {
        return fncKeyIndex(e.sKey) == i && e.bWindowState <= 2 && slotOk(e.FftWindowSlot, i) &&
               e.bFftWindowFunction <= 3 && e.bFftOption <= 1;
    };
    for (int i = 1; i < kListEntries; ++i) {
        const MeasListEntry& e = g().MeasurementList[i];
        const QString key = e.sKey.trimmed();
        if (key.isEmpty()) continue;
        usable.meas[i] = commonOk(e, i);
        if (!usable.meas[i]) refused << fncText(918).arg(i).arg(key);
    }
    for (int i = 1; i < kListEntries; ++i) {
        const InstListEntry& e = g().InstrumentList[i];
        const QString key = e.sKey.trimmed();
        if (key.isEmpty()) continue;
        usable.inst[i] = commonOk(e, i) && e.bComPort >= 1 && e.bComPort <= 16 && e.bInterfaceMode <= kInterfaceUsb &&
                         e.lIPPort >= 0 && e.lIPPort <= 65535 && e.lUSBIndex >= 0 && e.lUSBIndex < kUsbDevices;
        if (!usable.inst[i]) refused << fncText(919).arg(i).arg(key);
    }
    if (!refused.isEmpty())
        ui().messageBox(fncText(917).arg(refused.join(QStringLiteral(", "))), vbOKOnly | vbExclamation, fncText(86));
    return usable;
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
    projectState_ = state;
    applyRootColors();
    // The caption names the project that is open now (none after a close).
    subSetCaption();
}

void Framework::subProNew() {
    if (refusedWhileOpening()) return;
    errorTrapVoid(frameworkSite(QStringLiteral("subProNew")), [&] {
        if (projectOpen() && !subProClose()) return;
        g().sProjectPath = kNewProject;
        subSetProjectState(ProjectState::New);
    });
}

void Framework::subProOpen() {
    if (refusedWhileOpening()) return;
    const TrapSite site = frameworkSite(QStringLiteral("subProOpen"));
    try {
        if (projectOpen() && !subProClose()) return;
        FileDialogRequest request;
        request.title = fncText(86);
        request.filter = fncText(82);
        request.defaultExt = QStringLiteral("prd");
        request.initialFile = QStringLiteral("*.prd");
        request.flags = cdlOFNFileMustExist | cdlOFNPathMustExist | cdlOFNHideReadOnly;
        const QString name = ui().getOpenFileName(request);
        if (!name.isEmpty() && endsInPrd(name)) {
            g().sProjectPath = name;
            setupRan_ = false;
            subProLoad();
            // A read that failed before the set-up leaves no record behind
            // without its tree node.
            if (!setupRan_) freeRemainingEntries();
        }
        subBusyOff();
    } catch (const std::exception& e) {
        subBusyOff();
        auto [number, text] = describeException(e);
        logTrappedError(site, number, text);
    }
}

void Framework::mnuprosave_Click() {
    if (refusedWhileOpening()) return;
    subProSave();
}

bool Framework::subProSaveAs() {
    if (refusedWhileOpening()) return false;
    bool saved = false;
    errorTrapVoid(frameworkSite(QStringLiteral("subProSaveAs")), [&] {
        FileDialogRequest request;
        request.title = fncText(81);
        request.filter = fncText(82);
        request.defaultExt = QStringLiteral("prd");
        request.initialFile = g().sProjectPath;
        request.flags = cdlOFNCreatePrompt | cdlOFNHideReadOnly | cdlOFNOverwritePrompt;
        QString name = ui().getSaveFileName(request);
        if (name.isEmpty()) return;
        if (!endsInPrd(name)) {
            if (!QFileInfo(name).suffix().isEmpty()) {
                ui().messageBox(fncText(920).arg(name), vbOKOnly | vbExclamation, fncText(81));
                return;
            }
            // The dialog's default extension: a name without one gets ".prd".
            // The dialog could not ask about replacing that file, so it is
            // asked here.
            name += name.endsWith(QLatin1Char('.')) ? QStringLiteral("prd") : QStringLiteral(".prd");
            if (QFileInfo::exists(name) &&
                ui().messageBox(fncText(921).arg(name), vbYesNo | vbExclamation, fncText(81)) != vbYes)
                return;
        }
        // The project takes the new name only once its file is written; a
        // failed save keeps the name, the caption and the state it had.
        if (!subProSave(name)) return;
        g().sProjectPath = name;
        subSetCaption();
        saved = true;
    });
    return saved;
}

bool Framework::subProClose() {
    if (refusedWhileOpening()) return false;
    bool cancelled = false;
    errorTrapVoid(frameworkSite(QStringLiteral("subProClose")), [&] {
        if (projectOpen()) {
            const int answer =
                ui().messageBox(QStringLiteral("Save project settings"), vbYesNo, QStringLiteral("Close project"));
            // The question left without an answer (Escape, or the box's
            // close button) keeps the project open and does nothing else;
            // so does a Yes whose save dialog is cancelled or whose save
            // fails: the project is closed only once its settings are
            // written, or the user chose not to write them.
            if (answer == vbCancel || (answer == vbYes && !subProSaveAs())) {
                cancelled = true;
                return;
            }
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
        // Records that got no window when the project was opened (and any
        // whose window did not free it) are freed with the project.
        freeRemainingEntries();
        closeAllOtherForms();
        g().sProjectPath.clear();
        subSetProjectState(ProjectState::None);
    });
    return !cancelled;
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
    if (refusedWhileOpening()) return;
    // A project kept open by the close (its save cancelled) keeps the
    // program running: nothing added since the last save is lost.
    if (projectOpen() && !subProClose()) return;
    close();
}

QWidget* Framework::openFftWindow(bool measurement, int index) { return subOpenFftWindow(measurement, index); }

QWidget* Framework::subOpenFftWindow(bool measurement, int index) {
    if (index < 1 || index >= kListEntries) return nullptr;
    ListEntryCommon& e = measurement ? static_cast<ListEntryCommon&>(g().MeasurementList[index])
                                     : static_cast<ListEntryCommon&>(g().InstrumentList[index]);
    WindowSlot& slot = e.FftWindowSlot;
    if (!slot.sKey.trimmed().isEmpty() && slot.oWindow) return slot.oWindow;
    if (slot.sKey.trimmed().isEmpty()) {
        slot.sKey = (QString::number(index) + (measurement ? QStringLiteral(" FFT-Meas") : QStringLiteral(" FFT-Inst")))
                        .trimmed();
        slot.sNodeText = (QString::number(index) + QStringLiteral(" FFT")).trimmed();
    } else {
        // A key whose window has gone: its node goes too, so that none is
        // left twice.
        removeTreeNode(slot.sKey.trimmed());
    }
    auto* window = qobject_cast<frmFFTchart*>(createChildWindow(kFftWindowModel));
    // Without an FFT window the slot stays as it is and is saved unchanged.
    if (!window) return nullptr;
    slot.oWindow = window;
    slot.sKey = slot.sKey.trimmed();
    slot.sNodeText = slot.sNodeText.trimmed();
    const QString ownerKey = e.sKey.trimmed();
    // A node that cannot be added (no owner node, the key in use) is left out.
    try {
        addTreeNode(ownerKey, slot.sKey, slot.sNodeText, kPicFft);
    } catch (const std::exception&) {
    }
    expandNode(ownerKey);
    // A sizable border without a maximise button.
    addToWorkspace(window, false, kFrameWithoutMaximise);
    window->subFormDataSetup(measurement, int16_t(index));
    addToWorkspace(window, true);
    window->setWindowTitle(slot.sNodeText);
    return window;
}

void Framework::reopenFftWindow(const ListEntryCommon& e) {
    // The owner hands its traces over as "View FFT" does, opening the FFT
    // window through the workspace; one without traces opens none, and the
    // slot stays as it was read for the next save and a later "View FFT".
    const WindowSlot& slot = e.FftWindowSlot;
    if (slot.sKey.trimmed().isEmpty()) return;
    if (ChildWindow* owner = asChildWindow(e.oWindow)) owner->reopenFftWindow();
    // A stored measurement hands its traces over as it loads, before its own
    // node is in the tree: the FFT window's node follows now.
    const QString ownerKey = e.sKey.trimmed();
    if (!slot.oWindow) return;
    // It comes back in front of its owner, whenever it opened: the active
    // window, or, minimised, above it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(windowFrame(slot.oWindow))) {
        if (frame->isMinimized()) frame->raise();
        else mdi_->setActiveSubWindow(frame);
    }
    if (findNode(slot.sKey.trimmed()) || !findNode(ownerKey)) return;
    addTreeNode(ownerKey, slot.sKey.trimmed(), slot.sNodeText.trimmed(), kPicFft);
    expandNode(ownerKey);
}

void Framework::subProSetup() {
    errorTrapVoid(frameworkSite(QStringLiteral("subProSetup")), [&] {
        // A record that gets no window (refused here, a model or file that
        // cannot be opened now) keeps its place in the list without a tree
        // node: saving writes it back as it was read, closing frees it.
        const UsableRecords usable = fncUsableRecords();
        for (int i = 1; i < kListEntries; ++i) {
            MeasListEntry& e = g().MeasurementList[i];
            if (e.sKey.trimmed().isEmpty() || !usable.meas[i]) continue;
            QString file = e.sFilePath.trimmed();
            if (!fnc_ViewMeasurement(file, i, false)) continue;
            subApplyPlacement(e.oWindow, {e.lLeft, e.lTop, e.lWidth, e.lHeight, e.bWindowState});
            addToWorkspace(e.oWindow, true);
            reopenFftWindow(e);
            QCoreApplication::processEvents();
        }
        for (int i = 1; i < kListEntries; ++i) {
            InstListEntry& e = g().InstrumentList[i];
            const QString key = e.sKey.trimmed();
            if (key.isEmpty() || !usable.inst[i]) continue;
            g().boViewOnlyRequest = false;
            const ModelDescription* model = modelFromKey(key);
            QWidget* window = model ? createChildWindow(model->tag) : nullptr;
            if (!window) {
                ui().messageBox(QStringLiteral("Instrument is not supported by this Version"), vbOKOnly, QString());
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
            reopenFftWindow(e);
            QCoreApplication::processEvents();
        }
    });
}

}  // namespace trevio

namespace trevio {

void Framework::mnuhistory_Click(int index) {
    if (refusedWhileOpening()) return;
    setupRan_ = false;
    // Only a load that failed before the set-up leaves records to free; a
    // project that was not loaded at all keeps the open one as it is.
    if (trevio::mnuhistory_Click(index) && !setupRan_) freeRemainingEntries();
}

}  // namespace trevio
