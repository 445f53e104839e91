// The settings write of each model as data: the catalogue rows it sends, in
// the order the instrument receives them, each taken from the row's own
// control or from the control the model puts in its place, and the model's
// flags around the rows.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "model/ModelDescription.h"
#include "settings/SettingsFields.h"

namespace trevio {

struct WriteStep {
    const SettingsField* field = nullptr;
    QString control;       // the control this model takes the row from ("": the row's own)
    QStringList controls;  // the further controls of this model (empty: the row's own)
    std::optional<WriteRule> rule;  // this model's rule for the row (none: the row's own)
    QString query;         // this model's spelling of the row's readback query ("": the row's own)

    const QString& controlName() const { return control.isEmpty() ? field->control : control; }
    const QStringList& controlList() const { return controls.isEmpty() ? field->controls : controls; }
    WriteRule writeRule() const { return rule.value_or(field->rule); }
    const QString& readQuery() const { return query.isEmpty() ? field->query : query; }
};

struct WritePlan {
    ModelId model;
    // The write empties the instrument's error list itself once the link is
    // open (":SYST:ELIST?", reply dropped).
    bool ownErrorList = true;
    // The option of opScopeMode that stands for the FFT mode (-1: none):
    // the write sends no mode command while it is set.
    int fftOption = -1;
    // Only the first logic "On" box copies its state into the others (in
    // the reference design each of the two boxes copies into the other).
    bool firstPodBoxDrives = false;
    // The trigger-type options only switch the trigger controls; choosing
    // one starts no write (the chosen type goes out with the next write).
    bool triggerTypeSwitchesControls = false;
    // The model has no logic trigger: the trigger type is edge or video.
    bool noLogicTrigger = false;
    // The trace-intensity bar sends its value alone on each change (else
    // only with the next write).
    bool traceIntensitySendsAlone = true;
    // The volts-per-division boxes turn a typed "." or "," into the
    // locale's decimal separator, as the other number boxes do.
    bool voltBoxesTakeSeparator = false;
    // A click on the free surface of the frame of the XY, ADD and bandwidth
    // boxes starts a write.
    bool channelFrameClickWrites = true;
    std::vector<WriteStep> steps;
    // The mode options start a write on every click, one made by an arrow
    // key included; elsewhere only a mouse button released over one of
    // them starts a write.
    bool modeOptionsWriteOnClick = false;
};

// The plan of a model; nullptr while the model's write is not built.
const WritePlan* writePlan(ModelId model);

}  // namespace trevio
