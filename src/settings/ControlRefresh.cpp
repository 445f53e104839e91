/*
 * Turns a plan of steps into calls on a window's controls, with the settings record as the source
 * of the values. Each step passes through Refresh::run, which first handles a field without a read
 * value and otherwise picks the operation's branch. The helpers number, flag and token take a
 * field reference of varying type out of the record, while list and bar write the result and note
 * what a control cannot show. Such faults gather in one vector across the steps and go back to the
 * caller, so one unsuitable value does not stop the rest. Marking needs the old text of a box, so
 * it comes before the new text is written.
 */
#include "settings/ControlRefresh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ValueText.h"

namespace trevio {

namespace {

using Op = RefreshOp;

// The reference holds a pointer to a member of one of several types; get_if finds which one, and
// the value widens to double. A true bool counts as -1, not 1. A text field, or any other type not
// tried here, gives 0.
double number(const SettingsRecord& r, const FieldRef& f) {
    if (auto p = std::get_if<double SettingsRecord::*>(&f)) return r.**p;
    if (auto p = std::get_if<int16_t SettingsRecord::*>(&f)) return r.**p;
    if (auto p = std::get_if<int32_t SettingsRecord::*>(&f)) return r.**p;
    if (auto p = std::get_if<bool SettingsRecord::*>(&f)) return r.**p ? -1 : 0;
    return 0;
}
// A bool is read directly; a numeric field counts as set when it is not 0. A text field gives
// false, since number returns 0 for it.
bool flag(const SettingsRecord& r, const FieldRef& f) {
    if (auto p = std::get_if<bool SettingsRecord::*>(&f)) return r.**p;
    return number(r, f) != 0;
}
// Blanks around the stored text are cut so that it can match a list entry. A field that is not
// text gives an empty string.
QString token(const SettingsRecord& r, const FieldRef& f) {
    if (auto p = std::get_if<QString SettingsRecord::*>(&f)) return (r.**p).trimmed();
    return QString();
}

// A plain number in a box (a position in divisions): the pattern's decimals,
// then as many further ones as the value has (thirteen at most). The write
// sends the box's number, so a value the instrument gave goes back to it as
// it came, however small.
QString numberText(double value, const QString& pattern) {
    return formatNumber(value, pattern + QString(13, QLatin1Char('#')));
}

// Built on the first call and shared from then on, so callers get a reference to the same list.
const QStringList& hlx() {
    static const QStringList l = {QStringLiteral("H"), QStringLiteral("L"), QStringLiteral("X")};
    return l;
}

// Maps the plan's list name to the entries its table offers. None gives an empty list, as does a
// value outside the enumeration, which falls through to the last return. Lists that need the mode
// or a conversion have operations of their own in run.
QStringList tokens(const ScopeModeTables& t, RefreshList list) {
    switch (list) {
    case RefreshList::None: return {};
    case RefreshList::Coupling: return t.CouplingList.offered();
    case RefreshList::LogicSize: return t.LogicSizeList.offered();
    case RefreshList::LogicThreshold: return t.LogicThresholdList.offered();
    case RefreshList::ZoomState: return t.ZoomStateList.offered();
    case RefreshList::TriggerMode: return t.TriggerModeList.offered();
    case RefreshList::TriggerSlope: return t.TriggerSlopeList.offered();
    case RefreshList::TriggerBSlope: return t.TriggerBSlopeList.offered();
    case RefreshList::TriggerCoupling: return t.TriggerCouplingList.offered();
    case RefreshList::VideoSource: return t.VideoSourceList.offered();
    case RefreshList::VideoStandard: return t.VideoStandardList.offered();
    case RefreshList::VideoPolarity: return t.VideoPolarityList.offered();
    case RefreshList::LogicFunction: return t.LogicFunctionList.offered();
    case RefreshList::DisplayStyle: return t.DisplayStyleList.offered();
    case RefreshList::AcquireType: return t.AcquireTypeList.offered();
    }
    return {};
}

// Lives for one refresh and keeps references only, so the record, tables, context and target must
// outlast it.
class Refresh {
public:
    Refresh(SettingsRecord& r, const ScopeModeTables& t, const RefreshContext& c, SettingsControlTarget& w)
        : r_(r), t_(t), c_(c), w_(w) {}

