// An instrument window of a benchmark bound to a simulated instrument on one
// wire (SimInstrument.h): the program's state made afresh as at its start, its dialogs
// recorded by a ScriptedUi, the instrument served on the window's list entry
// and the window made on that entry and shown. The window does not talk to
// the instrument until a command of it runs, so the instrument may still be
// set up after it is made.
#pragma once

#include <QPushButton>
#include <QString>

#include <memory>
#include <utility>

#include "core/Global.h"
#include "core/UiServices.h"
#include "model/ModelDescription.h"
#include "SimEngine.h"
#include "SimInstrument.h"
#include "support/ScriptedUi.h"
#include "window/InstrumentWindow.h"

namespace trevio::bench {

struct SimInstrumentWindow {
    SimInstrumentWindow(ModelId model, Wire wire, int listIndex) {
        resetGlobal();
        // The colour schemes that the program builds at its start: the plot
        // is drawn in the screen colours.
        subBuildColorSchemes();
        auto scripted = std::make_unique<ScriptedUi>();
        ui = scripted.get();
        setUiServices(std::move(scripted));
        instrument = std::make_unique<SimInstrument>(model, wire, listIndex);
        error = instrument->error;
        if (!error.isEmpty()) return;
        window = std::make_unique<InstrumentWindow>(trevio::model(model));
        window->subFormDataSetup(listIndex);
        window->show();
    }
    ~SimInstrumentWindow() {
        window.reset();
        instrument.reset();
    }
    SimInstrumentWindow(const SimInstrumentWindow&) = delete;
    SimInstrumentWindow& operator=(const SimInstrumentWindow&) = delete;

    sim::SimEngine& engine() { return *instrument->engine; }
    // Clicks "Read scope", which returns when the read has ended.
    void readScope() { window->control<QPushButton>(QStringLiteral("Command6"))->click(); }

    ScriptedUi* ui = nullptr;  // the dialogs the program raised
    std::unique_ptr<SimInstrument> instrument;
    std::unique_ptr<InstrumentWindow> window;
    QString error;  // why the instrument could not be served
};

}  // namespace trevio::bench
