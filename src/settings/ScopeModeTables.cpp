/*
 * Builds the value tables of a model by filling one complete reference set and then changing, in
 * the copy to be returned, what differs for that model. The offered methods turn a table and its
 * bounds into list entries; upper bounds are inclusive throughout. subSetDefaultModes runs the
 * build inside an error trap and resets two values outside the tables. The tables must be filled
 * before entries are asked for, because a default-constructed time/div table has bounds of 0 and
 * would offer its unused slot 0.
 */
#include "settings/ScopeModeTables.h"

#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "settings/SettingsRecord.h"

namespace trevio {

namespace {

// Writes only as many slots as there are tokens; later slots keep what they held, so a list
// refilled with fewer tokens has to be reset first. maxIndex is the last slot offered, not a
// count: three tokens go with 2. More tokens than N make at() throw std::out_of_range.
template <std::size_t N>
void fill(TokenList<N>& list, std::initializer_list<const char*> tokens, int maxIndex) {
    std::size_t i = 0;
    for (const char* t : tokens) list.sToken.at(i++) = fixedField(QString::fromUtf8(t), 10);
    list.bMaxIndex = static_cast<uint8_t>(maxIndex);
}

// Both ranges index the same token array, so the tokens have to be ordered such that each mode's
// sources form one unbroken run.
void fillSources(TriggerSourceTable& t, std::initializer_list<const char*> tokens, int firstOther, int lastOther,
                 int firstDigital, int lastDigital) {
    std::size_t i = 0;
    for (const char* s : tokens) t.sToken.at(i++) = fixedField(QString::fromUtf8(s), 10);
    t.bFirstOther = static_cast<uint8_t>(firstOther);
    t.bLastOther = static_cast<uint8_t>(lastOther);
    t.bFirstDigital = static_cast<uint8_t>(firstDigital);
    t.bLastDigital = static_cast<uint8_t>(lastDigital);
}

// The reference window's content; the other models change it below.
ScopeModeTables referenceTables() {
    ScopeModeTables t;
    // 1-2-5 steps from 5 ns (index 10) to 50 s (index 40), each the double
    // nearest its decimal value.
    static const char* steps[] = {"5e-9", "1e-8", "2e-8", "5e-8", "1e-7", "2e-7", "5e-7", "1e-6",
                                  "2e-6", "5e-6", "1e-5", "2e-5", "5e-5", "1e-4", "2e-4", "5e-4",
                                  "1e-3", "2e-3", "5e-3", "1e-2", "2e-2", "5e-2", "1e-1", "2e-1",
                                  "5e-1", "1",    "2",    "5",    "10",   "20",   "50"};
    // The first step goes to slot 10, which leaves slot 9 free for the 2 ns step that some models
    // add in front. None of the texts has a decimal point, so strtod reads them alike under any C
    // locale.
    for (std::size_t i = 0; i < std::size(steps); ++i) t.TimeDivSteps.dStep[10 + i] = std::strtod(steps[i], nullptr);
    t.TimeDivSteps.bFirstOther = 10;
    // Slot 34 holds 0.5 s (i = 24 above), so the steps from 1 s to 50 s in slots 35 to 40 are
    // offered in digital mode only.
    t.TimeDivSteps.bLastOther = 34;
    t.TimeDivSteps.bFirstDigital = 10;
    t.TimeDivSteps.bLastDigital = 40;

    t.ProbeFactors.dFactor[0] = 1;
    t.ProbeFactors.dFactor[1] = 10;
    t.ProbeFactors.dFactor[2] = 100;
    t.ProbeFactors.dFactor[3] = 1000;
    t.ProbeFactors.bMaxIndex = 3;

    fill(t.CouplingList, {"AC", "DC", "GND"}, 2);
    fill(t.LogicSizeList, {"SMAL", "MED", "LARG"}, 2);
    fill(t.TriggerCouplingList, {"AC", "DC", "HF"}, 2);
    // ALT in slot 6 lies inside the range of the other modes but outside the digital range, which
    // ends at LINE.
    fillSources(t.TriggerSourceList, {"CH1", "CH2", "CH3", "CH4", "EXT", "LINE", "ALT"}, 0, 6, 0, 5);
    // TriggerBSlopeList stays unfilled here; its single empty slot makes TokenList::offered return
    // no entries until arlenDesign fills it.
    fill(t.TriggerSlopeList, {"POS", "NEG", "EITH"}, 2);
    fill(t.TriggerModeList, {"AUTO", "NORM", "SING"}, 2);
    fill(t.VideoStandardList, {"PAL", "NTSC"}, 1);
    fill(t.VideoFieldList, {"ODD", "EVEN", "ALL", "LINE", "ALL LINES"}, 4);
    fill(t.VideoPolarityList, {"POS", "NEG"}, 1);
    fill(t.VideoSourceList, {"CH1", "CH2", "EXT"}, 2);
    fill(t.LogicThresholdList, {"TTL", "CMOS", "ECL", "USER1", "USER2", "USER3"}, 5);
    fill(t.LogicFunctionList, {"AND", "OR"}, 1);
    fill(t.LogicWhenList, {"TRUE", "FALSE"}, 1);
    fill(t.ZoomStateList, {"ONLY", "SEAR", "OFF"}, 2);
    fill(t.DisplayStyleList, {"DOTS", "VECT", "OPT"}, 2);
    fill(t.AcquireTypeList, {"REFR", "ROLL", "ENV", "AVER"}, 3);
    t.AverageExponentMax = 9;
    return t;
}

}  // namespace

std::vector<double> TimeDivTable::offered(bool boDigitalMode) const {
    const int first = boDigitalMode ? bFirstDigital : bFirstOther;
    const int last = boDigitalMode ? bLastDigital : bLastOther;
    std::vector<double> out;
    // The size check keeps a bound beyond the array from reading past its end. A first index above
    // the last gives an empty list.
    for (int i = first; i <= last && i < static_cast<int>(dStep.size()); ++i) out.push_back(dStep[static_cast<std::size_t>(i)]);
    return out;
}

QStringList TriggerSourceTable::offered(bool boDigitalMode) const {
    const int first = boDigitalMode ? bFirstDigital : bFirstOther;
    const int last = boDigitalMode ? bLastDigital : bLastOther;
    QStringList out;
    for (int i = first; i <= last && i < static_cast<int>(sToken.size()); ++i) out << sToken[static_cast<std::size_t>(i)].trimmed();
    return out;
}

QStringList ProbeFactorTable::offered() const {
    QStringList out;
    for (int i = 0; i <= bMaxIndex && i < static_cast<int>(dFactor.size()); ++i) {
        // Fifteen significant digits keep large factors in plain notation, so 1000 becomes "1000"
        // with neither exponent nor trailing zeros.
        out << QString::number(dFactor[static_cast<std::size_t>(i)], 'g', 15);
    }
    return out;
}

QStringList ScopeModeTables::averageItems() const {
    QStringList out;
    // The exponent starts at 1, so a count of 1 is not offered; a maximum of 9 gives "2" to "512",
    // and 0 gives no entries.
    for (int e = 1; e <= AverageExponentMax; ++e) out << QString::number(1LL << e);
    return out;
}

ScopeModeTables scopeModeTablesFor(ModelId model) {
    ScopeModeTables t = referenceTables();
    auto arlenDesign = [&t] {
        // Reset before refilling: five tokens replace seven, and the old LINE and ALT would
        // otherwise remain in slots 5 and 6 behind the new bounds.
        t.TriggerSourceList = {};
        fillSources(t.TriggerSourceList, {"CH1", "CH2", "EXT", "LINE", "ALT"}, 0, 4, 0, 3);
        t.TriggerSlopeList = {};
        fill(t.TriggerSlopeList, {"POS", "NEG"}, 1);
        fill(t.TriggerBSlopeList, {"POS", "NEG"}, 1);
        t.TriggerModeList = {};
        fill(t.TriggerModeList, {"AUTO", "NORM"}, 1);
    };
    switch (model) {
    case ModelId::QVDarvo:
    case ModelId::QVDarvo_2:
    case ModelId::QVBorla_2:
        break;
    case ModelId::QVArlen_2:
    case ModelId::QVCendo_2:
        arlenDesign();
        break;
    case ModelId::QVElsin_2:
        arlenDesign();
        t.TimeDivSteps.dStep[9] = 2e-9;
        // Only the other modes gain the 2 ns step; the digital range still starts at 5 ns in slot
        // 10.
        t.TimeDivSteps.bFirstOther = 9;
        break;
    case ModelId::QVBorla:
        t.TriggerSourceList = {};
        fillSources(t.TriggerSourceList, {"CH1", "CH2", "EXT", "LINE", "ALT"}, 0, 4, 0, 3);
        // An emptied list has one blank slot and bound 0, which TokenList::offered turns into no
        // entries at all.
        t.LogicSizeList = {};
        t.LogicThresholdList = {};
        t.LogicFunctionList = {};
        t.LogicWhenList = {};
        break;
    case ModelId::QVFosca:
        t.TriggerSourceList = {};
        // The other modes use slots 4 to 8, CH1 to ALT; digital mode uses slots 0 to 7, LC0 to
        // LINE.
        fillSources(t.TriggerSourceList, {"LC0", "LC1", "LC2", "LC3", "CH1", "CH2", "EXT", "LINE", "ALT"}, 4, 8, 0, 7);
        t.TimeDivSteps.dStep[9] = 2e-9;
        // The other modes start at 20 ns in slot 12, digital mode at 2 ns in slot 9.
        t.TimeDivSteps.bFirstOther = 12;
        t.TimeDivSteps.bFirstDigital = 9;
        // USER3 stays in slot 5 but is no longer offered, as the last offered slot is now USER2.
        t.LogicThresholdList.bMaxIndex = 4;
        break;
    }
    return t;
}

void subSetDefaultModes(ModelId id, ScopeModeTables& tables, SettingsRecord& settings,
                        InstrumentIdentity& identity) {
    const TrapSite site = TrapSite::form(QStringLiteral("subSetDefaultModes"), model(id).errorFormName,
                                         identity.sInstrumentInfo);
    errorTrapVoid(site, [&] {
        // The tables are built before anything is assigned, so an exception during the build
        // leaves all three outputs unchanged.
        tables = scopeModeTablesFor(id);
        settings.lAutoRefreshTime = 5;
        identity.sInstrumentInfo = QStringLiteral("No Instrumentinfo");
    });
}

}  // namespace trevio
