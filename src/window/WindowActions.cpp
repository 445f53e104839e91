#include "window/WindowActions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "core/DebugLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "link/Connection.h"
#include "settings/InstrumentActions.h"
#include "settings/SettingsReadback.h"
#include "display/columns/Reduction.h"
#include "display/overview/SettingsPanel.h"
#include "display/plot/PlotPicture.h"
#include "window/ControlBindings.h"
#include "window/WindowFiles.h"
#include "window/WindowLink.h"

namespace trevio {

WindowSettingsLink::WindowSettingsLink(Connection& connection, PartWindow& window)
    : ConnectionLink(connection), w_(&window) {}

bool WindowSettingsLink::fnc_SendTxt(const QString& stext) {
    auto closing = [this] { return !w_ || w_->closing(); };
    if (closing()) return false;
    // The open lets the event loop run (the settle wait of a serial port):
    // the window may close meanwhile.
    if (!fnc_Communication_open() || closing()) return false;
    return ConnectionLink::fnc_SendTxt(stext);
}

WindowActions::WindowActions(PartWindow& window, WindowLink& link, SettingsRecord& settings)
    : w_(&window), link_(link.connection(), window) {
    setObjectName(QStringLiteral("WindowActions"));
    // The identity the connection fills with the identification reply.
    InstrumentIdentity& identity = link.connection().identity();
    readback_ = std::make_unique<SettingsReadback>(link_, window.profile().id, settings, identity);

    actions_ = std::make_unique<InstrumentActions>(link_, *readback_, *this);
    readout_ = std::make_unique<TraceReadout>(window.profile().id, link_, settings, window.traces(), *this);
    // A reply not understood is logged once, whether a read or a settings
    // write reads it.
    readback_->shareRepliesNotUnderstood(readout_->settingsReadback());
    bindings_ = std::make_unique<ControlBindings>(window, link.connection(), link_, *readback_, settings);

    clicked("Command6", &WindowActions::Command6_Click);
    clicked("cbAutoSet", &WindowActions::cbAutoSet_Click);
    if (auto* set = w_->control<QPushButton>(QStringLiteral("Command7")))
        connect(set, &QPushButton::clicked, this, [this] { bindings_->Command7_Click(); });
    clicked("cbReadset", &WindowActions::cbReadset_Click);
    clicked("cbSaveset", &WindowActions::cbSaveset_Click);
    clicked("cbReadRef", &WindowActions::cbReadRef_Click);
    clicked("cbSaveRef", &WindowActions::cbSaveRef_Click);
    clicked("Command16", &WindowActions::Command16_Click);
    clicked("cbReset", &WindowActions::cbReset_Click);
    clicked("Command10", &WindowActions::Command10_Click);
    bindUpDown("udSaveRecall", "txtSaveRecall");
    bindUpDown("udReference", "txtreference");
}

WindowActions::~WindowActions() = default;

template <typename F> void WindowActions::clicked(const char* name, F handler) {
    if (auto* b = w_->control<QPushButton>(QString::fromLatin1(name)))
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
}

void WindowActions::bindUpDown(const char* barName, const char* boxName) {
    auto* bar = w_->control<QScrollBar>(QString::fromLatin1(barName));
    auto* box = w_->control<QLineEdit>(QString::fromLatin1(boxName));
    if (!bar || !box) return;
    // The up-down control steps the memory number 1..9; up is the larger one.
    bar->setRange(1, 9);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setInvertedAppearance(true);
    if (const auto n = InstrumentActions::fncMemoryNumber(box->text())) {
        const QSignalBlocker block(bar);
        bar->setValue(*n);
    }
    connect(bar, &QScrollBar::valueChanged, box, [box](int v) { box->setText(QString::number(v)); });
    connect(box, &QLineEdit::textEdited, bar, [bar](const QString& text) {
        if (const auto n = InstrumentActions::fncMemoryNumber(text)) {
            const QSignalBlocker block(bar);
            bar->setValue(*n);
        }
    });
}

void WindowActions::setCommandButtonsEnabled(bool enabled) {
    if (w_) w_->setInstrumentCommandsEnabled(enabled);
}

void WindowActions::syncInstrumentInfo() {
    // What the last read that succeeded identified.
    if (w_) w_->sInstrumentInfo = link_.connection().windowIdentity().sInstrumentInfo;
}

bool WindowActions::waitMs(long lMs, const QString& sText) {
    // The window's own wait: its close ends it, and the command then leaves
    // the closing window and its link alone.
    return w_ && w_->waitMs(std::min(lMs, waitLimitMs_), sText);
}

bool WindowActions::readAll() {
    // fnc_ReadAllInstData(False): the settings, then every shown trace.
    const bool ok = readout_->fnc_ReadAllInstData(false);
    syncInstrumentInfo();
    return ok;
}

void WindowActions::Command16_Click() {
    if (!w_ || w_->closing() || w_->boViewOnly) return;
    PartWindow& w = *w_;
    FileDialogRequest request;
    request.title = fncText(94);
    request.filter = fncText(95);
    request.defaultExt = QStringLiteral("bmp");
    request.filterIndex = 1;
    request.initialFile = QStringLiteral("*.bmp");
    // Asks before replacing a picture (the name with its ending), shows no
    // read-only box.
    request.flags = cdlOFNOverwritePrompt | cdlOFNHideReadOnly | cdlOFNCreatePrompt;
    QString path = ui().getSaveFileName(request);
    // The dialog gives a name its ending and never returns a pattern.
    if (path.isEmpty() || hasWildcards(QFileInfo(path).fileName())) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".bmp");
    PartWindow::ActionScope scope(w);
    // The transfer holds the link and the program: nothing else starts while
    // it runs, also while the Ethernet reader lets the event loop run.
    if (!link_.tryBeginAction()) {
        if (link_.testRunning()) refusedWhileTesting();
        return;
    }
    scope.holdCommBusy();
    setCommandButtonsEnabled(false);
    readout_->fnc_ReadBMP(path);
    if (!w.closing()) {
        setCommandButtonsEnabled(true);
        link_.endAction();
    }
    scope.releaseCommBusy();
}

