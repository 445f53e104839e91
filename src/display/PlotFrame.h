// What every plot paint of an instrument window shares, whichever view of
// the window's plot host it draws: the window members a paint reads and
// writes, the pens, colours and fonts (PaintStyle), the page (PlotLayout) of
// the last paint and the paint value built once per paint (PaintParams),
// which the views, the cursors and the plot mouse read, the traces of the
// profile's rows as the window holds them, the plot title, and the steps
// around the drawing: opening the page on the plot box or the printer, the
// region fills and frames, the title strip, the end of a printout and giving
// back the pointer, the printer and the pens after a failure.
#pragma once

#include <QString>

#include "core/ErrorTrap.h"
#include "display/Canvas.h"
#include "display/OverviewPrint.h"
#include "display/PaintParams.h"
#include "display/PaintStyle.h"
#include "display/PlotLayout.h"
#include "display/PlotProfile.h"
#include "display/TraceRenderer.h"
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

// One set of phase flags.
struct PlotPhases {
    bool zoom = true, signal = true, info = true, title = true;
    bool all() const { return zoom && signal && info && title; }
};

class PlotFrame {
public:
    explicit PlotFrame(const PlotWindow& window);

    PlotWindow& window() { return w_; }
    const PlotWindow& window() const { return w_; }
    PaintStyle& style() { return style_; }
    const PaintStyle& style() const { return style_; }
    PlotLayout& layout() { return layout_; }
    const PlotLayout& layout() const { return layout_; }

    // The plot title: the connection's identity once the window is bound (a
    // view-only window keeps its own, from its file).
    void setTitle(QString* title) { title_ = title ? title : &ownTitle_; }
    QString& title() { return *title_; }

    // The paint value as the window stands now: the page, the record's time
    // base, delay and zoom window, the style's pens.
    PaintParams currentParams() const;
    // The paint value of the paint in progress (or of the last one), built
    // once when its page was opened.
    const PaintParams& params() const { return params_; }

    // One trace of the profile's rows as the window holds it: its record,
    // samples, colour and label.
    TraceView traceView(const TraceRow& row) const;

    // The trap site of a plot routine of the window.
    TrapSite trapSite(const QString& procedure) const;

    // subPaintSet for the target, and the buttons it enables.
    void loadStyle(bool boScreen);

    // Opens a paint on its target: the busy pointer, the placeholder hidden,
    // the painted flags, the style of the target, the zoom window put right by
    // the plot's own rule, the page laid out, the drawing state, the plot box
    // cleared when every part is drawn, the scale of the screen or of the
    // printed page, and the paint value of the paint. Gives the layout of a
    // printout.
    PrintPageLayout openPage(Canvas& hZiel, bool boprint, const PlotPhases& phases,
                             void (*normaliseZoom)(SettingsRecord&));
    // Ends a printout: the settings block on the plot's page or after it, the
    // document ended, the screen style loaded again.
    void finishPrint(Canvas& hZiel, const PrintPageLayout& layout);
    // After a failure: the pointer back, an open raster region closed, an open
    // printout abandoned and the screen style loaded again, the copy pen.
    void recover(Canvas& hZiel, bool boprint);

    // A region filled in a colour slot with the one-pixel pen.
    void fillRegion(Canvas& c, const PlotRegion& region, ColorSlot slot) const;
    // A region's outline in Grid 2 with the frame pen.
    void outlineRegion(Canvas& c, const PlotRegion& region) const;
    // The vertical division lines of the signal area that follow the zoom
    // window (lines 1..9 of the record that fall into it, line 5 in Grid 2);
    // with cutAtRight, none right of the area. zoomFactor is 4000 over the
    // window's width.
    void zoomGridLines(Canvas& c, float zoomFactor, bool cutAtRight) const;
    // The title strip: filled, the title in black at its upper edge, framed.
    void titleStrip(Canvas& c) const;

private:
    PlotWindow w_;
    PaintStyle style_;
    PlotLayout layout_;
    PaintParams params_;
    QString ownTitle_;
    QString* title_ = &ownTitle_;
};

// "Probe:" and the probe factor, the reciprocal of the stored value, as a
// whole number; a value of 0 has no factor.
QString probeLine(double probe);

}  // namespace trevio
