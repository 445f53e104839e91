// The caption tables of the instrument windows: which text of the string
// table each named control shows in the current language, and under which
// condition. One engine (InstrumentWindow::subChange_Language) applies them.
#pragma once

#include <QString>
#include <vector>

#include "model/ModelDescription.h"

namespace trevio {

enum class CaptionProperty { Caption, ToolTip, TabCaption, ListItems };

enum class CaptionCondition {
    Always,        // also in a view-only window
    NotViewOnly,
    CombotestOn,   // not view-only and boCombotestOn is -1
    CombotestOff,  // not view-only and boCombotestOn is not -1
};

struct CaptionRow {
    QString control;   // control name ("Option1(0)"); empty: the window itself
    CaptionProperty property;
    int text;          // text number n: string-table text iLanguageOffset + n
    CaptionCondition condition = CaptionCondition::NotViewOnly;
    int tab = -1;      // TabCaption: the tab index
};

// The caption table of a model, in the order the rows are applied; it names
// only controls that the model's window has.
std::vector<CaptionRow> captionTable(const ModelDescription& profile);

}  // namespace trevio
