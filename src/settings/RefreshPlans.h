// The refresh plans of the settings controls: per model, the steps by which
// the control refresh brings every settings control of the window into line
// with the settings record, in the model's order. Field steps take their
// record field and control from the field catalogue where it has the row;
// panel steps (tabs, frames, mode) and enabling steps name their controls.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "model/ModelDescription.h"
#include "settings/ReadbackTables.h"

namespace trevio {

enum class RefreshOp {
    OutOfRangeImage,    // `control` shown while the instrument reported a value out of range
    Tabs,               // the setting tabs hidden in a view-only window; the notes tab shown
    ShowFrames,         // the frames of `controls` made visible
    AutoRefreshPeriod,  // lAutoRefreshTime raised to its minimum, shown in `control`
    ScopeMode,          // the mode option of `control`, the overlays lbAnalogMode / lbCTMode
    PositionBar,        // bar `control` := ⌊position × 1000⌋, text `control2` "#0.00" and every further decimal
    MarkVolt,           // mark, then write a voltage text
    MarkTime,           // mark, then write a time text
    TimeText,           // write a time text
    MarkLine,           // mark, then write the video line number
    MarkExpression,     // mark by text, then write the trimmed expression
    TokenList,          // list `control` from the token list `list`, the trimmed token selected
    ProbeList,          // the probe factors, 1 / probe selected
    TimeDivList,        // the time/div steps of the mode (`variant` 1: the digital range always)
    TriggerSourceList,  // the trigger sources of the mode
    VideoFieldList,     // the video fields, "ALLL" shown as "ALL LINES"
    LogicWhenList,      // "TRUE" / "FALSE" by the flag
    AverageList,        // 2 .. 2^AverageExponentMax, the count selected
    Tick,               // box ticked by the flag (`variant` 1: by its opposite)
    PatternText,        // the number in the format `pattern`, with every further decimal it has
    IntensityBar,       // bar := ⌊value⌋
    HoldOffBar,         // bar := value rounded half to even
    EdgeFilter,         // option 1 low-pass, 2 noise reject, else 0
    Impedance,          // option 0 (50 Ohm) when the flag is set, else 1
    ChannelEnabling,    // on box `control`, group `controls`, by the channel's flag and the sum trace
    LogicEnabling,      // on box `control` ticked by the flag; `controls` enabled by it; `controls2` disabled
    EnableByMode,       // `controls` enabled in digital mode (`variant` 1: outside it)
    ResetButton,        // `control` enabled in single trigger mode
    EnableAverage,      // `control` enabled (`variant` 1: only with the averaging type)
    LogicPattern,       // the H/L/X pattern: option group `control` (or none), combos `controls`
    TriggerType,        // option group `control`; edge `controls`, video `controls2`, logic `controls3`
    MathOn,             // indicator `control` ticked by math trace `variant`'s view flag
};

// The token lists of the value tables.
enum class RefreshList {
    None, Coupling, LogicSize, LogicThreshold, ZoomState, TriggerMode, TriggerSlope, TriggerBSlope,
    TriggerCoupling, VideoSource, VideoStandard, VideoPolarity, LogicFunction, DisplayStyle, AcquireType,
};

// What a trigger-type step does when neither the edge nor the video trigger is on.
enum class NoTriggerType {
    Logic,  // the logic option (index 2) and the logic group enabled
    Keep,   // options and enabling stay as they are
    Clear,  // no option set, edge and video groups disabled
};

struct RefreshStep {
    RefreshOp op;
    QString control;
    QString control2;
    FieldRef field;
    QStringList controls, controls2, controls3;
    RefreshList list = RefreshList::None;
    int variant = 0;
    QString pattern{};
    NoTriggerType noType = NoTriggerType::Logic;
};

// The refresh plan of a model.
const std::vector<RefreshStep>& refreshPlan(ModelId id);

}  // namespace trevio
