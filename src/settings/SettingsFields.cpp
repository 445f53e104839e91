/*
 * Holds the catalogue that ties each instrument setting to its set command, its query, its field
 * in the settings record and its control in the window. Helper functions and macros write the
 * rows, build joins them and corrects the math controls, and settingsFields keeps the one
 * resulting vector. findSettingsField looks a row up through an index of pointers into that
 * vector. Nothing here talks to the instrument or the window; the read and write rules in a row
 * only say how its value is to be handled.
 */
#include "settings/SettingsFields.h"

#include <QHash>

namespace trevio {

namespace {

using R = SettingsRecord;
using W = WriteRule;

// Keeps the table rows short. The literals passed here are plain ASCII, which Latin-1 decodes
// character by character; a text with other characters would need a different conversion.
QString L(const char* s) { return QString::fromLatin1(s); }

// A row whose set command is the key followed by the rule's value.
SettingsField row(const char* key, FieldRef field, const char* query, ReadRule read, W rule, const char* header,
                  const char* control) {
    // The empty text is the place of the second command, which only switch-like rows use. Whether
    // the header ends in a blank depends on the write rule: the Token rows carry the separating
    // blank in the header, as in ":TRIG:A:MODE ", while Volt, Time and Reciprocal rows have none,
    // as in ":TRIG:A:EDGE:LEV". Follow the neighbouring rows with the same rule when adding one,
    // since the header and the value are joined into one command.
    return {L(key), field, L(query), read, rule, L(header), QString(), L(control), {}};
}
// A row of two fixed commands chosen by a check box.
SettingsField sw(const char* key, FieldRef field, const char* query, ReadRule read, const char* onCommand,
                 const char* offCommand, const char* control, W rule = W::Switch) {
    // The two commands are complete, with their argument, and take the places of the header and of
    // the second command; no value is appended. Most rows pass the command that sets the state
    // first, such as ":HOR:MAGN ON". The real-time sampling row is the exception: it passes
    // ":ACQ:REAL OFF" first and names SwitchReversed as its rule, so the commands and the rule
    // must be changed together.
    return {L(key), field, L(query), read, rule, L(onCommand), L(offCommand), L(control), {}};
}

// An analog channel's rows: n is 1 or 2, X the record letter, c the control letter.
#define TREVIO_CHANNEL_ROWS(N, X)                                                                                 \
    sw(":CHAN" #N ":STAT", &R::boViewSignal_##X, ":CHAN" #N ":STAT?", ReadRule::Visibility,                    \
       ":CHAN" #N ":STAT ON", ":CHAN" #N ":STAT OFF", "ckCh" #X "On"),                                          \
        row(":CHAN" #N ":SCAL", &R::dSignal_##X##_VoltMult, ":CHAN" #N ":SCAL?", ReadRule::Number, W::Volt,      \
            ":CHAN" #N ":SCAL", "txtVoltDiv" #X),                                                               \
        row(":CHAN" #N ":POS", &R::dSignal_##X##_YPos_Div, ":CHAN" #N ":Pos?", ReadRule::Number, W::Number,      \
            ":CHAN" #N ":POS", "txtch" #N "YposValue"),                                                         \
        row(":CHAN" #N ":COUP", &R::sSignal_##X##_Coupling, ":CHAN" #N ":COUP?", ReadRule::Token, W::Token,      \
            ":CHAN" #N ":COUP ", "cbCh" #X "Coupling"),                                                         \
        {L(":CHAN" #N ":POL"), &R::boSignal_##X##_Inverted, L(":CHAN" #N ":POL?"), ReadRule::NotEquals,          \
         W::Switch, L(":CHAN" #N ":POL INV"), L(":CHAN" #N ":POL NORM"), L("ckCh" #X "Inv"), {}},              \
        row(":CHAN" #N ":PROB", &R::dSignal_##X##_Probe, ":CHAN" #N ":PROB?", ReadRule::Number, W::Reciprocal,   \
            ":CHAN" #N ":PROB", "cbProbe" #X),                                                                  \
        sw(":CHAN" #N ":PROB:AUTO", &R::boSignal_##X##_ProbeAuto, ":CHAN" #N ":PROB:AUTO?", ReadRule::Equals,   \
           ":CHAN" #N ":PROB:AUTO ON", ":CHAN" #N ":PROB:AUTO OFF", "ckProbeAuto" #X),                           \
        sw(":CHAN" #N ":BWL", &R::boSignal_##X##_BWLimit, ":CHAN" #N ":BWL?", ReadRule::Equals,                  \
           ":CHAN" #N ":BWL ON", ":CHAN" #N ":BWL OFF", "ckCH" #X "BWLim"),                                      \
        row(":CHAN" #N ":IMP", &R::boSignal_##X##_50Ohm, ":CHAN" #N ":IMP?", ReadRule::FiftyOhm, W::Impedance,   \
            ":CHAN" #N ":IMP ", "opCH" #X "IMP"),                                                               \
        row(":CHAN" #N ":OFFS", &R::dSignal_##X##_Offset, ":CHAN" #N ":OFFS?", ReadRule::Number, W::Volt,        \
            ":CHAN" #N ":OFFS", "txtCH" #X "Offset")

// A logic channel's rows: n is 1..4, X the record letter, c the control number 3..6.
#define TREVIO_LOGIC_ROWS(N, X, C)                                                                                \
    row(":LOG" #N ":Pos", &R::dSignal_##X##_YPos, ":LOG" #N ":Pos?", ReadRule::Number, W::Number, ":LOG" #N ":Pos", \
        "txtch" #C "YposValue"),                                                                                 \
        row(":LOG" #N ":PROB", &R::dSignal_##X##_Probe, ":LOG" #N ":PROB?", ReadRule::Number, W::Reciprocal,     \
            ":LOG" #N ":PROB", "cbCH" #C "Probe"),                                                              \
        sw(":LOG" #N ":PROB:AUTO", &R::boSignal_##X##_ProbeAuto, ":LOG" #N ":PROB:AUTO?", ReadRule::Equals,     \
           ":LOG" #N ":PROB:AUTO ON", ":LOG" #N ":PROB:AUTO OFF", "ckProbeCH" #C "Auto"),                        \
        row(":LOG" #N ":SIZE", &R::sSignal_##X##_Height, ":LOG" #N ":SIZE?", ReadRule::Token, W::Token,          \
            ":LOG" #N ":SIZE ", "cbCH" #C "Size"),                                                              \
        row(":LOG" #N ":THR", &R::sSignal_##X##_Threshold, ":LOG" #N ":THR?", ReadRule::Token, W::Token,         \
            ":LOG" #N ":THR ", "cbCH" #C "Threshold"),                                                          \
        row(":LOG" #N ":THR:UDL1", &R::dSignal_##X##_Thres_Lev_1, ":LOG" #N ":THR:UDL1?", ReadRule::Number,      \
            W::Volt, ":LOG" #N ":THR:UDL1", "txtCH" #C "LogicThreholdU1"),                                      \
        row(":LOG" #N ":THR:UDL2", &R::dSignal_##X##_Thres_Lev_2, ":LOG" #N ":THR:UDL2?", ReadRule::Number,      \
            W::Volt, ":LOG" #N ":THR:UDL2", "txtCH" #C "LogicThreholdU2"),                                      \
        row(":LOG" #N ":THR:UDL3", &R::dSignal_##X##_Thres_Lev_3, ":LOG" #N ":THR:UDL3?", ReadRule::Number,      \
            W::Volt, ":LOG" #N ":THR:UDL3", "txtCH" #C "LogicThreholdU3")

// As in the channel and logic macros, # turns the argument into a literal that joins its
// neighbours, and ## builds the name of the record field. With N = 2 the key is ":MATH:EXPR2" and
// the field sMathfunction_2. The arguments must be bare digits or letters, because # and ## use
// them unexpanded. The control gets the same number as the expression here; build replaces it
// afterwards, since the preprocessor can't subtract one. No macro ends in a comma, so each use in
// the list supplies it.
#define TREVIO_MATH_ROW(N)                                                                                      \
    row(":MATH:EXPR" #N, &R::sMathfunction_##N, ":MATH:EXPR" #N "?", ReadRule::Text, W::MathExpression,       \
        ":MATH:EXPR" #N " ", "txtMathExpr(" #N ")")

// Joins the rows in the order in which settingsFields hands them out. The channel macro adds ten
// rows for each analog channel and the logic macro eight for each logic channel.
// TREVIO_LOGIC_ROWS(1, C, 3), for example, yields the key ":LOG1:SIZE", the field sSignal_C_Height
// and the control "cbCH3Size": command, record and window each number the channel in their own
// way. The on/off state of the logic channels is a single row written out by hand, because it
// names two check boxes, ckChCOn and ckChDOn.
std::vector<SettingsField> build() {
    // A query can't be derived from its key by adding a question mark: ":hor:b:stat" is read with
    // ":hor:b:state?", ":TRAC:POINT" with ":TRAC:POIN?" and ":LOG1:STAT" with ":TRAC:SOUR:CAT?". A
    // control doesn't identify a row either, since txtTriggerDelay serves both ":HOR:DEL:TIME" and
    // ":HOR:B:DEL:TIME"; only the key does. Rows with std::monostate, the mode and the trigger
    // type, name no record field, so code that uses the field of a row has to allow for that case.
    std::vector<SettingsField> v = {
        // Mode and time bases.
        row(":INST:SEL", std::monostate{}, ":INST:SEL?", ReadRule::TokenUpper, W::Mode, ":INST:SEL ", "opScopeMode"),
        row(":hor:main:scal", &R::dTimebase_A, ":hor:main:scal?", ReadRule::Number, W::Time, ":hor:main:scal",
            "cbTimeDivA"),
        row(":hor:b:scal", &R::dTimebase_B, ":hor:b:scal?", ReadRule::Number, W::Time, ":hor:b:scal", "cbTimeDivB"),
        row(":hor:b:stat", &R::sTimebase_B_State, ":hor:b:state?", ReadRule::TokenUpper, W::Token, ":hor:b:stat ",
            "cbTimeBState"),
        row(":hor:zoom:pos", &R::dHorizontal_Zoom_Pos, ":hor:zoom:pos?", ReadRule::Number, W::Time, ":hor:zoom:pos",
            "txtZoomPos"),
        row(":hor:zoom:scal", &R::dHorizontal_Zoom_Scale, ":hor:zoom:scal?", ReadRule::Number, W::Time,
            ":hor:zoom:scal", "cbZoomScale"),
        row(":hor:zoom:stat", &R::sHorizontal_Zoom_State, ":hor:zoom:state?", ReadRule::ZoomState, W::Token,
            ":hor:zoom:stat ", "cbZoom"),
        // Channels and the logic pod.
        TREVIO_CHANNEL_ROWS(1, A),
        TREVIO_CHANNEL_ROWS(2, B),
        {L(":LOG1:STAT"), &R::boViewSignal_C, L(":TRAC:SOUR:CAT?"), ReadRule::Visibility, W::LogicState,
         L(":LOG1:STAT ON"), L(":LOG1:STAT OFF"), L("ckChCOn"), {L("ckChDOn")}},
        TREVIO_LOGIC_ROWS(1, C, 3),
        TREVIO_LOGIC_ROWS(2, D, 4),
        // Display format and trigger.
        sw(":DISP:FORM", &R::boViewSignal_XY, ":DISP:FORM?", ReadRule::DisplayFormat, ":DISP:FORM XY",
           ":DISP:FORM YT", "ckXY"),
        row(":HOR:DEL:TIME", &R::dTrigger_A_Delay_Time, ":HOR:DEL:TIME?", ReadRule::Number, W::Time, ":HOR:DEL:TIME",
            "txtTriggerDelay"),
        row(":TRIG:A:TYPE", std::monostate{}, ":TRIG:A:TYPE?", ReadRule::TriggerType, W::TriggerType,
            ":TRIG:A:TYPE ", "opTriggermode"),
        row(":TRIG:A:MODE", &R::sTrigger_A_Mode, ":TRIG:A:MODE?", ReadRule::Token, W::Token, ":TRIG:A:MODE ",
            "cbTriggerMode"),
        row(":TRIG:A:EDGE:SOUR", &R::sTrigger_A_Edge_Source, ":TRIG:A:EDGE:SOUR?", ReadRule::Token, W::Token,
            ":TRIG:A:EDGE:SOUR ", "cbTriggerSource"),
        row(":TRIG:A:EDGE:SLOP", &R::sTrigger_A_Edge_Slope, ":TRIG:A:EDGE:SLOP?", ReadRule::Token, W::Token,
            ":TRIG:A:EDGE:SLOP ", "cbTriggerSlope"),
        row(":TRIG:A:EDGE:COUP", &R::sTrigger_A_Edge_Coupling, ":TRIG:A:EDGE:COUP?", ReadRule::Token, W::Token,
            ":TRIG:A:EDGE:COUP ", "cbTriggerCoupling"),
        row(":TRIG:A:EDGE:LEV", &R::dTrigger_A_Edge_Level, ":TRIG:A:EDGE:LEV?", ReadRule::Number, W::Volt,
            ":TRIG:A:EDGE:LEV", "txtTriggerLevel"),
        // The filter row reads back through two queries, LPAS and NREJ.
        row(":TRIG:A:EDGE:FILT", &R::boTrigger_A_Edge_Filter_LPass, ":TRIG:A:EDGE:FILT:LPAS?", ReadRule::Equals,
            W::EdgeFilter, ":TRIG:A:EDGE:FILT:", "opTriggerEdgeFilter"),
        row(":TRIG:A:VID:SOUR", &R::sTrigger_A_Video_Source, ":TRIG:A:VID:SOUR?", ReadRule::Token, W::Token,
            ":TRIG:A:VID:SOUR ", "cbTriggerVideoSource"),
        row(":TRIG:A:VID:FIELD", &R::sTrigger_A_Video_Field, ":TRIG:A:VID:FIELD?", ReadRule::Token, W::VideoField,
            ":TRIG:A:VID:FIELD ", "cbTriggerVideoField"),
        row(":TRIG:A:VID:STAN", &R::sTrigger_A_Video_Standard, ":TRIG:A:VID:STAN?", ReadRule::Token, W::Token,
            ":TRIG:A:VID:STAN ", "cbTriggerVideoStandard"),
        row(":TRIG:A:VID:POL", &R::sTrigger_A_Video_Polarity, ":TRIG:A:VID:POL?", ReadRule::Token, W::Token,
            ":TRIG:A:VID:POL ", "cbTriggerVideoPolarity"),
        // The header ends in a blank and the value adds its own: two blanks.
        row(":TRIG:A:VID:LINE", &R::iTrigger_A_Video_Line, ":TRIG:A:VID:LINE?", ReadRule::Int16, W::Number,
            ":TRIG:A:VID:LINE ", "txtTriggerVideoLine"),
        row(":TRIG:A:LOG:FUNC", &R::sTrigger_A_Logic_Function, ":TRIG:A:LOG:FUNC?", ReadRule::Token, W::Token,
            ":TRIG:A:LOG:FUNC ", "cbTriggerLogicFunction"),
        row(":TRIG:A:LOG:WHEN", &R::boTrigger_A_Logic_When, ":TRIG:A:LOG:WHEN?", ReadRule::Equals, W::Token,
            ":TRIG:A:LOG:WHEN ", "cbTriggerLogicWhen"),
        {L(":TRIG:A:LOG:SOUR"), &R::sTrigger_A_Logic_Source, L(":TRIG:A:LOG:SOUR?"), ReadRule::Token,
         W::LogicPattern, L(":TRIG:A:LOG:SOUR "), QString(), L("opTrgLogCh"),
         {L("cbTrgLogCh(1)"), L("cbTrgLogCh(2)"), L("cbTrgLogCh(3)")}},
        // Trigger B, magnifier, horizontal position, hold-off and the delay
        // of time base B (QVArlen_2 design).
        row(":HOR:B:DEL:TIME", &R::dHorizontal_B_DelayTime, ":HOR:B:DEL:TIME?", ReadRule::Number, W::Time,
            ":HOR:B:DEL:TIME", "txtTriggerDelay"),
        sw(":HOR:MAGN", &R::boHorizontal_MagnifyOn, ":HOR:MAGN?", ReadRule::Equals, ":HOR:MAGN ON", ":HOR:MAGN OFF",
           "ckMagnifyOn"),
        row(":TRIG:B:SLOP", &R::sTrigger_B_Slope, ":TRIG:B:SLOP?", ReadRule::Token, W::Token, ":TRIG:B:SLOP ",
            "cbTriggerBSlope"),
        row(":TRIG:B:LEV", &R::dTrigger_B_Level, ":TRIG:B:LEV?", ReadRule::Number, W::Volt, ":TRIG:B:LEV",
            "txtTriggerBLevel"),
        sw(":TRIG:B:STAT", &R::boTrigger_B_On, ":TRIG:B:STAT?", ReadRule::Equals, ":TRIG:B:STAT ON",
           ":TRIG:B:STAT OFF", "ckTriggerBState"),
        // The box holds divisions; it is read like a time text.
        row(":HOR:POS", &R::dHorizontal_Pos, ":HOR:POS?", ReadRule::Number, W::Time, ":HOR:POS", "txtHorPos"),
        row(":HOR:MAIN:HOLD", &R::dHorizontal_Holdoff, ":HOR:MAIN:HOLD?", ReadRule::Number, W::HoldOff,
            ":HOR:MAIN:HOLD ", "scHoldOff"),
        // Display, trace points, acquisition, sum trace and maths.
        row(":DISP:STYL", &R::sDisplay_Style, ":DISP:STYL?", ReadRule::Token, W::Token, ":DISP:STYL ",
            "cbDisplayStyle"),
        sw(":DISP:TEXT:STAT", &R::boDisplay_Text_State, ":DISP:TEXT:STAT?", ReadRule::Equals, ":DISP:TEXT:STAT ON",
           ":DISP:TEXT:STAT OFF", "ckDisplayTextState"),
        row(":DISP:TEXT:INT", &R::dDisplay_Text_Intensity, ":DISP:TEXT:INT?", ReadRule::Number, W::Number,
            ":DISP:TEXT:INT", "scTextInt"),
        row(":DISP:TRAC:INT", &R::dDisplay_Trace_Intensity, ":DISP:TRAC:INT?", ReadRule::Number, W::Number,
            ":DISP:TRAC:INT", "scSignalInt"),
        row(":DISP:TRAC:ZOOM:INT", &R::dDisplay_Trace_Zoom_Intensity, ":DISP:TRAC:ZOOM:INT?", ReadRule::Number,
            W::Number, ":DISP:TRAC:ZOOM:INT", "scZoomInt"),
        sw(":TRAC:POINT", &R::boTrace_Max_Points, ":TRAC:POIN?", ReadRule::Equals, ":TRAC:POINT MAX",
           ":TRAC:POINT DEF", "ckTraceMaxPoints"),
        row(":ACQ:AVER:COUN", &R::lAcquire_Average_Count, ":ACQ:AVER:COUN?", ReadRule::Int32, W::Token,
            ":ACQ:AVER:COUN ", "cbAcquireAverage"),
        sw(":ACQ:PEAK", &R::boAcquire_Peakdetect, ":ACQ:PEAK?", ReadRule::Equals, ":ACQ:PEAK AUTO", ":ACQ:PEAK OFF",
           "ckAcquirePeakdetect"),
        // Ticked ("Random Auto") turns real-time sampling off.
        sw(":ACQ:REAL", &R::boAcquire_Realtime, ":ACQ:REAL?", ReadRule::Equals, ":ACQ:REAL OFF", ":ACQ:REAL ON",
           "ckAcquireRealtime", W::SwitchReversed),
        row(":ACQ:TYPE", &R::sAcquire_Type, ":ACQ:TYPE?", ReadRule::Token, W::Token, ":ACQ:TYPE ", "cbAcquireType"),
        sw(":ADD:STAT", &R::boViewSignal_ADD1, ":ADD:STAT?", ReadRule::Equals, ":ADD:STAT ON", ":ADD:STAT OFF",
           "ckAddCH1CH2"),
        TREVIO_MATH_ROW(1),
        TREVIO_MATH_ROW(2),
        TREVIO_MATH_ROW(3),
        TREVIO_MATH_ROW(4),
        TREVIO_MATH_ROW(5),
    };
    // The math boxes are numbered from 0: expression k sits in box k - 1.
    for (SettingsField& f : v) {
        // The rule alone selects the rows to correct. It is used by the math rows only; any other
        // row given this rule would have its control overwritten below.
        if (f.rule == W::MathExpression) {
            // Takes the number from the last character of the key, so ":MATH:EXPR5" gives 5 and
            // the control "txtMathExpr(4)". This works for single-digit expressions only: a key
            // ending in 10 would give 0 and a box index of -1.
            const int k = f.key.right(1).toInt();
            f.control = QStringLiteral("txtMathExpr(%1)").arg(k - 1);
        }
    }
    return v;
}

}  // namespace

const std::vector<SettingsField>& settingsFields() {
    // Built on the first call and kept until the program ends. The vector must stay unchanged
    // after that, because findSettingsField holds pointers to its elements, and growing it could
    // move them.
    static const std::vector<SettingsField> fields = build();
    return fields;
}

// Returns nullptr for an unknown key, so the caller has to test the result before using it. The
// row belongs to the catalogue and must not be deleted.
const SettingsField* findSettingsField(const QString& key) {
    static const QHash<QString, const SettingsField*> index = [] {
        QHash<QString, const SettingsField*> h;
        // The loop variable has to be a reference to the shared vector: with a copy, the stored
        // address would be that of a temporary object. insert replaces an existing entry, so if
        // two rows had the same key, the later one would be found while both remained in the
        // vector.
        for (const SettingsField& f : settingsFields()) h.insert(f.key, &f);
        return h;
    }();
    // The match is exact, including letter case, and the keys mix cases: ":hor:b:stat" is found,
    // ":HOR:B:STAT" is not, and ":LOG1:Pos" needs its small letters. A query text with its
    // question mark is not a key.
    return index.value(key, nullptr);
}

}  // namespace trevio
