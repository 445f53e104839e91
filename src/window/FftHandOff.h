// The window's hand-off to its FFT window (subSendDataFFT), the same in all
// eight models and in view-only windows: "View FFT" (Command14) and the Y/T
// plot's screen paints run it. It converts the shown channel traces to
// volts on one grid, opens the FFT window of the list entry through the
// workspace when none is open, and gives it the traces. A long transform
// runs off the event loop with the window's commands held as during a Save
// (FileCommandHold); a hand-off asked for meanwhile (a screen paint, another
// click) runs once after it, with the traces as they are then. Traces whose
// spectra the FFT window shows already, under the window function chosen
// there, are not handed over again.
#pragma once

#include <cstdint>

#include "display/plot/TracePlotHost.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

namespace trevio {

class frmFFTchart;
class PartWindow;

// The window members the hand-off reads.
struct FftHandOffWindow {
    const bool& boSignalPainted;
    const bool& boViewOnly;
    const int16_t& iInstListIndex;
    const SettingsRecord& record;
    const TraceData& traces;
    // The window whose commands a long transform holds; none: no hold.
    PartWindow* window = nullptr;
};

class FftHandOff : public FftSender {
public:
    explicit FftHandOff(const FftHandOffWindow& window) : w_(window) {}
    void subSendDataFFT() override;
    // The FFT window of the list entry opened again with the spectra of the
    // window's traces; nothing, and no message, when the window shows no
    // trace to transform.
    void reopen();
    // The FFT window of the window's entry while one is open.
    frmFFTchart* fftWindow() const;

private:
    // quiet: a refusal shows no message.
    void sendOnce(bool quiet);

    FftHandOffWindow w_;
    bool running_ = false;
    bool again_ = false;
};

}  // namespace trevio
