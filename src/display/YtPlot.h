// The Y/T plot of an instrument window (subPaintGrafik): one call lays out
// the page on its target (the plot box or the printer) and draws, in a fixed
// order, the zoom strip with the whole record and the zoom window marked,
// the signal area with every shown trace inside the zoom window, the title
// strip and the info column; then it hands the shown analog traces to the
// window's FFT window and, when printing, finishes the printout with the
// settings block. The window's pens and colours (its PaintStyle) and the page
// layout of the last paint live here for the cursors and the plot mouse.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

#include "display/Canvas.h"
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

// The window members the plot reads and writes.
struct YtPlotWindow {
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

// The window's hand-off of its shown traces to its FFT window, which the
// plot runs after every screen paint while an FFT window is open.
class FftSender {
public:
    virtual ~FftSender() = default;
    virtual void subSendDataFFT() = 0;
};

// One set of phase flags.
struct PlotPhases {
    bool zoom = true, signal = true, info = true, title = true;
    bool all() const { return zoom && signal && info && title; }
};

class YtPlot {
public:
    // The plot of the window's model, or of the profile given.
    explicit YtPlot(const YtPlotWindow& window);
    YtPlot(const YtPlotWindow& window, const PlotProfile& profile);

    // subPaintGrafik(hZiel, boprint, boPaintZoom, boPaintSignal, boPaintInfo,
    // boPaintTitle). A paint asked for while one runs is made once after it.
    void subPaintGrafik(Canvas& hZiel, bool boprint, const PlotPhases& phases = {});
    // The whole plot on the plot box.
    void paintScreen(const PlotPhases& phases = {});

    // The page of the last paint.
    const PlotLayout& layout() const { return layout_; }
    PaintStyle& style() { return style_; }
    const PlotProfile& profile() const { return profile_; }
    void setProfile(const PlotProfile& profile) { profile_ = profile; }
    const PaintStyle& style() const { return style_; }

    // The plot title: the connection's identity once the window is bound (a
    // view-only window keeps its own, from its file).
    void setTitle(QString* title) { title_ = title ? title : &ownTitle_; }
    // The window's FFT hand-off.
    void setFftSender(FftSender& sender) { fft_ = &sender; }
    QString& sTitle() { return *title_; }

private:
    void paint(Canvas& hZiel, bool boprint, const PlotPhases& phases);
    void loadStyle(bool boScreen);
    void zoomStripFrame(Canvas& c);
    void zoomStripEnd(Canvas& c);
    void signalAreaFrame(Canvas& c);
    void signalAreaEnd(Canvas& c);
    void triggerCross(Canvas& c, bool zoomStrip);
    void traces(Canvas& c, TraceForm form);
    void titleStrip(Canvas& c);
    void infoColumn(Canvas& c, bool boprint);
    void fftHandOff(bool boprint);
    TraceView viewOf(const TraceRow& row) const;
    TracePlotContext traceContext() const;
    // A trace or the cross that cannot be drawn is logged once for as long as
    // it keeps failing for the same cause.
    void noteFault(const QString& name, const std::optional<TraceFault>& fault);
    void settleFaults();

    YtPlotWindow w_;
    PlotProfile profile_;
    PaintStyle style_;
    PlotLayout layout_;
    float zoomFactor_ = 1;
    QString ownTitle_;
    QString* title_ = &ownTitle_;
    FftSender* fft_ = nullptr;
    QHash<QString, QString> faults_;
    QSet<QString> failedThisPaint_, drawnThisPaint_;
    bool painting_ = false;
    std::optional<PlotPhases> pendingScreen_;
};

// The clip of every trace application in the signal area: the zoom window
// must run forward inside the record; any other (reversed, empty, negative,
// beyond 3999, or 0..0) is drawn as 0..4000, and the record keeps the
// corrected window.
void clampZoomWindow(SettingsRecord& record);

}  // namespace trevio
