/*
 * Builds the fixed table of model profiles and answers lookups in it by model tag. Each profile
 * starts from the defaults of ModelProfile or from a design helper, then gets its own values, so
 * later assignments win over the helper's. The table is built once, on the first call of
 * allModelProfiles(), and is read-only afterwards; the lookup and the tag list both go through
 * that function. A profile also words the error messages of its window, with a form name that can
 * differ by procedure.
 */
#include "window/ModelProfile.h"

namespace trevio {

// The first entry whose procedure name matches exactly, case included, decides; without one the
// profile's general name is used. For QVBorla, "SSTab1_Click" gives frmQVBorla, while "Form_Load"
// is not in its list and gives frmQVGaldo.
QString ModelProfile::errorName(const QString& procedure) const {
    for (const auto& [proc, name] : errorFormNameOf)
        if (proc == procedure) return name;
    return errorFormName;
}

QString ModelProfile::errorText(const QString& procedure) const {
    return QStringLiteral("Error in procedure ") + procedure + QStringLiteral(" of Formular ") +
           errorName(procedure);
}

namespace {

// Holds only what the design shares: tag, form names, text numbers and firmware limit must be
// filled in by the caller. The QVDarvo profile does not start from here, so a change made here
// reaches QVDarvo_2 alone.
ModelProfile darvoDesign() {
    ModelProfile p;
    p.design = WindowDesign::Darvo;
    p.caps.logicChannels = 2;
    p.layout.imageHeight = 6900;
    p.ctModeByCombotest = true;
    return p;
}

// Common start of QVBorla and QVBorla_2. A value changed here takes effect only where the
// profile's own block does not set it again.
ModelProfile borlaDesign() {
    ModelProfile p;
    p.design = WindowDesign::Borla;
    p.caps.logicChannels = 0;
    p.caps.logicTrigger = false;
    p.layout.imageHeight = 6900;
    p.ctModeByCombotest = true;
    return p;
}

// Completes a profile from three arguments, since its models differ only in tag, id and text
// numbers. The caption number also serves as the info text, and the manual text is the number
// after it: 640 gives 640, 640 and 641.
ModelProfile arlenDesign(const QString& tag, int modelId, int caption) {
    ModelProfile p;
    p.modelTag = tag;
    p.formName = QStringLiteral("frm") + tag;
    p.errorFormName = p.formName;
    p.design = WindowDesign::Arlen;
    p.modelIdText = modelId;
    p.captionText = caption;
    p.infoText = caption;
    p.manualText = caption + 1;
    p.versionText = QStringLiteral("V1.02");
    p.minFirmware = 550102014;
    p.fileVersion = 4;
    p.layout.tabTop = 420;
    p.layout.imageHeight = 6900;
    p.caps.logicChannels = 0;
    p.caps.logicTrigger = false;
    p.caps.zoomTimeBase = false;
    p.caps.references = false;
    p.caps.math = false;
    p.caps.acquisition = false;
    p.caps.displayStyle = false;
    p.caps.triggerB = true;
    p.caps.magnifier = true;
    p.caps.fftMode = true;
    p.tabClickRereads = false;
    p.ctModeByCombotest = true;
    p.readEnablesStore = true;
    p.printCopyVisible = false;
    p.signBlankInNumbers = true;
    return p;
}

std::vector<ModelProfile> buildProfiles() {
    std::vector<ModelProfile> v;

    {   // The reference window.
        ModelProfile p;
        p.modelTag = QStringLiteral("QVDarvo");
        p.formName = QStringLiteral("frmQVDarvo");
        p.errorFormName = p.formName;
        p.design = WindowDesign::Darvo;
        p.modelIdText = 10010;
        p.captionText = 100;
        // The manual text does not follow the caption number here, unlike in the other profiles,
        // where it is the caption plus one.
        p.manualText = 154;
        p.infoText = 100;
        p.versionText = QStringLiteral("V1.04");
        p.minFirmware = 510802007;
        p.fileVersion = 3;
        p.opensStoredMeasurements = true;
        v.push_back(p);
    }
    {
        ModelProfile p = darvoDesign();
        p.modelTag = QStringLiteral("QVDarvo_2");
        p.formName = QStringLiteral("frmQVDarvo_2");
        p.errorFormName = p.formName;
        p.modelIdText = 10012;
        p.captionText = 300;
        p.manualText = 301;
        p.infoText = 300;
        p.versionText = QStringLiteral("V1.05");
        p.minFirmware = 530302010;
        p.fileVersion = 4;
        p.opensStoredMeasurements = true;
        p.caps.fftMode = true;
        p.signBlankInNumbers = true;
        v.push_back(p);
    }
    {
        ModelProfile p = borlaDesign();
        p.modelTag = QStringLiteral("QVBorla");
        p.formName = QStringLiteral("frmQVBorla");
        // Most texts of this window carry the name of the window it was made from.
        p.errorFormName = QStringLiteral("frmQVGaldo");
        p.errorFormNameOf = {{QStringLiteral("SSTab1_Click"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("subSetUserInterface"), QStringLiteral("frmQVBorla")},
                             {QStringLiteral("AutoReadTimer_Timer"), QStringLiteral("frmQVBorla")}};
        p.modelIdText = 10011;
        p.captionText = 200;
        p.manualText = 201;
        p.infoText = 200;
        p.versionText = QStringLiteral("V1.04");
        p.minFirmware = 510802007;
        p.fileVersion = 3;
        p.opensStoredMeasurements = true;
        // Replaces the 6900 set by borlaDesign(). The helper returns a fresh profile on each call,
        // so QVBorla_2 keeps 6900.
        p.layout.imageHeight = 6480;
        p.tabClickResetsPointer = false;
        p.baudBoxEditable = false;
        p.ctModeByCombotest = false;
        p.failedTickEndsAutoRead = true;
        v.push_back(p);
    }
    {
        ModelProfile p = borlaDesign();
        p.modelTag = QStringLiteral("QVBorla_2");
        p.formName = QStringLiteral("frmQVBorla_2");
        p.errorFormName = p.formName;
        p.modelIdText = 10018;
        p.captionText = 600;
        p.manualText = 601;
        p.infoText = 600;
        p.versionText = QStringLiteral("V1.04");
        p.minFirmware = 530302010;
        p.fileVersion = 4;
        p.opensStoredMeasurements = true;
        p.caps.fftMode = true;
        v.push_back(p);
    }
    {
        // Starts from the plain defaults, so changes to the design helpers do not reach this
        // profile.
        ModelProfile p;
        p.modelTag = QStringLiteral("QVFosca");
        p.formName = QStringLiteral("frmQVFosca");
        p.errorFormName = p.formName;
        p.design = WindowDesign::Fosca;
        p.modelIdText = 10017;
        p.captionText = 500;
        p.manualText = 501;
        p.infoText = 500;
        p.versionText = QStringLiteral("V1.05");
        p.minFirmware = 530302010;
        p.fileVersion = 4;
        p.opensStoredMeasurements = true;
        p.tabs = TabSet{6, 0, 1, 2, 3, 4, 5};
        p.layout.tabTop = 420;
        p.layout.plotTop = 720;
        p.layout.notesLabelTop = 540;
        p.layout.notesTop = 780;
        p.layout.imageHeight = 6885;
        p.caps.logicChannels = 4;
        p.caps.impedanceOffset = true;
        p.caps.fftMode = true;
        p.ctModeByCombotest = true;
        p.signBlankInNumbers = true;
        v.push_back(p);
    }
    v.push_back(arlenDesign(QStringLiteral("QVArlen_2"), 10021, 640));
    v.push_back(arlenDesign(QStringLiteral("QVCendo_2"), 10019, 620));
    v.push_back(arlenDesign(QStringLiteral("QVElsin_2"), 10020, 630));
    return v;
}

}  // namespace

// The local static is built on the first call and lives until the program ends, so references and
// pointers into the list stay valid between calls.
const std::vector<ModelProfile>& allModelProfiles() {
    static const std::vector<ModelProfile> profiles = buildProfiles();
    return profiles;
}

// Returns nullptr for an unknown tag, so callers must check. The match is exact, case included,
// and the result still belongs to the table.
const ModelProfile* findModelProfile(const QString& modelTag) {
    // The loop variable must stay a reference: with a copy, the returned address would dangle.
    for (const auto& p : allModelProfiles())
        if (p.modelTag == modelTag) return &p;
    return nullptr;
}

// The tags come in the order in which buildProfiles() adds them, from QVDarvo to QVElsin_2.
QStringList instrumentModelTags() {
    QStringList tags;
    for (const auto& p : allModelProfiles()) tags << p.modelTag;
    return tags;
}

}  // namespace trevio