    void run(const RefreshStep& s);
    std::vector<RefreshFault> faults;

private:
    bool digital() const { return r_.boDigitalMode; }
    void fault(const QString& control, const QString& value, int n, const QString& text) {
        faults.push_back({control, value, {n, text}});
    }
    // Fills a list and selects the value's entry; a value no entry carries
    // leaves the list with none selected.
    void list(const QString& control, const QStringList& entries, const QString& value) {
        // A window without this control is no fault: the step is passed over.
        if (!w_.has(control)) return;
        w_.fillList(control, entries);
        if (!w_.selectEntry(control, value))
            fault(control, value, 383, QStringLiteral("The list has no entry '%1'").arg(value));
    }
    // Sets a bar to a value the caller has already rounded. With a range of 0 .. 100, a value of
    // 120 is reported and the bar goes to 100.
    void bar(const QString& control, double value) {
        if (!w_.has(control)) return;
        const auto [lo, hi] = w_.barRange(control);
        int v = 0;
        // The range is tested on the double, before the cast: converting a value that does not fit
        // an int is undefined. Infinities and NaN take this branch too.
        if (!std::isfinite(value) || value < lo || value > hi) {
            fault(control, QString::number(value, 'g', 15), 380,
                  QStringLiteral("Invalid property value: %1 lies outside %2 .. %3")
                      .arg(QString::number(value, 'g', 15)).arg(lo).arg(hi));
            // NaN compares false with everything, so without its own test it would end at the
            // upper limit; it goes to the lower one.
            v = std::isnan(value) ? lo : (value < lo ? lo : hi);
        } else {
            v = static_cast<int>(value);
        }
        w_.setBarValue(control, v);
    }
    void enable(const QStringList& controls, bool on) {
        for (const QString& c : controls) w_.setEnabled(c, on);
    }
    // A mark needs both a reported out-of-range value and a difference. In a refresh without such
    // a report, this call clears the mark.
    void mark(const QString& control, bool differs) { w_.setMarked(control, c_.boOutOfRange && differs); }

