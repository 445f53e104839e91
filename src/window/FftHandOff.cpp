#include "window/FftHandOff.h"

#include <QCoreApplication>

#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Waits.h"
#include "core/WindowHost.h"
#include "fft/FftInput.h"
#include "fft/frmFFTchart.h"
#include "window/FileCommandHold.h"
#include "window/InstrumentWindow.h"

#include <optional>

namespace trevio {

namespace {

void message909() {
    ui().messageBox(fncText(909), vbOKOnly, QCoreApplication::applicationName());
}

}  // namespace

frmFFTchart* FftHandOff::fftWindow() const {
    const int idx = w_.iInstListIndex;
    if (idx < 1 || idx >= kListEntries) return nullptr;
    const ListEntryCommon& e = w_.boViewOnly ? static_cast<const ListEntryCommon&>(g().MeasurementList[std::size_t(idx)])
                                             : static_cast<const ListEntryCommon&>(g().InstrumentList[std::size_t(idx)]);
    if (e.FftWindowSlot.sKey.trimmed().isEmpty()) return nullptr;
    return qobject_cast<frmFFTchart*>(e.FftWindowSlot.oWindow.data());
}

void FftHandOff::subSendDataFFT() {
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    do {
        again_ = false;
        sendOnce();
    } while (again_ && !(w_.window && w_.window->closing()));
    running_ = false;
}

void FftHandOff::sendOnce() {
    if (!w_.boSignalPainted) return;
    if (fft::fftRefusal(w_.record)) {
        message909();
        return;
    }
    const int16_t idx = w_.iInstListIndex;
    std::optional<fft::FftInput> in = fft::buildFftInput(w_.record, w_.traces, w_.boViewOnly, idx);
    if (!in) {
        message909();
        return;
    }
    subBusyOn();
    // A long transform runs off the event loop, the window's commands held.
    std::optional<FileCommandHold> hold;
    if (w_.window && fft::fncTransformLength(int64_t(in->lValueQuantity) + 1) >= fft::kOffEventLoopLength)
        hold.emplace(*w_.window);
    // A step that fails is skipped; the pointer comes back in every case.
    try {
        if (idx >= 1 && idx < kListEntries) {
            frmFFTchart* window = fftWindow();
            if (!window) {
                if (WindowHost* host = windowHost())
                    window = qobject_cast<frmFFTchart*>(host->openFftWindow(w_.boViewOnly, idx));
            }
            if (window) window->subGetSignalData(std::move(*in));
        }
    } catch (const std::exception&) {
    }
    hold.reset();
    subBusyOff();
}

}  // namespace trevio
