// Files of older formats and damaged files, written here in plain SQL: what
// a load makes of each, and that a refused file leaves the window's state
// as it was.
#include <gtest/gtest.h>

#include <QDir>

#include "files/Database.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "model/ModelDescription.h"
#include "readout/TraceSizing.h"
#include "support/ErrorLogFile.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

// The settings columns a QVDarvo file of version 1 holds: both channels
// without the bandwidth limit, the logic channels, the sum trace, the time
// bases, trigger A's edge and video settings and the window state.
QStringList channel(const QString& x) {
    // The pattern "_#" becomes "_" plus the name, so channel("A") turns dSignal_#_YPos into
    // dSignal_A_YPos and boViewSignal_# into boViewSignal_A. Each piece of the literal but the
    // last must end in a blank, or two names would fuse; a blank at the very end would make split
    // give an empty column name.
    return QString("dSignal_#_YPos dSignal_#_VoltMult boViewSignal_# dSignal_#_YPos_Div sSignal_#_Coupling "
                   "boSignal_#_Inverted dSignal_#_Probe boSignal_#_ProbeAuto boSignal_#_DatenMinMax "
                   "dSignal_#_YIncrement dSignal_#_YOrigin iSignal_#_YReference iSignal_#_YResolution "
                   "lSignal_#_Datencount lSignal_#_ZoomDatencount dSignal_#_XIncrement dSignal_#_XOrigin "
                   "iSignal_#_XReference")
        .replace("_#", "_" + x)
        .split(' ');
}
// Logic channels C and D carry 21 columns instead of the 18 of an analog channel: no coupling or
// inversion, but two heights, a threshold and four threshold levels.
QStringList logic(const QString& x) {
    return QString("dSignal_#_YPos iSignal_#_Height boViewSignal_# sSignal_#_Height dSignal_#_Probe "
                   "boSignal_#_ProbeAuto sSignal_#_Threshold dSignal_#_Thres_Lev_0 dSignal_#_Thres_Lev_1 "
                   "dSignal_#_Thres_Lev_2 dSignal_#_Thres_Lev_3 boSignal_#_DatenMinMax dSignal_#_YIncrement "
                   "dSignal_#_YOrigin iSignal_#_YReference iSignal_#_YResolution lSignal_#_Datencount "
                   "lSignal_#_ZoomDatencount dSignal_#_XIncrement dSignal_#_XOrigin iSignal_#_XReference")
        .replace("_#", "_" + x)
        .split(' ');
}
// The 12 columns a computed or stored trace needs. The same list serves the sum trace in the
// settings table and the Ref and Math traces in refmathsettings, where only the inserted name
// differs.
QStringList trace(const QString& x) {
    return QString("boViewSignal_# dSignal_#_YPos boSignal_#_DatenMinMax dSignal_#_YIncrement dSignal_#_YOrigin "
                   "iSignal_#_YReference iSignal_#_YResolution lSignal_#_Datencount lSignal_#_ZoomDatencount "
                   "dSignal_#_XIncrement dSignal_#_XOrigin iSignal_#_XReference")
        .replace("_#", "_" + x)
        .split(' ');
}
// Gives 118 columns: twice 18 for A and B, twice 21 for C and D, 12 for ADD1 and 28 single ones.
// The order doesn't matter to write(), which builds the column list and the value list from the
// same QStringList.
QStringList block1() {
    return channel("A") + channel("B") + logic("C") + logic("D") + trace("ADD1") +
           QString("boTimebaseAOn dTimebase_A boTimebaseBOn dTimebase_B dTrigger_A_Delay_Time sTrigger_A_Mode "
                   "boTrigger_A_Edge_On sTrigger_A_Edge_Source sTrigger_A_Edge_Slope sTrigger_A_Edge_Coupling "
                   "dTrigger_A_Edge_Level boTrigger_A_Video_On sTrigger_A_Video_Source sTrigger_A_Video_Field "
                   "sTrigger_A_Video_Standard sTrigger_A_Video_Polarity iTrigger_A_Video_Line boTrigger_A_Logic_On "
                   "lZoom_Start lZoom_Stop lZoomDatencount boCursorOn lCursorA_XPos lCursorB_XPos boDigitalMode "
                   "boCombotestOn boViewSignal_XY lAutoRefreshTime")
               .split(' ');
}
// The 21 settings columns the tests add from version 2 on. A file of version 0 or 1 lacks them,
// and the load is then expected to give defaults such as "OFF" or 64.
QStringList block2() {
    return QString("boSignal_A_BWLimit boSignal_B_BWLimit sTimebase_B_State dHorizontal_Zoom_Pos "
                   "dHorizontal_Zoom_Scale sHorizontal_Zoom_State boTrigger_A_Edge_Filter_LPass "
                   "boTrigger_A_Edge_Filter_NReject sTrigger_A_Logic_Function boTrigger_A_Logic_When "
                   "sTrigger_A_Logic_Source sDisplay_Style dDisplay_Text_Intensity boDisplay_Text_State "
                   "dDisplay_Trace_Intensity dDisplay_Trace_Zoom_Intensity boTrace_Max_Points sAcquire_Type "
                   "lAcquire_Average_Count boAcquire_Realtime boAcquire_Peakdetect")
        .split(' ');
}
// The ten columns added from version 3 on, a switch and a formula for each of five math functions.
// With block1 and block2 this makes 149 settings columns.
QStringList block3() {
    QStringList b;
    for (int n = 1; n <= 5; ++n) b << QString("boMathfunction_On_%1").arg(n) << QString("sMathfunction_%1").arg(n);
    return b;
}
// Nine references and five math traces of 12 columns each, so 168 columns in one row of
// refmathsettings. Numbering starts at 1, as the indexes of Ref and Math in the tests do.
QStringList refmathColumns() {
    QStringList c;
    for (int n = 1; n <= 9; ++n) c += trace(QString("Ref%1").arg(n));
    for (int n = 1; n <= 5; ++n) c += trace(QString("Math%1").arg(n));
    return c;
}

