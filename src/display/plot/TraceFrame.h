// The frame of an instrument window's plot: the window members a paint of
// its Y/T or X/Y view reads and writes, the paint value as the window's
// record stands, the plot profile of the window's model (its trace rows,
// info rows and cursor rows), the traces of the profile's rows as the window
// holds them,
// the window's trap sites and style, and the steps around the drawing that
// read the record: opening the page on the plot box or the printer, the
// division lines that follow the zoom window, the end of a printout with the
// settings block.
#pragma once

#include <QString>

#include "display/overview/OverviewPrint.h"
#include "display/plot/PlotFrame.h"
#include "display/plot/PlotProfile.h"
#include "display/columns/TraceRenderer.h"
#include "model/ModelDescription.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

class QWidget;

namespace trevio {

class PlotPicture;
class SettingsPanel;

// The window members the plots read and write.
struct PlotWindow {
    ModelId model;
    SettingsRecord& record;
    TraceData& traces;
    PlotPicture& Picture2;
    QWidget& Image1;
    QWidget& Command3;   // Store data: enabled by a paint unless view-only
    QWidget& Command8;   // Print
    QWidget& Command11;  // Copy
    bool& boSignalPainted;
    bool& boGraphPainted;
    const bool& boViewOnly;
    const int16_t& iInstListIndex;
    QString& sInstrumentInfo;
    SettingsPanel& panel;  // prints the settings block of a printout
};

class TraceFrame : public PlotFrame {
public:
    explicit TraceFrame(const PlotWindow& window);

    PlotWindow& window() { return w_; }
    const PlotWindow& window() const { return w_; }

    // The rows the plot draws: traces, info lines and cursor marks.
    const PlotProfile& profile() const { return profile_; }
    void setProfile(const PlotProfile& profile) { profile_ = profile; }

    // The paint value as the window stands now: the page, the record's time
    // base, delay and zoom window, the style's pens.
    PaintParams currentParams() const;

    // One trace of the profile's rows as the window holds it: its record,
    // samples, colour and label.
    TraceView traceView(const TraceRow& row) const;

    // The trap site of a plot routine of the window.
    TrapSite trapSite(const QString& procedure) const override;

    // subPaintSet for the target, and the buttons it enables.
    void loadStyle(bool boScreen) override;

    // Opens a paint on its target: the busy pointer, the placeholder hidden,
    // the painted flags, the style of the target, the zoom window put right by
    // the plot's own rule, the page laid out, the drawing state, the plot box
    // cleared when every part is drawn, the scale of the screen or of the
    // printed page, and the paint value of the paint. Keeps the layout of a
    // printout.
    void openPage(Canvas& hZiel, bool boprint, const PlotPhases& phases, void (*normaliseZoom)(SettingsRecord&));
    // Ends a printout: the settings block on the plot's page or after it, the
    // document ended, the screen style loaded again.
    void finishPrint(Canvas& hZiel) override;

    // The vertical division lines of the signal area that follow the zoom
    // window (lines 1..9 of the record that fall into it, line 5 in Grid 2);
    // with cutAtRight, none right of the area. zoomFactor is 4000 over the
    // window's width.
    void zoomGridLines(Canvas& c, float zoomFactor, bool cutAtRight) const;

private:
    PlotWindow w_;
    PlotProfile profile_;
    PrintPageLayout printLayout_;  // of the printout the paint opened
};

// "Probe:" and the probe factor, the reciprocal of the stored value, as a
// whole number; a value of 0 has no factor.
QString probeLine(double probe);

}  // namespace trevio
