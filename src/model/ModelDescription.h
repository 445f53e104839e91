// The eight instrument models as data: everything the program knows of a
// model (texts, ids, firmware, file version, window design, tabs, layout,
// capabilities and every place where a model behaves differently, as a named
// field). Code outside this folder reads a model's description; it never
// compares a model tag.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace trevio {

enum class ModelId { QVDarvo, QVDarvo_2, QVBorla, QVBorla_2, QVFosca, QVArlen_2, QVCendo_2, QVElsin_2 };

inline constexpr ModelId kAllModels[] = {ModelId::QVDarvo,   ModelId::QVDarvo_2, ModelId::QVBorla,
                                         ModelId::QVBorla_2, ModelId::QVFosca,   ModelId::QVArlen_2,
                                         ModelId::QVCendo_2, ModelId::QVElsin_2};

// The window designs the models share.
enum class WindowDesign {
    Darvo,   // QVDarvo, QVDarvo_2: two channels, logic probe with two logic channels
    Borla,   // QVBorla, QVBorla_2: two channels, no logic probe
    Fosca,   // QVFosca: four logic channels, impedance and offset, logic-probe tab
    Arlen,   // QVArlen_2, QVCendo_2, QVElsin_2: trigger B, magnifier, hold-off
};

// The tabs of SSTab1, by role; the description maps each role to its tab index.
struct TabSet {
    int count = 5;
    int signal = 0;
    int channels = 1;
    int logic = -1;  // the "Logic Probe" tab (QVFosca only)
    int timebase = 2;
    int settings = 3;  // the connection panel
    int notes = 4;     // "Info/Notes"
};

// Design geometry of the frame controls, in twips.
struct FrameLayout {
    double toolbarHeight = 375;   // Picture1
    double tabTop = 405;          // SSTab1
    double plotLeft = 90;         // Picture2
    double plotTop = 420;
    double notesLabelTop = 420;   // Label1
    double notesTop = 660;        // TxtBoxNotes (N)
    double imageWidth = 9660;     // Image1
    double imageHeight = 6480;
    double minWidth = 9500;       // the window's minimum outer size
    double minHeight = 8000;
};

// What the instrument offers, as far as the program goes.
struct Capabilities {
    int analogChannels = 2;
    int logicChannels = 2;         // 0, 2 or 4
    int podChannels = 2;           // logic channels that the pod's block fills (0: the window reads no pod)
    bool logicTrigger = true;      // frmTriggerLogic and opTriggermode(2) usable
    bool zoomTimeBase = true;      // frmZoom
    bool references = true;        // frmReference
    bool math = true;              // frmMath
    bool acquisition = true;       // frmAcquire
    bool displayStyle = true;      // cbDisplayStyle, ckTraceMaxPoints
    bool impedanceOffset = false;  // opCHAIMP / txtCHAOffset (QVFosca)
    bool triggerB = false;         // frmTriggerB (QVArlen_2 design)
    bool magnifier = false;        // frmMagnify, hold-off (QVArlen_2 design)
    bool fftMode = false;          // the instrument reports an FFT mode: opScopeMode(3)
    bool referenceMemories = false;  // cbReadRef / cbSaveRef (QVFosca)
};

// Where the connection panels of the models differ.
struct PanelSwitches {
    // The USB search writes the recorded device's index as a signed field
    // ("USB:  3 -> ..."), the debug label as "Device:  3Name: ..." and an
    // empty serial number as " 0"; otherwise as plain digits.
    bool usbIndexSignBlank = false;
    // The USB search writes one debug line per table index while debugging.
    bool usbSearchTrace = true;
    // A pick in the USB list records the window as the device's owner.
    bool usbChoiceTakesOwner = false;
};

// Where the connection layer and the transports of the models differ.
struct LinkSwitches {
    // Windows named in the serial transport's traps and in the head of the
    // close's error-list entry (a few copies carry the names of the windows
    // they came from).
    QString comCloseForm;     // fnc_Com_close
    QString comExchangeForm;  // fnc_com_Sendcmd, fnc_com_Sendtxt, fnc_com_Sendbyte
    QString errorListForm;    // fnc_Communication_Close's error list
    bool restartOnClose = true;       // the close runs fnc_SetInstStart
    bool plainExchangeHeads = false;  // serial query write/read failures without "Write "/"Read "
    // The USB error heads give the driver status as " Nr.: n" in every
    // procedure; otherwise the purge and the byte send write " Nr.:n" (the
    // purge's failed read "  Nr.:n").
    bool usbStatusBlankEverywhere = false;
    // A failed or timed-out USB query lists the driver calls of its read
    // ("DLL-Aufrufe:") in the log entry's context.
    bool usbReadTrace = true;
    // An Ethernet query on a closed socket still sends (and fails with
    // error 40006) instead of returning an empty reply at once.
    bool ethQuerySendsUnchecked = false;
    // The USB channel reader's sample time-out reads "Timeout Error in procedure …".
    bool usbSampleTimeoutSaysTimeout = false;
};

