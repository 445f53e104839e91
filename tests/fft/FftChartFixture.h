// An FFT window bound to instrument entry 1, fed with hand-offs built from
// cosines, and the texts and point runs of what it draws on a recording.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "display/plot/PlotPicture.h"
#include "display/canvas/RecordingCanvas.h"
#include "fft/frmFFTchart.h"
#include "support/TestEnv.h"

namespace trevio::test {

// A cosine of the given magnitude-spectrum peak on bin k of an N-point
// record, under the rectangle: amplitude peak × 2√2 / N.
inline std::vector<double> cosineWithPeak(int n, int k, double peak, double dc = 0) {
    std::vector<double> v(static_cast<std::size_t>(n), dc);
    const double amplitude = peak * 2 * std::sqrt(2.0) / n;
    for (int i = 0; i < n; ++i) v[std::size_t(i)] += amplitude * std::cos(2 * std::numbers::pi * k * i / n);
    return v;
}

inline void addCosine(std::vector<double>& v, int k, double peak) {
    const int n = int(v.size());
    const double amplitude = peak * 2 * std::sqrt(2.0) / n;
    for (int i = 0; i < n; ++i) v[std::size_t(i)] += amplitude * std::cos(2 * std::numbers::pi * k * i / n);
}

inline fft::FftInput handOff(std::vector<double> a, std::vector<double> b, double dt, bool hasA = true,
                             bool hasB = true) {
    fft::FftInput in;
    in.iListIndex = 1;
    const std::size_t n = std::max(a.size(), b.size());
    a.resize(n, 0.0);
    b.resize(n, 0.0);
    in.lValueQuantity = int32_t(n) - 1;
    in.dTimestep = dt;
    auto mean = [](const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return s / double(v.size());
    };
    in.dSignalA_DC = hasA ? mean(a) : 0;
    in.dSignalB_DC = hasB ? mean(b) : 0;
    in.dSignalA = std::move(a);
    in.dSignalB = std::move(b);
    in.boViewSignalA = hasA;
    in.boViewSignalB = hasB;
    return in;
}

// Brings the FFT window's tab `index` to the front (0: the spectrum, 1: the
// settings) with a click on its tab bar.
inline void clickFftTab(frmFFTchart& f, int index) {
    QTabBar* bar = f.SSTab1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

class FftChartTest : public TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        subBuildColorSchemes();  // as the program's start builds them
        g().InstrumentList[1].bFftWindowFunction = 0;  // rectangle: the peaks as typed
        chart_ = std::make_unique<frmFFTchart>();
        chart_->subFormDataSetup(false, 1);
        chart_->resize(900, 700);
        chart_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        chart_.reset();
        TrevioTest::TearDown();
    }
    frmFFTchart& w() { return *chart_; }

    // Paints on a fresh recording and gives it back.
    RecordingCanvas& paint(bool boprint = false) {
        rec_ = std::make_unique<RecordingCanvas>();
        w().subFFT_PaintGrafik(*rec_, boprint);
        return *rec_;
    }
    QStringList texts() const {
        QStringList out;
        for (const RecordedCall& c : rec_->calls())
            if (c.op == CanvasOp::Print) out << c.text;
        return out;
    }
    std::vector<const RecordedCall*> runs() const {
        std::vector<const RecordedCall*> out;
        for (const RecordedCall& c : rec_->calls())
            if (c.op == CanvasOp::PointRun) out.push_back(&c);
        return out;
    }
    // The y of bin k on a run of the signal area (whose points start at lFftStart).
    static double yAt(const RecordedCall& run, int k, int start = 0) {
        return run.points.at(std::size_t(k - start)).y();
    }
    // Picks a mode, as a user's click does.
    void chooseMode(int i) { w().Option1[std::size_t(i)]->click(); }

    std::unique_ptr<frmFFTchart> chart_;
    std::unique_ptr<RecordingCanvas> rec_;
};

}  // namespace trevio::test
