// The parts of an instrument window, each a typed member made in one place:
// the settings record (from the window's load on) and, once the window is
// bound to an instrument entry, its link (connection, discovery, connection
// panel, identity) and its actions (settings readback, Auto Set and the
// memory commands). The window reaches its parts only through this object.
//
// The trace readout, the plot, the measurement files and the settings
// overview come as parts of their own, made with the window by the work that
// builds them; the window and its actions ask them through the small
// interfaces below. Until such a part is built its slot is empty and each
// call site says what runs meanwhile.
#pragma once

#include <QString>
#include <memory>

#include "settings/ScopeModeTables.h"
#include "settings/SettingsRecord.h"

namespace trevio {

class InstrumentWindow;
class WindowActions;
class WindowLink;

// What the window asks of its trace readout.
class WindowReadout {
public:
    virtual ~WindowReadout() = default;
    // fnc_ReadAllInstData: the settings (unless bOnlySignal) and every shown
    // trace; true leaves the link open for the caller to close.
    virtual bool fnc_ReadAllInstData(bool bOnlySignal) = 0;
};

// What the window asks of its plot.
class WindowPlot {
public:
    virtual ~WindowPlot() = default;
    // Paints the Y/T plot, or the X/Y plot when xy, onto Picture2 again.
    virtual void repaintPlot(bool xy) = 0;
    // subDataZoomReduce(1000) and subRefreshAll: the samples reduced to the
    // plot's points, then the plot and the overview painted.
    virtual void reduceAndRefresh() = 0;
};

// What the window asks of its measurement files.
class WindowFiles {
public:
    virtual ~WindowFiles() = default;
    // Reloads a settings file: expands it, loads its head and its settings;
    // true when all three succeeded.
    virtual bool loadSettingsFile(const QString& path) = 0;
};

// What the window asks of its settings overview.
class WindowOverview {
public:
    virtual ~WindowOverview() = default;
    // subPaintSettings: paints the overview and fills the settings controls
    // from the record.
    virtual void subPaintSettings() = 0;
};

class WindowParts {
public:
    WindowParts();
    ~WindowParts();
    WindowParts(const WindowParts&) = delete;
    WindowParts& operator=(const WindowParts&) = delete;

    // Makes the parts of a window bound to an instrument entry: its link,
    // then its actions over that link and the record. A window is bound once;
    // a second call keeps the parts it has.
    void assemble(InstrumentWindow& window);

    // The instrument's settings as the window knows them.
    SettingsRecord& settings() { return settings_; }
    const SettingsRecord& settings() const { return settings_; }
    // The model's value tables, filled once by the window's load.
    ScopeModeTables& modeTables() { return modeTables_; }
    const ScopeModeTables& modeTables() const { return modeTables_; }

    // The link and the actions; nullptr before the binding and in a
    // view-only window.
    WindowLink* link() const { return link_.get(); }
    WindowActions* actions() const { return actions_.get(); }

    // The parts still to come; nullptr until they are built.
    WindowReadout* readout() const { return readout_.get(); }
    WindowPlot* plot() const { return plot_.get(); }
    WindowFiles* files() const { return files_.get(); }
    WindowOverview* overview() const { return overview_.get(); }

private:
    // Declared in the order they are made: each part may use those above it.
    SettingsRecord settings_;
    ScopeModeTables modeTables_;
    std::unique_ptr<WindowLink> link_;
    std::unique_ptr<WindowActions> actions_;
    std::unique_ptr<WindowReadout> readout_;    // the trace readout
    std::unique_ptr<WindowPlot> plot_;          // the plot
    std::unique_ptr<WindowFiles> files_;        // the measurement files
    std::unique_ptr<WindowOverview> overview_;  // the settings overview
};

}  // namespace trevio
