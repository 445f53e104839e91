#include "display/overview/OverviewText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ValueText.h"
#include "link/EthCommon.h"  // trimBlanks: tokens are shown without their blanks

namespace trevio {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The steps of an overview text; each model lists the steps of its text in
// order. A step adds its line or lines with their CR LF ends, or nothing when
// its condition fails.
enum class Step {
    TimeBase,         // "TB A:" with time base B (digital mode) or the zoom (other modes)
    EmptyLine,        // always an empty line
    ChannelLines,     // channels 1 and 2, each when it or the sum trace is shown
    LogicLines,       // each shown logic channel
    ReferenceList,    // the shown reference traces on one line
    MathList,         // the shown math traces on one line
    DelayLine,        // "Trg-delay:"
    TriggerLine,      // the first trigger type that is on, else an empty line
    AcquireLine,      // "Acquire Type:"
    MathExpressions,  // the five math expressions
    TriggerBLine,     // "Trigger B Slope:" when trigger B is on, else an empty line
    MagnifierLine,    // "Hor. x10 On" when the magnifier is on, else an empty line
    HoldoffLine,      // "Holdoff: "
};

// Which delay the delay line shows.
enum class DelaySource { TriggerA, TimebaseB };

// The fields of one analog channel line and its two labels.
struct ChannelFields {
    bool SettingsRecord::*view;
    double SettingsRecord::*voltMult;
    bool SettingsRecord::*inverted;
    QString SettingsRecord::*coupling;
    double SettingsRecord::*probe;
    double SettingsRecord::*yposDiv;
    bool SettingsRecord::*bwLimit;
    double SettingsRecord::*offset;
    bool SettingsRecord::*ohm50;
    const char* label;    // "CH1:"
    const char* xyLabel;  // "CHX:" in X/Y display
};

const ChannelFields kChannels[] = {
    {&SettingsRecord::boViewSignal_A, &SettingsRecord::dSignal_A_VoltMult, &SettingsRecord::boSignal_A_Inverted,
     &SettingsRecord::sSignal_A_Coupling, &SettingsRecord::dSignal_A_Probe, &SettingsRecord::dSignal_A_YPos_Div,
     &SettingsRecord::boSignal_A_BWLimit, &SettingsRecord::dSignal_A_Offset, &SettingsRecord::boSignal_A_50Ohm,
     "CH1:", "CHX:"},
    {&SettingsRecord::boViewSignal_B, &SettingsRecord::dSignal_B_VoltMult, &SettingsRecord::boSignal_B_Inverted,
     &SettingsRecord::sSignal_B_Coupling, &SettingsRecord::dSignal_B_Probe, &SettingsRecord::dSignal_B_YPos_Div,
     &SettingsRecord::boSignal_B_BWLimit, &SettingsRecord::dSignal_B_Offset, &SettingsRecord::boSignal_B_50Ohm,
     "CH2:", "CHY:"},
};

// The fields of one logic channel line and its label.
struct LogicLine {
    const char* label;  // "CH3:On"
    bool SettingsRecord::*view;
    QString SettingsRecord::*threshold;
    double SettingsRecord::*probe;
    double SettingsRecord::*ypos;
};

const LogicLine kLogicC3{"CH3:On", &SettingsRecord::boViewSignal_C, &SettingsRecord::sSignal_C_Threshold,
                         &SettingsRecord::dSignal_C_Probe, &SettingsRecord::dSignal_C_YPos};
const LogicLine kLogicC4{"CH4:On", &SettingsRecord::boViewSignal_D, &SettingsRecord::sSignal_D_Threshold,
                         &SettingsRecord::dSignal_D_Probe, &SettingsRecord::dSignal_D_YPos};
const LogicLine kLogicLP[] = {
    {"LP1:On", &SettingsRecord::boViewSignal_C, &SettingsRecord::sSignal_C_Threshold,
     &SettingsRecord::dSignal_C_Probe, &SettingsRecord::dSignal_C_YPos},
    {"LP2:On", &SettingsRecord::boViewSignal_D, &SettingsRecord::sSignal_D_Threshold,
     &SettingsRecord::dSignal_D_Probe, &SettingsRecord::dSignal_D_YPos},
    {"LP3:On", &SettingsRecord::boViewSignal_E, &SettingsRecord::sSignal_E_Threshold,
     &SettingsRecord::dSignal_E_Probe, &SettingsRecord::dSignal_E_YPos},
    {"LP4:On", &SettingsRecord::boViewSignal_F, &SettingsRecord::sSignal_F_Threshold,
     &SettingsRecord::dSignal_F_Probe, &SettingsRecord::dSignal_F_YPos},
};

// How one model's overview text is made.
struct OverviewRules {
    std::vector<Step> steps;
    // The channel lines carry the offset (after the volts per division) and
    // the input impedance (after the bandwidth limit).
    bool offsetAndImpedance = false;
    std::vector<LogicLine> logic;
    // The probe label of the logic lines: the two-channel logic probe writes
    // it straight after the threshold token ("TTLProbe:1").
    const char* logicProbeLabel = "Probe:";
    // The trigger line knows the logic trigger (tested after edge and video).
    bool logicTrigger = true;
    DelaySource delay = DelaySource::TriggerA;
};

// The lines up to the trigger line, which every model has.
std::vector<Step> withCommonHead(std::initializer_list<Step> tail) {
    std::vector<Step> steps{Step::TimeBase,      Step::EmptyLine, Step::ChannelLines, Step::LogicLines,
                            Step::EmptyLine,     Step::ReferenceList, Step::MathList, Step::DelayLine,
                            Step::TriggerLine};
    steps.insert(steps.end(), tail);
    return steps;
}

OverviewRules rulesOf(ModelId id) {
    const std::vector<Step> acquisitionTail = withCommonHead({Step::AcquireLine, Step::MathExpressions});
    OverviewRules r;
    r.steps = acquisitionTail;
    r.logic = {kLogicC3, kLogicC4};
    switch (id) {
    case ModelId::QVDarvo:
        break;
    case ModelId::QVFosca:
        r.offsetAndImpedance = true;
        r.logic.assign(std::begin(kLogicLP), std::end(kLogicLP));
        r.logicProbeLabel = " Probe:";
        break;
    case ModelId::QVBorla:
        r.logic.clear();
        r.logicTrigger = false;
        break;
    case ModelId::QVDarvo_2:
    case ModelId::QVBorla_2:
        // The QVBorla_2 text keeps the logic lines and the logic trigger line,
        // although the window has no logic controls.
        break;
    case ModelId::QVArlen_2:
    case ModelId::QVCendo_2:
    case ModelId::QVElsin_2:
        r.steps = withCommonHead({Step::TriggerBLine, Step::MagnifierLine, Step::HoldoffLine});
        r.delay = DelaySource::TimebaseB;
        break;
    }
    return r;
}

const OverviewRules& rules(ModelId id) {
    static const std::vector<OverviewRules> table = [] {
        std::vector<OverviewRules> v;
        for (ModelId m : kAllModels) {
            const auto index = static_cast<std::size_t>(m);
            if (v.size() <= index) v.resize(index + 1);
            v[index] = rulesOf(m);
        }
        return v;
    }();
    return table[static_cast<std::size_t>(id)];
}

QString latin(const char* s) { return QString::fromLatin1(s); }

// An integer as the plain number text: one blank before a number that is not
// negative, the minus sign in its place otherwise.
QString plainNumberText(int64_t n) {
    return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n);
}