    SettingsRecord& r_;
    const ScopeModeTables& t_;
    const RefreshContext& c_;
    SettingsControlTarget& w_;
};

// Carries out one step. Two switches follow each other: the first ends the step for unread fields,
// the second does the regular work.
void Refresh::run(const RefreshStep& s) {
    // A setting that holds no value read shows none: an empty box, a list
    // without a choice, a bar left where it is; nothing is computed from it.
    if (isUnread(r_, s.field)) {
        // Operations without a case here leave this switch and go on to the regular one below.
        switch (s.op) {
        case Op::TokenList:
            // The list is filled directly, not through list(), so that the missing choice is not
            // reported as a fault.
            if (w_.has(s.control)) w_.fillList(s.control, tokens(t_, s.list));
            return;
        case Op::TriggerSourceList:
            if (w_.has(s.control)) w_.fillList(s.control, t_.TriggerSourceList.offered(digital()));
            return;
        case Op::VideoFieldList:
            if (w_.has(s.control)) w_.fillList(s.control, t_.VideoFieldList.offered());
            return;
        case Op::MarkExpression:
            mark(s.control, false);
            w_.setText(s.control, QString());
            return;
        case Op::LogicPattern:
            for (const QString& c : s.controls)
                if (w_.has(c)) w_.fillList(c, hlx());
            return;
        case Op::PositionBar:
            // control2 is the text box beside the bar; the bar itself, in control, is not touched.
            w_.setText(s.control2, QString());
            return;
        case Op::MarkVolt:
        case Op::MarkTime:
        case Op::TimeText:
        case Op::MarkLine:
        case Op::PatternText:
            mark(s.control, false);
            w_.setText(s.control, QString());
            return;
        case Op::ProbeList:
            if (w_.has(s.control)) w_.fillList(s.control, t_.ProbeFactors.offered());
            return;
        case Op::TimeDivList: {
            QStringList entries;
            // Variant 1 asks for the digital steps whatever the mode; otherwise the record's mode
            // decides.
            for (double step : t_.TimeDivSteps.offered(s.variant == 1 || digital())) entries << fncTimeToText(step);
            if (w_.has(s.control)) w_.fillList(s.control, entries);
            return;
        }
        case Op::AverageList:
            if (w_.has(s.control)) w_.fillList(s.control, t_.averageItems());
            return;
        case Op::IntensityBar:
        case Op::HoldOffBar:
            return;
        default:
            break;
        }
    }
    switch (s.op) {
    case Op::OutOfRangeImage:
        w_.setVisible(s.control, c_.boOutOfRange);
        break;
    case Op::Tabs:
        for (SettingsTab tab : {SettingsTab::Channels, SettingsTab::Logic, SettingsTab::Timebase})
            w_.setTabVisible(tab, !c_.boViewOnly);
        // The notes tab stays visible in a view-only window, unlike the three tabs above.
        w_.setTabVisible(SettingsTab::Notes, true);
        break;
    case Op::ShowFrames:
        for (const QString& f : s.controls) w_.setVisible(f, true);
        break;
    case Op::AutoRefreshPeriod:
        // The record is corrected before the text is built, so box and record agree. With a
        // minimum of 5, a stored 2 becomes 5 and the box shows " 5", the blank standing where a
        // minus sign would.
        if (r_.lAutoRefreshTime < c_.bMinAutoRefreshTime) r_.lAutoRefreshTime = c_.bMinAutoRefreshTime;
        w_.setText(s.control, (r_.lAutoRefreshTime >= 0 ? QStringLiteral(" ") : QString()) +
                                  QString::number(r_.lAutoRefreshTime));
        break;
    case Op::ScopeMode: {
        const QString analog = QStringLiteral("lbAnalogMode"), tester = QStringLiteral("lbCTMode");
        // The order of the tests is the precedence: component tester, then FFT (only for variant
        // 1), then digital, then analog. A record with both boCombotestOn and boDigitalMode set
        // therefore selects option 2, not 0.
        if (r_.boCombotestOn) {
            w_.setOption(s.control, 2);
            w_.setVisible(analog, false);
            w_.setText(tester, c_.testerCaption);
            w_.setVisible(tester, true);
        } else if (s.variant == 1 && r_.boFFTOn) {
            w_.setOption(s.control, 3);
            w_.setVisible(analog, false);
            w_.setText(tester, c_.fftCaption);
            w_.setVisible(tester, true);
        } else if (r_.boDigitalMode) {
            w_.setOption(s.control, 0);
            w_.setVisible(analog, false);
            w_.setVisible(tester, false);
        } else {
            w_.setOption(s.control, 1);
            w_.setVisible(analog, true);
            w_.setVisible(tester, false);
        }
        break;
    }
    case Op::PositionBar: {
        const double v = number(r_, s.field);
        // The bar counts thousandths of a division and floor rounds towards minus infinity:
        // -1.2345 gives -1235. The text below comes from the unrounded value, so it still shows
        // the record's position when the bar had to stop at its end.
        bar(s.control, std::floor(v * 1000));
        w_.setText(s.control2, numberText(v, QStringLiteral("#0.00")));
        break;
    }
    case Op::MarkVolt: {
        const double v = number(r_, s.field);
        // The comparison must come before setText, which overwrites the text it reads. It is an
        // exact comparison of doubles, so a box text rounded for display can differ from the
        // record's value.
        mark(s.control, fncVoltTextToDouble(w_.text(s.control)) != v);
        w_.setText(s.control, fncVoltToText(v));
        break;
    }
    case Op::MarkTime: {
        const double v = number(r_, s.field);
        // As with voltages, the old text is compared before it is replaced.
        mark(s.control, fncTimeTextToDouble(w_.text(s.control)) != v);
        w_.setText(s.control, fncTimeToText(v));
        break;
    }
    case Op::TimeText:
        w_.setText(s.control, fncTimeToText(number(r_, s.field)));
        break;
    case Op::MarkLine: {
        const double v = number(r_, s.field);
        // The box is parsed as a voltage text, but the new text is a whole number: the cast drops
        // any fraction, so 12.7 is shown as 12 while the comparison uses 12.7.
        mark(s.control, fncVoltTextToDouble(w_.text(s.control)) != v);
        w_.setText(s.control, QString::number(static_cast<qint64>(v)));
        break;
    }
    case Op::MarkExpression: {
        const QString v = token(r_, s.field);
        mark(s.control, w_.text(s.control).trimmed() != v);
        w_.setText(s.control, v);
        break;
    }
    case Op::TokenList:
        list(s.control, tokens(t_, s.list), token(r_, s.field));
        break;
    case Op::ProbeList: {
        const double p = number(r_, s.field);
        const QStringList entries = t_.ProbeFactors.offered();
        // The list shows the reciprocal of the stored value, so 0 has no entry to look for. The
        // entries are still filled in and the fault is noted here, but only if the window has the
        // control.
        if (p == 0) {
            if (!w_.has(s.control)) break;
            w_.fillList(s.control, entries);
            fault(s.control, QStringLiteral("0"), 11, QStringLiteral("Division by zero: a probe value of 0"));
        } else {
            // A stored 0.1 looks for the entry "10". Fifteen significant digits hide the rounding
            // error a reciprocal may carry in its last bits.
            list(s.control, entries, QString::number(1 / p, 'g', 15));
        }
        break;
    }
    case Op::TimeDivList: {
        QStringList entries;
        for (double step : t_.TimeDivSteps.offered(s.variant == 1 || digital())) entries << fncTimeToText(step);
        list(s.control, entries, fncTimeToText(number(r_, s.field)));
        break;
    }
    case Op::TriggerSourceList:
        list(s.control, t_.TriggerSourceList.offered(digital()), token(r_, s.field));
        break;
    case Op::VideoFieldList: {
        const QString v = token(r_, s.field);
        // The record's token ALLL differs from the entry's wording and is translated before the
        // search; other tokens are looked up as they are.
        list(s.control, t_.VideoFieldList.offered(), v == QLatin1String("ALLL") ? QStringLiteral("ALL LINES") : v);
        break;
    }
    case Op::LogicWhenList:
        list(s.control, t_.LogicWhenList.offered(),
             flag(r_, s.field) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
    case Op::AverageList:
        // The cast to a whole number gives plain digits, so a count of 16 looks for "16".
        list(s.control, t_.averageItems(), QString::number(static_cast<qint64>(number(r_, s.field))));
        break;
    case Op::Tick:
        w_.setChecked(s.control, flag(r_, s.field) != (s.variant == 1));
        // Variant 1 inverts the tick: the box is checked when the field is off.
        break;
    case Op::MathOn:
        // Here variant is the index of the math trace, not a switch. The access is not
        // range-checked, so the plan must name an existing element of Math.
        w_.setChecked(s.control, r_.Math[static_cast<std::size_t>(s.variant)].boViewSignal);
        break;
    case Op::PatternText:
        w_.setText(s.control, numberText(number(r_, s.field), s.pattern).trimmed());
        break;
    case Op::IntensityBar:
        // Rounds down, so 2.7 sets the bar to 2.
        bar(s.control, std::floor(number(r_, s.field)));
        break;
    case Op::HoldOffBar:
        // Rounds to the nearest whole number, so 2.7 sets the bar to 3. In the default rounding
        // mode a half goes to the even neighbour: 2.5 gives 2.
        bar(s.control, std::nearbyint(number(r_, s.field)));
        break;
    case Op::EdgeFilter:
        // Low pass wins when both filter flags are set; option 0 stands for neither.
        w_.setOption(s.control, r_.boTrigger_A_Edge_Filter_LPass ? 1 : r_.boTrigger_A_Edge_Filter_NReject ? 2 : 0);
        break;
    case Op::Impedance:
        w_.setOption(s.control, flag(r_, s.field) ? 0 : 1);
        break;
    case Op::ChannelEnabling:
        // Three cases: a shown channel is ticked with its controls enabled; a hidden one that the
        // sum trace needs keeps its controls enabled but its box locked; any other hidden one is
        // unticked with its controls disabled.
        if (flag(r_, s.field)) {
            w_.setEnabled(s.control, true);
            w_.setChecked(s.control, true);
            enable(s.controls, true);
        } else if (r_.boViewSignal_ADD1) {
            // The sum trace needs the channel: its box is greyed with its tick.
            w_.setEnabled(s.control, false);
            enable(s.controls, true);
        } else {
            w_.setEnabled(s.control, true);
            w_.setChecked(s.control, false);
            enable(s.controls, false);
        }
        break;
    case Op::LogicEnabling: {
        const bool on = flag(r_, s.field);
        w_.setChecked(s.control, on);
        enable(s.controls, on);
        // The second group is disabled whether the logic channel is on or off.
        enable(s.controls2, false);
        break;
    }
    case Op::EnableByMode:
        // Variant 1 reverses the rule, enabling the controls outside digital mode.
        enable(s.controls, digital() != (s.variant == 1));
        break;
    case Op::ResetButton:
        w_.setEnabled(s.control, r_.sTrigger_A_Mode.trimmed().toUpper() == QLatin1String("SING"));
        break;
    case Op::EnableAverage:
        // Variant 0 enables the control whatever the acquisition type; other variants need AVER.
        w_.setEnabled(s.control, s.variant == 0 || r_.sAcquire_Type.trimmed() == QLatin1String("AVER"));
        break;
    case Op::LogicPattern: {
        const QString p = token(r_, s.field);
        // Positions count from 1. A pattern too short for position k gives an empty string instead
        // of reading past its end.
        auto letter = [&](int k) { return k <= p.size() ? p.mid(k - 1, 1) : QString(); };
        for (const QString& c : s.controls)
            if (w_.has(c)) w_.fillList(c, hlx());
        std::vector<QString> letters;
        // Without an option control, the boxes take the letters from position 2 on: four boxes
        // show positions 2 to 5.
        if (s.control.isEmpty()) {
            // One pattern box per trigger input.
            for (int k = 2; k < 2 + static_cast<int>(s.controls.size()); ++k) letters.push_back(letter(k));
        } else {
            // CH1 takes no part when its letter is X: the option names CH 2 and
            // the first box shows channel 2's letter.
            const bool ch2 = letter(2).trimmed().toUpper() == QLatin1String("X");
            w_.setOption(s.control, ch2 ? 1 : 0);
            // Pattern HXLHX has X at position 2, so option 1 is set and the boxes show L, H, X.
            // Pattern HLXHX sets option 0 and also shows L, H, X, the first box now taking
            // position 2.
            letters = {letter(ch2 ? 3 : 2), letter(4), letter(5)};
        }
        // Bounded by both lengths, since a plan may name fewer boxes than there are letters.
        for (std::size_t i = 0; i < letters.size() && i < static_cast<std::size_t>(s.controls.size()); ++i) {
            const QString& c = s.controls[static_cast<int>(i)];
            if (w_.has(c) && !w_.selectEntry(c, letters[i]))
                fault(c, letters[i], 383, QStringLiteral("The list has no entry '%1'").arg(letters[i]));
        }
        break;
    }
    case Op::TriggerType: {
        // Edge wins over video when both flags are set. Type 2 means only that neither is set, so
        // the plan's noType decides whether it counts as a third trigger type.
        int type = r_.boTrigger_A_Edge_On ? 0 : r_.boTrigger_A_Video_On ? 1 : 2;
        // Keep leaves the option and the three control groups as they were.
        if (type == 2 && s.noType == NoTriggerType::Keep) break;
        if (type == 2 && s.noType == NoTriggerType::Clear) {
            // Option -1 stands for no choice. The first two groups are disabled; controls3 is not
            // touched here.
            w_.setOption(s.control, -1);
            enable(s.controls, false);
            enable(s.controls2, false);
            break;
        }
        w_.setOption(s.control, type);
        enable(s.controls, type == 0);
        enable(s.controls2, type == 1);
        enable(s.controls3, type == 2);
        break;
    }
    }
}

}  // namespace

// Runs the steps in plan order on one Refresh, so a later step sees the auto-read period an
// earlier one raised, and the last step to write a control wins. The faults come back in the same
// order; an empty vector means that none was noted.
std::vector<RefreshFault> refreshControls(const std::vector<RefreshStep>& plan, SettingsRecord& record,
                                          const ScopeModeTables& tables, const RefreshContext& context,
                                          SettingsControlTarget& target) {
    Refresh r(record, tables, context, target);
    for (const RefreshStep& s : plan) r.run(s);
    // A member of a local object is not moved by a plain return, so without std::move the vector
    // would be copied.
    return std::move(r.faults);
}

}  // namespace trevio
