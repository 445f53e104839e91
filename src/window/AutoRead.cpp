#include "window/AutoRead.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/DebugLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "display/columns/Reduction.h"
#include "display/plot/TracePlotHost.h"
#include "link/Connection.h"
#include "readout/TraceReadout.h"
#include "settings/SettingsLink.h"
#include "window/PartWindow.h"
#include "window/WindowActions.h"

namespace trevio {

namespace {
constexpr double kLongestPeriod = 5000;  // seconds
constexpr int kShortestTickMs = 500;     // the period 0

QCheckBox* box(PartWindow& w) { return w.control<QCheckBox>(QStringLiteral("ckAutoRead")); }
// The box says whether auto-read runs: once it has ended, however it ended
// (unticked, outside digital mode, a failed start or tick), the box is clear,
// and ticking it again starts auto-read anew. Clearing it raises no click.
void clearBox(PartWindow& w) {
    if (QCheckBox* ck = box(w)) {
        const QSignalBlocker block(ck);
        ck->setChecked(false);
    }
}
QLineEdit* periodBox(PartWindow& w) { return w.control<QLineEdit>(QStringLiteral("txtAutoRefresh")); }

// The number of a typed text; a "." or a "," stands for the decimal
// separator, as typed numbers do everywhere in the program. nullopt for a
// text that is no number.
std::optional<double> typedNumber(const QString& text) {
    QString t = text.trimmed();
    t.replace(QString(formatLocale().decimalPoint()), QStringLiteral("."));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}
}  // namespace

AutoRead::AutoRead(PartWindow& window, WindowActions& actions, ConnectionLink& link, TraceReadout& readout)
    : w_(&window), actions_(actions), link_(link), readout_(readout) {
    if (QCheckBox* ck = box(window)) connect(ck, &QCheckBox::clicked, this, [this] { ckAutoRead_Click(); });
    connect(window.AutoReadTimer(), &QTimer::timeout, this, [this] { AutoReadTimer_Timer(); });
    if (QLineEdit* period = periodBox(window)) {
        connect(period, &QLineEdit::returnPressed, this, [this] { txtAutoRefresh_KeyDown(); });
        period->installEventFilter(this);
    }
}

bool AutoRead::eventFilter(QObject* watched, QEvent* event) {
    // The box that Enter's own error shows takes the focus while it is open;
    // that is no leaving of the period box, whose text stays as typed.
    if (event->type() == QEvent::FocusOut && w_ && watched == periodBox(*w_) && !enterRuns_)
        txtAutoRefresh_LostFocus();
    return QObject::eventFilter(watched, event);
}

int AutoRead::intervalMs(double seconds) {
    const double lowest = g().bMinAutoRefreshTime;
    double s = std::min(seconds, kLongestPeriod);
    s = std::max(s, lowest);
    const long whole = std::lround(s);
    return whole <= 0 ? kShortestTickMs : int(whole * 1000);
}

void AutoRead::ckAutoRead_Click() {
    if (!w_ || w_->closing()) return;
    PartWindow& w = *w_;
    QCheckBox* ck = box(w);
    if (!ck) return;
    if (!ck->isChecked()) {
        // Unticking ends auto-read at once. A tick that runs now (its read
        // lets the box's click through) finishes first and ends it then.
        if (!running_ || readout_.boReading || link_.actionRunning()) return;
        PartWindow::ActionScope scope(w);
        if (!link_.tryBeginAction()) return;
        end();
        link_.endAction();
        return;
    }
    if (running_) return;
    // The identification of the key lock's open is the first read's.
    actions_.enterRead(
        [&](PartWindow::ActionScope&) {
            // One action per link: while another command of the window runs,
            // the box is refused.
            if (link_.tryBeginAction()) return true;
            clearBox(w);
            return false;
        },
        [&](PartWindow::ActionScope&) { start(); });
}

void AutoRead::start() {
    PartWindow& w = *w_;
    const TrapSite site = w.trapSite(QStringLiteral("ckAutoRead_Click"));
    try {
        // A key lock that cannot be set ends the start.
        if (!link_.connection().fnc_SetKeyLock(true) || w.closing()) {
            if (!w.closing()) {
                clearBox(w);
                link_.endAction();
            }
            return;
        }
        if (!g().boCommBusy) {
            g().boCommBusy = true;
            w.autoReadHoldsBusy = true;
        }
        const bool read = actions_.readAll();
        if (w.closing()) return;
        if (!read) {
            end();
            link_.endAction();
            return;
        }
        actions_.finishRead(1000);
        if (w.settings().boDigitalMode) {
            w.subSetUserInterface(false);
            w.AutoReadTimer()->setInterval(intervalMs(double(w.settings().lAutoRefreshTime)));
            w.AutoReadTimer()->start();
            running_ = true;
            failureShown_ = false;
        } else {
            // Auto-read runs in digital mode only.
            end();
        }
        link_.endAction();
    } catch (const std::exception& e) {
        auto [number, text] = describeException(e);
        if (!w.closing()) {
            end();
            link_.endAction();
        }
        logTrappedError(site, number, text);
    }
}

void AutoRead::AutoReadTimer_Timer() {
    if (!w_ || w_->closing() || !running_) return;
    PartWindow& w = *w_;
    // A tick while a read or any other command of the window runs is
    // dropped whole.
    if (readout_.boReading || link_.actionRunning()) return;
    PartWindow::ActionScope scope(w);
    if (!link_.tryBeginAction()) return;
    const TrapSite site = w.trapSite(QStringLiteral("AutoReadTimer_Timer"));
    try {
        // The failure of the tick before has been shown: this tick's boxes
        // of the window's link (the same failure again) go to the log alone.
        std::optional<HeldMessageBoxes> held;
        if (failureShown_) held.emplace(w.ownerToken());
        const bool read = readout_.fnc_ReadAllInstData(true);
        if (w.closing()) return;
        failureShown_ = !read;
        if (read) {
            QElapsedTimer timer;
            timer.start();
            subDataZoomReduce(w.profile(), w.settings(), w.traces(), actions_.instrumentInfo(), 1000);
            // The plot alone, not the settings overview: the X/Y plot while
            // the X/Y view is on, else the Y/T plot.
            w.plotHost().paintShownView();
            if (g().boDebugInfo)
                subViewDebugInfo(QStringLiteral("****> Daten zeichnen: ") +
                                     formatNumber(double(timer.nsecsElapsed()) / 1e9, QStringLiteral("0.000")),
                                 QString(), true);
        } else if (w.profile().failedTickEndsAutoRead) {
            end();
        }
        held.reset();
        link_.endAction();
        // A click on the box during the read takes effect now.
        QCoreApplication::processEvents();
        if (w.closing()) return;
        QCheckBox* ck = box(w);
        if (running_ && (!ck || !ck->isChecked())) end();
    } catch (const std::exception& e) {
        auto [number, text] = describeException(e);
        if (!w.closing() && link_.actionRunning()) link_.endAction();
        logTrappedError(site, number, text);
    }
}

void AutoRead::end() {
    if (!w_) return;
    PartWindow& w = *w_;
    running_ = false;
    w.AutoReadTimer()->stop();
    clearBox(w);
    w.subSetUserInterface(true);
    // A link that a failure closed has been unlocked by that close; it is
    // not opened again only to unlock.
    try {
        if (link_.connection().boLinkOpen) link_.connection().fnc_SetKeyLock(false);
    } catch (...) {
    }
    if (w.autoReadHoldsBusy) {
        g().boCommBusy = false;
        w.autoReadHoldsBusy = false;
    }
    try {
        link_.fnc_Communication_close();
    } catch (...) {
    }
}

void AutoRead::setPeriod(double seconds) {
    if (!w_) return;
    double s = std::min(seconds, kLongestPeriod);
    s = std::max(s, double(g().bMinAutoRefreshTime));
    // Whole seconds, a half to the even neighbour (2.5 gives 2).
    w_->settings().lAutoRefreshTime = int32_t(std::nearbyint(s));
    showPeriod();
}

void AutoRead::showPeriod() {
    if (!w_) return;
    if (QLineEdit* period = periodBox(*w_))
        period->setText((w_->profile().signBlankInNumbers ? QStringLiteral(" ") : QString()) +
                        QString::number(w_->settings().lAutoRefreshTime));
}

void AutoRead::txtAutoRefresh_KeyDown() {
    if (!w_) return;
    // The error box runs the event loop: the window may go meanwhile.
    const QPointer<AutoRead> self(this);
    enterRuns_ = true;
    errorTrapVoid(w_->trapSite(QStringLiteral("txtAutoRefresh_KeyDown")), [&] {
        QLineEdit* period = periodBox(*w_);
        const std::optional<double> v = typedNumber(period ? period->text() : QString());
        if (!v) throw ProcError(13, QStringLiteral("Type mismatch"));
        setPeriod(*v);
    });
    if (self) enterRuns_ = false;
}

void AutoRead::txtAutoRefresh_LostFocus() {
    if (!w_) return;
    errorTrapVoid(w_->trapSite(QStringLiteral("txtAutoRefresh_LostFocus")), [&] {
        QLineEdit* period = periodBox(*w_);
        setPeriod(typedNumber(period ? period->text() : QString()).value_or(0));
    });
}

}  // namespace trevio