class TextBuilder {
public:
    TextBuilder(QString& box, const OverviewRules& rules, const SettingsRecord& rec)
        : box_(box), rules_(rules), rec_(rec) {}

    void run() {
        for (Step s : rules_.steps) step(s);
    }

private:
    void add(const QString& text) { box_ += text; }
    void endLine() { box_ += kCrLf; }

    void step(Step s) {
        switch (s) {
        case Step::TimeBase: timeBase(); break;
        case Step::EmptyLine: endLine(); break;
        case Step::ChannelLines:
            for (const ChannelFields& ch : kChannels)
                if (rec_.*ch.view || rec_.boViewSignal_ADD1) channelLine(ch);
            break;
        case Step::LogicLines:
            for (const LogicLine& l : rules_.logic)
                if (rec_.*l.view) logicLine(l);
            break;
        case Step::ReferenceList: {
            bool any = false;
            for (int n = 1; n <= 9; ++n) {
                if (!rec_.Ref[std::size_t(n)].boViewSignal) continue;
                add(QStringLiteral(" Ref:") + plainNumberText(n) + QStringLiteral(" On"));
                any = true;
            }
            if (any) endLine();
            break;
        }
        case Step::MathList: {
            bool any = false;
            for (int n = 1; n <= 5; ++n) {
                if (!rec_.Math[std::size_t(n)].boViewSignal) continue;
                add(QStringLiteral(" Math:") + plainNumberText(n) + QStringLiteral(" On"));
                any = true;
            }
            if (any) endLine();
            break;
        }
        case Step::DelayLine: {
            const double delay = rules_.delay == DelaySource::TriggerA ? rec_.dTrigger_A_Delay_Time
                                                                       : rec_.dHorizontal_B_DelayTime;
            add(QStringLiteral("Trg-delay:") + fncTimeToText(delay));
            endLine();
            break;
        }
        case Step::TriggerLine: triggerLine(); break;
        case Step::AcquireLine: acquireLine(); break;
        case Step::MathExpressions: {
            const QString sep = QStringLiteral(" / ");
            add(trimBlanks(rec_.sMathfunction_1) + sep + trimBlanks(rec_.sMathfunction_2) + sep +
                trimBlanks(rec_.sMathfunction_3) + sep + trimBlanks(rec_.sMathfunction_4) + sep +
                trimBlanks(rec_.sMathfunction_5));
            endLine();
            break;
        }
        case Step::TriggerBLine:
            if (rec_.boTrigger_B_On)
                add(QStringLiteral("Trigger B Slope:") + trimBlanks(rec_.sTrigger_B_Slope) +
                    QStringLiteral(" Lev:") + fncVoltToText(rec_.dTrigger_B_Level));
            endLine();
            break;
        case Step::MagnifierLine:
            if (rec_.boHorizontal_MagnifyOn)
                add(QStringLiteral("Hor. x10 On   Hor. pos: ") +
                    formatNumber(rec_.dHorizontal_Pos, QStringLiteral("0.00")) + QStringLiteral("div"));
            endLine();
            break;
        case Step::HoldoffLine:
            add(QStringLiteral("Holdoff: ") + formatNumber(rec_.dHorizontal_Holdoff, QStringLiteral("0")) +
                QStringLiteral("%"));
            endLine();
            break;
        }
    }