// The rows of a window's plot: the two-channel plot, the plot with four logic
// channels, or the plot without logic.
enum class PlotRowSet { Reference, FourLogic, NoLogic };

struct ModelDescription {
    ModelId id = ModelId::QVDarvo;
    QString tag;              // "QVDarvo": registry name, file model tag, "of Modul " in the exchange heads
    QString formName;         // "frmQVDarvo"
    WindowDesign design = WindowDesign::Darvo;
    int modelIdText = 0;      // sModelId: a language-independent constant (10010..10021)
    int captionText = 0;      // window caption and tree node text (language offset + n)
    int manualText = 0;       // manual file name (language offset + n)
    int infoText = 0;         // model text of the information box
    int newItemText = 0;      // caption of the workspace's New item (language offset + n)
    // A fixed node text in place of the caption text (" QVBorla" in both languages).
    QString fixedNodeText;
    QString versionText;      // "V1.04"
    QString minFirmware;      // lowest accepted firmware number, as its digits (firmwareDigits)
    int fileVersion = 0;      // iDBVersion of the files the window writes
    bool opensStoredMeasurements = false;  // the workspace opens .mes files of this model
    // The window name in the error texts, by procedure; procedures not listed
    // use errorFormName. A few procedures of the QVBorla window name other windows.
    QString errorFormName;
    std::vector<std::pair<QString, QString>> errorFormNameOf;
    QString autoSetForm;      // window named in the Auto Set trap ("frmQVDarvo-2")
    TabSet tabs;
    FrameLayout layout;
    Capabilities caps;
    PanelSwitches panel;
    LinkSwitches link;

    PlotRowSet plotRows = PlotRowSet::Reference;
    // The plot box shows a magnifying-glass pointer over the zoom strip.
    bool plotMagnifierPointer = false;

    // Window behaviour switches.
    bool tabClickResetsPointer = true;   // SSTab1_Click calls subBusyOff first
    bool tabClickRereads = true;         // tab 0 after a settings send reads again
    bool baudBoxEditable = true;         // Combo2 takes typed text
    bool ctModeByCombotest = false;      // lbCTMode: text 93 in tester mode, else 99
    bool readEnablesStore = false;       // a successful read enables Command3
    bool printCopyVisible = true;        // print, copy, BMP, FFT, Auto and its period frame
    bool frameRateTest = true;           // the hidden "Test" button runs the frame-rate test
    bool failedTickEndsAutoRead = false; // a failed auto-read tick ends auto-read
    bool signBlankInNumbers = false;     // txtAutoRefresh and the USB choice show " 5"
    bool perChannelBandwidthBoxes = false;  // ckCHABWLim / ckCHBBWLim are the visible bandwidth boxes
    bool keepsPositionLabelCaptions = false;
    bool averageEnabledByType = false;   // the refresh enables cbAcquireAverage only with the averaging type
    // Sizing the buffers for loaded counts creates the math display table
    // anew (all points 0) instead of keeping its contents.
    bool sizingClearsMathDisplay = false;
    bool keepsTriggerTypeWithoutOne = false;  // no trigger type on: the refresh leaves the type options alone  // lbch1YposInfo / lbch2YposInfo keep their layout caption

    // Key suffix of the model's instrument-list entries ("instQVDarvo").
    QString keySuffix() const;
    // The window name that the error text of a procedure carries.
    QString errorName(const QString& procedure) const;
    // "Error in procedure <proc> of Formular <name>".
    QString errorText(const QString& procedure) const;
};

// The description of a model.
const ModelDescription& model(ModelId id);
// The description of a model tag ("QVDarvo", "QVBorla_2", ...), trimmed and
// letters compared without regard to case; nullptr when unknown.
const ModelDescription* findModel(const QString& tag);

// The model identification text sModelId of a model (string table).
QString modelIdText(ModelId id);

}  // namespace trevio
