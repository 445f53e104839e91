// Measurement and settings databases of every window with files: the
// tables and columns a new database holds, and a measurement saved and loaded back.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "core/Global.h"
#include "files/Database.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "model/ModelDescription.h"
#include "readout/TraceSizing.h"
#include "settings/SettingsMembers.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

// "name TYPE" lists, a group's columns given for one trace as the schema
// shows them and repeated for the others.
QStringList expand(const QString& group, const QStringList& traces, const QString& as) {
    // Replaces the marker in the group by each trace name in turn and then cuts at the commas:
    // "dSignal_A_YPos DOUBLE" with marker "_A" and trace "_B" gives "dSignal_B_YPos DOUBLE". No
    // type here contains a comma, so the cut falls between columns.
    QStringList out;
    for (const QString& t : traces) {
        // replace() changes the string in place, so each trace starts from a new copy of the
        // group.
        QString g = group;
        out << g.replace(as, t).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    for (QString& s : out) s = s.trimmed();
    return out;
}

// 19 columns per channel. The pieces are joined by the compiler, so a line must end in a comma or
// two columns would run into one. "_A" occurs here just as the channel's letter, which makes it
// usable as the marker.
const QString kChannelA =
    "dSignal_A_YPos DOUBLE, dSignal_A_VoltMult DOUBLE, boViewSignal_A BOOLEAN, dSignal_A_YPos_Div DOUBLE,"
    "sSignal_A_Coupling VARCHAR(10), boSignal_A_Inverted BOOLEAN, dSignal_A_Probe DOUBLE,"
    "boSignal_A_ProbeAuto BOOLEAN, boSignal_A_DatenMinMax BOOLEAN, dSignal_A_YIncrement DOUBLE,"
    "dSignal_A_YOrigin DOUBLE, iSignal_A_YReference SMALLINT, iSignal_A_YResolution SMALLINT,"
    "lSignal_A_Datencount INTEGER, lSignal_A_ZoomDatencount INTEGER, dSignal_A_XIncrement DOUBLE,"
    "dSignal_A_XOrigin DOUBLE, iSignal_A_XReference SMALLINT, boSignal_A_BWLimit BOOLEAN";
// 21 columns per logic channel.
const QString kLogicC =
    "dSignal_C_YPos DOUBLE, sSignal_C_Height VARCHAR(10), iSignal_C_Height SMALLINT, boViewSignal_C BOOLEAN,"
    "dSignal_C_Probe DOUBLE, boSignal_C_ProbeAuto BOOLEAN, sSignal_C_Threshold VARCHAR(10),"
    "dSignal_C_Thres_Lev_0 DOUBLE, dSignal_C_Thres_Lev_1 DOUBLE, dSignal_C_Thres_Lev_2 DOUBLE,"
    "dSignal_C_Thres_Lev_3 DOUBLE, boSignal_C_DatenMinMax BOOLEAN, dSignal_C_YIncrement DOUBLE,"
    "dSignal_C_YOrigin DOUBLE, iSignal_C_YReference SMALLINT, iSignal_C_YResolution SMALLINT,"
    "lSignal_C_Datencount INTEGER, lSignal_C_ZoomDatencount INTEGER, dSignal_C_XIncrement DOUBLE,"
    "dSignal_C_XOrigin DOUBLE, iSignal_C_XReference SMALLINT";
// 12 columns per trace. refmath() uses the same group for the reference and math traces.
const QString kTraceADD1 =
    "boViewSignal_ADD1 BOOLEAN, dSignal_ADD1_YPos DOUBLE, boSignal_ADD1_DatenMinMax BOOLEAN,"
    "dSignal_ADD1_YIncrement DOUBLE, dSignal_ADD1_YOrigin DOUBLE, iSignal_ADD1_YReference SMALLINT,"
    "iSignal_ADD1_YResolution SMALLINT, lSignal_ADD1_Datencount INTEGER, lSignal_ADD1_ZoomDatencount INTEGER,"
    "dSignal_ADD1_XIncrement DOUBLE, dSignal_ADD1_XOrigin DOUBLE, iSignal_ADD1_XReference SMALLINT";
// 57 columns that exist once per file. Names such as dTimebase_A and lAcquire_Average_Count
// contain "_A", so this list must not go through expand with that marker; the callers pass "x" for
// "x", which changes nothing.
const QString kDarvoSingles =
    "boTimebaseAOn BOOLEAN, dTimebase_A DOUBLE, boTimebaseBOn BOOLEAN, dTimebase_B DOUBLE,"
    "sTimebase_B_State VARCHAR(10), dHorizontal_Zoom_Pos DOUBLE, dHorizontal_Zoom_Scale DOUBLE,"
    "sHorizontal_Zoom_State VARCHAR(10), dTrigger_A_Delay_Time DOUBLE, sTrigger_A_Mode VARCHAR(10),"
    "boTrigger_A_Edge_On BOOLEAN, sTrigger_A_Edge_Source VARCHAR(10), sTrigger_A_Edge_Slope VARCHAR(10),"
    "sTrigger_A_Edge_Coupling VARCHAR(10), dTrigger_A_Edge_Level DOUBLE, boTrigger_A_Edge_Filter_LPass BOOLEAN,"
    "boTrigger_A_Edge_Filter_NReject BOOLEAN, boTrigger_A_Video_On BOOLEAN, sTrigger_A_Video_Source VARCHAR(10),"
    "sTrigger_A_Video_Field VARCHAR(10), sTrigger_A_Video_Standard VARCHAR(10),"
    "sTrigger_A_Video_Polarity VARCHAR(10), iTrigger_A_Video_Line SMALLINT, boTrigger_A_Logic_On BOOLEAN,"
    "boTrigger_A_Logic_When BOOLEAN, sTrigger_A_Logic_Function VARCHAR(10), sTrigger_A_Logic_Source VARCHAR(10),"
    "sDisplay_Style VARCHAR(10), dDisplay_Text_Intensity DOUBLE, boDisplay_Text_State BOOLEAN,"
    "dDisplay_Trace_Intensity DOUBLE, dDisplay_Trace_Zoom_Intensity DOUBLE, boTrace_Max_Points BOOLEAN,"
    "sAcquire_Type VARCHAR(10), lAcquire_Average_Count INTEGER, boAcquire_Realtime BOOLEAN,"
    "boAcquire_Peakdetect BOOLEAN, lZoom_Start INTEGER, lZoom_Stop INTEGER, lZoomDatencount INTEGER,"
    "boCursorOn BOOLEAN, lCursorA_XPos INTEGER, lCursorB_XPos INTEGER, boDigitalMode BOOLEAN,"
    "boCombotestOn BOOLEAN, boViewSignal_XY BOOLEAN, lAutoRefreshTime INTEGER,"
    "boMathfunction_On_1 BOOLEAN, sMathfunction_1 VARCHAR(80), boMathfunction_On_2 BOOLEAN,"
    "sMathfunction_2 VARCHAR(80), boMathfunction_On_3 BOOLEAN, sMathfunction_3 VARCHAR(80),"
    "boMathfunction_On_4 BOOLEAN, sMathfunction_4 VARCHAR(80), boMathfunction_On_5 BOOLEAN,"
    "sMathfunction_5 VARCHAR(80)";

// 20 columns: the index, five single traces, nine reference and five math traces. The order
// counts, since the tests compare whole lists.
QStringList darvoData() {
    QStringList d{"lIndex INTEGER", "iInstData_Signal_A SMALLINT", "iInstData_Signal_B SMALLINT",
                  "bInstData_Signal_C TINYINT", "bInstData_Signal_D TINYINT", "iInstData_Signal_ADD1 SMALLINT"};
    for (int n = 1; n <= 9; ++n) d << QString("iInstData_Ref%1 SMALLINT").arg(n);
    for (int n = 1; n <= 5; ++n) d << QString("iInstData_Math%1 SMALLINT").arg(n);
    return d;
}
const QStringList kHead{"sTitle VARCHAR(80)", "iDBVersion VARCHAR(30)", "Datetime DATETIME", "sNotes TEXT",
                        "sDBInstrument VARCHAR(80)", "sFirmware VARCHAR(80)", "sSerial VARCHAR(80)",
                        "sHardware VARCHAR(80)", "sManufactor VARCHAR(80)", "sInstrument VARCHAR(80)"};
// 2 · 19 + 2 · 21 + 12 + 57 = 149 columns, the number the model table gives for QVDarvo.
QStringList darvoSettings() {
    return expand(kChannelA, {"_A", "_B"}, "_A") + expand(kLogicC, {"_C", "_D"}, "_C") +
           expand(kTraceADD1, {"ADD1"}, "ADD1") + expand(kDarvoSingles, {"x"}, "x");
}
// The QVFosca window: impedance and offset after each channel's columns,
// four logic channels, the FFT mode after the component tester; logic
// channels 3 and 4 after the math traces in the data table.
QStringList foscaSettings() {
    // The two added columns carry "_A" too, so expand renames them for channel B along with the
    // rest.
    const QString channel = kChannelA + ", boSignal_A_50Ohm BOOLEAN, dSignal_A_Offset DOUBLE";
    QString singles = kDarvoSingles;
    // If the text to replace were not found, replace() would leave the list as it is; the column
    // count checked in the schema test would then be one short.
    singles.replace("boCombotestOn BOOLEAN,", "boCombotestOn BOOLEAN, boFFTOn BOOLEAN,");
    // 2 · 21 + 4 · 21 + 12 + 58 = 196 columns.
    return expand(channel, {"_A", "_B"}, "_A") + expand(kLogicC, {"_C", "_D", "_E", "_F"}, "_C") +
           expand(kTraceADD1, {"ADD1"}, "ADD1") + expand(singles, {"x"}, "x");
}
QStringList foscaData() { return darvoData() << "bInstData_Signal_E TINYINT" << "bInstData_Signal_F TINYINT"; }
// The QVBorla window: no logic channels; X/Y view and refresh period last.
QStringList borlaSettings() {
    QString singles = kDarvoSingles;
    // The pair is cut out together with its trailing comma and put back at the end with a leading
    // one, since the list itself ends without a comma. The number of single columns stays at 57,
    // and 2 · 19 + 12 + 57 = 107.
    singles.replace("boViewSignal_XY BOOLEAN, lAutoRefreshTime INTEGER,", "");
    singles += ", boViewSignal_XY BOOLEAN, lAutoRefreshTime INTEGER";
    return expand(kChannelA, {"_A", "_B"}, "_A") + expand(kTraceADD1, {"ADD1"}, "ADD1") +
           expand(singles, {"x"}, "x");
}
QStringList borlaData() {
    QStringList d = darvoData();
    // removeAll compares whole entries, so name and type must match exactly. 18 columns remain.
    d.removeAll("bInstData_Signal_C TINYINT");
    d.removeAll("bInstData_Signal_D TINYINT");
    return d;
}

// The QVDarvo_2 and QVBorla_2 windows: the QVDarvo columns with the FFT
// mode after the component tester (column 138 of 150).
QString withFft(QString singles) {
    // The parameter is a copy, so the shared list kDarvoSingles stays unchanged.
    return singles.replace("boCombotestOn BOOLEAN,", "boCombotestOn BOOLEAN, boFFTOn BOOLEAN,");
}
QStringList darvo2Settings() {
    return expand(kChannelA, {"_A", "_B"}, "_A") + expand(kLogicC, {"_C", "_D"}, "_C") +
           expand(kTraceADD1, {"ADD1"}, "ADD1") + expand(withFft(kDarvoSingles), {"x"}, "x");
}
// The QVArlen_2 design: seven horizontal and trigger-B columns after the
// zoom state (101 to 107), the FFT mode at 145 of 157.
QStringList arlenSettings() {
    QString singles = withFft(kDarvoSingles);
    // The searched column is repeated at the start of the new text because replace() takes it out.
    // It is the 8th single column after 92 trace columns, hence number 100, and the seven new ones
    // follow it.
    singles.replace("sHorizontal_Zoom_State VARCHAR(10),",
                    "sHorizontal_Zoom_State VARCHAR(10), boHorizontal_MagnifyOn BOOLEAN, dHorizontal_Pos DOUBLE,"
                    "dHorizontal_Holdoff DOUBLE, dHorizontal_B_DelayTime DOUBLE, boTrigger_B_On BOOLEAN,"
                    "sTrigger_B_Slope VARCHAR(10), dTrigger_B_Level DOUBLE,");
    return expand(kChannelA, {"_A", "_B"}, "_A") + expand(kLogicC, {"_C", "_D"}, "_C") +
           expand(kTraceADD1, {"ADD1"}, "ADD1") + expand(singles, {"x"}, "x");
}

QStringList refmath() {
    // 14 traces of 12 columns make 168, the reference traces before the math traces.
    QStringList traces;
    for (int n = 1; n <= 9; ++n) traces << QString("Ref%1").arg(n);
    for (int n = 1; n <= 5; ++n) traces << QString("Math%1").arg(n);
    return expand(kTraceADD1, traces, "ADD1");
}

QStringList tableInfo(Database& db, const QString& table) {
    QStringList out;
    auto q = db.prepare("SELECT name, type FROM pragma_table_info(?1)");
    q.bindText(1, table);
    while (q.step()) out << q.textAt(0) + " " + q.textAt(1);
    return out;
}

QString columnName(const QString& entry) { return entry.section(QLatin1Char(' '), 0, 0); }

// m_ selects the window under test, and profile(), fullState() and save() all read it. A test that
// goes through several windows must set m_ before it calls any of them.
class MeasurementFileTest : public test::TrevioTest {
protected:
    struct Model {
        ModelId id;
        QStringList data, settings;
        // Written out as a number rather than taken from the list, so a column lost from the
        // expected list itself is noticed.
        int settingsColumns;
        QString version;
        QString tag;
    };
    static std::vector<Model> models() {
        // QVArlen_2 carries the tag QVCendo_2, and QVBorla_2, unlike QVBorla, has the logic
        // channels and so takes QVDarvo's data columns.
        return {{ModelId::QVDarvo, darvoData(), darvoSettings(), 149, "3", "QVDarvo"},
                {ModelId::QVFosca, foscaData(), foscaSettings(), 196, "4", "QVFosca"},
                {ModelId::QVBorla, borlaData(), borlaSettings(), 107, "3", "QVBorla"},
                {ModelId::QVDarvo_2, darvoData(), darvo2Settings(), 150, "4", "QVDarvo_2"},
                {ModelId::QVBorla_2, darvoData(), darvo2Settings(), 150, "4", "QVBorla_2"},
                {ModelId::QVArlen_2, darvoData(), arlenSettings(), 157, "4", "QVCendo_2"},
                {ModelId::QVCendo_2, darvoData(), arlenSettings(), 157, "4", "QVCendo_2"},
                {ModelId::QVElsin_2, darvoData(), arlenSettings(), 157, "4", "QVElsin_2"}};
    }
    // Tests that do not loop over models() run on QVDarvo.
    Model m_ = models()[0];
    const FileProfile& profile() { return *fileProfile(m_.id); }
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }

    // Every field of the file non-default; counts set apart, traces B and D
    // hidden, the reference and math traces longer than the shown ones.
    MeasurementState fullState() {
        // Builds the state in a set order: generic values for all columns, then counts and
        // visibility, then the arrays sized from those counts, then the samples. Changing a count
        // after the arrays are sized would leave the two out of step.
        MeasurementState s;
        int k = 0;
        for (const QString& entry : m_.settings + refmath()) {
            // The number differs for each column, so two numeric or text columns swapped on the
            // way to the file or back do not compare equal.
            ++k;
            const QString name = columnName(entry);
            std::visit(
                [&](auto* v) {
                    using T = std::remove_pointer_t<decltype(v)>;
                    // The eighth in k + 0.125 is exact in binary, so doubles can be compared for
                    // equality after the round trip. Integers reach at most 1000 + 196 + 168 =
                    // 1364 and fit 16 bits; "T" plus a number fits a ten-character column.
                    if constexpr (std::is_same_v<T, bool>) *v = true;
                    else if constexpr (std::is_same_v<T, double>) *v = k + 0.125;
                    else if constexpr (std::is_same_v<T, QString>)
                        *v = name.startsWith("sMath") ? QString("\"MA%1 = ADD(CH1, CH2)\" long text").arg(k)
                                                      : QString("T%1").arg(k);
                    else *v = T(1000 + k);
                },
                findSettingsMember(name)->slot(s.record));
        }
        SettingsRecord& r = s.record;
        // Hidden traces must be saved like shown ones. B and F have the higher counts in their
        // groups, so a save that looked at the shown traces alone would lose their last samples.
        r.boViewSignal_B = r.boViewSignal_D = r.boViewSignal_F = false;
        r.lSignal_A_Datencount = 50;
        r.lSignal_B_Datencount = 70;  // hidden, above the shown ones
        r.lSignal_C_Datencount = 30;
        r.lSignal_D_Datencount = 20;
        r.lSignal_E_Datencount = 25;
        r.lSignal_F_Datencount = 75;  // hidden, the longest of the single traces
        r.lSignal_ADD1_Datencount = 45;
        // Counts 81 to 89, which makes Ref9 the longest trace of the file and the one that sets
        // the number of data rows.
        for (int n = 1; n <= 9; ++n) r.Ref[n].lSignal_Datencount = 80 + n;
        for (int n = 1; n <= 5; ++n) r.Math[n].lSignal_Datencount = 60 + n;
        // The loop above gave these fields 1000 + k, far more points than the traces hold, so they
        // are brought down to 40.
        for (auto* c : {&r.lSignal_A_ZoomDatencount, &r.lSignal_B_ZoomDatencount, &r.lSignal_C_ZoomDatencount,
                        &r.lSignal_D_ZoomDatencount, &r.lSignal_ADD1_ZoomDatencount, &r.lZoomDatencount})
            *c = 40;
        for (int n = 1; n <= 9; ++n) r.Ref[n].lSignal_ZoomDatencount = 40;
        for (int n = 1; n <= 5; ++n) r.Math[n].lSignal_ZoomDatencount = 40;
        for (auto* c : {&r.lSignal_E_ZoomDatencount, &r.lSignal_F_ZoomDatencount}) *c = 40;
        // EXPECT rather than ASSERT, because an ASSERT needs a function that returns void. save()
        // uses EXPECT for the same reason.
        EXPECT_TRUE(subRedimDataFields(r, s.traces, model(m_.id)));
        TraceData& d = s.traces;
        // A count is the last index, not the number of samples: 50 means samples 0 to 50, 51 in
        // all. The conditions keep each array within its own count; B, with 70, is filled on every
        // pass.
        for (int i = 0; i <= 70; ++i) {
            if (i <= 50) d.iInstData_Signal_A[i] = int16_t(i * 3 + 1);
            d.iInstData_Signal_B[i] = int16_t(200 - i);
            if (i <= 30) d.bInstData_Signal_C[i] = uint8_t(i % 2);
            if (i <= 20) d.bInstData_Signal_D[i] = uint8_t((i / 3) % 2);
            if (i <= 45) d.iInstData_Signal_ADD1[i] = int16_t(-i);
        }
        // The data table has E and F columns for QVFosca alone, so the two arrays are filled for
        // that window only.
        if (m_.id == ModelId::QVFosca)
            for (int i = 0; i <= 75; ++i) {
                if (i <= 25) d.bInstData_Signal_E[i] = uint8_t((i / 2) % 2);
                d.bInstData_Signal_F[i] = uint8_t(i % 3 == 0);
            }
        // Reference trace n holds n · 100 + i with i at most 89, so the ranges do not meet: Ref1
        // ends at 181 and Ref2 starts at 200. The math traces use the negative side, and a swapped
        // trace cannot go unnoticed.
        for (int n = 1; n <= 9; ++n)
            for (int i = 0; i <= 80 + n; ++i) d.iInstData_Ref.at(n, i) = int16_t(n * 100 + i);
        for (int n = 1; n <= 5; ++n)
            for (int i = 0; i <= 60 + n; ++i) d.iInstData_Math.at(n, i) = int16_t(-n * 100 - i);
        // The order is maker, instrument, serial, hardware, firmware, instrument info, title. The
        // info text has no column in the head table.
        s.identity = {"Maker", "Scope 1", "SN42", "HW 3", "FW 1.04", "No Instrumentinfo", "My title"};
        s.notes = "line one\r\nline two";
        return s;
    }

    // Creates the file first, because the three save calls write into its tables. Without data it
    // produces a settings file, whose data table stays empty.
    QString save(const MeasurementState& s, const QString& name, bool withData = true) {
        const QString file = path(name);
        EXPECT_TRUE(fncGenerateDB(profile(), file, {}));
        if (withData) { EXPECT_TRUE(fncSaveDataDB(profile(), file, s, {})); }
        EXPECT_TRUE(fncSaveSetDB(profile(), file, s, {}));
        EXPECT_TRUE(fncSaveHeadDB(profile(), file, s, {}));
        return file;
    }
};