    void timeBase() {
        add(QStringLiteral("TB A:") + fncTimeToText(rec_.dTimebase_A));
        if (rec_.boDigitalMode) {
            const QString state = trimBlanks(rec_.sTimebase_B_State);
            if (state != QLatin1String("OFF"))
                add(QStringLiteral("     TB B State:") + state + QStringLiteral(" Scale:") +
                    fncTimeToText(rec_.dTimebase_B));
        } else {
            const QString state = trimBlanks(rec_.sHorizontal_Zoom_State);
            if (state != QLatin1String("OFF"))
                add(QStringLiteral("     Zoom State:") + state + QStringLiteral(" Scale:") +
                    fncTimeToText(rec_.dHorizontal_Zoom_Scale) + QStringLiteral(" Pos:") +
                    fncTimeToText(rec_.dHorizontal_Zoom_Pos));
        }
        endLine();
    }

    void channelLine(const ChannelFields& ch) {
        add(latin(rec_.boViewSignal_XY ? ch.xyLabel : ch.label));
        add(fncVoltToText(rec_.*ch.voltMult));
        if (rules_.offsetAndImpedance) add(QStringLiteral(" Offset:") + fncVoltToText(rec_.*ch.offset));
        add(rec_.*ch.inverted ? QStringLiteral(" -") : QStringLiteral(" +"));
        add(trimBlanks(rec_.*ch.coupling));
        add(QStringLiteral(" Probe:") + probeFactorText(rec_.*ch.probe));
        add(QStringLiteral(" YPos:") + formatNumber(rec_.*ch.yposDiv, QStringLiteral("#0.00")));
        add(rec_.*ch.bwLimit ? QStringLiteral(" BW Limit ON") : QStringLiteral(" BW Limit OFF"));
        if (rules_.offsetAndImpedance)
            add(rec_.*ch.ohm50 ? QStringLiteral(" Imp: 50 Ohm") : QStringLiteral(" Imp: 1 MOhm"));
        endLine();
    }