// A value for a column by its prefix; counts 5.
QString sqlValue(const QString& column) {
    // This test must come before the prefix tests only for the counts, which would otherwise fall
    // through to 7 and ask for more rows than the six that write() stores. boSignal_A_DatenMinMax
    // doesn't contain "Datencount" and still gets 1; lAcquire_Average_Count doesn't either and
    // gets 7.
    if (column.contains("Datencount")) return "5";
    if (column.startsWith("bo")) return "1";
    if (column.startsWith("s")) return "'TX'";
    if (column.startsWith("d")) return "7.5";
    // What is left are the i and l columns, the whole numbers that aren't sample counts.
    return "7";
}

// Describes a file for write() to build. The version number and the columns are independent, so a
// test can give an old version number to a file that already has newer columns.
struct Fixture {
    int version;
    QStringList settings;
    bool refmath;
    QStringList samples;  // data columns besides lIndex
};

// Shared base of the tests: write() builds a file, before() builds a window state with marked
// values, and the test then loads the one into the other. A marker that survives shows the load
// left a field alone, a changed one that it was read or reset.
class OlderFileTest : public test::TrevioTest {
protected:
    // before() and profile() both depend on this, so a test for another model must set it before
    // calling either.
    ModelId id_ = ModelId::QVDarvo;
    // The result is dereferenced without a check, so id_ has to name a model that has a file
    // profile.
    const FileProfile& profile() { return *fileProfile(id_); }

    QString write(const Fixture& f, const QString& tag = "QVDarvo", const QStringList& extra = {}) {
        // The name depends on the version alone, so a loop over several files of one version
        // reuses the same path. The CREATE TABLE statements below need a database without these
        // tables each time.
        const QString file = QDir(folder()).filePath(QString("v%1.mdb").arg(f.version));
        auto db = Database::create(file);
        db->exec("CREATE TABLE head (sTitle VARCHAR(80), iDBVersion VARCHAR(30), Datetime DATETIME, sNotes TEXT, "
                 "sDBInstrument VARCHAR(80), sFirmware VARCHAR(80), sSerial VARCHAR(80), sHardware VARCHAR(80), "
                 "sManufactor VARCHAR(80), sInstrument VARCHAR(80))");
        auto head = db->prepare("INSERT INTO head VALUES ('Old title', ?1, '2001-02-03T04:05:06', 'old notes', ?2, "
                                "'fw', 'sn', 'hw', 'maker', 'model')");
        // The version goes in as text, since iDBVersion is a VARCHAR column; other tests replace
        // it by 'abc' or ' 3 '.
        head.bindText(1, QString::number(f.version));
        head.bindText(2, tag);
        head.step();
        QStringList values;
        // Values are gathered in the order of f.settings, so each lands under its own column in
        // the INSERT, which names no columns.
        for (const QString& c : f.settings) values << sqlValue(c);
        // The columns are declared without a type, so a stored value keeps the form it was written
        // in: a test can put 2.5 into a whole-number field and see how the load converts it.
        db->exec("CREATE TABLE settings (" + f.settings.join(',') + ")");
        // A version 0 file has a settings table without a row, and the load must accept that. The
        // same empty table in a version 3 file is an error, as the refusal test checks.
        if (f.version > 0) db->exec("INSERT INTO settings VALUES (" + values.join(',') + ")");
        if (f.refmath) {
            QStringList rv;
            for (const QString& c : refmathColumns()) rv << sqlValue(c);
            db->exec("CREATE TABLE refmathsettings (" + refmathColumns().join(',') + ")");
            db->exec("INSERT INTO refmathsettings VALUES (" + rv.join(',') + ")");
        }
        db->exec("CREATE TABLE data (lIndex INTEGER" + (f.samples.isEmpty() ? "" : "," + f.samples.join(',')) + ")");
        // A count of 5 means indexes 0 to 5, hence six rows. The sample in column k at row i is 10
        // * (k + 1) + i, so trace and position can be read off a value: Signal_A at 2 is 12,
        // Signal_C at 1 is 31, and Ref3, the eighth column, holds 82 at 2.
        for (int i = 0; i <= 5; ++i) {
            QStringList row{QString::number(i)};
            for (int k = 0; k < f.samples.size(); ++k) row << QString::number(10 * (k + 1) + i);
            db->exec("INSERT INTO data VALUES (" + row.join(',') + ")");
        }
        // Runs last and in order, on tables that are already filled, so a test can damage or alter
        // an otherwise complete file.
        for (const QString& sql : extra) db->exec(sql);
        return file;
    }

