// The settings record of an instrument window: every instrument setting the
// eight window designs know, one field per column of the files' "settings"
// and "refmathsettings" tables and named like the column. The readback fills
// it from the instrument, the file loaders from a file, the settings write
// sends it from the controls. Flags are bool here (−1/0 in lists and files);
// tokens are trimmed instrument words of at most 10 characters, the math
// expressions texts of at most 80.
#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "link/InstrumentIdentity.h"

namespace trevio {

struct SettingsRecord;

// A field of the settings record (none, a number, a flag, a text).
using FieldRef = std::variant<std::monostate, double SettingsRecord::*, bool SettingsRecord::*,
                              QString SettingsRecord::*, int16_t SettingsRecord::*, int32_t SettingsRecord::*>;

// The trace fields of one reference or math trace (held as arrays by trace
// number); the named traces A..F and ADD1 carry the same twelve fields under
// their own names (TREVIO_TRACE_FIELDS below).
struct TraceRecord {
    bool boViewSignal = false;
    double dSignal_YPos = 0;
    bool boSignal_DatenMinMax = false;  // samples are min/max pairs
    double dSignal_YIncrement = 0;
    double dSignal_YOrigin = 0;
    int16_t iSignal_YReference = 0;
    int16_t iSignal_YResolution = 0;
    int32_t lSignal_Datencount = 0;
    int32_t lSignal_ZoomDatencount = 0;
    double dSignal_XIncrement = 0;
    double dSignal_XOrigin = 0;
    int16_t iSignal_XReference = 0;
};

#define TREVIO_TRACE_FIELDS(X)                 \
    bool boViewSignal_##X = false;             \
    double dSignal_##X##_YPos = 0;             \
    bool boSignal_##X##_DatenMinMax = false;   \
    double dSignal_##X##_YIncrement = 0;       \
    double dSignal_##X##_YOrigin = 0;          \
    int16_t iSignal_##X##_YReference = 0;      \
    int16_t iSignal_##X##_YResolution = 0;     \
    int32_t lSignal_##X##_Datencount = 0;      \
    int32_t lSignal_##X##_ZoomDatencount = 0;  \
    double dSignal_##X##_XIncrement = 0;       \
    double dSignal_##X##_XOrigin = 0;          \
    int16_t iSignal_##X##_XReference = 0;

// Settings of an analog channel (A, B).
#define TREVIO_CHANNEL_FIELDS(X)               \
    double dSignal_##X##_VoltMult = 0;         \
    double dSignal_##X##_YPos_Div = 0;         \
    QString sSignal_##X##_Coupling;            \
    bool boSignal_##X##_Inverted = false;      \
    double dSignal_##X##_Probe = 0;            \
    bool boSignal_##X##_ProbeAuto = false;     \
    bool boSignal_##X##_BWLimit = false;       \
    double dSignal_##X##_Offset = 0;           \
    bool boSignal_##X##_50Ohm = false;

// Settings of a logic channel (C..F); its position and view flag are the
// trace fields dSignal_X_YPos and boViewSignal_X.
#define TREVIO_LOGIC_FIELDS(X)                 \
    QString sSignal_##X##_Height;              \
    int16_t iSignal_##X##_Height = 0;          \
    double dSignal_##X##_Probe = 0;            \
    bool boSignal_##X##_ProbeAuto = false;     \
    QString sSignal_##X##_Threshold;           \
    double dSignal_##X##_Thres_Lev_0 = 0;      \
    double dSignal_##X##_Thres_Lev_1 = 0;      \
    double dSignal_##X##_Thres_Lev_2 = 0;      \
    double dSignal_##X##_Thres_Lev_3 = 0;

struct SettingsRecord {
    // Instrument mode: analog when digital, component tester and FFT are all off.
    bool boDigitalMode = false;
    bool boCombotestOn = false;
    bool boFFTOn = false;  // only in the windows whose instrument has an FFT mode
    bool boTimebaseAOn = false;
    bool boTimebaseBOn = false;

    // Time base and zoom.
    double dTimebase_A = 0;
    double dTimebase_B = 0;
    QString sTimebase_B_State;
    double dHorizontal_Zoom_Pos = 0;
    double dHorizontal_Zoom_Scale = 0;
    QString sHorizontal_Zoom_State;
    double dTrigger_A_Delay_Time = 0;
    // QVArlen_2 design: magnifier, position, hold-off, delay of time base B.
    bool boHorizontal_MagnifyOn = false;
    double dHorizontal_Pos = 0;
    double dHorizontal_Holdoff = 0;
    double dHorizontal_B_DelayTime = 0;