    void logicLine(const LogicLine& l) {
        add(latin(l.label));
        add(QStringLiteral(" Thres:") + trimBlanks(rec_.*l.threshold));
        add(latin(rules_.logicProbeLabel) + probeFactorText(rec_.*l.probe));
        add(QStringLiteral(" YPos:") + formatNumber(rec_.*l.ypos, QStringLiteral("#0.00")));
        endLine();
    }

    void triggerLine() {
        const QString mode = trimBlanks(rec_.sTrigger_A_Mode);
        if (rec_.boTrigger_A_Edge_On) {
            add(QStringLiteral("Edge_A Source:") + trimBlanks(rec_.sTrigger_A_Edge_Source) +
                QStringLiteral(" Copl.:") + trimBlanks(rec_.sTrigger_A_Edge_Coupling) +
                QStringLiteral(" Slope:") + trimBlanks(rec_.sTrigger_A_Edge_Slope) + QStringLiteral(" Mode:") +
                mode + QStringLiteral(" Lev:") + fncVoltToText(rec_.dTrigger_A_Edge_Level));
            // The filter texts follow the level's unit directly, without a blank.
            if (rec_.boTrigger_A_Edge_Filter_LPass) add(QStringLiteral("LPass ON"));
            if (rec_.boTrigger_A_Edge_Filter_NReject) add(QStringLiteral("NReject ON"));
        } else if (rec_.boTrigger_A_Video_On) {
            add(QStringLiteral("Video_A Source:") + trimBlanks(rec_.sTrigger_A_Video_Source) +
                QStringLiteral(" Stand.:") + trimBlanks(rec_.sTrigger_A_Video_Standard) +
                QStringLiteral(" Field:") + trimBlanks(rec_.sTrigger_A_Video_Field) + QStringLiteral(" Pol.:") +
                trimBlanks(rec_.sTrigger_A_Video_Polarity) + QStringLiteral(" Line:") +
                QString::number(rec_.iTrigger_A_Video_Line) + QStringLiteral(" Mode:") + mode);
        } else if (rules_.logicTrigger && rec_.boTrigger_A_Logic_On) {
            add(QStringLiteral("Logic_A Mode:") + mode + QStringLiteral(" Function:") +
                trimBlanks(rec_.sTrigger_A_Logic_Function) +
                (rec_.boTrigger_A_Logic_When ? QStringLiteral(" When:True") : QStringLiteral(" When:False")) +
                QStringLiteral(" Source:") + trimBlanks(rec_.sTrigger_A_Logic_Source));
        }
        endLine();
    }

    void acquireLine() {
        const QString type = trimBlanks(rec_.sAcquire_Type);
        add(QStringLiteral("Acquire Type:") + type);
        // The instrument names the type "AVER"; the long form counts alike.
        if (type == QLatin1String("AVER") || type == QLatin1String("AVERAGE"))
            add(QStringLiteral(" Aver.:") + plainNumberText(rec_.lAcquire_Average_Count));
        if (rec_.boAcquire_Peakdetect) add(QStringLiteral(" Peakdetect On"));
        // Real-time sampling off is what the check box "Random Auto" shows ticked.
        if (!rec_.boAcquire_Realtime) add(QStringLiteral(" Random Auto"));
        endLine();
    }

    QString& box_;
    const OverviewRules& rules_;
    const SettingsRecord& rec_;
};

}  // namespace

QString probeFactorText(double probe) {
    if (probe == 0) return QString();
    return formatNumber(1.0 / probe, QStringLiteral("#"));
}

void appendOverviewText(QString& box, ModelId id, const SettingsRecord& record) {
    TextBuilder(box, rules(id), record).run();
}

QString overviewText(ModelId id, const SettingsRecord& record) {
    QString box;
    appendOverviewText(box, id, record);
    return box;
}

QStringList overviewLines(ModelId id, const SettingsRecord& record) {
    QStringList lines = overviewText(id, record).split(kCrLf);
    lines.removeLast();  // after the last line end
    return lines;
}

}  // namespace trevio