    // The state of a window before the load: counts 0, a few marked values.
    MeasurementState before() {
        MeasurementState s;
        s.record.dTimebase_A = 99;
        s.record.Ref[3].dSignal_YPos = 42;
        s.record.Ref[3].boViewSignal = true;
        s.record.Math[5].boViewSignal = true;
        // Both counts are set before subRedimDataFields sizes the arrays, so that index 2 exists
        // in Signal_A and in Ref3 when the 77 markers are written below.
        s.record.lSignal_A_Datencount = 5;
        s.record.Ref[3].lSignal_Datencount = 5;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(subRedimDataFields(s.record, s.traces, model(id_)));
        // 77 differs from what write() stores at this index (12 for Signal_A, 82 for Ref3) and
        // from 0, so a kept, a read and a cleared sample can be told apart.
        s.traces.iInstData_Signal_A[2] = 77;
        s.traces.iInstData_Ref.at(3, 2) = 77;
        return s;
    }
};

// The position in this list decides the stored numbers, 10s for A up to 50s for ADD1. Reordering
// it would break the expected samples in the tests.
const QStringList kV0V1Samples{"iInstData_Signal_A", "iInstData_Signal_B", "bInstData_Signal_C",
                               "bInstData_Signal_D", "iInstData_Signal_ADD1"};
// The references and math traces follow the first five, so those keep their values in files of
// every version; Ref1 starts at 60 and Math5 at 190.
QStringList allSamples() {
    QStringList s = kV0V1Samples;
    for (int n = 1; n <= 9; ++n) s << QString("iInstData_Ref%1").arg(n);
    for (int n = 1; n <= 5; ++n) s << QString("iInstData_Math%1").arg(n);
    return s;
}

