// The eight instrument models as this subsystem knows them: the values of
// each model's window that the readback, the value tables and the instrument
// actions need (model identification text, minimum firmware, the window
// names their error-log texts carry, whether the instrument has an FFT mode).
#pragma once

#include <QString>
#include <optional>

namespace trevio {

enum class ScopeModel { QVDarvo, QVDarvo_2, QVBorla, QVBorla_2, QVFosca, QVArlen_2, QVCendo_2, QVElsin_2 };

inline constexpr ScopeModel kAllScopeModels[] = {
    ScopeModel::QVDarvo,   ScopeModel::QVDarvo_2, ScopeModel::QVBorla,   ScopeModel::QVBorla_2,
    ScopeModel::QVFosca,   ScopeModel::QVArlen_2, ScopeModel::QVCendo_2, ScopeModel::QVElsin_2};

struct ScopeModelInfo {
    ScopeModel model;
    QString modelTag;       // "QVDarvo_2": the tag the connection layer and the files use
    int modelIdText;        // string-table constant holding sModelId
    QString minFirmware;    // lowest accepted firmware number, as its digits
    QString formName;       // window name in the readback's and the value tables' traps
    bool hasFftMode;
    QString autoSetForm;    // window name in the Auto Set trap
    QString memoryForm;     // window name in the setting- and reference-memory traps
    bool hasReferenceMemories;
};

const ScopeModelInfo& scopeModelInfo(ScopeModel model);
// The model of a tag ("QVDarvo_2"), letters compared without regard to case.
std::optional<ScopeModel> scopeModelFromTag(const QString& modelTag);

// The model identification text of the model's window (string table).
QString modelIdText(ScopeModel model);

// The number made of the digits "0".."9" of a text, in their order, as a
// digit string without leading zeros ("0" when there are none). Firmware
// numbers are compared this way: they may have more digits than any integer.
QString firmwareDigits(const QString& text);
// Numeric comparison of two digit strings made by firmwareDigits: <0, 0, >0.
int compareDigitStrings(const QString& a, const QString& b);

}  // namespace trevio