TEST_F(MeasurementFileTest, NewDatabaseHoldsTheFourTablesWithTheirColumnsInOrder) {
  for (const Model& m : models()) {
    m_ = m;
    SCOPED_TRACE(m.tag.toStdString());
    const QString file = path("savetemp.mdb");
    test::writeFileBytes(file, "left from an earlier save");
    // Two spaces are added to the name, yet the file is opened below without them: the name must
    // be trimmed before the file is created.
    ASSERT_TRUE(fncGenerateDB(profile(), file + "  ", {}));
    auto db = Database::openOutside(file);
    QStringList tables;
    // Rows of sqlite_schema are added as objects are created, so ordering by rowid gives the order
    // of creation.
    auto q = db->prepare("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY rowid");
    while (q.step()) tables << q.textAt(0);
    EXPECT_EQ(tables, QStringList({"data", "head", "settings", "refmathsettings"}));
    auto any = db->prepare("SELECT count(*) FROM sqlite_schema WHERE type <> 'table'");
    ASSERT_TRUE(any.step());
    EXPECT_EQ(any.intAt(0), 0) << "no index, view or trigger";

    EXPECT_EQ(tableInfo(*db, "data"), m.data);
    EXPECT_EQ(tableInfo(*db, "head"), kHead);
    EXPECT_EQ(tableInfo(*db, "settings"), m.settings);
    EXPECT_EQ(tableInfo(*db, "refmathsettings"), refmath());
    // Compares the expected list with its written-out size, so the list is tested along with the
    // file.
    EXPECT_EQ(m.settings.size(), m.settingsColumns);
    EXPECT_EQ(refmath().size(), 168);
    // Counts columns that have a default, forbid Null or belong to a primary key; there must be
    // none. "notnull" stands in quotes because it is a keyword in SQLite.
    auto defaults = db->prepare(
        "SELECT count(*) FROM pragma_table_info('settings') WHERE dflt_value IS NOT NULL OR \"notnull\" OR pk");
    ASSERT_TRUE(defaults.step());
    EXPECT_EQ(defaults.intAt(0), 0);
  }
}

