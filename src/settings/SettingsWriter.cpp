#include "settings/SettingsWriter.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/ErrorTrap.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "link/Connection.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsReadback.h"
#include "settings/SettingsRecord.h"

namespace trevio {

namespace {

using W = WriteRule;
using R = SettingsRecord;

const QString kErrorList = QStringLiteral(":SYST:ELIST?");

[[noreturn]] void typeMismatch() { throw ProcError(13, QStringLiteral("Type mismatch")); }
[[noreturn]] void refused() { throw ProcError(5, QStringLiteral("Invalid procedure call or argument")); }

// A command never carries a line break, another control character or a
// second command (";") that a control's text brought in.
void checkCommand(const QString& command) {
    for (const QChar ch : command) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch == u';') refused();
    }
}

// The record's value of a row as a number, a text or a flag.
double recordNumber(const R& s, const FieldRef& f) {
    if (auto p = std::get_if<double R::*>(&f)) return s.**p;
    if (auto p = std::get_if<int16_t R::*>(&f)) return s.**p;
    if (auto p = std::get_if<int32_t R::*>(&f)) return s.**p;
    if (auto p = std::get_if<QString R::*>(&f)) return leadingNumber(s.**p);
    return 0;
}
QString recordText(const R& s, const SettingsField& row) {
    const FieldRef& f = row.field;
    if (auto p = std::get_if<QString R::*>(&f)) return s.**p;
    if (auto p = std::get_if<int16_t R::*>(&f)) return QString::number(s.**p);
    if (auto p = std::get_if<int32_t R::*>(&f)) return QString::number(s.**p);
    if (auto p = std::get_if<double R::*>(&f)) return Connection::fncValueText(s.**p);
    if (auto p = std::get_if<bool R::*>(&f)) {
        // The logic trigger's condition reads back as a flag of "TRUE".
        return s.**p ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return QString();
}
bool recordFlag(const R& s, const FieldRef& f) {
    if (auto p = std::get_if<bool R::*>(&f)) return s.**p;
    return false;
}

// The number rule: the trimmed text read by the user's locale (a text in the
// program's own "." form is taken too); anything else is no number.
double numberOf(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    double v = formatLocale().toDouble(t, &ok);
    if (!ok) v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) typeMismatch();
    return v;
}

QString valueCommand(const QString& header, double value) {
    if (!std::isfinite(value)) typeMismatch();
    return header + QLatin1Char(' ') + Connection::fncValueText(value);
}

bool isLevel(const QString& s) {
    return s == QLatin1String("H") || s == QLatin1String("L") || s == QLatin1String("X");
}

// The level of a logic-pattern box: its trimmed text, or when it has no
// choice the record's character at that place of the pattern ("X" when the
// record holds none).
QString levelOf(const SettingsControls& c, const QString& box, const R& s, int place) {
    if (const auto t = c.text(box)) {
        checkCommand(*t);
        const QString level = t->trimmed();
        if (!isLevel(level)) refused();
        return level;
    }
    const QString pattern = s.sTrigger_A_Logic_Source.trimmed().toUpper();
    const QString level = pattern.size() == 6 ? pattern.mid(1 + place, 1) : QString();
    return isLevel(level) ? level : QStringLiteral("X");
}

void trapEntry(ModelId model, const QString& context, const std::pair<int, QString>& failure) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_SendSettings"),
                                         trevio::model(model).errorName(QStringLiteral("fnc_SendSettings")), context);
    logTrappedError(site, failure.first, failure.second);
}

// Holds a flag set for a scope.
class Running {
public:
    explicit Running(bool& flag) : f_(flag) { f_ = true; }
    ~Running() { f_ = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    bool& f_;
};

}  // namespace

SettingsWriter::SettingsWriter(SettingsLink& link, SettingsReadback& readback, SettingsRecord& record,
                               const SettingsControls& controls, SettingsWriteWindow& window, const WritePlan& plan)
    : link_(link), readback_(readback), s_(record), controls_(controls), window_(window), plan_(plan) {}