    // Trigger A.
    bool boTrigger_A_Edge_On = false;
    bool boTrigger_A_Video_On = false;
    bool boTrigger_A_Logic_On = false;
    QString sTrigger_A_Mode;
    QString sTrigger_A_Edge_Source;
    QString sTrigger_A_Edge_Slope;
    QString sTrigger_A_Edge_Coupling;
    double dTrigger_A_Edge_Level = 0;
    bool boTrigger_A_Edge_Filter_LPass = false;
    bool boTrigger_A_Edge_Filter_NReject = false;
    QString sTrigger_A_Video_Source;
    QString sTrigger_A_Video_Field;
    QString sTrigger_A_Video_Standard;
    QString sTrigger_A_Video_Polarity;
    int16_t iTrigger_A_Video_Line = 0;
    QString sTrigger_A_Logic_Function;
    QString sTrigger_A_Logic_Source;
    bool boTrigger_A_Logic_When = false;
    // Trigger B (QVArlen_2 design).
    bool boTrigger_B_On = false;
    QString sTrigger_B_Slope;
    double dTrigger_B_Level = 0;

    // Channels 1 and 2 (traces A and B).
    TREVIO_TRACE_FIELDS(A)
    TREVIO_CHANNEL_FIELDS(A)
    TREVIO_TRACE_FIELDS(B)
    TREVIO_CHANNEL_FIELDS(B)
    // Logic channels 1..4 (traces C..F; E and F in the QVFosca window only).
    TREVIO_TRACE_FIELDS(C)
    TREVIO_LOGIC_FIELDS(C)
    TREVIO_TRACE_FIELDS(D)
    TREVIO_LOGIC_FIELDS(D)
    TREVIO_TRACE_FIELDS(E)
    TREVIO_LOGIC_FIELDS(E)
    TREVIO_TRACE_FIELDS(F)
    TREVIO_LOGIC_FIELDS(F)
    // Sum trace.
    TREVIO_TRACE_FIELDS(ADD1)

    // Reference traces 1..9 and math traces 1..5 (index 0 unused).
    std::array<TraceRecord, 10> Ref{};
    std::array<TraceRecord, 6> Math{};
    // Math expressions (80 characters) and their on flags.
    QString sMathfunction_1, sMathfunction_2, sMathfunction_3, sMathfunction_4, sMathfunction_5;
    bool boMathfunction_On_1 = false, boMathfunction_On_2 = false, boMathfunction_On_3 = false,
         boMathfunction_On_4 = false, boMathfunction_On_5 = false;

    // Display.
    bool boViewSignal_XY = false;
    bool boCursorOn = false;
    QString sDisplay_Style;
    bool boDisplay_Text_State = false;
    double dDisplay_Text_Intensity = 0;
    double dDisplay_Trace_Intensity = 0;
    double dDisplay_Trace_Zoom_Intensity = 0;

    // Acquisition.
    bool boTrace_Max_Points = false;
    int32_t lAcquire_Average_Count = 0;
    bool boAcquire_Realtime = false;
    bool boAcquire_Peakdetect = false;
    QString sAcquire_Type;

    // Zoom window and cursors in record units (0..4000), auto-read period.
    int32_t lZoom_Start = 0;
    int32_t lZoom_Stop = 4000;
    int32_t lCursorA_XPos = 0;
    int32_t lCursorB_XPos = 0;
    int32_t lAutoRefreshTime = 0;
    // Display points per trace that the last reduction of the zoom strip was
    // asked for; saved with the settings and handed back to it after a load.
    int32_t lZoomDatencount = 0;

    // The fields that hold no value read from the instrument: an instrument
    // window's record starts with every field a readback fills with a
    // number, a token or a text (markUnread); a reply understood takes its
    // field off, a reply not understood leaves the field as it was. Such a
    // field shows no value in its control, and a settings write sends it
    // only when the user gave its control one. A record that a file filled
    // has none.
    std::vector<FieldRef> unreadFields;
};

inline bool isUnread(const SettingsRecord& r, const FieldRef& f) {
    return std::find(r.unreadFields.begin(), r.unreadFields.end(), f) != r.unreadFields.end();
}
inline void setRead(SettingsRecord& r, const FieldRef& f) {
    r.unreadFields.erase(std::remove(r.unreadFields.begin(), r.unreadFields.end(), f), r.unreadFields.end());
}

#undef TREVIO_CHANNEL_FIELDS
#undef TREVIO_LOGIC_FIELDS

}  // namespace trevio