TEST_F(MeasurementFileTest, MeasurementRoundTripRestoresEverything) {
  for (const Model& m : models()) {
    m_ = m;
    SCOPED_TRACE(m.tag.toStdString());
    const MeasurementState saved = fullState();
    const QString file = save(saved, "m.mdb");

    MeasurementState loaded;
    // Set before loading, to show that the load leaves the text alone: it belongs to the connected
    // window and is not stored in the file.
    loaded.identity.sInstrumentInfo = "the window's own reply";
    ASSERT_TRUE(fncLoadFileDB(profile(), file, loaded, {}));
    EXPECT_EQ(QString::number(loaded.iLoadedDBVersion), m.version);
    EXPECT_EQ(loaded.identity.sTitle, "My title");
    EXPECT_EQ(loaded.identity.sManufactor, "Maker");
    EXPECT_EQ(loaded.identity.sInstrument, "Scope 1");
    EXPECT_EQ(loaded.identity.sSerial, "SN42");
    EXPECT_EQ(loaded.identity.sHardware, "HW 3");
    EXPECT_EQ(loaded.identity.sFirmware, "FW 1.04");
    EXPECT_EQ(loaded.identity.sInstrumentInfo, "the window's own reply");
    EXPECT_EQ(loaded.notes, "line one\r\nline two");
    // Copies, because a slot points into a record that can be changed and the saved state is
    // const.
    SettingsRecord a = saved.record, b = loaded.record;
    for (const QString& entry : m.settings + refmath()) {
        const QString name = columnName(entry);
        const MemberSlot x = findSettingsMember(name)->slot(a), y = findSettingsMember(name)->slot(b);
        // Both slots come from the same column name, so they hold the same pointer type and
        // std::get can take it from the second. Text is padded in the file, so equality also shows
        // that loading removes the padding.
        std::visit([&](auto* v) { EXPECT_EQ(*v, *std::get<decltype(v)>(y)) << name.toStdString(); }, x);
    }
    const TraceData &s = saved.traces, &l = loaded.traces;
    // fullState() fills C and D for all windows, but the QVBorla tables have no columns for them,
    // so nothing comes back to compare.
    const bool logic = m.id != ModelId::QVBorla;
    for (int i = 0; i <= 70; ++i) {
        if (i <= 50) { EXPECT_EQ(l.iInstData_Signal_A[i], s.iInstData_Signal_A[i]) << i; }
        EXPECT_EQ(l.iInstData_Signal_B[i], s.iInstData_Signal_B[i]) << i;
        if (logic && i <= 30) { EXPECT_EQ(l.bInstData_Signal_C[i], s.bInstData_Signal_C[i]) << i; }
        if (logic && i <= 20) { EXPECT_EQ(l.bInstData_Signal_D[i], s.bInstData_Signal_D[i]) << i; }
        if (i <= 45) { EXPECT_EQ(l.iInstData_Signal_ADD1[i], s.iInstData_Signal_ADD1[i]) << i; }
    }
    if (m.id == ModelId::QVFosca)
        for (int i = 0; i <= 75; ++i) {
            if (i <= 25) { EXPECT_EQ(l.bInstData_Signal_E[i], s.bInstData_Signal_E[i]) << i; }
            EXPECT_EQ(l.bInstData_Signal_F[i], s.bInstData_Signal_F[i]) << i;
        }
    // Compared with the formula used in fullState() and not with the saved array, so a wrong value
    // there would show as well. ASSERT stops at the first difference instead of reporting
    // hundreds.
    for (int n = 1; n <= 9; ++n)
        for (int i = 0; i <= 80 + n; ++i) ASSERT_EQ(l.iInstData_Ref.at(n, i), n * 100 + i) << n << " " << i;
    for (int n = 1; n <= 5; ++n)
        for (int i = 0; i <= 60 + n; ++i) ASSERT_EQ(l.iInstData_Math.at(n, i), -n * 100 - i) << n << " " << i;
  }
}

