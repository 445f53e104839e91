// The parts of an instrument window, each a typed member made in one place:
// the settings record (from the window's load on), the instrument's
// identification and plot title, and, once the window is bound to an
// instrument entry, its link (connection, discovery, connection panel), its
// actions (settings readback, Auto Set and the memory commands) and its
// auto-read. The window reaches its parts only through this object; the parts
// see the window, and the parts of it they use, through its face
// (PartWindow).
//
// Every window, view-only too, has its settings controls as the refresh
// sets them and its settings overview panel, made once its controls exist.
#pragma once

#include <QString>
#include <memory>

#include "display/overview/SettingsPanel.h"
#include "display/plot/TracePlotHost.h"
#include "window/FftHandOff.h"
#include "link/InstrumentIdentity.h"
#include "readout/TraceData.h"
#include "settings/ScopeModeTables.h"
#include "settings/SettingsRecord.h"

namespace trevio {

class AutoRead;
class PartWindow;
class WindowActions;
class WindowLink;
class WindowControls;
class WindowFiles;

class WindowParts {
public:
    WindowParts();
    ~WindowParts();
    WindowParts(const WindowParts&) = delete;
    WindowParts& operator=(const WindowParts&) = delete;

    // Makes the parts of a window bound to an instrument entry: its link,
    // then its actions over that link and the record, then its auto-read
    // over the actions. A window is bound once; a second call keeps the
    // parts it has.
    void assemble(PartWindow& window);

    // The instrument's settings as the window knows them.
    SettingsRecord& settings() { return settings_; }
    const SettingsRecord& settings() const { return settings_; }
    // The identification and plot title of the window's instrument: filled
    // by the identification reply, by a loaded file and by the trace reads,
    // saved with the files; the link, the files and the plot share it.
    InstrumentIdentity& identity() { return identity_; }
    const InstrumentIdentity& identity() const { return identity_; }
    // The raw samples of the traces, as the readout leaves them.
    TraceData& traces() { return traces_; }
    const TraceData& traces() const { return traces_; }
    // The model's value tables, filled once by the window's load.
    ScopeModeTables& modeTables() { return modeTables_; }
    const ScopeModeTables& modeTables() const { return modeTables_; }

    // The link, the actions and the auto-read; nullptr before the binding
    // and in a view-only window.
    WindowLink* link() const { return link_.get(); }
    WindowActions* actions() const { return actions_.get(); }
    AutoRead* autoRead() const { return autoRead_.get(); }

    // Makes the settings controls and the overview panel over the window's
    // controls; the window's load calls it once they are built.
    void makePanel(PartWindow& window, QPlainTextEdit& TxtBoxSettings, QPlainTextEdit& TxtBoxNotes,
                   PlotPicture& Picture2, QWidget& Image1);
    SettingsControlTarget& controls();
    SettingsPanel& overview() { return *panel_; }
    // The window's plot host (its Y/T and X/Y views), made with the panel.
    TracePlotHost& plot() { return *plot_; }
    // The hand-off to the FFT window, made with the plot.
    FftHandOff& fftHandOff() { return *fftHandOff_; }
    // The measurement and settings files, made with the panel for a model
    // that has a file profile; nullptr for the others.
    WindowFiles* files() const { return files_.get(); }

private:
    // Declared in the order they are made: each part may use those above it.
    InstrumentIdentity identity_;
    SettingsRecord settings_;
    ScopeModeTables modeTables_;
    TraceData traces_;
    std::unique_ptr<WindowControls> controls_;
    std::unique_ptr<SettingsPanel> panel_;
    std::unique_ptr<TracePlotHost> plot_;
    std::unique_ptr<FftHandOff> fftHandOff_;
    std::unique_ptr<WindowFiles> files_;
    std::unique_ptr<WindowLink> link_;
    std::unique_ptr<WindowActions> actions_;
    std::unique_ptr<AutoRead> autoRead_;
};

}  // namespace trevio
