// The FFT window: a child window of the workspace that shows the magnitude
// spectra of at most two traces (A and B) handed over by its owner, an
// instrument or measurement window, weighted with a window function and
// transformed by the radix-2 transform. Its plot host (SpectrumHost) plots
// them with a zoom strip, a signal area, a title and an info column on the
// plot canvas, with two cursors and a zoom band dragged with the mouse; the
// window prints and copies the picture, and keeps its geometry, window function and scale choice in its
// owner's list entry (FftWindowSlot, bFftWindowFunction, bFftOption).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/ChildWindow.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "display/canvas/Canvas.h"
#include "display/plot/SpectrumHost.h"
#include "display/plot/SpectrumPlot.h"
#include "fft/FftInput.h"
#include "fft/Transform.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QTabWidget;

namespace trevio {

class PlotPicture;

// The name under which the FFT window is registered and created.
inline const QString kFftChartName = QStringLiteral("frmFFTchart");
// Registers the FFT window under kFftChartName.
void registerFftWindow();

class frmFFTchart : public QWidget, public ChildWindow, private SpectrumSource {
    Q_OBJECT

public:
    // Form_Load: zoom 0..0, cursors at bins 50 and 100, no spectra, the
    // title "FFT " and the long date, the texts of the current language.
    frmFFTchart();
    ~frmFFTchart() override;

    // ChildWindow. subFormDataSetup(i) binds to entry i of the list the
    // window is bound to already (InstrumentList for a new window).
    void subFormDataSetup(int iIndex) override;
    void subChange_Language() override;
    void subChange_Color() override;
    QString modelName() const override { return kFftChartName; }
    // An FFT window shows the spectra its owner hands over and is never
    // opened on a stored measurement: there is no file it could load.
    bool fncLoadFileDB(const QString&) override { return false; }

    // Binds the window to entry iStruct_Index of MeasurementList (boViewSetup
    // true) or InstrumentList and restores its geometry, window function and
    // scale from that entry.
    void subFormDataSetup(bool boViewSetup, int16_t iStruct_Index);
    // Takes the traces over, computes the spectra and paints them. Traces
    // handed over while a transform runs are taken up after it, the latest
    // only. The window may be closed and deleted before a long transform
    // returns.
    void subGetSignalData(fft::FftInput in);
    // Windows, pads and transforms the present traces; long ones off the
    // event loop inside a WorkerJob::OffEventLoop scope (computing() true
    // meanwhile). A window function chosen meanwhile is applied after.
    void subApplyWindowFunctionAndFFT();
    // True while a transform runs off the event loop: the spectrum box keeps
    // its last picture, its mouse and print wait.
    bool computing() const { return computing_; }
    // True when the spectra shown are those of the owner's traces as they
    // are now, under the window function chosen now: a hand-off of them
    // would change nothing.
    bool showsSpectraOf(const SettingsRecord& r, const TraceData& t, bool boViewOnly, int16_t iListIndex) const;
    // The whole picture on the spectrum box (boprint false) or on paper,
    // once the spectra are computed.
    void subFFT_PaintGrafik(Canvas& hZiel, bool boprint);
    // The cursors' marks, then their readout.
    void subFFT_PaintCursor(Canvas& hZiel, bool boprint, bool boPaintCurA, bool boPaintCurB);
    void subFFT_PaintCursText(Canvas& hZiel);
    // The plot of the spectra: its frame (style, page, title), mouse and
    // faults.
    SpectrumHost& plot() { return *plot_; }
    const SpectrumHost& plot() const { return *plot_; }
    // The shape of the selected window function on the settings tab.
    void subFFT_paint_win();

    // Events.
    // Button state: 1 for the left button alone; X and Y in logical units.
    void Picture1_MouseMove(int button, int shift, double X, double Y);
    void Picture1_Click();
    void Command8_Click();
    void Command11_Click();
    void Option1_Click(int index);
    void fenster_Click(int index);
    void Check1_Click();
    void SSTab1_Click();
    void Form_LostFocus();

    // Controls.
    PlotPicture* Picture1 = nullptr;  // the spectrum
    PlotPicture* Picture7 = nullptr;  // the window function's shape
    QPushButton* Command8 = nullptr;  // print
    QPushButton* Command11 = nullptr; // copy
    std::array<QPushButton*, 5> Option1{};
    std::array<QPushButton*, 4> fenster{};
    QCheckBox* Check1 = nullptr;
    QGroupBox* F2 = nullptr;
    QTabWidget* SSTab1 = nullptr;

    // The window's members (read by the plot, the cursors and their readout).
    std::vector<double> dFftSignalA, dFftSignalB;
    int32_t lFftValueQuantity = 0;
    bool boFftIsMeasurement = false;
    int16_t iFftListIndex = 0;
    int32_t lFftHalf = 0;
    int32_t lFftFullScale = 0;
    // The vertical units of one magnitude unit: 100, refined by tens for
    // small peaks so that the full scale keeps at least 100 units.
    double dFftUnits = 100;
    double dFftTimestep = 0;
    int32_t lFftMaxIndex = 0;
    bool boFftViewSignalA = false, boFftViewSignalB = false;
    std::vector<double> dFftSpectrumA, dFftSpectrumB;
    double dFftPeakA = 0, dFftPeakB = 0;
    double dFftSignalA_DC = 0, dFftSignalB_DC = 0;
    int32_t lFftPeakBinA = 0, lFftPeakBinB = 0;
    std::vector<double> dFftRealOut, dFftImagOut;
    // The zoomed bins (the cursors' bins are the plot's cursor pair's).
    int32_t lFftStart = 0, lFftStop = 0;
    bool boFftComputed = false;

    // The level divisor of the texts: half the samples handed over.
    double levelDivisor() const { return (lFftValueQuantity + 1) / 2.0; }
    // The selected display mode (0..4) and window function (0..3).
    int displayMode() const;
    fft::WindowFunction windowFunction() const;
    bool logScale() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ListEntryCommon* entry() const;
    WindowSlot* slot() const;
    void writeGeometryBack();
    void Form_Unload();
    // subGetSignalData of one input.
    void takeSignalData(fft::FftInput in);
    // Takes up the traces handed over while a transform ran, once none runs.
    void takeQueued();
    // The spectrum tab's half of SSTab1_Click: the spectra made again with
    // the window function chosen, then painted.
    void applyChosenWindowFunction();
    void paintScreen();
    // SpectrumSource: the zoom and the full scale put right, the modes the
    // present traces offer; what the plot paints from; the zoomed bins the
    // mouse chose.
    void preparePaint(bool boprint) override;
    SpectrumParams spectrumParams(bool boprint) const override;
    void zoomTo(int32_t from, int32_t to) override;
    void enforceModes();
    double mouseX(double px) const;
    double mouseY(double py) const;

    std::unique_ptr<SpectrumHost> plot_;  // made with the plot box
    bool unloaded_ = false;
    bool computing_ = false;
    // The stop flag of the transform that runs for the window, while one does.
    std::shared_ptr<std::atomic<bool>> stopTransform_;
    std::optional<fft::FftInput> queued_;  // handed over while computing
    std::vector<std::vector<double>> spent_;  // replaced records, freed by the next transform
    // What the records were made of, and the window function of the spectra
    // computed from them (none: the spectra are not theirs).
    fft::FftSource recordsFrom_;
    std::optional<fft::WindowFunction> spectraWith_;
    // The transform's tables, kept for the length of the records.
    fft::TransformTables tables_;
    QPoint pressAt_;
    bool pressed_ = false;
};

}  // namespace trevio