TEST_F(MeasurementFileTest, RowsAsStored) {
    MeasurementState s = fullState();
    s.record.sSignal_A_Coupling = "AC";
    s.record.sMathfunction_2 = "\"MA2 = SUB(CH1, CH2)\"";
    s.record.boSignal_A_Inverted = true;
    s.record.boSignal_B_Inverted = false;
    s.identity.sTitle = "Short";
    const QString file = save(s, "rows.mdb");
    auto db = Database::openOutside(file);

    auto settings = db->prepare(
        "SELECT sSignal_A_Coupling, sMathfunction_2, boSignal_A_Inverted, boSignal_B_Inverted FROM settings");
    ASSERT_TRUE(settings.step());
    // Text is filled with spaces to the width of its column: "AC" gets eight to fill VARCHAR(10),
    // and the function and the title are filled to 80.
    EXPECT_EQ(settings.textAt(0), "AC        ");
    EXPECT_EQ(settings.textAt(1), QString("\"MA2 = SUB(CH1, CH2)\"").leftJustified(80));
    // True is stored as -1, not 1, and false as 0. Code that reads the file must not test for 1.
    EXPECT_EQ(settings.intAt(2), -1);
    EXPECT_EQ(settings.intAt(3), 0);
    EXPECT_FALSE(settings.step());

    auto head = db->prepare("SELECT sTitle, iDBVersion, sDBInstrument, sNotes, Datetime FROM head");
    ASSERT_TRUE(head.step());
    EXPECT_EQ(head.textAt(0), QString("Short").leftJustified(80));
    EXPECT_EQ(head.textAt(1), "3");
    EXPECT_EQ(head.textAt(2), "QVDarvo");
    EXPECT_EQ(head.textAt(3), "line one\r\nline two");
    // The pattern is tied to the start only: date, "T" and time to the second are required, and
    // what follows is left open.
    EXPECT_TRUE(head.textAt(4).contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d")));

    // Rows 0 .. 89 (the longest trace, Ref9, counts 89); Null above each count.
    auto rows = db->prepare("SELECT count(*), min(lIndex), max(lIndex), count(iInstData_Signal_A), "
                            "count(iInstData_Signal_B), count(bInstData_Signal_D), count(iInstData_Ref9) FROM data");
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.intAt(0), 90);
    EXPECT_EQ(rows.intAt(1), 0);
    EXPECT_EQ(rows.intAt(2), 89);
    // count(column) skips Null, so this is the number of samples stored: a count of 50 gives 51
    // values, 70 gives 71 and 20 gives 21. B and D are hidden and are stored all the same.
    EXPECT_EQ(rows.intAt(3), 51);
    EXPECT_EQ(rows.intAt(4), 71);
    EXPECT_EQ(rows.intAt(5), 21);
    EXPECT_EQ(rows.intAt(6), 90);
}

