// The settings overview panel of an instrument window: subPaintSettings on
// screen (the overview text into TxtBoxSettings, then the control refresh)
// and for the printer (the overview and the notes onto the page),
// subViewOnlySettings (the plot area turned into the settings-only view) and
// subRefreshAll's panel steps. Every window has one, view-only windows too.
#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <utility>

#include "display/canvas/Canvas.h"
#include "display/overview/OverviewPrint.h"
#include "settings/ScopeModeTables.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsRecord.h"

class QPlainTextEdit;
class QWidget;

namespace trevio {


// The notes box's text with every line ending in CR LF, as the files and the
// printed block take it; the box itself separates its lines with LF.
QString notesText(const QPlainTextEdit& TxtBoxNotes);
// Shows notes in the box; their lines may end in CR LF, CR or LF.
void setNotesText(QPlainTextEdit& TxtBoxNotes, const QString& notes);

// The window members the panel reads and writes.
struct SettingsPanelWindow {
    ModelId model;
    SettingsRecord& record;
    const ScopeModeTables& tables;
    QPlainTextEdit& TxtBoxSettings;
    QPlainTextEdit& TxtBoxNotes;
    Canvas& Picture2;  // the plot box's canvas, cleared for the settings-only view
    QWidget& Image1;
    bool& boSendingSettings;
    bool& boSignalPainted;
    bool& boGraphPainted;
    const bool& boViewOnly;
    const QString& sInstrumentInfo;
    SettingsControlTarget& controls;
};

class SettingsPanel {
public:
    explicit SettingsPanel(const SettingsPanelWindow& window);

    // The instrument's out-of-range report: the link's flag once the window
    // is bound to an instrument (before that, and in a view-only window, the
    // panel's own, which nothing sets).
    void setOutOfRangeFlag(bool* flag) { outOfRange_ = flag ? flag : &ownOutOfRange_; }
    bool& boOutOfRange() { return *outOfRange_; }
    // Paints the window's plot in the view the instrument shows (the X/Y
    // plot while boViewSignal_XY is set, else the Y/T plot): what
    // subRefreshAll does in digital mode. The window wires it to its plot.
    void setPaintPlot(std::function<void()> paintPlot) { paintPlot_ = std::move(paintPlot); }

    // subPaintSettings(Picture2, False): the overview text, then the control
    // refresh; false when its trap ran.
    bool subPaintSettings();
    // subPaintSettings(printer, True): the overview text, then the overview
    // and notes block printed onto hZiel with the given options.
    bool printSettings(Canvas& hZiel, const OverviewPrintOptions& options);
    // The settings-only view: the plot erased, the placeholder shown, the
    // painted flags cleared.
    void subViewOnlySettings();
    // subRefreshAll: in digital mode the plot (the X/Y plot while
    // boViewSignal_XY is set, else the Y/T plot), otherwise the settings-only
    // view; then subPaintSettings.
    void subRefreshAll();

private:
    bool paint(const OverviewPrintRequest* print);
    void refreshControls();

    SettingsPanelWindow w_;
    bool ownOutOfRange_ = false;
    bool* outOfRange_ = &ownOutOfRange_;
    std::function<void()> paintPlot_;
    QSet<QString> logged_;  // the refresh faults already in the error log
};

}  // namespace trevio