TEST_F(OlderFileTest, EachVersionLoadsWithTheDefaultsOfWhatItLacks) {
    // The quotation marks are part of the default formula itself, which is why they are escaped
    // here.
    const QString mul = QString("\"MA3 = MUL(CH1, CH2)\"");
    struct Expect {
        Fixture file;
        double dTimebase_A;
        QString sTimebase_B_State;
        int32_t lAcquire_Average_Count;
        double dDisplay_Text_Intensity;
        bool boAcquire_Realtime;
        QString sMathfunction_3;
        bool ref3Shown, math5Shown;
        double ref3YPos;
        int16_t a2, ref3At2, c1;
    };
    // Version 0 has no settings row, so dTimebase_A keeps the 99 of before(), yet the sample
    // marker 77 is cleared to 0. Without refmathsettings (versions 0 and 1) Ref3 keeps its YPos of
    // 42 but is no longer shown, and its samples are 0. From version 2 on the stored values
    // replace them: 7.5, shown, and 82 at index 2.
    const std::vector<Expect> cases{
        {{0, block1(), false, kV0V1Samples}, 99, "OFF", 64, 50.0, true, mul, false, false, 42, 0, 0, 0},
        {{1, block1(), false, kV0V1Samples}, 7.5, "OFF", 64, 50.0, true, mul, false, false, 42, 12, 0, 31},
        {{2, block1() + block2(), true, allSamples()}, 7.5, "TX", 7, 7.5, true, mul, true, true, 7.5, 12, 82, 31},
        {{3, block1() + block2() + block3(), true, allSamples()}, 7.5, "TX", 7, 7.5, true, "TX", true, true, 7.5, 12,
         82, 31},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.file.version);
        const QString file = write(e.file);
        MeasurementState s = before();
        ASSERT_TRUE(fncLoadFileDB(profile(), file, s, {}));
        EXPECT_TRUE(ui().messages().isEmpty());
        EXPECT_EQ(s.iLoadedDBVersion, e.file.version);
        EXPECT_EQ(s.identity.sTitle, "Old title");
        EXPECT_EQ(s.notes, "old notes");
        EXPECT_EQ(s.record.dTimebase_A, e.dTimebase_A);
        EXPECT_EQ(s.record.sTimebase_B_State, e.sTimebase_B_State);
        EXPECT_EQ(s.record.lAcquire_Average_Count, e.lAcquire_Average_Count);
        EXPECT_EQ(s.record.dDisplay_Text_Intensity, e.dDisplay_Text_Intensity);
        EXPECT_EQ(s.record.boAcquire_Realtime, e.boAcquire_Realtime);
        EXPECT_EQ(s.record.sTrigger_A_Logic_Source, e.file.version < 2 ? "HXLL" : "TX");
        EXPECT_EQ(s.record.dHorizontal_Zoom_Scale, e.file.version < 2 ? 0.5 : 7.5);
        EXPECT_EQ(s.record.sMathfunction_3, e.sMathfunction_3);
        EXPECT_EQ(s.record.sMathfunction_5, e.file.version < 3 ? "\"MA5 = SQ(CH1)\"" : "TX");
        EXPECT_EQ(s.record.boMathfunction_On_1, e.file.version >= 3);
        EXPECT_EQ(s.record.Ref[3].boViewSignal, e.ref3Shown);
        EXPECT_EQ(s.record.Math[5].boViewSignal, e.math5Shown);
        EXPECT_EQ(s.record.Ref[3].dSignal_YPos, e.ref3YPos);
        EXPECT_EQ(s.traces.iInstData_Signal_A[2], e.a2);
        EXPECT_EQ(s.traces.iInstData_Ref.at(3, 2), e.ref3At2);
        // The size is checked first because before() sets no count for channel C, so after a
        // version 0 load the array may have no element 1.
        EXPECT_EQ(s.traces.bInstData_Signal_C.size() > 1 ? s.traces.bInstData_Signal_C[1] : 0, e.c1 ? 31 % 256 : 0);
    }
}

