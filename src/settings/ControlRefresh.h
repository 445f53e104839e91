// The control refresh: one engine that walks a model's refresh plan and
// brings every settings control of the window into line with the settings
// record (lists rebuilt from the value tables and set to the record's value,
// boxes ticked, bars and texts set, refused values marked, controls enabled
// by mode, channel state and trigger type). It sends nothing and changes
// one record field: the auto-read period, raised to its minimum.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/Fault.h"
#include "settings/RefreshPlans.h"
#include "settings/ScopeModeTables.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsRecord.h"

namespace trevio {

struct RefreshContext {
    bool boOutOfRange = false;  // the instrument reported a value out of range
    bool boViewOnly = false;
    uint8_t bMinAutoRefreshTime = 0;
    QString testerCaption;  // lbCTMode in component-tester mode (text 93)
    QString fftCaption;     // lbCTMode in FFT mode (text 99)
};

// A control that cannot show the record's value: a list without the value
// (left with no entry selected), a bar value outside the bar (set to its
// nearest end), a probe of 0. The refresh goes on after it.
struct RefreshFault {
    QString control;
    QString value;  // the value as the control would show it
    Fault fault;    // the error number and description of the log entry
};

std::vector<RefreshFault> refreshControls(const std::vector<RefreshStep>& plan, SettingsRecord& record,
                                          const ScopeModeTables& tables, const RefreshContext& context,
                                          SettingsControlTarget& target);

}  // namespace trevio
