/*
 * Describes the measurement files of each model: the tables and columns they hold, the format
 * version a column first appears in, and what a load takes when an older file lacks it. Column
 * names come from shared pattern lists and are typed by their prefix. A profile builder appends
 * them in table order and then applies the version changes by name, so a change has to come after
 * the column it is meant for. fileProfile builds the profiles once and hands out pointers to them;
 * dataTable derives the sample table from a profile's sample list, and declaredType turns a column
 * type into its SQL text.
 */
#include "files/FileSchema.h"

#include <algorithm>

namespace trevio {

namespace {

// A column typed by its name's prefix: bo Boolean, b Byte, d Double, i
// Integer, l Long, s Text 10 (the math expressions 80).
FileColumn byPrefix(const QString& name) {
    FileColumn c;
    c.name = name;
    // Tested before the plain b below, otherwise a name such as boCursorOn would become a Byte.
    if (name.startsWith(QLatin1String("bo"))) c.type = ColumnType::Boolean;
    else if (name.startsWith(QLatin1Char('b'))) c.type = ColumnType::Byte;
    else if (name.startsWith(QLatin1Char('d'))) c.type = ColumnType::Double;
    else if (name.startsWith(QLatin1Char('i'))) c.type = ColumnType::Integer;
    else if (name.startsWith(QLatin1Char('l'))) c.type = ColumnType::Long;
    else {
        // Whatever matches no prefix above ends up here, and the match is case-sensitive:
        // "Datetime" would become a Text 10. The size counts for Text alone; the default math
        // expressions run to 21 characters with their quotes, so 10 would be too short for them.
        c.type = ColumnType::Text;
        c.size = name.startsWith(QLatin1String("sMathfunction_")) ? 80 : 10;
    }
    return c;
}

using Columns = std::vector<FileColumn>;

// Appends one trace's columns in pattern order, so a trace's columns stay together:
// "dSignal_%1_YPos" with "A" becomes dSignal_A_YPos, a Double. The prefix is read after the trace
// name is filled in.
void addGroup(Columns& out, const QStringList& patterns, const QString& trace) {
    for (const QString& p : patterns) out.push_back(byPrefix(p.arg(trace)));
}

// For names that belong to no trace: they are taken as they stand, without a %1.
void addSingles(Columns& out, const QStringList& names) {
    for (const QString& n : names) out.push_back(byPrefix(n));
}

// The twelve columns of a trace, %1 the trace.
const QStringList kTraceGroup{
    "boViewSignal_%1",         "dSignal_%1_YPos",        "boSignal_%1_DatenMinMax",   "dSignal_%1_YIncrement",
    "dSignal_%1_YOrigin",      "iSignal_%1_YReference",  "iSignal_%1_YResolution",    "lSignal_%1_Datencount",
    "lSignal_%1_ZoomDatencount", "dSignal_%1_XIncrement", "dSignal_%1_XOrigin",       "iSignal_%1_XReference"};

// An analog channel: its own fields interleaved with the trace fields.
const QStringList kChannelGroup{
    "dSignal_%1_YPos",          "dSignal_%1_VoltMult",    "boViewSignal_%1",         "dSignal_%1_YPos_Div",
    "sSignal_%1_Coupling",      "boSignal_%1_Inverted",   "dSignal_%1_Probe",        "boSignal_%1_ProbeAuto",
    "boSignal_%1_DatenMinMax",  "dSignal_%1_YIncrement",  "dSignal_%1_YOrigin",      "iSignal_%1_YReference",
    "iSignal_%1_YResolution",   "lSignal_%1_Datencount",  "lSignal_%1_ZoomDatencount", "dSignal_%1_XIncrement",
    "dSignal_%1_XOrigin",       "iSignal_%1_XReference",  "boSignal_%1_BWLimit"};

// A logic channel. The height is stored twice, as a text (s) and as an Integer (i), and only the
// prefix keeps the two names apart. copyBelow relies on the form of these patterns: "Signal_%1_"
// inside the name, with boViewSignal_%1 as the one exception.
const QStringList kLogicGroup{
    "dSignal_%1_YPos",         "sSignal_%1_Height",      "iSignal_%1_Height",       "boViewSignal_%1",
    "dSignal_%1_Probe",        "boSignal_%1_ProbeAuto",  "sSignal_%1_Threshold",    "dSignal_%1_Thres_Lev_0",
    "dSignal_%1_Thres_Lev_1",  "dSignal_%1_Thres_Lev_2", "dSignal_%1_Thres_Lev_3",  "boSignal_%1_DatenMinMax",
    "dSignal_%1_YIncrement",   "dSignal_%1_YOrigin",     "iSignal_%1_YReference",   "iSignal_%1_YResolution",
    "lSignal_%1_Datencount",   "lSignal_%1_ZoomDatencount", "dSignal_%1_XIncrement", "dSignal_%1_XOrigin",
    "iSignal_%1_XReference"};

// sHorizontal_Zoom_State has to stay in this list: arlenProfile looks it up by name and inserts
// its own settings right behind it.
const QStringList kTimebaseTrigger{
    "boTimebaseAOn", "dTimebase_A", "boTimebaseBOn", "dTimebase_B", "sTimebase_B_State",
    "dHorizontal_Zoom_Pos", "dHorizontal_Zoom_Scale", "sHorizontal_Zoom_State", "dTrigger_A_Delay_Time",
    "sTrigger_A_Mode", "boTrigger_A_Edge_On", "sTrigger_A_Edge_Source", "sTrigger_A_Edge_Slope",
    "sTrigger_A_Edge_Coupling", "dTrigger_A_Edge_Level", "boTrigger_A_Edge_Filter_LPass",
    "boTrigger_A_Edge_Filter_NReject", "boTrigger_A_Video_On", "sTrigger_A_Video_Source", "sTrigger_A_Video_Field",
    "sTrigger_A_Video_Standard", "sTrigger_A_Video_Polarity", "iTrigger_A_Video_Line", "boTrigger_A_Logic_On",
    "boTrigger_A_Logic_When", "sTrigger_A_Logic_Function", "sTrigger_A_Logic_Source"};

// These ten appeared with format version 2 and have their defaults in darvoSettingsChanges. A name
// added here without an entry there keeps the version and fallback that a plain FileColumn starts
// with.
const QStringList kDisplayAcquire{
    "sDisplay_Style", "dDisplay_Text_Intensity", "boDisplay_Text_State", "dDisplay_Trace_Intensity",
    "dDisplay_Trace_Zoom_Intensity", "boTrace_Max_Points", "sAcquire_Type", "lAcquire_Average_Count",
    "boAcquire_Realtime", "boAcquire_Peakdetect"};

// Ends with boCombotestOn, so that a profile with an FFT mode can add boFFTOn directly behind it.
const QStringList kZoomCursorsModes{
    "lZoom_Start", "lZoom_Stop", "lZoomDatencount", "boCursorOn", "lCursorA_XPos", "lCursorB_XPos",
    "boDigitalMode", "boCombotestOn"};
// The horizontal magnifier, position, hold-off, delay of time base B and
// trigger B of the QVArlen_2 design, after sHorizontal_Zoom_State.
const QStringList kHorizontalTriggerB{
    "boHorizontal_MagnifyOn", "dHorizontal_Pos", "dHorizontal_Holdoff", "dHorizontal_B_DelayTime",
    "boTrigger_B_On", "sTrigger_B_Slope", "dTrigger_B_Level"};

// Kept apart from its neighbours because its place differs: QVBorla has the pair after the math
// expressions, the other profiles before them.
const QStringList kViewXYRefresh{"boViewSignal_XY", "lAutoRefreshTime"};

// A switch and an expression for each of five functions. The prefix sMathfunction_ matters, since
// byPrefix gives the larger text size by it.
const QStringList kMath{
    "boMathfunction_On_1", "sMathfunction_1", "boMathfunction_On_2", "sMathfunction_2",
    "boMathfunction_On_3", "sMathfunction_3", "boMathfunction_On_4", "sMathfunction_4",
    "boMathfunction_On_5", "sMathfunction_5"};

// A model's change to a column built from the groups.
struct ColumnChange {
    QString name;
    // The first format version that holds the column; a file below it gets the value by the rule
    // in older.
    int since;
    OlderFile older;
    ColumnValue fallback;
};

// Matches by the exact column name and overwrites all three fields. A change whose name is not
// among the columns does nothing, which lets profiles with different columns share one list. If
// two changes name the same column, the later one wins.
void applyChanges(Columns& columns, const std::vector<ColumnChange>& changes) {
    for (const ColumnChange& ch : changes)
        for (FileColumn& c : columns)
            if (c.name == ch.name) {
                c.since = ch.since;
                c.older = ch.older;
                c.fallback = ch.fallback;
            }
}

// The double quotes become part of the stored value: MA5 = SQ(CH1) is kept with a quote at either
// end.
QString quoted(const char* text) { return QLatin1Char('"') + QLatin1String(text) + QLatin1Char('"'); }

// The settings that appeared in format version 2 and 3, with the values a
// load of an older file gives them.
std::vector<ColumnChange> darvoSettingsChanges() {
    // Short for the rule all the entries below share: a fixed default rather than a copy of
    // another column.
    const auto d = OlderFile::Default;
    return {
        {"boSignal_A_BWLimit", 2, d, false},       {"boSignal_B_BWLimit", 2, d, false},
        {"sTimebase_B_State", 2, d, QString("OFF")}, {"dHorizontal_Zoom_Pos", 2, d, 0.0},
        {"dHorizontal_Zoom_Scale", 2, d, 0.5},     {"sHorizontal_Zoom_State", 2, d, QString("OFF")},
        {"boTrigger_A_Edge_Filter_LPass", 2, d, false}, {"boTrigger_A_Edge_Filter_NReject", 2, d, false},
        {"sTrigger_A_Logic_Function", 2, d, QString("AND")}, {"boTrigger_A_Logic_When", 2, d, false},
        {"sTrigger_A_Logic_Source", 2, d, QString("HXLL")}, {"sDisplay_Style", 2, d, QString("OPT")},
        {"dDisplay_Text_Intensity", 2, d, 50.0},   {"boDisplay_Text_State", 2, d, true},
        {"dDisplay_Trace_Intensity", 2, d, 50.0},  {"dDisplay_Trace_Zoom_Intensity", 2, d, 50.0},
        {"boTrace_Max_Points", 2, d, false},       {"sAcquire_Type", 2, d, QString("REFR")},
        {"lAcquire_Average_Count", 2, d, 64},      {"boAcquire_Realtime", 2, d, true},
        {"boAcquire_Peakdetect", 2, d, false},
        {"boMathfunction_On_1", 3, d, false},      {"sMathfunction_1", 3, d, quoted("MA1 = ADD(CH1, CH2)")},
        {"boMathfunction_On_2", 3, d, false},      {"sMathfunction_2", 3, d, quoted("MA2 = SUB(CH1, CH2)")},
        {"boMathfunction_On_3", 3, d, false},      {"sMathfunction_3", 3, d, quoted("MA3 = MUL(CH1, CH2)")},
        {"boMathfunction_On_4", 3, d, false},      {"sMathfunction_4", 3, d, quoted("MA4 = DIV(CH1, CH2)")},
        {"boMathfunction_On_5", 3, d, false},      {"sMathfunction_5", 3, d, quoted("MA5 = SQ(CH1)")},
    };
}

FileTable headTable() {
    // The types are spelled out instead of taken from the prefix, because the names do not follow
    // it: iDBVersion is a text, and Datetime has no prefix at all.
    FileTable t{QStringLiteral("head"), {}, 0};
    t.columns = {{"sTitle", ColumnType::Text, 80},   {"iDBVersion", ColumnType::Text, 30},
                 {"Datetime", ColumnType::Date, 0},  {"sNotes", ColumnType::Memo, 0},
                 {"sDBInstrument", ColumnType::Text, 80}, {"sFirmware", ColumnType::Text, 80},
                 {"sSerial", ColumnType::Text, 80},  {"sHardware", ColumnType::Text, 80},
                 {"sManufactor", ColumnType::Text, 80}, {"sInstrument", ColumnType::Text, 80}};
    // The rows above give no version. 0 lies below the versions 1 to 4 used for the other columns,
    // so the head does not count as a later addition.
    for (FileColumn& c : t.columns) c.since = 0;
    return t;
}

// The reference and math traces' table: read from format version
// refmathSince on; older files hide the fourteen traces and keep the rest.
FileTable refmathTable(int refmathSince) {
    FileTable t{QStringLiteral("refmathsettings"), {}, refmathSince};
    // Nine reference and five math traces of twelve columns each, 168 in all. The names, such as
    // lSignal_Ref1_Datencount, must match the count columns that sample() builds for the same
    // traces.
    for (int n = 1; n <= 9; ++n) addGroup(t.columns, kTraceGroup, QStringLiteral("Ref%1").arg(n));
    for (int n = 1; n <= 5; ++n) addGroup(t.columns, kTraceGroup, QStringLiteral("Math%1").arg(n));
    for (FileColumn& c : t.columns) {
        c.since = refmathSince;
        // Only the view switches get a fallback. Switched off, a trace stays hidden, whatever its
        // other eleven columns hold.
        if (c.name.startsWith(QLatin1String("boViewSignal_"))) {
            c.older = OlderFile::Default;
            c.fallback = false;
        }
    }
    return t;
}

// Ties a sample column to the column that holds its number of samples: trace "Ref3" gives
// lSignal_Ref3_Datencount. The last field is true for reference and math traces, whose count
// column is in the refmath table and not in settings. number tells the traces of one such buffer
// apart, counted from 1; the others leave it 0.
SampleColumn sample(const QString& column, SampleBuffer buffer, const QString& trace, int since, int number = 0) {
    return {column, buffer, number, QStringLiteral("lSignal_%1_Datencount").arg(trace), since,
            buffer == SampleBuffer::Ref || buffer == SampleBuffer::Math};
}

// The order here is the column order of the data table. With logic channels the list has 19
// entries, without them 17.
std::vector<SampleColumn> twoChannelSamples(bool logic) {
    std::vector<SampleColumn> s{sample("iInstData_Signal_A", SampleBuffer::A, "A", 1),
                                sample("iInstData_Signal_B", SampleBuffer::B, "B", 1)};
    if (logic) {
        s.push_back(sample("bInstData_Signal_C", SampleBuffer::C, "C", 1));
        s.push_back(sample("bInstData_Signal_D", SampleBuffer::D, "D", 1));
    }
    s.push_back(sample("iInstData_Signal_ADD1", SampleBuffer::ADD1, "ADD1", 1));
    // Version 2 here has to agree with the refmathTable(2) of the profiles, as the samples and
    // their count columns appeared together.
    for (int n = 1; n <= 9; ++n)
        s.push_back(sample(QStringLiteral("iInstData_Ref%1").arg(n), SampleBuffer::Ref, QStringLiteral("Ref%1").arg(n), 2, n));
    for (int n = 1; n <= 5; ++n)
        s.push_back(sample(QStringLiteral("iInstData_Math%1").arg(n), SampleBuffer::Math, QStringLiteral("Math%1").arg(n), 2, n));
    return s;
}

// The parts every profile has: its tag (the only one it accepts), format
// version, model text, window name in the error texts, the head table and
// an empty settings table.
FileProfile baseProfile(ModelId model, const char* tag, int version, int modelText, const char* errorForm) {
    FileProfile p;
    p.model = model;
    p.tag = QString::fromLatin1(tag);
    // Built from the tag, so the tag must be set first.
    p.acceptedTags = {p.tag};
    p.version = version;
    p.modelTextNumber = modelText;
    p.errorForm = QString::fromLatin1(errorForm);
    p.head = headTable();
    p.settings = FileTable{QStringLiteral("settings"), {}, 0};
    return p;
}

// The files of the QVFosca window (version 4) added the input impedance and
// offset, logic channels 3 and 4 and the FFT mode; an older file gives logic
// channels 3 and 4 the stored settings of 1 and 2.
std::vector<ColumnChange> foscaSettingsChanges() {
    // Starts from the shared list, so a default changed there also changes for QVFosca.
    std::vector<ColumnChange> changes = darvoSettingsChanges();
    const auto d = OlderFile::Default;
    for (const char* x : {"A", "B"}) {
        changes.push_back({QStringLiteral("boSignal_%1_50Ohm").arg(x), 4, d, false});
        changes.push_back({QStringLiteral("dSignal_%1_Offset").arg(x), 4, d, 0.0});
    }
    changes.push_back({QStringLiteral("boFFTOn"), 4, d, false});
    return changes;
}

// Makes one trace's columns take the values of another trace in files below since. With "E" and
// "C", dSignal_E_YPos copies dSignal_C_YPos, and boViewSignal_E, which has no underscore after the
// trace and is therefore compared whole, copies boViewSignal_C. Both traces must be built from the
// same group, or copyOf would name a column that does not exist.
void copyBelow(Columns& columns, const QString& to, const QString& from, int since) {
    for (FileColumn& c : columns)
        if (c.name.contains(QStringLiteral("Signal_") + to + QLatin1Char('_')) ||
            c.name == QStringLiteral("boViewSignal_") + to) {
            c.since = since;
            c.older = OlderFile::Copy;
            // replace() edits the string it is called on, so it works on a copy and the column
            // keeps its own name.
            c.copyOf = QString(c.name).replace(QStringLiteral("Signal_") + to, QStringLiteral("Signal_") + from);
        }
}

FileProfile foscaProfile() {
    FileProfile p = baseProfile(ModelId::QVFosca, "QVFosca", 4, 500, "frmQVFosca");
    p.samples = twoChannelSamples(true);
    SampleColumn e = sample("bInstData_Signal_E", SampleBuffer::E, "E", 4);
    SampleColumn f = sample("bInstData_Signal_F", SampleBuffer::F, "F", 4);
    // Set afterwards because sample() has no parameter for it.
    e.zeroBelow = f.zeroBelow = true;
    // Appended behind the math traces, so these two columns come last in the data table.
    p.samples.push_back(e);
    p.samples.push_back(f);
    Columns& s = p.settings.columns;
    // A copy of the group with two more patterns; the other profiles go on using the shorter list.
    const QStringList channel = QStringList(kChannelGroup) << "boSignal_%1_50Ohm" << "dSignal_%1_Offset";
    addGroup(s, channel, "A");
    addGroup(s, channel, "B");
    for (const char* x : {"C", "D", "E", "F"}) addGroup(s, kLogicGroup, x);
    addGroup(s, kTraceGroup, "ADD1");
    addSingles(s, kTimebaseTrigger);
    addSingles(s, kDisplayAcquire);
    addSingles(s, kZoomCursorsModes);
    addSingles(s, {"boFFTOn"});
    addSingles(s, kViewXYRefresh);
    addSingles(s, kMath);
    // Only now are all the columns present; a change applied earlier would miss those added after
    // it.
    applyChanges(s, foscaSettingsChanges());
    copyBelow(s, "E", "C", 4);
    copyBelow(s, "F", "D", 4);
    p.refmath = refmathTable(2);
    // CsvExporter goes through this list in order, uses the labels as headings and leaves out
    // traces that are not shown. Reference and math traces are not listed and so never reach the
    // table.
    p.tableColumns = {{"CH A", SampleBuffer::A},    {"CH B", SampleBuffer::B},
                      {"LP 1", SampleBuffer::C},    {"LP 2", SampleBuffer::D},
                      {"LP 3", SampleBuffer::E},    {"LP 4", SampleBuffer::F},
                      {"ADD", SampleBuffer::ADD1}};
    return p;
}

// The QVBorla window has no logic probe; its view-state pair follows the
// math expressions.
FileProfile borlaProfile() {
    FileProfile p = baseProfile(ModelId::QVBorla, "QVBorla", 3, 200, "frmQVGaldo");
    // Without C and D the data table gets no Byte columns, and the settings below leave out the
    // logic group to match.
    p.samples = twoChannelSamples(false);
    Columns& s = p.settings.columns;
    addGroup(s, kChannelGroup, "A");
    addGroup(s, kChannelGroup, "B");
    addGroup(s, kTraceGroup, "ADD1");
    addSingles(s, kTimebaseTrigger);
    addSingles(s, kDisplayAcquire);
    addSingles(s, kZoomCursorsModes);
    addSingles(s, kMath);
    addSingles(s, kViewXYRefresh);
    applyChanges(s, darvoSettingsChanges());
    p.refmath = refmathTable(2);
    p.tableColumns = {{"CH A", SampleBuffer::A}, {"CH B", SampleBuffer::B}, {"ADD", SampleBuffer::ADD1}};
    return p;
}

// The QVDarvo design's files: two channels, two logic channels and the sum
// trace. From version 4 on (the QVDarvo_2 and QVBorla_2 windows) the FFT
// mode follows the component tester; older files set it off.
FileProfile darvoDesign(ModelId model, const char* tag, int version, int modelText, const char* errorForm) {
    FileProfile p = baseProfile(model, tag, version, modelText, errorForm);
    p.samples = twoChannelSamples(true);
    Columns& s = p.settings.columns;
    addGroup(s, kChannelGroup, "A");
    addGroup(s, kChannelGroup, "B");
    addGroup(s, kLogicGroup, "C");
    addGroup(s, kLogicGroup, "D");
    addGroup(s, kTraceGroup, "ADD1");
    addSingles(s, kTimebaseTrigger);
    addSingles(s, kDisplayAcquire);
    addSingles(s, kZoomCursorsModes);
    if (version >= 4) addSingles(s, {"boFFTOn"});
    addSingles(s, kViewXYRefresh);
    addSingles(s, kMath);
    std::vector<ColumnChange> changes = darvoSettingsChanges();
    // Added whatever the version: below 4 the column was not appended, and applyChanges passes
    // over the name.
    changes.push_back({QStringLiteral("boFFTOn"), 4, OlderFile::Default, false});
    applyChanges(s, changes);
    p.refmath = refmathTable(2);
    p.tableColumns = {{"CH A", SampleBuffer::A}, {"CH B", SampleBuffer::B}, {"CH C", SampleBuffer::C},
                      {"CH D", SampleBuffer::D}, {"ADD", SampleBuffer::ADD1}};
    return p;
}

// The three windows of the QVArlen_2 design share one table: the QVDarvo_2
// columns with the horizontal and trigger-B settings after the zoom state.
// Those seven take their defaults from a file below version 4 and from one
// that lacks the column. The settings dialogs offer settings files first.
FileProfile arlenProfile(ModelId model, const char* tag, int modelText, const char* errorForm) {
    // The version is fixed at 4, so the columns include boFFTOn and the changes for it are already
    // applied.
    FileProfile p = darvoDesign(model, tag, 4, modelText, errorForm);
    Columns& s = p.settings.columns;
    // The search must succeed, since the insertion below steps one past the element found.
    // darvoDesign provides it through kTimebaseTrigger.
    const auto at = std::find_if(s.begin(), s.end(), [](const FileColumn& c) { return c.name == "sHorizontal_Zoom_State"; });
    Columns group;
    addSingles(group, kHorizontalTriggerB);
    // Inserting may move the vector's elements, so at is not valid after this line.
    s.insert(at + 1, group.begin(), group.end());
    const auto d = OlderFile::Default;
    // A second pass, because darvoDesign applied its changes before these columns existed.
    applyChanges(s, {{"boHorizontal_MagnifyOn", 4, d, false}, {"dHorizontal_Pos", 4, d, 0.0},
                     {"dHorizontal_Holdoff", 4, d, 0.0},      {"dHorizontal_B_DelayTime", 4, d, 0.0},
                     {"boTrigger_B_On", 4, d, false},         {"sTrigger_B_Slope", 4, d, QString("POS")},
                     {"dTrigger_B_Level", 4, d, 0.0}});
    // Marks the seven by the same list that inserted them, so a name added to the list is covered
    // here too.
    for (FileColumn& c : s)
        if (kHorizontalTriggerB.contains(c.name)) c.optional = true;
    p.saveFilter = p.loadFilter = 202;
    p.initialFile = QStringLiteral("*.set");
    return p;
}

}  // namespace

// SQLite takes only a type affinity from these names and does not enforce the length in
// VARCHAR(80). size is used for Text alone.
QString declaredType(ColumnType type, int size) {
    switch (type) {
    case ColumnType::Boolean: return QStringLiteral("BOOLEAN");
    case ColumnType::Byte: return QStringLiteral("TINYINT");
    case ColumnType::Integer: return QStringLiteral("SMALLINT");
    case ColumnType::Long: return QStringLiteral("INTEGER");
    case ColumnType::Double: return QStringLiteral("DOUBLE");
    case ColumnType::Date: return QStringLiteral("DATETIME");
    case ColumnType::Text: return QStringLiteral("VARCHAR(%1)").arg(size);
    case ColumnType::Memo: return QStringLiteral("TEXT");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn about a type that was added but not handled.
    return QString();
}

// The profile of a model, or null if it has none, which the caller has to check. The pointer stays
// valid while the program runs, as the list is never changed after it is built.
const FileProfile* fileProfile(ModelId model) {
    // Built at the first call, not at program start, and by one thread only. The builders read the
    // name lists above, so a first call must not come from another file's static initialisation,
    // when those may still be empty.
    static const std::vector<FileProfile> profiles{
        darvoDesign(ModelId::QVDarvo, "QVDarvo", 3, 100, "frmQVDarvo"),
        foscaProfile(),
        borlaProfile(),
        darvoDesign(ModelId::QVDarvo_2, "QVDarvo_2", 4, 300, "frmQVDarvo_2"),
        darvoDesign(ModelId::QVBorla_2, "QVBorla_2", 4, 600, "frmQVBorla_2"),
        // The QVArlen_2 window writes and accepts the QVCendo_2 tag: the two
        // load each other's files.
        arlenProfile(ModelId::QVArlen_2, "QVCendo_2", 640, "frmQVArlen_2"),
        arlenProfile(ModelId::QVCendo_2, "QVCendo_2", 620, "frmQVCendo_2"),
        arlenProfile(ModelId::QVElsin_2, "QVElsin_2", 630, "frmQVElsin_2"),
    };
    for (const FileProfile& p : profiles)
        if (p.model == model) return &p;
    return nullptr;
}

// The index column followed by the sample columns in the order of the profile: 20 columns for
// QVDarvo, 18 for QVBorla and 22 for QVFosca.
FileTable dataTable(const FileProfile& profile) {
    FileTable t{QStringLiteral("data"), {}, 0};
    t.columns.push_back({QStringLiteral("lIndex"), ColumnType::Long, 0, 0});
    for (const SampleColumn& s : profile.samples) {
        // A range test on the enumeration: C, D, E and F must stay next to each other there, with
        // no analog, reference or math buffer between them.
        const bool logic = s.buffer >= SampleBuffer::C && s.buffer <= SampleBuffer::F;
        // The type follows the buffer, not the name's prefix: bInstData_Signal_C becomes a
        // TINYINT, iInstData_Ref1 a SMALLINT.
        t.columns.push_back({s.column, logic ? ColumnType::Byte : ColumnType::Integer, 0, s.since});
    }
    return t;
}

}  // namespace trevio
