#include "window/FftHandOff.h"

#include <QCoreApplication>

#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Waits.h"
#include "core/WindowHost.h"
#include "core/WorkerJob.h"
#include "fft/FftInput.h"
#include "fft/frmFFTchart.h"
#include "window/FileCommandHold.h"
#include "window/PartWindow.h"

#include <algorithm>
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
        sendOnce(false);
    } while (again_ && !(w_.window && w_.window->closing()));
    running_ = false;
}

void FftHandOff::reopen() {
    if (running_) return;
    running_ = true;
    sendOnce(true);
    running_ = false;
}

void FftHandOff::sendOnce(bool quiet) {
    if (!w_.boSignalPainted) return;
    if (fft::fftRefusal(w_.record)) {
        if (!quiet) message909();
        return;
    }
    const int16_t idx = w_.iInstListIndex;
    const SettingsRecord& r = w_.record;
    // Traces whose spectra the FFT window shows already (a repaint, a zoom,
    // a read or a load of the same samples) are not handed over again.
    if (const frmFFTchart* open = fftWindow(); open && open->showsSpectraOf(r, w_.traces, w_.boViewOnly, idx))
        return;
    // A long record is converted and transformed off the event loop, the
    // window's commands held meanwhile.
    int64_t longest = 0;
    if (r.boViewSignal_A) longest = std::max<int64_t>(longest, r.lSignal_A_Datencount);
    if (r.boViewSignal_B) longest = std::max<int64_t>(longest, r.lSignal_B_Datencount);
    if (r.boViewSignal_ADD1) longest = std::max<int64_t>(longest, r.lSignal_ADD1_Datencount);
    std::optional<FileCommandHold> hold;
    std::optional<fft::FftInput> in;
    if (w_.window && fft::fncTransformLength(longest) >= fft::kOffEventLoopLength) {
        hold.emplace(*w_.window);
        // The worker reads a copy of the settings and the window's own
        // sample buffers, which nothing writes while the commands are held
        // (a read or a load waits for the hold) and which a close meanwhile
        // leaves in place until the hold has ended: long records are not
        // copied on the window's thread.
        const SettingsRecord record = r;
        const TraceData& traces = w_.traces;
        const bool viewOnly = w_.boViewOnly;
        try {
            WorkerJob::run([&] { in = fft::buildFftInput(record, traces, viewOnly, idx); });
        } catch (const std::exception&) {
            in.reset();
        }
        // Closed meanwhile: nothing is shown any more.
        if (w_.window->closing()) return;
    } else {
        in = fft::buildFftInput(r, w_.traces, w_.boViewOnly, idx);
    }
    if (!in) {
        hold.reset();
        if (!quiet) message909();
        return;
    }
    subBusyOn();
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
