/*
 * Builds an instrument window's parts in two stages and takes them down again. makePanel comes
 * first and wires the overview panel, the plot and the FFT hand-off to one shared settings record
 * and trace store; assemble then adds the link, its actions and the auto-read. The parts hold
 * references to one another, so a repeated call keeps what exists, and the order of making and
 * releasing matters.
 */
#include "window/WindowParts.h"

#include "settings/ReadbackTables.h"

#include "link/Connection.h"
#include "window/AutoRead.h"
#include "window/PartWindow.h"
#include "window/WindowActions.h"
#include "window/WindowControls.h"
#include "window/WindowFiles.h"
#include "window/WindowLink.h"

namespace trevio {

// The record holds no setting read from an instrument yet.
WindowParts::WindowParts() { markUnread(settings_); }

// The auto-read goes before the actions it reads with, the actions before the
// link they run over, the link before the record.
WindowParts::~WindowParts() {
    autoRead_.reset();
    actions_.reset();
    link_.reset();
    files_.reset();
    // The plot goes before the hand-off and the panel, both of which it was given by reference.
    plot_.reset();
    fftHandOff_.reset();
    panel_.reset();
    controls_.reset();
}

void WindowParts::makePanel(PartWindow& window, QPlainTextEdit& TxtBoxSettings, QPlainTextEdit& TxtBoxNotes,
                            PlotPicture& Picture2, QWidget& Image1) {
    if (panel_) return;
    controls_ = std::make_unique<WindowControls>(window);
    panel_ = std::make_unique<SettingsPanel>(SettingsPanelWindow{
        window.profile().id, settings_, modeTables_, TxtBoxSettings, TxtBoxNotes, Picture2.canvas(), Image1,
        window.boSendingSettings, window.boSignalPainted,
        window.boGraphPainted, window.boViewOnly, window.sInstrumentInfo, *controls_});
    plot_ = std::make_unique<TracePlotHost>(PlotWindow{
        window.profile().id, settings_, traces_, Picture2, Image1, *window.control(QStringLiteral("Command3")),
        *window.control(QStringLiteral("Command8")), *window.control(QStringLiteral("Command11")),
        window.boSignalPainted, window.boGraphPainted, window.boViewOnly, window.iInstListIndex,
        window.sInstrumentInfo, *panel_});
    // The plot takes the panel when it is made, so the panel can learn how to repaint it only now;
    // the callback holds a plain pointer to the plot that plot_ owns.
    panel_->setPaintPlot([plot = plot_.get()] { plot->paintShownView(); });
    plot_->setTitle(&identity_.sTitle);
    fftHandOff_ = std::make_unique<FftHandOff>(FftHandOffWindow{
        window.boSignalPainted, window.boViewOnly, window.iInstListIndex, settings_, traces_, &window});
    plot_->setFftSender(*fftHandOff_);
    if (const FileProfile* profile = fileProfile(window.profile().id)) {
        files_ = std::make_unique<WindowFiles>(window, *profile, TxtBoxNotes);
    }
}

SettingsControlTarget& WindowParts::controls() { return *controls_; }

void WindowParts::assemble(PartWindow& window) {
    if (link_) return;
    link_ = std::make_unique<WindowLink>(window);
    actions_ = std::make_unique<WindowActions>(window, *link_, settings_);
    autoRead_ = std::make_unique<AutoRead>(window, *actions_, actions_->link(), actions_->readout());
    // Needs the panel, so makePanel must have run before; the flag itself lives in the connection
    // that link_ owns.
    panel_->setOutOfRangeFlag(&link_->connection().boOutOfRange);
}

}  // namespace trevio