TEST_F(MeasurementFileTest, HeadRowNamesTheModelTagAndVersion) {
  for (const Model& m : models()) {
    m_ = m;
    SCOPED_TRACE(m.tag.toStdString());
    const QString file = save(fullState(), "h.mdb");
    auto db = Database::openOutside(file);
    auto head = db->prepare("SELECT iDBVersion, sDBInstrument FROM head");
    ASSERT_TRUE(head.step());
    EXPECT_EQ(head.textAt(0), m.version);
    EXPECT_EQ(head.textAt(1), m.tag);
    auto rows = db->prepare("SELECT count(*), max(lIndex) FROM data");
    ASSERT_TRUE(rows.step());
    // Ref9 is the longest trace in all these windows, even with the F channel of QVFosca at 75, so
    // the number of rows is 90 throughout.
    EXPECT_EQ(rows.intAt(0), 90);
    EXPECT_EQ(rows.intAt(1), 89);
  }
}

// The QVArlen_2 and QVCendo_2 windows share their tag; the QVElsin_2 window
// takes neither their files nor gives them its own.
TEST_F(MeasurementFileTest, TagDecidesWhichWindowLoadsAFile) {
    struct Case {
        ModelId writer, reader;
        bool loads;
    };
    const std::vector<Case> cases{
        {ModelId::QVArlen_2, ModelId::QVCendo_2, true},  {ModelId::QVCendo_2, ModelId::QVArlen_2, true},
        {ModelId::QVArlen_2, ModelId::QVElsin_2, false}, {ModelId::QVCendo_2, ModelId::QVElsin_2, false},
        {ModelId::QVElsin_2, ModelId::QVArlen_2, false}, {ModelId::QVElsin_2, ModelId::QVCendo_2, false},
        {ModelId::QVDarvo_2, ModelId::QVBorla_2, false}, {ModelId::QVBorla_2, ModelId::QVDarvo_2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(model(c.writer).tag.toStdString() + " -> " + model(c.reader).tag.toStdString());
        // m_ has to be the writer's entry before fullState() and save() run; the reader comes in
        // through its own profile at the load.
        m_ = models()[0];
        for (const Model& m : models())
            if (m.id == c.writer) m_ = m;
        const MeasurementState saved = fullState();
        const QString file = save(saved, "t.mdb");
        // Drops earlier messages, so the count checked below is that of this load alone.
        ui().clear();
        MeasurementState loaded;
        EXPECT_EQ(fncLoadFileDB(*fileProfile(c.reader), file, loaded, {}), c.loads);
        if (c.loads) {
            // This field is part of the QVArlen_2 design, which all pairs that load share. Its
            // saved value is k + 0.125, so a field left at 0 would fail.
            EXPECT_EQ(loaded.record.dTrigger_B_Level, saved.record.dTrigger_B_Level);
            EXPECT_TRUE(ui().messages().isEmpty());
        } else {
            ASSERT_EQ(ui().messages().size(), 1);
            // m_.tag is the writer's tag: the message names the instrument in the file, not the
            // window that refuses it.
            EXPECT_EQ(ui().messages()[0].text, "This Module don't work with this instrument -> " + m_.tag);
            EXPECT_EQ(ui().messages()[0].title, "Save measurements / settings");
            // The timebase still has its default value, so a refused file has not changed it; the
            // tag must be tested before this setting is taken over.
            EXPECT_EQ(loaded.record.dTimebase_A, SettingsRecord().dTimebase_A);
        }
    }
}

TEST_F(MeasurementFileTest, NotesShorterThanTwoCharactersAreStoredAsDash) {
    // The length is judged without the outer spaces, but the text is stored with them: " x "
    // counts as one character and turns into a dash, while " ab " stays as it is. Line ends are
    // not trimmed, so "-\r\n" counts as three characters and is kept.
    const std::vector<std::pair<QString, QString>> cases{
        {"", "-"}, {"   ", "-"}, {" x ", "-"}, {"-\r\n", "-\r\n"}, {" ab ", " ab "}};
    for (const auto& [notes, stored] : cases) {
        MeasurementState s = fullState();
        s.notes = notes;
        const QString file = save(s, "n.mdb", false);
        auto db = Database::openOutside(file);
        auto q = db->prepare("SELECT sNotes FROM head");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.textAt(0), stored) << notes.toStdString();
    }
}

TEST_F(MeasurementFileTest, SettingsFileHasAnEmptyDataTable) {
    const QString file = save(fullState(), "s.mdb", false);
    auto db = Database::openOutside(file);
    // Four subqueries in one row give the number of rows of each table: none in data and one in
    // each of the others.
    auto q = db->prepare("SELECT (SELECT count(*) FROM data), (SELECT count(*) FROM settings), "
                         "(SELECT count(*) FROM refmathsettings), (SELECT count(*) FROM head)");
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.intAt(0), 0);
    EXPECT_EQ(q.intAt(1), 1);
    EXPECT_EQ(q.intAt(2), 1);
    EXPECT_EQ(q.intAt(3), 1);
    MeasurementState loaded;
    ASSERT_TRUE(fncLoadSettingsFileDB(profile(), file, loaded, {}));
    // The count of B is restored from the settings row although the file holds no samples, so a
    // count read from a settings file does not mean there is data.
    EXPECT_EQ(loaded.record.lSignal_B_Datencount, 70);
    // left(80) is the width of the column. The generated text has 33 characters, so nothing is cut
    // here.
    EXPECT_EQ(loaded.record.sMathfunction_5, fullState().record.sMathfunction_5.left(80));
}

}  // namespace
}  // namespace trevio