void WindowActions::refusedWhileTesting() {
    if (w_) w_->showLinkInUse();
}

void WindowActions::subViewOnlySettings() {
    if (w_) w_->overview().subViewOnlySettings();
}

void WindowActions::clearSettingsSent() {
    if (w_) w_->boSettingsSent = false;
}

void WindowActions::readCommitted() {
    if (WindowFiles* files = w_ ? w_->files() : nullptr) files->fileReplaced();
}

QString WindowActions::instrumentInfo() const {
    const QString& info = link_.connection().identity().sInstrumentInfo;
    return info.isEmpty() && w_ ? w_->sInstrumentInfo : info;
}

void WindowActions::finishRead(int32_t lZoomSize, const QString& timingLabel) {
    if (!w_) return;
    QElapsedTimer timer;
    timer.start();
    subDataZoomReduce(w_->profile(), w_->settings(), w_->traces(), instrumentInfo(), lZoomSize);
    w_->overview().subRefreshAll();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (g().boDebugInfo && !timingLabel.isEmpty())
        subViewDebugInfo(timingLabel + formatNumber(seconds, QStringLiteral("0.000")), QString(), true);
}

void WindowActions::reduceAndRefresh() { finishRead(1000); }

void WindowActions::enterRead(const std::function<bool(PartWindow::ActionScope&)>& start,
                              const std::function<void(PartWindow::ActionScope&)>& command) {
    if (!w_ || w_->closing()) return;
    PartWindow::ActionScope scope(*w_);
    if (!start(scope)) return;
    // The read's stages, opened here alone: the identification of the
    // command's first exchange is the read's.
    const auto reading = readout_->readingCommand();
    command(scope);
}

template <typename Before, typename After>
void WindowActions::runRead(const QString& procedure, Before before, After afterRead) {
    enterRead(
        [this](PartWindow::ActionScope& scope) {
            // One action per link: a read does not start while Auto Set, a
            // memory command or another read waits, and none of them starts
            // while it runs.
            if (!link_.tryBeginAction()) {
                if (link_.testRunning()) refusedWhileTesting();
                return false;
            }
            scope.holdCommBusy();
            setCommandButtonsEnabled(false);
            return true;
        },
        [&](PartWindow::ActionScope& scope) {
            PartWindow& w = *w_;
            // Every way out closes the link and gives the buttons and the
            // busy flag back, unless the window closed meanwhile: its close
            // releases the link.
            auto finish = [&] {
                w.endLinkCommand(link_);
                scope.releaseCommBusy();
            };
            try {
                if (before() && !w.closing() && readAll() && !w.closing()) afterRead();
                finish();
            } catch (const std::exception& e) {
                finish();
                auto [number, text] = describeException(e);
                logTrappedError(w.trapSite(procedure), number, text);
            }
        });
}

void WindowActions::readAgain() {
    runRead(QStringLiteral("SSTab1_Click"), [] { return true; }, [this] { finishRead(1000); });
}

