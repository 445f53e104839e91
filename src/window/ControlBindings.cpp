#include "window/ControlBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QLocale>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/Global.h"
#include "core/ValueText.h"
#include "display/overview/SettingsPanel.h"
#include "link/Connection.h"
#include "settings/SettingsFields.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsRecord.h"
#include "window/ControlInventory.h"
#include "window/PartWindow.h"

namespace trevio {

namespace {

bool isOptionGroup(WriteRule r) {
    return r == WriteRule::Mode || r == WriteRule::TriggerType || r == WriteRule::EdgeFilter ||
           r == WriteRule::LogicPattern || r == WriteRule::Impedance;
}

ControlEvent eventOf(const QString& name) {
    if (name.startsWith(QLatin1String("cb"))) return ControlEvent::Picked;
    if (name.startsWith(QLatin1String("txt"))) return ControlEvent::Enter;
    return ControlEvent::Clicked;
}

}  // namespace

std::vector<ControlBinding> controlBindings(const WritePlan& plan, const QStringList& windowControls) {
    const QSet<QString> have(windowControls.begin(), windowControls.end());
    std::vector<ControlBinding> out;
    QSet<QString> bound;
    auto add = [&](const QString& name, const SettingsField* f, ControlEvent e) {
        // The bars send their own value; a control the window lacks has no handler.
        if (name.startsWith(QLatin1String("sc")) || !have.contains(name) || bound.contains(name)) return;
        bound.insert(name);
        out.push_back({name, f, e});
    };
    for (const WriteStep& step : plan.steps) {
        const SettingsField* f = step.field;
        const WriteRule rule = step.writeRule();
        if (rule == WriteRule::LogicState) {
            add(step.controlName(), f, ControlEvent::CoupledPod);
            // Where only the first box drives, the others start nothing.
            if (!plan.firstPodBoxDrives)
                for (const QString& c : step.controlList()) add(c, f, ControlEvent::CoupledPod);
            continue;
        }
        if (isOptionGroup(rule)) {
            ControlEvent e = ControlEvent::Clicked;
            if (rule == WriteRule::TriggerType && plan.triggerTypeSwitchesControls) e = ControlEvent::TriggerType;
            if (rule == WriteRule::Mode && !plan.modeOptionsWriteOnClick) e = ControlEvent::Released;
            for (int i = 0; i < kMaxOptionMembers; ++i) add(arrayMember(step.controlName(), i), f, e);
        } else if (!step.controlName().isEmpty()) {
            add(step.controlName(), f, eventOf(step.controlName()));
        }
        for (const QString& c : step.controlList()) add(c, f, eventOf(c));
    }
    return out;
}

std::vector<SingleValueBar> singleValueBars(const WritePlan& plan, const QStringList& windowControls) {
    const QSet<QString> have(windowControls.begin(), windowControls.end());
    std::vector<SingleValueBar> out;
    auto add = [&](SingleValueBar b) {
        if (have.contains(b.bar)) out.push_back(std::move(b));
    };
    for (int n = 1; n <= 2; ++n)
        add({QStringLiteral("scCh%1YPos").arg(n), QStringLiteral("txtch%1YposValue").arg(n),
             QStringLiteral(":CHAN%1:POS").arg(n), false});
    for (int n = 3; n <= 6; ++n)
        add({QStringLiteral("scCh%1YPos").arg(n), QStringLiteral("txtch%1YposValue").arg(n),
             QStringLiteral(":LOG%1:POS").arg(n - 2), false});
    if (plan.traceIntensitySendsAlone) add({QStringLiteral("scSignalInt"), QString(), QStringLiteral(":DISP:TRAC:INT"), false});
    add({QStringLiteral("scTextInt"), QString(), QStringLiteral(":DISP:TEXT:INT"), false});
    add({QStringLiteral("scZoomInt"), QString(), QStringLiteral(":DISP:TRAC:ZOOM:INT"), false});
    // The hold-off bar belongs to the designs with a magnifier, whose write sends it too.
    for (const WriteStep& s : plan.steps)
        if (s.writeRule() == WriteRule::HoldOff) add({s.controlName(), QString(), s.field->header, true});
    return out;
}

ControlBindings::ControlBindings(PartWindow& window, Connection& connection, SettingsLink& link,
                                 SettingsReadback& readback, SettingsRecord& record)
    : w_(&window), connection_(connection), link_(link) {
    setObjectName(QStringLiteral("ControlBindings"));
    const WritePlan* plan = writePlan(window.profile().id);
    if (!plan) return;
    writer_ = std::make_unique<SettingsWriter>(link, readback, record, *this, *this, *plan);
    bindings_ = controlBindings(*plan, window.controlNames());
    for (const WriteStep& step : plan->steps)
        if (step.writeRule() == WriteRule::LogicState) podBoxes_ = QStringList{step.controlName()} + step.controlList();
    for (const ControlBinding& b : bindings_) connectControl(b);
    bars_ = singleValueBars(*plan, window.controlNames());
    for (const SingleValueBar& b : bars_) connectBar(b);

    // The number boxes take the locale's separator for both keys; the
    // volts-per-division and offset boxes keep the key as typed (where the
    // model says so).
    for (const ControlBinding& b : bindings_) {
        if (b.event != ControlEvent::Enter || b.control.startsWith(QLatin1String("txtMathExpr"))) continue;
        const QString& key = b.field->key;
        const bool voltsPerDivision = key.startsWith(QLatin1String(":CHAN")) && key.endsWith(QLatin1String(":SCAL"));
        const bool offset = key.startsWith(QLatin1String(":CHAN")) && key.endsWith(QLatin1String(":OFFS"));
        if (offset || (voltsPerDivision && !plan->voltBoxesTakeSeparator)) continue;
        if (QWidget* box = window.control(b.control)) {
            box->installEventFilter(this);
            separatorBoxes_ << b.control;
        }
    }
    if (plan->channelFrameClickWrites) {
        channelFrame_ = window.control(QStringLiteral("frmChAB"));
        if (channelFrame_) channelFrame_->installEventFilter(this);
    }
}

bool ControlBindings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && watched == channelFrame_) {
        controlChanged();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* option = qobject_cast<QWidget*>(watched);
        if (option && releaseOptions_.contains(option) && option->isEnabled() &&
            option->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            // The toolkit selects the option in its own release handler: the
            // write follows once that has run.
            QTimer::singleShot(0, this, [this] { controlChanged(); });
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (box && (key->text() == QLatin1String(".") || key->text() == QLatin1String(","))) {
            const QString sep = formatDecimalSeparator();
            if (key->text() != sep) {
                box->insert(sep);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void ControlBindings::connectBar(const SingleValueBar& b) {
    auto* bar = w_->control<QScrollBar>(b.bar);
    if (!bar) return;
    // Change: every new value, set by the user or by code; a dragged thumb
    // changes the value once, when it is released.
    bar->setTracking(false);
    const size_t index = size_t(&b - bars_.data());
    // The user's step, page, drag or wheel raises the action before the
    // value changes (the bar still holds the value it had); code that sets
    // the bar raises none.
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar] {
        userMovesBar_ = true;
        barBefore_ = bar->value();
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, index] { barChanged(index); });
    // Scroll: the position's text box follows a dragged thumb in any state.
    if (auto* box = w_->control<QLineEdit>(b.textBox))
        connect(bar, &QScrollBar::sliderMoved, box,
                [box](int v) { box->setText(formatNumber(v / 1000.0, QStringLiteral("#0.00"))); });
}

bool ControlBindings::barMayChange() const {
    if (!w_ || w_->closing() || w_->boViewOnly || w_->boSendingSettings) return false;
    return !(writer_ && writer_->running());
}

bool ControlBindings::barMaySend() const { return barMayChange() && !g().boCommBusy; }

bool ControlBindings::refusedWhileBusy(std::optional<size_t> movedBar) {
    if (!g().boCommBusy && !link_.actionRunning()) return false;
    if (movedBar) {
        // The bar alone goes back to the value it had before the move.
        showBar(*movedBar, barBefore_, formatNumber(barBefore_ / 1000.0, QStringLiteral("#0.00")));
        return true;
    }
    // The controls go back to the settings the window holds, but for the
    // bars: each shows what its instrument has, read or sent since, and
    // stays where the user left it. A position typed into a bar's box goes
    // back to the bar's value.
    const QObject* refused = sender();
    std::vector<std::pair<int, QString>> shown;
    for (const SingleValueBar& b : bars_) {
        auto* bar = w_->control<QScrollBar>(b.bar);
        auto* box = w_->control<QLineEdit>(b.textBox);
        const int value = bar ? bar->value() : 0;
        const QString text = !box ? QString()
                             : box == refused ? formatNumber(value / 1000.0, QStringLiteral("#0.00"))
                                              : box->text();
        shown.emplace_back(value, text);
    }
    refreshControls();
    for (size_t i = 0; i < bars_.size(); ++i) showBar(i, shown[i].first, shown[i].second);
    return true;
}

void ControlBindings::showBar(size_t index, int value, const QString& text) {
    if (!w_ || index >= bars_.size()) return;
    // Set by the program, under the guard: the bar sends nothing.
    const QScopedValueRollback guard(w_->boSendingSettings, true);
    if (auto* bar = w_->control<QScrollBar>(bars_[index].bar)) bar->setValue(value);
    if (auto* box = w_->control<QLineEdit>(bars_[index].textBox)) box->setText(text);
}

void ControlBindings::barChanged(size_t index) {
    const bool byUser = std::exchange(userMovesBar_, false);
    if (!barMayChange()) return;
    // A bar the user moves while the program is busy sends nothing and goes
    // back.
    if (byUser && !barExchange_ && refusedWhileBusy(index)) return;
    if (!barMaySend()) return;
    const SingleValueBar& b = bars_[index];
    auto* bar = w_->control<QScrollBar>(b.bar);
    if (!bar) return;
    if (auto* box = w_->control<QLineEdit>(b.textBox))
        box->setText(formatNumber(bar->value() / 1000.0, QStringLiteral("#0.00")));
    // While a bar's exchange waits for the instrument, further steps (a key
    // held down) are not sent in the middle of it: the exchange sends the
    // value shown once its link is open, and a bar that has moved on after
    // that sends its newest value once the exchange has ended.
    if (barExchange_) {
        if (std::find(pendingBars_.begin(), pendingBars_.end(), index) == pendingBars_.end())
            pendingBars_.push_back(index);
        return;
    }
    // Another command of the window holds the link: the change is not sent.
    if (!link_.tryBeginAction()) return;
    PartWindow::ActionScope scope(*w_);
    barExchange_ = true;
    std::vector<std::pair<size_t, int>> sent;  // each bar's value as it went out
    if (std::optional<int> v = sendBar(b)) sent.emplace_back(index, *v);
    while (!pendingBars_.empty() && barMaySend()) {
        const size_t next = pendingBars_.front();
        pendingBars_.erase(pendingBars_.begin());
        auto* nextBar = w_->control<QScrollBar>(bars_[next].bar);
        const auto last = std::find_if(sent.rbegin(), sent.rend(), [next](const auto& s) { return s.first == next; });
        if (!nextBar || (last != sent.rend() && last->second == nextBar->value())) continue;
        if (std::optional<int> v = sendBar(bars_[next])) sent.emplace_back(next, *v);
    }
    pendingBars_.clear();
    barExchange_ = false;
    link_.endAction();
}

std::optional<int> ControlBindings::sendBar(const SingleValueBar& b) {
    if (!link_.fnc_Communication_open()) return std::nullopt;
    auto* bar = w_ ? w_->control<QScrollBar>(b.bar) : nullptr;
    if (!bar) return std::nullopt;
    const int value = bar->value();
    try {
        if (b.holdOff) {
            link_.fnc_SendTxt(b.header + (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) +
                              QString::number(std::abs(value)));
        } else if (auto* box = w_ ? w_->control<QLineEdit>(b.textBox) : nullptr) {
            // The value sent is the one the box shows, read back by the
            // program's locale.
            const QString t = box->text().trimmed();
            bool ok = false;
            double v = formatLocale().toDouble(t, &ok);
            if (!ok) v = QLocale::c().toDouble(t, &ok);
            if (ok) link_.fnc_SendTxt(b.header + QLatin1Char(' ') + Connection::fncValueText(v));
        } else {
            link_.fnc_SendTxt(b.header + QLatin1Char(' ') + QString::number(value));
        }
    } catch (...) {
        // An error in a step does not stop the handler: it closes all the same.
    }
    try {
        link_.fnc_Communication_close();
    } catch (...) {
    }
    return value;
}

ControlBindings::~ControlBindings() = default;

void ControlBindings::connectControl(const ControlBinding& b) {
    QWidget* c = w_->control(b.control);
    switch (b.event) {
    case ControlEvent::Picked:
        if (auto* cb = qobject_cast<QComboBox*>(c)) connect(cb, &QComboBox::activated, this, [this] { controlChanged(); });
        break;
    case ControlEvent::Clicked:
        if (auto* bt = qobject_cast<QAbstractButton*>(c))
            connect(bt, &QAbstractButton::clicked, this, [this] { controlChanged(); });
        break;
    case ControlEvent::Enter:
        if (auto* t = qobject_cast<QLineEdit*>(c)) connect(t, &QLineEdit::returnPressed, this, [this] { controlChanged(); });
        break;
    case ControlEvent::TriggerType:
        if (auto* bt = qobject_cast<QAbstractButton*>(c)) {
            const int index = b.control.section(QLatin1Char('('), 1).chopped(1).toInt();
            connect(bt, &QAbstractButton::clicked, this, [this, index] { switchTriggerControls(index); });
        }
        break;
    case ControlEvent::Released:
        // Any mouse button released over the option; the selection a left
        // click makes is in place by then.
        if (c) {
            c->installEventFilter(this);
            releaseOptions_ << c;
        }
        break;
    case ControlEvent::CoupledPod:
        if (auto* box = qobject_cast<QCheckBox*>(c)) {
            // Both logic-channel boxes show the pod's one state.
            connect(box, &QCheckBox::clicked, this, [this, name = b.control](bool on) {
                for (const QString& other : podBoxes_)
                    if (other != name)
                        if (auto* o = w_->control<QCheckBox>(other)) o->setChecked(on);
                controlChanged();
            });
        }
        break;
    }
}

void ControlBindings::switchTriggerControls(int index) {
    if (!w_ || (index != 0 && index != 1)) return;
    static const char* const edge[] = {"cbTriggerSource", "cbTriggerSlope", "cbTriggerCoupling"};
    static const char* const video[] = {"cbTriggerVideoSource", "cbTriggerVideoField", "cbTriggerVideoStandard",
                                        "cbTriggerVideoPolarity", "txtTriggerVideoLine"};
    auto setAll = [this](const auto& names, bool enabled) {
        for (const char* n : names)
            if (QWidget* c = w_->control(QString::fromLatin1(n))) c->setEnabled(enabled);
    };
    if (index == 0) {
        setAll(edge, true);
        setAll(video, false);
    } else {
        setAll(video, true);
        setAll(edge, false);
    }
}

void ControlBindings::controlChanged() {
    if (!w_ || !writer_ || w_->closing()) return;
    // No write while one runs (its close included): the change is not sent,
    // and the write's own refresh shows the instrument's state again.
    if (writer_->running() || w_->boSendingSettings) return;
    // Nor while an instrument action holds the link or the program is busy
    // with one (another window's auto-read): the change is not sent, and the
    // controls go back to the settings the window holds, so that none shows
    // a value the instrument does not have.
    if (refusedWhileBusy()) return;
    PartWindow::ActionScope scope(*w_);
    writer_->fnc_SendSettings();
    instrumentInfo();  // the window keeps the latest identification reply
}

void ControlBindings::setCommandButtonsEnabled(bool enabled) {
    if (w_) w_->setInstrumentCommandsEnabled(enabled);
}

void ControlBindings::Command7_Click() {
    if (!w_ || !writer_ || w_->closing()) return;
    PartWindow& w = *w_;
    PartWindow::ActionScope scope(w);
    if (!link_.tryBeginAction()) return;
    const bool wasBusy = g().boCommBusy;
    g().boCommBusy = true;
    setCommandButtonsEnabled(false);
    writer_->fnc_SendSettings();
    instrumentInfo();
    w.endLinkCommand(link_);
    g().boCommBusy = wasBusy;
}

std::optional<QString> ControlBindings::text(const QString& control) const {
    QWidget* c = w_ ? w_->control(control) : nullptr;
    if (auto* cb = qobject_cast<QComboBox*>(c)) {
        if (cb->currentIndex() < 0) return std::nullopt;
        return cb->currentText();
    }
    if (auto* t = qobject_cast<QLineEdit*>(c)) return t->text();
    if (auto* sb = qobject_cast<QScrollBar*>(c)) return QString::number(sb->value());
    return std::nullopt;
}

std::optional<bool> ControlBindings::checked(const QString& control) const {
    if (auto* box = w_ ? w_->control<QCheckBox>(control) : nullptr) return box->isChecked();
    return std::nullopt;
}

std::optional<int> ControlBindings::option(const QString& group) const {
    if (!w_) return std::nullopt;
    for (int i = 0; i < kMaxOptionMembers; ++i)
        if (auto* o = w_->control<QRadioButton>(arrayMember(group, i)); o && o->isChecked()) return i;
    return std::nullopt;
}

bool& ControlBindings::boSendingSettings() { return w_ ? w_->boSendingSettings : fallbackGuard_; }

void ControlBindings::setSettingsSent() {
    if (w_) w_->boSettingsSent = true;
}

void ControlBindings::clearOutOfRange() { connection_.boOutOfRange = false; }

void ControlBindings::refreshControls() {
    // subPaintSettings(Picture2, False): the overview and the controls from
    // the record. The bars it moves send nothing: the guard it holds covers them.
    if (w_) w_->overview().subPaintSettings();
}

QString ControlBindings::instrumentInfo() const {
    const QString& info = connection_.identity().sInstrumentInfo;
    if (w_ && !info.isEmpty()) w_->sInstrumentInfo = info;
    return w_ ? w_->sInstrumentInfo : info;
}

}  // namespace trevio