void SettingsWriter::appendCommands(const WriteStep& step, std::vector<QString>& out) const {
    const SettingsField& row = *step.field;
    const QString& control = step.controlName();
    // A control's text is checked as the user left it, before any blanks
    // at its ends are dropped.
    auto text = [&]() -> std::optional<QString> {
        auto t = controls_.text(control);
        if (t) checkCommand(*t);
        return t;
    };
    const WriteRule rule = step.writeRule();
    const QStringList& more = step.controlList();
    auto tick = [&]() -> bool {
        if (const auto c = controls_.checked(control)) return *c;
        const bool flag = recordFlag(s_, row.field);
        return rule == W::SwitchReversed ? !flag : flag;
    };
    auto number = [&](auto convert) {
        const auto t = text();
        out.push_back(valueCommand(row.header, t ? convert(*t) : recordNumber(s_, row.field)));
    };

    // A setting the program has not read (a number, a token, a text) goes
    // out only as the user gave it: while its control shows no value (an
    // empty box, a list without a choice) the row sends nothing, and the
    // logic pattern none while one of its level boxes has no choice. The
    // other rows go as ever.
    if (isUnread(s_, row.field)) {
        auto showsNone = [&](const QString& c) {
            const auto t = controls_.text(c);
            return !t || t->trimmed().isEmpty();
        };
        switch (rule) {
        case W::Token:
        case W::VideoField:
        case W::MathExpression:
        case W::Time:
        case W::Volt:
        case W::Number:
        case W::Reciprocal:
        case W::HoldOff:
            if (showsNone(control)) return;
            break;
        case W::LogicPattern:
        case W::LevelPattern:
            if (std::any_of(more.begin(), more.end(), showsNone)) return;
            break;
        default:
            break;
        }
    }

    switch (rule) {
    case W::Token:
    case W::MathExpression: {
        const QString value = text() ? text()->trimmed() : recordText(s_, row).trimmed();
        if (rule == W::MathExpression && value.count(u'"') % 2 != 0) refused();
        out.push_back(row.header + value);
        break;
    }
    case W::VideoField: {
        const QString value = text() ? text()->trimmed() : recordText(s_, row).trimmed();
        out.push_back(value == QLatin1String("ALL LINES") ? row.header + QStringLiteral("ALLL") : row.header + value);
        break;
    }
    case W::Switch:
    case W::SwitchReversed:
        out.push_back(tick() ? row.header : row.offCommand);
        break;
    case W::LogicState: {
        bool any = false;
        for (const QString& c : QStringList{control} + more) {
            if (const auto v = controls_.checked(c)) any = any || *v;
            else any = any || recordFlag(s_, row.field);
        }
        out.push_back(any ? row.header : row.offCommand);
        break;
    }
    case W::Time:
        number([](const QString& t) { return fncTimeTextToDouble(t); });
        break;
    case W::Volt:
        number([](const QString& t) { return fncVoltTextToDouble(t); });
        break;
    case W::Number:
        number([](const QString& t) { return numberOf(t); });
        break;
    case W::Reciprocal: {
        const auto t = text();
        if (!t) {
            out.push_back(valueCommand(row.header, recordNumber(s_, row.field)));
            break;
        }
        const double factor = leadingNumber(t->trimmed());
        if (factor == 0) throw ProcError(11, QStringLiteral("Division by zero"));
        out.push_back(valueCommand(row.header, 1.0 / factor));
        break;
    }
    case W::Mode: {
        std::optional<int> o = controls_.option(control);
        if (!o) o = s_.boCombotestOn ? 2 : (plan_.fftOption >= 0 && s_.boFFTOn) ? plan_.fftOption : s_.boDigitalMode ? 0 : 1;
        if (plan_.fftOption >= 0 && *o == plan_.fftOption) break;  // FFT mode: no mode command
        out.push_back(row.header + (*o == 2 ? QStringLiteral("CT") : *o == 0 ? QStringLiteral("DSO") : QStringLiteral("AO")));
        break;
    }
    case W::TriggerType: {
        std::optional<int> o = controls_.option(control);
        if (!o) o = s_.boTrigger_A_Edge_On ? 0 : s_.boTrigger_A_Video_On ? 1 : plan_.noLogicTrigger ? 0 : 2;
        out.push_back(row.header + (*o == 0 ? QStringLiteral("EDGE") : *o == 1 ? QStringLiteral("VID") : QStringLiteral("LOG")));
        break;
    }
    case W::EdgeFilter: {
        std::optional<int> o = controls_.option(control);
        if (!o) o = s_.boTrigger_A_Edge_Filter_LPass ? 1 : s_.boTrigger_A_Edge_Filter_NReject ? 2 : 0;
        if (*o < 0 || *o > 2) break;
        out.push_back(row.header + (*o == 1 ? QStringLiteral("LPAS ON") : QStringLiteral("LPAS OFF")));
        out.push_back(row.header + (*o == 2 ? QStringLiteral("NREJ ON") : QStringLiteral("NREJ OFF")));
        break;
    }
    case W::LogicPattern: {
        std::optional<int> o = controls_.option(control);
        if (!o) o = s_.sTrigger_A_Logic_Source.trimmed().mid(1, 1).toUpper() == QLatin1String("X") ? 1 : 0;
        // The level box of the analog channels fills the place of the chosen
        // channel; the other analog place is "X".
        const QString analog = levelOf(controls_, more.value(0), s_, *o == 0 ? 0 : 1);
        QString pattern = *o == 0 ? analog + QStringLiteral("X") : QStringLiteral("X") + analog;
        pattern += levelOf(controls_, more.value(1), s_, 2);
        pattern += levelOf(controls_, more.value(2), s_, 3);
        out.push_back(row.header + QLatin1Char('"') + pattern + QLatin1Char('"'));
        break;
    }
    case W::LevelPattern: {
        QString pattern;
        for (int i = 0; i < more.size(); ++i) pattern += levelOf(controls_, more[i], s_, i);
        out.push_back(row.header + QLatin1Char('"') + pattern + QLatin1Char('"'));
        break;
    }
    case W::HoldOff: {
        const auto t = text();
        const long v = t ? std::lround(numberOf(*t)) : std::lround(recordNumber(s_, row.field));
        out.push_back(row.header + (v < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(std::labs(v)));
        break;
    }
    case W::Impedance: {
        std::optional<int> o = controls_.option(control);
        if (!o) o = recordFlag(s_, row.field) ? 0 : 1;
        out.push_back(row.header + (*o == 0 ? QStringLiteral("50") : QStringLiteral("1000000")));
        break;
    }
    }
}

std::vector<QString> SettingsWriter::buildCommands() const {
    std::vector<QString> out;
    for (const WriteStep& step : plan_.steps) appendCommands(step, out);
    for (const QString& c : out) checkCommand(c);
    return out;
}

void SettingsWriter::failureSteps(bool refresh) {
    // Errors on the way out are not reported again. The close reads the
    // instrument's error list, so the refresh after it shows its report.
    subBusyOff();
    try {
        link_.fnc_Communication_close();
    } catch (...) {
    }
    try {
        if (refresh) window_.refreshControls();
    } catch (...) {
    }
    window_.boSendingSettings() = false;
}

bool SettingsWriter::fnc_SendSettings() {
    bool& guard = window_.boSendingSettings();
    if (running_ || guard) return false;
    Running running(running_);
    subBusyOn();
    guard = true;

    std::vector<QString> commands;
    std::pair<int, QString> failure;
    bool trapped = false;
    try {
        commands = buildCommands();
    } catch (const std::exception& e) {
        failure = describeException(e);
        trapped = true;
    }
    // The error road of a trapped failure: the failure steps, then its entry.
    auto trappedRoad = [&] {
        failureSteps(true);
        trapEntry(plan_.model, window_.instrumentInfo(), failure);
        return false;
    };
    if (trapped) return trappedRoad();  // before anything went out

    bool result = false;
    bool opened = false;
    bool sendFailed = false;
    try {
        if (link_.fnc_Communication_open()) {
            opened = true;
            result = true;
            window_.clearOutOfRange();
            window_.setSettingsSent();
            if (plan_.ownErrorList) link_.fnc_Sendcmd(kErrorList);
            // The main time base is the active one once the mode is sent (or
            // left alone in FFT mode).
            const bool modeCommand = !commands.empty() && !plan_.steps.empty() &&
                                     plan_.steps.front().writeRule() == W::Mode &&
                                     commands.front().startsWith(plan_.steps.front().field->header);
            if (!modeCommand) s_.boTimebaseAOn = true;
            for (std::size_t i = 0; i < commands.size(); ++i) {
                if (!link_.fnc_SendTxt(commands[i])) {
                    sendFailed = true;
                    break;
                }
                if (i == 0 && modeCommand) s_.boTimebaseAOn = true;
            }
        }
    } catch (const std::exception& e) {
        failure = describeException(e);
        trapped = true;
    }
    if (trapped) return trappedRoad();
    if (sendFailed) {
        failureSteps(true);
        return false;
    }

    // A link that did not open has told why itself; a readback would only
    // try the same open again and tell it a second time.
    if (!opened) {
        try {
            link_.fnc_Communication_close();
        } catch (...) {
        }
        subBusyOff();
        guard = false;
        return false;
    }

    // Normal road: readback, close, refresh. The close reads the
    // instrument's error list: the refresh after it shows the out-of-range
    // report and marks the refused values of this very write.
    try {
        const bool readBack = readback_.fnc_ReadSettings();
        const bool closed = link_.fnc_Communication_close();
        result = result && closed;
        if (readBack) window_.refreshControls();
    } catch (const std::exception& e) {
        failure = describeException(e);
        trapped = true;
    }
    if (trapped) return trappedRoad();
    subBusyOff();
    guard = false;
    return result;
}

}  // namespace trevio