void WindowActions::Command6_Click() {
    runRead(QStringLiteral("Command6_Click"), [] { return true; }, [this] {
        finishRead(1000, QStringLiteral("****> Daten zeichnen: "));
        if (w_->profile().readEnablesStore)
            if (QWidget* store = w_->control(QStringLiteral("Command3"))) store->setEnabled(true);
    });
}

void WindowActions::cbReset_Click() {
    // The acquisition re-armed, then everything read again and shown.
    runRead(
        QStringLiteral("cbReset_Click"),
        [this] {
            if (!link_.fnc_Communication_open()) return false;
            link_.fnc_SendTxt(QStringLiteral(":ACQ:STAT RUN"));
            return true;
        },
        [this] { finishRead(1000); });
}

namespace {
// A number as plain decimal text with "." and a blank in front of it unless
// it is negative.
QString signedDecimal(double v) {
    const QString text = QString::number(v, 'g', 15);
    return v < 0 ? text : QStringLiteral(" ") + text;
}
}  // namespace

void WindowActions::Command10_Click() {
    if (!w_ || w_->closing() || !w_->profile().frameRateTest) return;
    PartWindow& w = *w_;
    PartWindow::ActionScope scope(w);
    if (!link_.tryBeginAction()) return;
    QWidget* read = w.control(QStringLiteral("Command6"));
    if (read) read->setEnabled(false);
    constexpr int kFrames = 50;
    int frames = 0;
    QElapsedTimer clock;
    const SettingsRecord& r = w.settings();
    Connection& connection = link_.connection();
    try {
        if (readAll()) {
            clock.start();
            for (int n = 1; n <= kFrames && !w.closing(); ++n) {
                if (!connection.fnc_SetInstStop()) break;
                bool ok = true;
                if (r.boViewSignal_A) ok = ok && readout_->fnc_ReadChannelData(1, false);
                if (r.boViewSignal_B) ok = ok && readout_->fnc_ReadChannelData(2, false);
                if (r.boViewSignal_C || r.boViewSignal_D) ok = ok && readout_->fnc_ReadPOD1Data(false);
                if (r.boViewSignal_ADD1) ok = ok && readout_->fnc_ReadChannelData(200, false);
                if (!ok || w.closing() || !connection.fnc_SetInstStart()) break;
                finishRead(1000);
                Canvas& picture = w.plot()->canvas();
                picture.setCurrentX(1000);
                picture.setCurrentY(1000);
                picture.setFontSize(40);
                picture.Print(QStringLiteral("Bild:  ") + QString::number(n));
                QCoreApplication::processEvents();
                frames = n;
            }
            if (frames == kFrames) {
                const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
                ui().messageBox(QString::fromUtf8("Gesamtzeit f\xc3\xbcr ") + QString::number(kFrames) +
                                    QStringLiteral(" Bilder= ") + signedDecimal(seconds) +
                                    QStringLiteral("s Bilder pro sec = ") + signedDecimal(kFrames / seconds),
                                vbOKOnly, QString());
            }
        }
    } catch (const std::exception& e) {
        auto [number, text] = describeException(e);
        logTrappedError(w.trapSite(QStringLiteral("Command10_Click")), number, text);
    }
    // The test holds the window's action and frees the link after it.
    if (!w.closing()) {
        try {
            link_.fnc_Communication_close();
        } catch (...) {
        }
        link_.endAction();
        if (read) read->setEnabled(true);
    }
}

template <typename F> void WindowActions::instrumentCommand(F command) {
    enterRead([](PartWindow::ActionScope&) { return true; }, [&](PartWindow::ActionScope&) { command(); });
}

void WindowActions::cbAutoSet_Click() {
    instrumentCommand([&] { actions_->cbAutoSet_Click(); });
}

namespace {
QString boxText(PartWindow& w, const char* name) {
    auto* box = w.control<QLineEdit>(QString::fromLatin1(name));
    return box ? box->text() : QString();
}
}  // namespace

void WindowActions::cbReadset_Click() {
    instrumentCommand([&] { actions_->cbReadset_Click(boxText(*w_, "txtSaveRecall")); });
}

void WindowActions::cbSaveset_Click() {
    instrumentCommand([&] { actions_->cbSaveset_Click(boxText(*w_, "txtSaveRecall")); });
}

void WindowActions::cbReadRef_Click() {
    instrumentCommand([&] { actions_->cbReadRef_Click(boxText(*w_, "txtreference")); });
}

void WindowActions::cbSaveRef_Click() {
    instrumentCommand([&] { actions_->cbSaveRef_Click(boxText(*w_, "txtreference")); });
}

}  // namespace trevio
