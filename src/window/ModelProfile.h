// The eight instrument models as data: what one instrument window needs to
// know to be the window of a model (texts, versions, tab set, layout
// constants, capabilities and the few places where a model behaves
// differently). The window class reads its profile; it never asks for a model
// by name.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace trevio {

// The window designs the models share.
enum class WindowDesign {
    Darvo,   // QVDarvo, QVDarvo_2: two channels, logic probe with two logic channels
    Borla,   // QVBorla, QVBorla_2: two channels, no logic probe
    Fosca,   // QVFosca: four logic channels, impedance and offset, logic-probe tab
    Arlen,   // QVArlen_2, QVCendo_2, QVElsin_2: trigger B, magnifier, hold-off
};

// The tabs of SSTab1, by role; the profile maps each role to its tab index.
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

// What the instrument offers, as far as the window's controls go.
struct Capabilities {
    int analogChannels = 2;
    int logicChannels = 2;         // 0, 2 or 4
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
};

struct ModelProfile {
    QString modelTag;         // "QVDarvo", the registry key and file model tag
    QString formName;         // "frmQVDarvo"
    WindowDesign design = WindowDesign::Darvo;
    int modelIdText = 0;      // sModelId: a language-independent constant (10010..10021)
    int captionText = 0;      // window caption (language offset + n)
    int manualText = 0;       // manual file name (language offset + n)
    int infoText = 0;         // model text of the information box
    QString versionText;      // "V1.04"
    long long minFirmware = 0;
    int fileVersion = 0;      // iDBVersion of the files the window writes
    bool opensStoredMeasurements = false;  // the workspace opens .mes files of this model
    // The window name in the error texts, by procedure; procedures not listed
    // use errorFormName. A few procedures of the QVBorla window name other windows.
    QString errorFormName;
    std::vector<std::pair<QString, QString>> errorFormNameOf;
    TabSet tabs;
    FrameLayout layout;
    Capabilities caps;

    // Behaviour switches.
    bool tabClickResetsPointer = true;   // SSTab1_Click calls subBusyOff first
    bool tabClickRereads = true;         // tab 0 after a settings send reads again
    bool baudBoxEditable = true;         // Combo2 takes typed text
    bool ctModeByCombotest = false;      // lbCTMode: text 93 in tester mode, else 99
    bool readEnablesStore = false;       // a successful read enables Command3
    bool printCopyVisible = true;        // print, copy, BMP, FFT, Auto and its period frame
    bool failedTickEndsAutoRead = false; // a failed auto-read tick ends auto-read
    bool signBlankInNumbers = false;     // txtAutoRefresh and the USB choice show " 5"

    // The window name that the error text of a procedure carries.
    QString errorName(const QString& procedure) const;
    // "Error in procedure <proc> of Formular <name>".
    QString errorText(const QString& procedure) const;
};

// The profiles of the eight models, in a fixed order.
const std::vector<ModelProfile>& allModelProfiles();
// The profile of a model tag ("QVDarvo", "QVBorla_2", ...); nullptr when unknown.
const ModelProfile* findModelProfile(const QString& modelTag);
// The model tags of the eight windows.
QStringList instrumentModelTags();

}  // namespace trevio
