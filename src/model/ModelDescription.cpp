/*
 * Builds one table with a description for each model and answers lookups in it by id or by tag.
 * Each entry starts from the defaults in the header, takes its names from its tag, then a shared
 * window design where there is one, and last the settings of the single model, so a later
 * assignment overrides an earlier one. The table is built once, at the first lookup, and is
 * constant from then on. The error text functions work on one description and put the window name
 * that belongs to a procedure into its message.
 */
#include "model/ModelDescription.h"

#include <array>

#include "strings/StringTable.h"

namespace trevio {

QString ModelDescription::keySuffix() const { return QStringLiteral("inst") + tag; }

QString ModelDescription::errorName(const QString& procedure) const {
    // The first matching entry wins and the comparison is case-sensitive, so a later entry for the
    // same procedure has no effect.
    for (const auto& [proc, name] : errorFormNameOf)
        if (proc == procedure) return name;
    return errorFormName;
}

QString ModelDescription::errorText(const QString& procedure) const {
    return QStringLiteral("Error in procedure ") + procedure + QStringLiteral(" of Formular ") +
           errorName(procedure);
}

namespace {

// The texts, versions and file format of a model's window.
struct WindowTexts {
    int modelId;
    int caption;  // also the information box's model text
    int manual;
    int newItem;
    const char* version;
    const char* minFirmware;
    int fileVersion;
};

// The one caption number fills both captionText and infoText; a model that needs a different
// information text must set infoText after this call.
void setTexts(ModelDescription& m, const WindowTexts& t) {
    m.modelIdText = t.modelId;
    m.captionText = t.caption;
    m.infoText = t.caption;
    m.manualText = t.manual;
    m.newItemText = t.newItem;
    m.versionText = QString::fromLatin1(t.version);
    m.minFirmware = QString::fromLatin1(t.minFirmware);
    m.fileVersion = t.fileVersion;
}

// A model whose window names itself everywhere.
ModelDescription named(ModelId id, const QString& tag) {
    ModelDescription m;
    m.id = id;
    m.tag = tag;
    m.formName = QStringLiteral("frm") + tag;
    // These names have no useful default in the header: without them the error texts would name an
    // empty window. Models whose texts name another window replace them afterwards.
    m.errorFormName = m.formName;
    m.autoSetForm = m.formName;
    m.link.comCloseForm = m.formName;
    m.link.comExchangeForm = m.formName;
    m.link.errorListForm = m.formName;
    return m;
}

// Leaves the texts, versions and file version unset, so the caller must follow with setTexts.
// QVDarvo has this design too but is built without this helper, and so keeps the default image
// height of 6480 and ctModeByCombotest off.
ModelDescription darvoDesign(ModelId id, const QString& tag) {
    ModelDescription m = named(id, tag);
    m.design = WindowDesign::Darvo;
    m.caps.logicChannels = 2;
    m.layout.imageHeight = 6900;
    m.ctModeByCombotest = true;
    return m;
}

// Like darvoDesign, this needs a setTexts call afterwards. podChannels stays at its default of 2
// here although logicChannels is 0; a window that reads no pod must clear it itself, as QVBorla
// does.
ModelDescription borlaDesign(ModelId id, const QString& tag) {
    ModelDescription m = named(id, tag);
    m.design = WindowDesign::Borla;
    m.caps.logicChannels = 0;
    m.caps.logicTrigger = false;
    m.layout.imageHeight = 6900;
    m.ctModeByCombotest = true;
    return m;
}

// Complete description for the three models of this design, texts included. The last three
// parameters are all plain integers, so swapped arguments would compile unnoticed.
ModelDescription arlenDesign(ModelId id, const QString& tag, int modelId, int caption, int newItem) {
    ModelDescription m = named(id, tag);
    m.design = WindowDesign::Arlen;
    // The manual's text number must directly follow the caption's: caption 640 gives manual 641.
    setTexts(m, {.modelId = modelId, .caption = caption, .manual = caption + 1, .newItem = newItem,
                 .version = "V1.02", .minFirmware = "550102014", .fileVersion = 4});
    m.autoSetForm = QStringLiteral("frmQVCendo-2");
    m.layout.tabTop = 420;
    m.layout.imageHeight = 6900;
    m.caps.logicChannels = 0;
    m.caps.logicTrigger = false;
    m.caps.zoomTimeBase = false;
    m.caps.references = false;
    m.caps.math = false;
    m.caps.acquisition = false;
    m.caps.displayStyle = false;
    m.caps.triggerB = true;
    m.caps.magnifier = true;
    m.caps.fftMode = true;
    m.link.restartOnClose = false;
    m.tabClickRereads = false;
    m.ctModeByCombotest = true;
    m.readEnablesStore = true;
    m.printCopyVisible = false;
    m.signBlankInNumbers = true;
    return m;
}

std::array<ModelDescription, 8> buildModels() {
    std::array<ModelDescription, 8> v;
    // The enum value is the index, so the order of the blocks below does not matter. The array
    // size must cover every ModelId, and an id without a block would leave a default entry with an
    // empty tag.
    auto at = [&v](ModelId id) -> ModelDescription& { return v[static_cast<std::size_t>(id)]; };

    {   // The reference window.
        ModelDescription m = named(ModelId::QVDarvo, QStringLiteral("QVDarvo"));
        m.design = WindowDesign::Darvo;
        setTexts(m, {.modelId = 10010, .caption = 100, .manual = 154, .newItem = 10, .version = "V1.04",
                     .minFirmware = "510802007", .fileVersion = 3});
        m.opensStoredMeasurements = true;
        m.panel.usbIndexSignBlank = true;
        m.magnifierPointer = true;
        at(m.id) = m;
    }
    {
        ModelDescription m = darvoDesign(ModelId::QVDarvo_2, QStringLiteral("QVDarvo_2"));
        setTexts(m, {.modelId = 10012, .caption = 300, .manual = 301, .newItem = 96, .version = "V1.05",
                     .minFirmware = "530302010", .fileVersion = 4});
        // Written with a hyphen while the tag has an underscore, so it cannot be derived from
        // formName.
        m.autoSetForm = QStringLiteral("frmQVDarvo-2");
        m.caps.fftMode = true;
        m.signBlankInNumbers = true;
        m.opensStoredMeasurements = true;
        m.averageEnabledByType = true;
        m.panel.usbIndexSignBlank = true;
        at(m.id) = m;
    }
    {
        ModelDescription m = borlaDesign(ModelId::QVBorla, QStringLiteral("QVBorla"));
        // Most texts of this window carry the name of the window it was made from.
        m.errorFormName = QStringLiteral("frmQVGaldo");
        // Exceptions to the name set above: SSTab1_Click reports frmQVBorla, while a procedure
        // that is not listed reports frmQVGaldo. The cursor procedures are added again further
        // down with the same name, which changes nothing.
        m.errorFormNameOf = {{QStringLiteral("SSTab1_Click"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("subSetUserInterface"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("AutoReadTimer_Timer"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("Command12_Click"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("Command13_Click"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("subPaintCursor"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("subPaintCursText"), QStringLiteral("frmQVBorla")}};
        // The trace readout names this window, except the serial channel reader.
        for (const char* proc : {"fnc_ReadAllInstData", "fnc_ReadChannelData", "fnc_USB_ReadChannelData",
                                 "fnc_ETH_ReadChannelData", "fnc_ReadRefData", "fnc_Com_ReadRefData",
                                 "fnc_USB_ReadRefData", "fnc_ETH_ReadRefData", "fnc_ReadMathData",
                                 "fnc_Com_ReadMathData", "fnc_USB_ReadMathData", "fnc_ETH_ReadMathData"})
            m.errorFormNameOf.push_back({QString::fromLatin1(proc), QStringLiteral("frmQVBorla")});
        // So do its cursor drawing and readout, and its screen picture.
        for (const char* proc : {"subPaintCursor", "subPaintCursText", "fnc_ReadBMP", "fnc_Com_ReadBMP",
                                 "fnc_USB_ReadBMP", "fnc_ETH_ReadBMP"})
            m.errorFormNameOf.push_back({QString::fromLatin1(proc), QStringLiteral("frmQVBorla")});
        m.caps.podChannels = 0;
        m.sizingClearsMathDisplay = true;
        m.frameRateTest = false;
        // Replaces the window's own name that named() filled in; the error list names a different
        // window than the two serial entries.
        m.link.comCloseForm = QStringLiteral("frmQVGaldo");
        m.link.comExchangeForm = QStringLiteral("frmQVGaldo");
        m.link.errorListForm = QStringLiteral("frmQVDarvo");
        m.link.plainExchangeHeads = true;
        m.link.usbStatusBlankEverywhere = true;
        m.link.usbReadTrace = false;
        m.link.ethQuerySendsUnchecked = true;
        m.link.usbSampleTimeoutSaysTimeout = true;
        setTexts(m, {.modelId = 10011, .caption = 200, .manual = 201, .newItem = 11, .version = "V1.04",
                     .minFirmware = "510802007", .fileVersion = 3});
        m.fixedNodeText = QStringLiteral(" QVBorla");
        m.opensStoredMeasurements = true;
        // Undoes the 6900 of borlaDesign and returns to the height that FrameLayout has by
        // default; ctModeByCombotest below is likewise switched back off.
        m.layout.imageHeight = 6480;
        m.tabClickResetsPointer = false;
        m.baudBoxEditable = false;
        m.ctModeByCombotest = false;
        m.failedTickEndsAutoRead = true;
        m.perChannelBandwidthBoxes = true;
        m.keepsPositionLabelCaptions = true;
        m.panel.usbIndexSignBlank = true;
        m.panel.usbSearchTrace = false;
        m.keepsTriggerTypeWithoutOne = true;
        m.plotRows = PlotRows::NoLogic;
        m.magnifierPointer = true;
        at(m.id) = m;
    }
    {
        // Shares only the design with QVBorla: none of the foreign window names, link switches or
        // the smaller image height carry over, so its errors name frmQVBorla_2.
        ModelDescription m = borlaDesign(ModelId::QVBorla_2, QStringLiteral("QVBorla_2"));
        setTexts(m, {.modelId = 10018, .caption = 600, .manual = 601, .newItem = 98, .version = "V1.04",
                     .minFirmware = "530302010", .fileVersion = 4});
        m.autoSetForm = QStringLiteral("frmQVDarvo-2");
        m.caps.fftMode = true;
        m.panel.usbIndexSignBlank = true;
        m.opensStoredMeasurements = true;
        m.averageEnabledByType = true;
        at(m.id) = m;
    }
    {
        // No other model has this design, so the block starts from named() and sets all that
        // differs itself.
        ModelDescription m = named(ModelId::QVFosca, QStringLiteral("QVFosca"));
        m.design = WindowDesign::Fosca;
        setTexts(m, {.modelId = 10017, .caption = 500, .manual = 501, .newItem = 97, .version = "V1.05",
                     .minFirmware = "530302010", .fileVersion = 4});
        m.opensStoredMeasurements = true;
        // In field order: count, signal, channels, logic, timebase, settings, notes. The logic tab
        // takes index 2, which moves timebase, settings and notes from their default 2, 3 and 4 to
        // 3, 4 and 5.
        m.tabs = TabSet{6, 0, 1, 2, 3, 4, 5};
        m.layout.tabTop = 420;
        m.layout.plotTop = 720;
        // Label and notes box move down together: 780 - 540 keeps the default distance of 240
        // twips (660 - 420).
        m.layout.notesLabelTop = 540;
        m.layout.notesTop = 780;
        m.layout.imageHeight = 6885;
        m.caps.logicChannels = 4;
        m.caps.podChannels = 4;
        m.caps.impedanceOffset = true;
        m.caps.fftMode = true;
        m.caps.referenceMemories = true;
        m.ctModeByCombotest = true;
        m.signBlankInNumbers = true;
        m.perChannelBandwidthBoxes = true;
        m.panel.usbChoiceTakesOwner = true;
        m.plotRows = PlotRows::FourLogic;
        at(m.id) = m;
    }
    at(ModelId::QVArlen_2) = arlenDesign(ModelId::QVArlen_2, QStringLiteral("QVArlen_2"), 10021, 640, 26);
    at(ModelId::QVCendo_2) = arlenDesign(ModelId::QVCendo_2, QStringLiteral("QVCendo_2"), 10019, 620, 24);
    {
        ModelDescription m = arlenDesign(ModelId::QVElsin_2, QStringLiteral("QVElsin_2"), 10020, 630, 25);
        // Replaces the frmQVCendo-2 that arlenDesign sets, which QVArlen_2 keeps as well as
        // QVCendo_2.
        m.autoSetForm = QStringLiteral("frmQVElsin-2");
        at(m.id) = m;
    }
    return v;
}

const std::array<ModelDescription, 8>& models() {
    // Built on the first call and kept for the rest of the run, so the references and pointers
    // handed out by model() and findModel() stay valid and callers must not delete them.
    static const std::array<ModelDescription, 8> table = buildModels();
    return table;
}

}  // namespace

// The index is not range-checked: the id must be one of the enumerators, not a number cast from
// outside input.
const ModelDescription& model(ModelId id) { return models()[static_cast<std::size_t>(id)]; }

const ModelDescription* findModel(const QString& tag) {
    // Blanks around the tag and its case are ignored: " qvborla " finds QVBorla. An empty text
    // finds nothing, since each entry has a tag.
    const QString t = tag.trimmed();
    for (const ModelDescription& m : models()) {
        if (m.tag.compare(t, Qt::CaseInsensitive) == 0) return &m;
    }
    return nullptr;
}

QString modelIdText(ModelId id) { return LoadResString(model(id).modelIdText); }

}  // namespace trevio
