// The value tables of an instrument window: the model's instrument tokens
// per enumerated setting, its time/div steps and trigger sources with the
// ranges offered in digital mode and in the other modes, the probe factors
// and the bound of the averaging counts. Filled once while the window loads
// (subSetDefaultModes) and read-only afterwards; the settings combo boxes are
// built from them and send their items to the instrument as they stand.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "model/ModelDescription.h"

namespace trevio {

struct InstrumentIdentity;
struct SettingsRecord;

// A fixed number of 10-character token slots and the last slot offered.
template <std::size_t N>
struct TokenList {
    std::array<QString, N> sToken{};
    uint8_t bMaxIndex = 0;

    // The trimmed tokens of slots 0 .. bMaxIndex; nothing for a list the
    // model does not fill (one empty slot).
    QStringList offered() const {
        QStringList out;
        for (std::size_t i = 0; i <= bMaxIndex && i < N; ++i) out << sToken[i].trimmed();
        if (out.size() == 1 && out.front().isEmpty()) return {};
        return out;
    }
};

struct TimeDivTable {
    std::array<double, 51> dStep{};  // seconds per division, 0 where unused
    uint8_t bFirstOther = 0, bLastOther = 0, bFirstDigital = 0, bLastDigital = 0;
    // The steps offered in digital mode or in the other modes.
    std::vector<double> offered(bool boDigitalMode) const;
};

struct TriggerSourceTable {
    std::array<QString, 9> sToken{};
    uint8_t bLastOther = 0, bLastDigital = 0, bFirstOther = 0, bFirstDigital = 0;
    QStringList offered(bool boDigitalMode) const;
};

struct ProbeFactorTable {
    std::array<double, 11> dFactor{};
    uint8_t bMaxIndex = 0;
    // "1", "10", "100", "1000".
    QStringList offered() const;
};

struct ScopeModeTables {
    ProbeFactorTable ProbeFactors;
    TokenList<6> CouplingList;
    TokenList<3> LogicSizeList;
    TimeDivTable TimeDivSteps;
    TokenList<5> TriggerCouplingList;
    TriggerSourceTable TriggerSourceList;
    TokenList<3> TriggerSlopeList;
    TokenList<3> TriggerBSlopeList;
    TokenList<3> TriggerModeList;
    TokenList<2> VideoStandardList;
    TokenList<5> VideoFieldList;
    TokenList<2> VideoPolarityList;
    TokenList<6> VideoSourceList;
    TokenList<7> LogicThresholdList;
    TokenList<3> LogicFunctionList;
    TokenList<3> LogicWhenList;
    TokenList<3> ZoomStateList;
    TokenList<3> DisplayStyleList;
    TokenList<4> AcquireTypeList;
    uint8_t AverageExponentMax = 0;

    // "2", "4", .. 2^AverageExponentMax.
    QStringList averageItems() const;
};

// The tables of a model, as its window's load fills them.
ScopeModeTables scopeModeTablesFor(ModelId model);

// The load-time defaults of this subsystem: fills the value tables, sets
// lAutoRefreshTime to 5 and sInstrumentInfo to "No Instrumentinfo". (The
// window itself sizes its trace buffers and selects its first tab.)
void subSetDefaultModes(ModelId id, ScopeModeTables& tables, SettingsRecord& settings,
                        InstrumentIdentity& identity);

}  // namespace trevio
