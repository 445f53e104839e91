#include "window/ControlBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>

#include "core/Global.h"
#include "link/Connection.h"
#include "settings/SettingsLink.h"
#include "window/InstrumentWindow.h"
#include "window/WindowParts.h"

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

QString member(const QString& group, int i) { return group + QLatin1Char('(') + QString::number(i) + QLatin1Char(')'); }

constexpr int kMaxOptions = 8;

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
            const ControlEvent e = rule == WriteRule::TriggerType && plan.triggerTypeSwitchesControls
                                       ? ControlEvent::TriggerType
                                       : ControlEvent::Clicked;
            for (int i = 0; i < kMaxOptions; ++i) add(member(step.controlName(), i), f, e);
        } else if (!step.controlName().isEmpty()) {
            add(step.controlName(), f, eventOf(step.controlName()));
        }
        for (const QString& c : step.controlList()) add(c, f, eventOf(c));
    }
    return out;
}

ControlBindings::ControlBindings(InstrumentWindow& window, Connection& connection, SettingsLink& link,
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
    // No write while one runs (its close included), while an instrument
    // action holds the link or the program is busy with one: the change is
    // not sent, and the next refresh shows the instrument's state again.
    if (writer_->running() || w_->boSendingSettings || g().boCommBusy || link_.actionRunning()) return;
    InstrumentWindow::ActionScope scope(*w_);
    writer_->fnc_SendSettings();
    instrumentInfo();  // the window keeps the latest identification reply
}

void ControlBindings::setCommandButtonsEnabled(bool enabled) {
    if (!w_) return;
    for (const char* n : {"Command6", "Command7", "cbAutoSet"})
        if (QWidget* b = w_->control(QString::fromLatin1(n))) b->setEnabled(enabled);
}

void ControlBindings::Command7_Click() {
    if (!w_ || !writer_ || w_->closing()) return;
    InstrumentWindow& w = *w_;
    InstrumentWindow::ActionScope scope(w);
    if (!link_.tryBeginAction()) return;
    const bool wasBusy = g().boCommBusy;
    g().boCommBusy = true;
    setCommandButtonsEnabled(false);
    writer_->fnc_SendSettings();
    instrumentInfo();
    if (!w.closing()) {
        try {
            link_.fnc_Communication_close();
        } catch (...) {
        }
        setCommandButtonsEnabled(true);
        link_.endAction();
    }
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
    for (int i = 0; i < kMaxOptions; ++i)
        if (auto* o = w_->control<QRadioButton>(member(group, i)); o && o->isChecked()) return i;
    return std::nullopt;
}

bool& ControlBindings::boSendingSettings() { return w_ ? w_->boSendingSettings : fallbackGuard_; }

void ControlBindings::setSettingsSent() {
    if (w_) w_->boSettingsSent = true;
}

void ControlBindings::clearOutOfRange() { connection_.boOutOfRange = false; }

void ControlBindings::refreshControls() {
    // The refresh of the controls from the record is the settings overview's
    // subPaintSettings; until that part is built the controls keep what they
    // show and only the record holds the read-back state.
    if (WindowOverview* overview = w_ ? w_->parts().overview() : nullptr) overview->subPaintSettings();
}

QString ControlBindings::instrumentInfo() const {
    const QString& info = connection_.identity().sInstrumentInfo;
    if (w_ && !info.isEmpty()) w_->sInstrumentInfo = info;
    return w_ ? w_->sInstrumentInfo : info;
}

}  // namespace trevio
