#include "model/ModelDescription.h"

#include <array>

#include "strings/StringTable.h"

namespace trevio {

QString ModelDescription::keySuffix() const { return QStringLiteral("inst") + tag; }

QString ModelDescription::errorName(const QString& procedure) const {
    for (const auto& [proc, name] : errorFormNameOf)
        if (proc == procedure) return name;
    return errorFormName;
}

QString ModelDescription::errorText(const QString& procedure) const {
    return QStringLiteral("Error in procedure ") + procedure + QStringLiteral(" of Formular ") +
           errorName(procedure);
}

namespace {

// A model whose window names itself everywhere.
ModelDescription named(ModelId id, const QString& tag) {
    ModelDescription m;
    m.id = id;
    m.tag = tag;
    m.formName = QStringLiteral("frm") + tag;
    m.errorFormName = m.formName;
    m.autoSetForm = m.formName;
    m.link.comCloseForm = m.formName;
    m.link.comExchangeForm = m.formName;
    m.link.errorListForm = m.formName;
    return m;
}

ModelDescription darvoDesign(ModelId id, const QString& tag) {
    ModelDescription m = named(id, tag);
    m.design = WindowDesign::Darvo;
    m.caps.logicChannels = 2;
    m.layout.imageHeight = 6900;
    m.ctModeByCombotest = true;
    return m;
}

ModelDescription borlaDesign(ModelId id, const QString& tag) {
    ModelDescription m = named(id, tag);
    m.design = WindowDesign::Borla;
    m.caps.logicChannels = 0;
    m.caps.logicTrigger = false;
    m.layout.imageHeight = 6900;
    m.ctModeByCombotest = true;
    return m;
}

ModelDescription arlenDesign(ModelId id, const QString& tag, int modelId, int caption, int newItem) {
    ModelDescription m = named(id, tag);
    m.design = WindowDesign::Arlen;
    m.modelIdText = modelId;
    m.captionText = caption;
    m.infoText = caption;
    m.manualText = caption + 1;
    m.newItemText = newItem;
    m.versionText = QStringLiteral("V1.02");
    m.minFirmware = QStringLiteral("550102014");
    m.fileVersion = 4;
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
    auto at = [&v](ModelId id) -> ModelDescription& { return v[static_cast<std::size_t>(id)]; };

    {   // The reference window.
        ModelDescription m = named(ModelId::QVDarvo, QStringLiteral("QVDarvo"));
        m.design = WindowDesign::Darvo;
        m.modelIdText = 10010;
        m.captionText = 100;
        m.manualText = 154;
        m.infoText = 100;
        m.newItemText = 10;
        m.versionText = QStringLiteral("V1.04");
        m.minFirmware = QStringLiteral("510802007");
        m.fileVersion = 3;
        m.opensStoredMeasurements = true;
        m.panel.usbIndexSignBlank = true;
        at(m.id) = m;
    }
    {
        ModelDescription m = darvoDesign(ModelId::QVDarvo_2, QStringLiteral("QVDarvo_2"));
        m.modelIdText = 10012;
        m.captionText = 300;
        m.manualText = 301;
        m.infoText = 300;
        m.newItemText = 96;
        m.versionText = QStringLiteral("V1.05");
        m.minFirmware = QStringLiteral("530302010");
        m.fileVersion = 4;
        m.opensStoredMeasurements = true;
        m.autoSetForm = QStringLiteral("frmQVDarvo-2");
        m.caps.fftMode = true;
        m.signBlankInNumbers = true;
        m.panel.usbIndexSignBlank = true;
        at(m.id) = m;
    }
    {
        ModelDescription m = borlaDesign(ModelId::QVBorla, QStringLiteral("QVBorla"));
        // Most texts of this window carry the name of the window it was made from.
        m.errorFormName = QStringLiteral("frmQVGaldo");
        m.errorFormNameOf = {{QStringLiteral("SSTab1_Click"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("subSetUserInterface"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("AutoReadTimer_Timer"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("Command12_Click"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("Command13_Click"), QStringLiteral("frmQVBorla")}};
        m.link.comCloseForm = QStringLiteral("frmQVGaldo");
        m.link.comExchangeForm = QStringLiteral("frmQVGaldo");
        m.link.errorListForm = QStringLiteral("frmQVDarvo");
        m.link.plainExchangeHeads = true;
        m.link.usbStatusBlankEverywhere = true;
        m.link.usbReadTrace = false;
        m.link.ethQuerySendsUnchecked = true;
        m.modelIdText = 10011;
        m.captionText = 200;
        m.manualText = 201;
        m.infoText = 200;
        m.newItemText = 11;
        m.fixedNodeText = QStringLiteral(" QVBorla");
        m.versionText = QStringLiteral("V1.04");
        m.minFirmware = QStringLiteral("510802007");
        m.fileVersion = 3;
        m.opensStoredMeasurements = true;
        m.layout.imageHeight = 6480;
        m.tabClickResetsPointer = false;
        m.baudBoxEditable = false;
        m.ctModeByCombotest = false;
        m.failedTickEndsAutoRead = true;
        m.perChannelBandwidthBoxes = true;
        m.keepsPositionLabelCaptions = true;
        m.panel.usbIndexSignBlank = true;
        m.panel.usbSearchTrace = false;
        at(m.id) = m;
    }
    {
        ModelDescription m = borlaDesign(ModelId::QVBorla_2, QStringLiteral("QVBorla_2"));
        m.modelIdText = 10018;
        m.captionText = 600;
        m.manualText = 601;
        m.infoText = 600;
        m.newItemText = 98;
        m.versionText = QStringLiteral("V1.04");
        m.minFirmware = QStringLiteral("530302010");
        m.fileVersion = 4;
        m.opensStoredMeasurements = true;
        m.autoSetForm = QStringLiteral("frmQVDarvo-2");
        m.caps.fftMode = true;
        m.panel.usbIndexSignBlank = true;
        at(m.id) = m;
    }
    {
        ModelDescription m = named(ModelId::QVFosca, QStringLiteral("QVFosca"));
        m.design = WindowDesign::Fosca;
        m.modelIdText = 10017;
        m.captionText = 500;
        m.manualText = 501;
        m.infoText = 500;
        m.newItemText = 97;
        m.versionText = QStringLiteral("V1.05");
        m.minFirmware = QStringLiteral("530302010");
        m.fileVersion = 4;
        m.opensStoredMeasurements = true;
        m.tabs = TabSet{6, 0, 1, 2, 3, 4, 5};
        m.layout.tabTop = 420;
        m.layout.plotTop = 720;
        m.layout.notesLabelTop = 540;
        m.layout.notesTop = 780;
        m.layout.imageHeight = 6885;
        m.caps.logicChannels = 4;
        m.caps.impedanceOffset = true;
        m.caps.fftMode = true;
        m.caps.referenceMemories = true;
        m.ctModeByCombotest = true;
        m.signBlankInNumbers = true;
        m.perChannelBandwidthBoxes = true;
        m.panel.usbChoiceTakesOwner = true;
        at(m.id) = m;
    }
    at(ModelId::QVArlen_2) = arlenDesign(ModelId::QVArlen_2, QStringLiteral("QVArlen_2"), 10021, 640, 26);
    at(ModelId::QVCendo_2) = arlenDesign(ModelId::QVCendo_2, QStringLiteral("QVCendo_2"), 10019, 620, 24);
    {
        ModelDescription m = arlenDesign(ModelId::QVElsin_2, QStringLiteral("QVElsin_2"), 10020, 630, 25);
        m.autoSetForm = QStringLiteral("frmQVElsin-2");
        at(m.id) = m;
    }
    return v;
}

const std::array<ModelDescription, 8>& models() {
    static const std::array<ModelDescription, 8> table = buildModels();
    return table;
}

}  // namespace

const ModelDescription& model(ModelId id) { return models()[static_cast<std::size_t>(id)]; }

const ModelDescription* findModel(const QString& tag) {
    const QString t = tag.trimmed();
    for (const ModelDescription& m : models()) {
        if (m.tag.compare(t, Qt::CaseInsensitive) == 0) return &m;
    }
    return nullptr;
}

QString modelIdText(ModelId id) { return LoadResString(model(id).modelIdText); }

}  // namespace trevio