TEST_F(OlderFileTest, RefusedFilesLeaveTheStateAsItWas) {
    // A complete version 3 file that would load as it stands, so each refusal comes from the one
    // change made by the case.
    const Fixture full{3, block1() + block2() + block3(), true, allSamples()};
    struct Case {
        const char* what;
        QString tag;
        QStringList sql;
        QString message;  // the start of the message shown
    };
    // The cases fail at different stages: the tag and version in the header, the settings, the
    // sizing of the arrays and last the samples. 40000 lies above 32767, the largest signed 16-bit
    // number, and 300 above 255, the largest byte. The Null sits at index 3, inside the count of
    // 5.
    const std::vector<Case> cases{
        {"another model", "QVDarvo_2", {}, "This Module don't work with this instrument -> QVDarvo_2"},
        {"a lower-case tag", "qvdarvo", {}, "This Module don't work with this instrument -> qvdarvo"},
        {"a Null within a count", "QVDarvo", {"UPDATE data SET iInstData_Signal_B = NULL WHERE lIndex = 3"},
         "Error in procedure fncLoadDataDB of Formular frmQVDarvo"},
        {"a huge count", "QVDarvo", {"UPDATE settings SET lSignal_A_Datencount = 2000000000"},
         "Error in procedure subRedimDataFields"},
        {"a missing column", "QVDarvo", {"ALTER TABLE settings DROP COLUMN lSignal_B_Datencount"},
         "Error in procedure fncLoadSetDB of Formular frmQVDarvo"},
        {"a value out of range", "QVDarvo", {"UPDATE refmathsettings SET iSignal_Math2_XReference = 40000"},
         "Error in procedure fncLoadSetDB of Formular frmQVDarvo"},
        {"an empty settings table", "QVDarvo", {"DELETE FROM settings"},
         "Error in procedure fncLoadSetDB of Formular frmQVDarvo"},
        {"a version that is no number", "QVDarvo", {"UPDATE head SET iDBVersion = 'abc'"},
         "Error in procedure fncLoadHeadDB of Formular frmQVDarvo"},
        {"a sample out of range", "QVDarvo", {"UPDATE data SET bInstData_Signal_C = 300 WHERE lIndex = 0"},
         "Error in procedure fncLoadDataDB of Formular frmQVDarvo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages and log are emptied for each case, or the text of an earlier refusal could
        // satisfy the check at the end.
        ui().clear();
        test::clearErrorLog();
        const QString file = write(full, c.tag, c.sql);
        MeasurementState s = before();
        // The header is readable in most of these files, so a title taken over before a later
        // stage failed would show up as "Old title" here.
        s.identity.sTitle = "kept";
        s.notes = "kept notes";
        ASSERT_FALSE(fncLoadFileDB(profile(), file, s, {}));
        EXPECT_EQ(s.identity.sTitle, "kept");
        EXPECT_EQ(s.notes, "kept notes");
        EXPECT_EQ(s.iLoadedDBVersion, 0);
        EXPECT_EQ(s.record.dTimebase_A, 99);
        EXPECT_EQ(s.record.Ref[3].dSignal_YPos, 42);
        EXPECT_EQ(s.traces.iInstData_Signal_A[2], 77);
        ASSERT_EQ(ui().messages().size(), 1);
        EXPECT_TRUE(test::loggedOrShown(ui(), c.message)) << test::reportedText(ui()).toStdString();
    }
}

TEST_F(OlderFileTest, RowsAreReadByTheirIndexAndShortTracesHoldZeros) {
    Fixture full{3, block1() + block2() + block3(), true, allSamples()};
    // Rows in reverse order and the Ref1 count past the last row.
    const QString file = write(full, "QVDarvo",
                               {"CREATE TABLE d2 AS SELECT * FROM data ORDER BY lIndex DESC", "DELETE FROM data",
                                "INSERT INTO data SELECT * FROM d2", "DROP TABLE d2",
                                "UPDATE refmathsettings SET lSignal_Ref1_Datencount = 8"});
    MeasurementState s = before();
    // Ref1 is filled with 55 well past the count of 8, so that old samples left at 6 to 8, where
    // the file has no rows, would be noticed.
    s.traces.iInstData_Ref.resizeKeeping(20);
    for (int i = 0; i < 20; ++i) s.traces.iInstData_Ref.at(1, i) = 55;
    ASSERT_TRUE(fncLoadFileDB(profile(), file, s, {}));
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(s.traces.iInstData_Signal_A[i], 10 + i);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(s.traces.iInstData_Ref.at(1, i), 60 + i);
    for (int i = 6; i <= 8; ++i) EXPECT_EQ(s.traces.iInstData_Ref.at(1, i), 0) << i;
}

TEST_F(OlderFileTest, ValuesAreReadByTheRulesOfTheirFields) {
    // Each change sets up one conversion: halves in whole-number fields, 5 as a truth value, a
    // text of 12 letters, a text padded with blanks, a column name in other letter case, and a
    // version with blanks around it.
    const QString file = write({3, block1() + block2() + block3(), true, allSamples()}, "QVDarvo",
                               {"UPDATE refmathsettings SET iSignal_Ref1_YReference = 2.5, iSignal_Ref2_YReference = 3.5, "
                                "lSignal_Math1_ZoomDatencount = 2.5, boViewSignal_Ref4 = 5, boViewSignal_Ref5 = 0",
                                "UPDATE settings SET sSignal_A_Coupling = 'ABCDEFGHIJKL', sSignal_B_Coupling = 'AC        ', "
                                "sMathfunction_2 = 'x'",
                                "ALTER TABLE settings RENAME COLUMN dTimebase_A TO DTIMEBASE_a",
                                "UPDATE head SET iDBVersion = ' 3 '"});
    MeasurementState s = before();
    ASSERT_TRUE(fncLoadFileDB(profile(), file, s, {})) << test::reportedText(ui()).toStdString();
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Plain rounding up would give 3
    // for the first, cutting off would give 3 for the second.
    EXPECT_EQ(s.record.Ref[1].iSignal_YReference, 2);
    EXPECT_EQ(s.record.Ref[2].iSignal_YReference, 4);
    EXPECT_EQ(s.record.Math[1].lSignal_ZoomDatencount, 2);
    EXPECT_TRUE(s.record.Ref[4].boViewSignal);
    EXPECT_FALSE(s.record.Ref[5].boViewSignal);
    // The text is cut to ten characters, while the padded 'AC' below loses its trailing blanks.
    EXPECT_EQ(s.record.sSignal_A_Coupling, "ABCDEFGHIJ");
    EXPECT_EQ(s.record.sSignal_B_Coupling, "AC");
    EXPECT_EQ(s.record.sMathfunction_2, "x");
    EXPECT_EQ(s.record.dTimebase_A, 7.5);
    EXPECT_EQ(s.iLoadedDBVersion, 3);
}

TEST_F(OlderFileTest, FoscaFileOfVersionThreeGivesLogicChannelsThreeAndFourTheSettingsOfOneAndTwo) {
    id_ = ModelId::QVFosca;
    // D gets values of its own, because write() gives C and D the same 7.5 and 'TX'. Only so does
    // the test show that F follows D and not C.
    const QString file = write({3, block1() + block2() + block3(), true, allSamples()}, "QVFosca",
                               {"UPDATE settings SET dSignal_D_YPos = 2.25, sSignal_D_Threshold = 'TTL'"});
    MeasurementState s = before();
    // These three aren't in the file. They start away from their defaults, so the checks below
    // prove that the load resets them and doesn't keep the window's values.
    s.record.boSignal_A_50Ohm = true;
    s.record.dSignal_B_Offset = 3;
    s.record.boFFTOn = true;
    ASSERT_TRUE(fncLoadFileDB(profile(), file, s, {}));
    // E takes the settings of C, still 7.5, and F those of D, changed to 2.25 and 'TTL'. Only
    // settings and counts are carried over: the samples of E and F are 0, while C keeps its own.
    EXPECT_EQ(s.record.dSignal_E_YPos, 7.5);
    EXPECT_EQ(s.record.dSignal_F_YPos, 2.25);
    EXPECT_EQ(s.record.sSignal_F_Threshold, "TTL");
    EXPECT_TRUE(s.record.boViewSignal_E);
    EXPECT_EQ(s.record.lSignal_E_Datencount, 5);
    EXPECT_EQ(s.record.lSignal_F_Datencount, 5);
    EXPECT_FALSE(s.record.boSignal_A_50Ohm);
    EXPECT_EQ(s.record.dSignal_B_Offset, 0.0);
    EXPECT_FALSE(s.record.boFFTOn);
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(s.traces.bInstData_Signal_C[i], (30 + i) % 256);
        EXPECT_EQ(s.traces.bInstData_Signal_E[i], 0) << i;
        EXPECT_EQ(s.traces.bInstData_Signal_F[i], 0) << i;
    }
}

// The rows must reach the largest count of the shown channels; a hidden
// trace counted further holds 0 above the last row.
TEST_F(OlderFileTest, RowsMustReachTheShownTraces) {
    struct Case {
        const char* what;
        QStringList sql;
        bool loads;
    };
    const Fixture full{3, block1() + block2() + block3(), true, allSamples()};
    // The shown traces count 5, so rows 0 to 5 must all be there: losing row 5 or row 2 is
    // refused, and so is a count of 7 for A. A count of 9 passes for hidden B, and also for Ref2
    // although write() marks it as shown, so references don't raise the number of rows needed.
    const std::vector<Case> cases{
        {"a hidden trace counted past the last row",
         {"UPDATE settings SET boViewSignal_B = 0, lSignal_B_Datencount = 9"}, true},
        {"a reference counted past the last row", {"UPDATE refmathsettings SET lSignal_Ref2_Datencount = 9"}, true},
        {"the last row of the shown traces missing", {"DELETE FROM data WHERE lIndex = 5"}, false},
        {"a row in the middle missing", {"DELETE FROM data WHERE lIndex = 2"}, false},
        {"a shown trace counted past the last row", {"UPDATE settings SET lSignal_A_Datencount = 7"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui().clear();
        test::clearErrorLog();
        MeasurementState s = before();
        EXPECT_EQ(fncLoadFileDB(profile(), write(full, "QVDarvo", c.sql), s, {}), c.loads);
        if (c.loads) {
            EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
            EXPECT_EQ(s.traces.iInstData_Signal_B[5], 25);
            // Only the first case has "_B_" in its SQL. There B counts to 9, past the last row,
            // and holds 0; in the other loading case its count is still 5 and the sample is 20 +
            // 5.
            EXPECT_EQ(s.traces.iInstData_Signal_B[s.record.lSignal_B_Datencount], c.sql[0].contains("_B_") ? 0 : 25);
        } else {
            EXPECT_TRUE(test::loggedOrShown(ui(), "Error in procedure fncLoadDataDB of Formular frmQVDarvo"))
                << test::reportedText(ui()).toStdString();
            EXPECT_EQ(s.record.dTimebase_A, 99);
        }
    }
}

// The columns that came with version 4 of the second-generation windows:
// the FFT mode and, in the QVArlen_2 design, the horizontal and trigger-B
// settings.
const QStringList kGroup4{"boHorizontal_MagnifyOn", "dHorizontal_Pos",  "dHorizontal_Holdoff", "dHorizontal_B_DelayTime",
                          "boTrigger_B_On",         "sTrigger_B_Slope", "dTrigger_B_Level"};

TEST_F(OlderFileTest, SecondGenerationFilesOfEachVersion) {
    struct Case {
        ModelId id;
        QString tag;
        int version;
        bool fft, group4;    // the file holds the column(s)
        bool valuesRead;     // the stored values come back, else the defaults
    };
    // Having the columns isn't enough: version 3 files with boFFTOn, or with the whole group,
    // still give the defaults, and the stored values come back only from version 4 on. QVArlen_2
    // reads files that carry the tag QVCendo_2.
    const std::vector<Case> cases{
        {ModelId::QVDarvo_2, "QVDarvo_2", 0, false, false, false},
        {ModelId::QVDarvo_2, "QVDarvo_2", 1, false, false, false},
        {ModelId::QVDarvo_2, "QVDarvo_2", 2, false, false, false},
        {ModelId::QVDarvo_2, "QVDarvo_2", 3, false, false, false},
        {ModelId::QVDarvo_2, "QVDarvo_2", 3, true, false, false},
        {ModelId::QVDarvo_2, "QVDarvo_2", 5, true, false, true},
        {ModelId::QVBorla_2, "QVBorla_2", 3, false, false, false},
        {ModelId::QVBorla_2, "QVBorla_2", 5, true, false, true},
        {ModelId::QVCendo_2, "QVCendo_2", 0, false, false, false},
        {ModelId::QVCendo_2, "QVCendo_2", 1, false, false, false},
        {ModelId::QVCendo_2, "QVCendo_2", 2, false, false, false},
        {ModelId::QVCendo_2, "QVCendo_2", 3, true, true, false},
        {ModelId::QVCendo_2, "QVCendo_2", 4, true, true, true},
        {ModelId::QVCendo_2, "QVCendo_2", 5, true, true, true},
        {ModelId::QVArlen_2, "QVCendo_2", 3, false, false, false},
        {ModelId::QVArlen_2, "QVCendo_2", 5, true, true, true},
        {ModelId::QVElsin_2, "QVElsin_2", 3, false, false, false},
        {ModelId::QVElsin_2, "QVElsin_2", 1, false, false, false},
        {ModelId::QVElsin_2, "QVElsin_2", 5, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.toStdString() + " v" + std::to_string(c.version) + (c.fft ? " fft" : ""));
        id_ = c.id;
        QStringList columns = block1();
        if (c.version >= 2) columns += block2();
        if (c.version >= 3) columns += block3();
        if (c.fft) columns << "boFFTOn";
        if (c.group4) columns += kGroup4;
        const QStringList samples = c.version >= 2 ? allSamples() : kV0V1Samples;
        const QString file = write({c.version, columns, c.version >= 2, samples}, c.tag);
        ui().clear();
        MeasurementState s = before();
        // The fields start away from the defaults expected below (false, 0 and "POS"), so a field
        // the load failed to reset would be caught.
        s.record.boFFTOn = true;
        s.record.boHorizontal_MagnifyOn = s.record.boTrigger_B_On = true;
        s.record.dHorizontal_Pos = s.record.dHorizontal_Holdoff = s.record.dHorizontal_B_DelayTime = 3;
        s.record.dTrigger_B_Level = 3;
        s.record.sTrigger_B_Slope = "NEG";
        ASSERT_TRUE(fncLoadFileDB(profile(), file, s, {})) << test::reportedText(ui()).toStdString();
        EXPECT_TRUE(ui().messages().isEmpty());
        EXPECT_EQ(s.iLoadedDBVersion, c.version);
        EXPECT_EQ(s.record.boFFTOn, c.valuesRead);
        // 157 is the full set: 149 columns of the three blocks, boFFTOn and the seven of kGroup4.
        // Profiles of another size skip these checks.
        if (fileProfile(c.id)->settings.columns.size() == 157) {
            const bool read = c.valuesRead && c.group4;
            EXPECT_EQ(s.record.boHorizontal_MagnifyOn, read);
            EXPECT_EQ(s.record.dHorizontal_Pos, read ? 7.5 : 0.0);
            EXPECT_EQ(s.record.dHorizontal_Holdoff, read ? 7.5 : 0.0);
            EXPECT_EQ(s.record.dHorizontal_B_DelayTime, read ? 7.5 : 0.0);
            EXPECT_EQ(s.record.boTrigger_B_On, read);
            EXPECT_EQ(s.record.sTrigger_B_Slope, read ? "TX" : "POS");
            EXPECT_EQ(s.record.dTrigger_B_Level, read ? 7.5 : 0.0);
        }
        // A version 0 file has no settings row to read the time base from, so there is nothing to
        // compare.
        if (c.version >= 1) { EXPECT_EQ(s.record.dTimebase_A, 7.5); }
        if (c.version >= 1) { EXPECT_EQ(s.traces.iInstData_Signal_A[2], 12); }
    }
}

// A version-4 file of the QVArlen_2 design that lacks a column of the
// horizontal and trigger-B group gives that field its default and reads
// the rest.
TEST_F(OlderFileTest, MissingHorizontalColumnTakesItsDefault) {
    // One column is left out at a time. The checks below expect the default for that field alone
    // and the stored value for the others, which shows that one gap doesn't reset the whole group.
    for (const QString& missing : kGroup4) {
        SCOPED_TRACE(missing.toStdString());
        id_ = ModelId::QVElsin_2;
        QStringList columns = block1() + block2() + block3() + QStringList{"boFFTOn"} + kGroup4;
        columns.removeAll(missing);
        const QString file = write({4, columns, true, allSamples()}, "QVElsin_2");
        MeasurementState s = before();
        ASSERT_TRUE(fncLoadFileDB(profile(), file, s, {})) << test::reportedText(ui()).toStdString();
        EXPECT_EQ(s.record.boHorizontal_MagnifyOn, missing != "boHorizontal_MagnifyOn");
        EXPECT_EQ(s.record.dHorizontal_Holdoff, missing == "dHorizontal_Holdoff" ? 0.0 : 7.5);
        EXPECT_EQ(s.record.sTrigger_B_Slope, missing == "sTrigger_B_Slope" ? "POS" : "TX");
        EXPECT_EQ(s.record.dTrigger_B_Level, missing == "dTrigger_B_Level" ? 0.0 : 7.5);
        EXPECT_TRUE(s.record.boFFTOn);
    }
}

// A damaged file of the QVArlen_2 design is refused as any other and
// changes nothing.
TEST_F(OlderFileTest, DamagedDesignFilesAreRefused) {
    id_ = ModelId::QVCendo_2;
    const Fixture full{4, block1() + block2() + block3() + QStringList{"boFFTOn"} + kGroup4, true, allSamples()};
    // A Null in dTrigger_B_Level is refused, whereas a file without that column loads with the
    // default. No such leniency holds for dTimebase_A, whose absence makes the load fail.
    const std::vector<std::pair<QStringList, QString>> cases{
        {{"UPDATE data SET iInstData_Signal_A = NULL WHERE lIndex = 2"}, "Error in procedure fncLoadDataDB of Formular frmQVCendo_2"},
        {{"UPDATE settings SET dTrigger_B_Level = NULL"}, "Error in procedure fncLoadSetDB of Formular frmQVCendo_2"},
        {{"UPDATE settings SET lSignal_B_Datencount = 2000000000"}, "Error in procedure subRedimDataFields"},
        {{"ALTER TABLE settings DROP COLUMN dTimebase_A"}, "Error in procedure fncLoadSetDB of Formular frmQVCendo_2"},
    };
    for (const auto& [sql, message] : cases) {
        SCOPED_TRACE(sql[0].toStdString());
        ui().clear();
        test::clearErrorLog();
        MeasurementState s = before();
        EXPECT_FALSE(fncLoadFileDB(profile(), write(full, "QVCendo_2", sql), s, {}));
        EXPECT_TRUE(test::loggedOrShown(ui(), message)) << test::reportedText(ui()).toStdString();
        EXPECT_EQ(s.record.dTimebase_A, 99);
        EXPECT_EQ(s.traces.iInstData_Signal_A[2], 77);
        EXPECT_EQ(s.iLoadedDBVersion, 0);
    }
}

// Tags are compared as stored with surrounding blanks removed, the case of
// the letters kept.
TEST_F(OlderFileTest, ElsinTagsAsStored) {
    id_ = ModelId::QVElsin_2;
    const Fixture full{4, block1() + block2() + block3() + QStringList{"boFFTOn"} + kGroup4, true, allSamples()};
    // QVCendo_2 is refused here although the QVArlen_2 window accepts it, so sharing a design
    // doesn't mean sharing files.
    const std::vector<std::pair<QString, bool>> cases{
        {" QVElsin_2 ", true}, {"qvelsin_2", false}, {"QVArlen_2", false}, {"QVCendo_2", false}};
    for (const auto& [tag, loads] : cases) {
        SCOPED_TRACE(tag.toStdString());
        ui().clear();
        test::clearErrorLog();
        MeasurementState s = before();
        EXPECT_EQ(fncLoadFileDB(profile(), write(full, tag), s, {}), loads);
        if (!loads) {
            ASSERT_EQ(ui().messages().size(), 1);
            EXPECT_EQ(ui().messages()[0].text, "This Module don't work with this instrument -> " + tag);
            EXPECT_EQ(ui().messages()[0].title, "Save measurements / settings");
            // A foreign tag is only shown to the user and not written to the error log. This check
            // relies on the log being cleared at the start of each case.
            EXPECT_TRUE(test::errorLogText().isEmpty());
            EXPECT_EQ(s.record.dTimebase_A, 99);
        }
    }
}

}  // namespace
}  // namespace trevio
