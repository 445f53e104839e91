// The control refresh of the settings controls, on a recording of the
// controls: the model's plan over its value tables, with records that put
// each rule at its edges (positions and their rounding, probe reciprocals,
// lists by mode, tokens padded or off the list, the logic pattern, the
// trigger types, channel enabling with the sum trace, the out-of-range marks,
// bars out of range). A control that cannot show its value is reported and
// the refresh goes on.
#include <gtest/gtest.h>

#include <QHash>
#include <QLocale>
#include <QSet>

#include "core/ValueText.h"
#include "settings/ControlRefresh.h"
#include "link/InstrumentIdentity.h"
#include "settings/RefreshPlans.h"
#include "settings/ScopeModeTables.h"
#include "support/QtPrinters.h"

namespace trevio {
namespace {

// The controls as the refresh leaves them.
class Controls : public SettingsControlTarget {
public:
    // A list box as the refresh left it. A selected value of -1 means that no entry is chosen.
    struct List {
        QStringList entries;
        int selected = -1;
    };
    QHash<QString, List> lists;
    // A key appears here only once the refresh, or the test itself, has set it. value() reads
    // false for an absent key, so a test that must tell "set to false" from "not touched" has to
    // ask contains().
    QHash<QString, bool> checked, enabled, visible, marked;
    QHash<QString, QString> texts;
    // An absent key reads 0 through value(), and 0 is also a valid option index and bar position.
    // Tests that care about the difference use contains() or pass their own default.
    QHash<QString, int> bars, options;
    QHash<int, bool> tabs;
    // Empty by default, so has() answers true for whatever name it is asked about until a test
    // puts names in here.
    QSet<QString> missing;  // controls the window lacks

    bool has(const QString& c) const override { return !missing.contains(c); }
    void setVisible(const QString& c, bool v) override { visible[c] = v; }
    void setEnabled(const QString& c, bool v) override { enabled[c] = v; }
    void setChecked(const QString& c, bool v) override { checked[c] = v; }
    void setOption(const QString& g, int i) override { options[g] = i; }
    void setText(const QString& c, const QString& t) override { texts[c] = t; }
    QString text(const QString& c) const override { return texts.value(c); }
    void setMarked(const QString& c, bool m) override { marked[c] = m; }
    // Filling drops the earlier selection, so an entry has to be selected again after every fill.
    void fillList(const QString& c, const QStringList& e) override { lists[c] = {e, -1}; }
    // Stands in for a list box's search. The token is trimmed but the entries are not, case is
    // ignored, and a blank token matches nothing. If two entries were equal, the last one would be
    // chosen. A list not filled before is created empty by the lookup, and the call then returns
    // false.
    bool selectEntry(const QString& c, const QString& e) override {
        List& l = lists[c];
        // Cleared before the search, so a refused token leaves no entry selected instead of the
        // previous one.
        l.selected = -1;
        for (int i = 0; i < l.entries.size(); ++i)
            if (l.entries[i].compare(e.trimmed(), Qt::CaseInsensitive) == 0 && !e.trimmed().isEmpty()) l.selected = i;
        return l.selected >= 0;
    }
    // The limits that the refresh has to keep bar values within. Bars whose names start with scCh
    // take thousandths from -11971 to 11473; other bars, such as the intensities and the hold-off,
    // run from 0 to 100.
    std::pair<int, int> barRange(const QString& b) const override {
        if (b.startsWith(QLatin1String("scCh"))) return {-11971, 11473};
        return {0, 100};
    }
    void setBarValue(const QString& b, int v) override { bars[b] = v; }
    void setTabVisible(SettingsTab t, bool v) override { tabs[static_cast<int>(t)] = v; }

    // Gives an empty string when nothing is selected. It reads through value(), which adds no key,
    // so asking about a list does not disturb later contains() checks.
    QString selected(const QString& c) const {
        const List l = lists.value(c);
        return l.selected >= 0 ? l.entries[l.selected] : QString();
    }
};

// A record that every list of the reference window can show.
SettingsRecord validRecord() {
    // Tests start from this record and change only the fields they are about, so a reported fault
    // can be traced to the changed field. A value put in here must stay on the lists of the
    // windows that the tests refresh without expecting faults.
    SettingsRecord r;
    r.boDigitalMode = true;
    r.lAutoRefreshTime = 5;
    r.dTimebase_A = 0.001;
    r.dTimebase_B = 1e-5;
    // The trailing blanks are deliberate: the token must still find its entry, as padded tokens
    // do.
    r.sTimebase_B_State = QStringLiteral("OFF       ");
    r.sHorizontal_Zoom_State = QStringLiteral("OFF");
    r.dHorizontal_Zoom_Scale = 1e-6;
    for (auto* c : {&r.sSignal_A_Coupling, &r.sSignal_B_Coupling}) *c = QStringLiteral("DC");
    // A probe value of 1 has the reciprocal 1, which is the first entry of the probe list.
    r.dSignal_A_Probe = r.dSignal_B_Probe = r.dSignal_C_Probe = r.dSignal_D_Probe = r.dSignal_E_Probe =
        r.dSignal_F_Probe = 1;
    r.dSignal_A_VoltMult = r.dSignal_B_VoltMult = 1;
    for (auto* h : {&r.sSignal_C_Height, &r.sSignal_D_Height, &r.sSignal_E_Height, &r.sSignal_F_Height})
        *h = QStringLiteral("SMAL");
    for (auto* t : {&r.sSignal_C_Threshold, &r.sSignal_D_Threshold, &r.sSignal_E_Threshold, &r.sSignal_F_Threshold})
        *t = QStringLiteral("TTL");
    r.sTrigger_A_Mode = QStringLiteral("AUTO");
    r.sTrigger_A_Edge_Source = QStringLiteral("CH1");
    r.sTrigger_A_Edge_Slope = QStringLiteral("POS");
    r.sTrigger_A_Edge_Coupling = QStringLiteral("DC");
    r.boTrigger_A_Edge_On = true;
    r.sTrigger_A_Video_Source = QStringLiteral("CH1");
    r.sTrigger_A_Video_Standard = QStringLiteral("PAL");
    r.sTrigger_A_Video_Field = QStringLiteral("ODD");
    r.sTrigger_A_Video_Polarity = QStringLiteral("POS");
    r.sTrigger_A_Logic_Function = QStringLiteral("AND");
    // The quotes are part of the value. Between them stands one level character for each of four
    // channels.
    r.sTrigger_A_Logic_Source = QStringLiteral("\"HLXX\"");
    r.sTrigger_B_Slope = QStringLiteral("POS");
    r.sDisplay_Style = QStringLiteral("DOTS");
    r.sAcquire_Type = QStringLiteral("REFR");
    // 2 is the lowest count in the averaging list. The record's default is not relied on, because
    // a count such as 0 is off the list and is reported.
    r.lAcquire_Average_Count = 2;
    r.dDisplay_Text_Intensity = r.dDisplay_Trace_Intensity = r.dDisplay_Trace_Zoom_Intensity = 50;
    return r;
}

// Holds the recording and runs the refresh against it. googletest builds a new fixture for each
// test, so the recording starts empty there, but several refreshes within one test pile up on the
// same recording unless the test assigns Controls{}.
class ControlRefresh : public ::testing::Test {
protected:
    // The expected texts use a decimal point, so the format locale is pinned and the results do
    // not depend on the machine's settings.
    void SetUp() override { setFormatLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The locale is set through a free function and would outlast the fixture, so it is put back
    // for the tests that run afterwards.
    void TearDown() override { resetFormatLocale(); }

    // Refreshes the controls of a model's window from the record.
    std::vector<RefreshFault> refresh(ModelId id, SettingsRecord& r, bool outOfRange = false, bool viewOnly = false) {
        // Setting up the mode tables also takes a record. It gets this throwaway one, so that
        // nothing it writes there reaches the record under test.
        SettingsRecord scratch;
        InstrumentIdentity identity;
        ScopeModeTables tables;
        subSetDefaultModes(id, tables, scratch, identity);
        RefreshContext c;
        c.boOutOfRange = outOfRange;
        c.boViewOnly = viewOnly;
        c.testerCaption = QStringLiteral("Component tester activ");
        c.fftCaption = QStringLiteral("FFT Mode");
        // The record goes in by non-const reference and the refresh may correct it: an auto-read
        // period of -1 comes back as 0. A test that refreshes twice with the same record sees such
        // changes in the second run.
        return refreshControls(refreshPlan(id), r, tables, c, ui);
    }
    // Keeps the order and any repetition of the faults, so comparing with a list also checks the
    // order in which the refresh reported them.
    static QStringList faultControls(const std::vector<RefreshFault>& f) {
        QStringList out;
        for (const RefreshFault& x : f) out << x.control;
        return out;
    }

    Controls ui;
};

TEST_F(ControlRefresh, AValidRecordSelectsAnEntryInEveryListOfEveryModel) {
    for (ModelId id : kAllModels) {
        SCOPED_TRACE(model(id).tag.toStdString());
        // Without a fresh recording, lists filled for the previous model would still be there and
        // be checked again under this model's name.
        ui = Controls{};
        SettingsRecord r = validRecord();
        if (model(id).design == WindowDesign::Arlen) r.sTrigger_A_Mode = QStringLiteral("NORM");
        EXPECT_EQ(faultControls(refresh(id, r)), QStringList{});
        // Guards the loop below, which would pass without checking anything if no list had been
        // filled.
        EXPECT_FALSE(ui.lists.isEmpty());
        for (auto it = ui.lists.cbegin(); it != ui.lists.cend(); ++it) EXPECT_GE(it->selected, 0) << it.key().toStdString();
    }
}

// A box shows two decimals at least and every further one of the position,
// so that the write, which sends the box's number, gives the position back
// as it came.
TEST_F(ControlRefresh, PositionsGoToTheBarsInThousandthsRoundedDownAndToTheBoxesWithEveryDecimal) {
    struct Case { double pos; int bar; const char* text; };
    // The bar takes the position times 1000, rounded towards minus infinity: 1.2345 gives 1234.5
    // and so 1234, while -1.2345 gives -1234.5 and so -1235. Cutting off the decimals would give
    // -1234, and -0.0005 would become 0 instead of -1. The text column pins the decimals: 1.5 is
    // filled up to two, 1.2345 keeps its four.
    for (const Case& k : {Case{1.2345, 1234, "1.2345"}, Case{-1.2345, -1235, "-1.2345"}, Case{1.5, 1500, "1.50"},
                          Case{0.0015, 1, "0.0015"}, Case{-0.0015, -2, "-0.0015"}, Case{-0.0005, -1, "-0.0005"},
                          Case{0, 0, "0.00"}}) {
        SCOPED_TRACE(k.pos);
        SettingsRecord r = validRecord();
        // The two fields feed different bars and boxes, so the same cases check the rule for
        // channel A and for channel C.
        r.dSignal_A_YPos_Div = k.pos;
        r.dSignal_C_YPos = k.pos;
        EXPECT_TRUE(refresh(ModelId::QVDarvo, r).empty());
        EXPECT_EQ(ui.bars.value("scCh1YPos"), k.bar);
        EXPECT_EQ(ui.bars.value("scCh3YPos"), k.bar);
        for (const char* box : {"txtch1YposValue", "txtch3YposValue"}) {
            const QString shown = ui.texts.value(box);
            // Compares everything from the decimal point to the end of the text, which fixes the
            // number of decimals. What stands before the point, such as padding, is left to the
            // numeric comparison that follows, which also covers the sign.
            EXPECT_EQ(shown.mid(shown.indexOf('.')), QString::fromLatin1(k.text).mid(QString(k.text).indexOf('.')));
            EXPECT_DOUBLE_EQ(fncVoltTextToDouble(shown), fncVoltTextToDouble(k.text)) << shown.toStdString();
        }
    }
}

TEST_F(ControlRefresh, APositionBeyondTheBarIsSetToItsEndAndTheRefreshGoesOn) {
    SettingsRecord r = validRecord();
    // In thousandths this is 11474, one step past the upper end of 11473. The -12 below becomes
    // -12000, under the lower end of -11971.
    r.dSignal_A_YPos_Div = 11.474;
    r.dSignal_B_YPos_Div = -12;
    r.dDisplay_Text_Intensity = -0.5;  // rounds down to -1
    // Rounds down to 100, which is still the end of the bar, so this value is shown without a
    // fault.
    r.dDisplay_Trace_Intensity = 100.5;
    const QStringList faults = faultControls(refresh(ModelId::QVDarvo, r));
    // scSignalInt is missing on purpose, because its value fits after rounding. A range check made
    // before the rounding would report it too.
    EXPECT_EQ(faults, (QStringList{"scCh1YPos", "scCh2YPos", "scTextInt"}));
    EXPECT_EQ(ui.bars.value("scCh1YPos"), 11473);
    EXPECT_EQ(ui.bars.value("scCh2YPos"), -11971);
    EXPECT_EQ(ui.bars.value("scTextInt"), 0);
    EXPECT_EQ(ui.bars.value("scSignalInt"), 100);
    // The steps after the bars ran: the math boxes are written.
    EXPECT_TRUE(ui.texts.contains("txtMathExpr(4)"));
}

TEST_F(ControlRefresh, TheProbeListShowsTheReciprocalOfTheProbeValue) {
    struct Case { double probe; const char* shown; };
    // The list holds reciprocals: 0.01 selects 100. 0.05 would need 20 and 0.5 would need 2, which
    // are not entries, and 0 has no reciprocal. In these three cases the empty text stands for
    // "nothing selected".
    for (const Case& k : {Case{1, "1"}, Case{0.1, "10"}, Case{0.01, "100"}, Case{0.001, "1000"}, Case{0.05, ""},
                          Case{0.5, ""}, Case{0, ""}}) {
        SCOPED_TRACE(k.probe);
        SettingsRecord r = validRecord();
        r.dSignal_A_Probe = k.probe;
        const QStringList faults = faultControls(refresh(ModelId::QVDarvo, r));
        EXPECT_EQ(ui.lists.value("cbProbeA").entries, (QStringList{"1", "10", "100", "1000"}));
        EXPECT_EQ(ui.selected("cbProbeA"), QString::fromLatin1(k.shown));
        // An empty expected text also means that the list must be reported, so the one column
        // drives both checks.
        EXPECT_EQ(faults, *k.shown ? QStringList{} : QStringList{"cbProbeA"});
        // The channel's later controls are set all the same.
        EXPECT_TRUE(ui.checked.contains("ckProbeAutoA"));
    }
}

TEST_F(ControlRefresh, TokensAreTrimmedAndATokenOffTheListLeavesNoEntrySelected) {
    SettingsRecord r = validRecord();
    r.sSignal_A_Coupling = QStringLiteral("DC        ");
    r.sSignal_B_Coupling = QStringLiteral("XYZ");
    // Lower case on purpose: the search ignores case, so this selects VECT and must not appear
    // among the faults.
    r.sDisplay_Style = QStringLiteral("vect");
    r.sTrigger_A_Video_Source = QStringLiteral("CH3");
    EXPECT_EQ(faultControls(refresh(ModelId::QVDarvo, r)), (QStringList{"cbChBCoupling", "cbTriggerVideoSource"}));
    EXPECT_EQ(ui.selected("cbChACoupling"), "DC");
    // The refused list is still filled. Only its selection is missing.
    EXPECT_EQ(ui.lists.value("cbChBCoupling").entries, (QStringList{"AC", "DC", "GND"}));
    EXPECT_EQ(ui.lists.value("cbChBCoupling").selected, -1);
    EXPECT_EQ(ui.selected("cbDisplayStyle"), "VECT");
    // The video standard after the refused source is set.
    EXPECT_EQ(ui.selected("cbTriggerVideoStandard"), "PAL");
}

TEST_F(ControlRefresh, TimeBaseListsFollowTheModeAndTheZoomScaleListAlwaysHasTheDigitalRange) {
    // A zoomCount of 0 stands for a window where the zoom list has no entries. The recording reads
    // the same whether such a list was filled with nothing or not filled, so the count covers
    // both.
    struct Case { ModelId id; bool digital; int count; int zoomCount; };
    for (const Case& k : {Case{ModelId::QVDarvo, true, 31, 31}, Case{ModelId::QVDarvo, false, 25, 31},
                          Case{ModelId::QVFosca, true, 32, 32}, Case{ModelId::QVFosca, false, 23, 32},
                          Case{ModelId::QVArlen_2, true, 31, 0}, Case{ModelId::QVArlen_2, false, 25, 0},
                          Case{ModelId::QVElsin_2, false, 26, 0}}) {
        SCOPED_TRACE(model(k.id).tag.toStdString() + (k.digital ? " digital" : " analog"));
        ui = Controls{};
        SettingsRecord r = validRecord();
        r.boDigitalMode = k.digital;
        // 50 ms is on the time base list in each of these cases, digital or analog, so one value
        // serves them all.
        r.dTimebase_A = 0.05;
        r.sTrigger_A_Mode = QStringLiteral("NORM");
        // The faults are not looked at here; the checks below read the lists and the enabling
        // directly.
        refresh(k.id, r);
        EXPECT_EQ(ui.lists.value("cbTimeDivA").entries.size(), k.count);
        EXPECT_EQ(ui.lists.value("cbTimeDivB").entries.size(), k.count);
        EXPECT_EQ(ui.lists.value("cbZoomScale").entries.size(), k.zoomCount);
        EXPECT_EQ(fncTimeTextToDouble(ui.selected("cbTimeDivA")), 0.05);
        // Time base B and the zoom are opposites: B can be used in analog mode only, the zoom in
        // digital mode only.
        EXPECT_EQ(ui.enabled.value("cbTimeDivB"), !k.digital);
        EXPECT_EQ(ui.enabled.value("cbTimeBState"), !k.digital);
        if (k.zoomCount) {
            EXPECT_EQ(ui.enabled.value("cbZoom"), k.digital);
            EXPECT_EQ(ui.enabled.value("txtZoomPos"), k.digital);
        }
    }
    // Digital mode in the reference window: 50 ms is item 21 of 5 ns .. 50 s.
    ui = Controls{};
    SettingsRecord r = validRecord();
    r.dTimebase_A = 0.05;
    refresh(ModelId::QVDarvo, r);
    // The list has three entries per decade. From 5 ns to 50 ms is a factor of ten million, seven
    // decades, which makes 21 steps from item 0. The remaining nine steps up to 50 s give the 31
    // entries counted above.
    EXPECT_EQ(ui.lists.value("cbTimeDivA").selected, 21);
    EXPECT_EQ(fncTimeTextToDouble(ui.lists.value("cbTimeDivA").entries.front()), 5e-9);
    // 1 s in analog mode is beyond the list.
    r.boDigitalMode = false;
    r.dTimebase_A = 1;
    EXPECT_EQ(faultControls(refresh(ModelId::QVDarvo, r)), QStringList{"cbTimeDivA"});
}

TEST_F(ControlRefresh, TriggerSourcesOfTheModeAndTheSingleModeResetButton) {
    SettingsRecord r = validRecord();
    // ALT is a source in analog mode only. The digital refresh must report it, and the analog one
    // further down must select it from the same record.
    r.sTrigger_A_Edge_Source = QStringLiteral("ALT");
    // The padding checks that the single mode is recognised after trimming, both for the list and
    // for enabling the reset button.
    r.sTrigger_A_Mode = QStringLiteral("SING      ");
    EXPECT_EQ(faultControls(refresh(ModelId::QVDarvo, r)), QStringList{"cbTriggerSource"});
    EXPECT_EQ(ui.lists.value("cbTriggerSource").entries, (QStringList{"CH1", "CH2", "CH3", "CH4", "EXT", "LINE"}));
    EXPECT_TRUE(ui.enabled.value("cbReset"));
    r.boDigitalMode = false;
    r.sTrigger_A_Mode = QStringLiteral("NORM");
    EXPECT_TRUE(refresh(ModelId::QVDarvo, r).empty());
    EXPECT_EQ(ui.selected("cbTriggerSource"), "ALT");
    EXPECT_FALSE(ui.enabled.value("cbReset"));
    // The recording is not reset in between. Filling replaces a list's entries, so what is read
    // next belongs to this window alone.
    refresh(ModelId::QVFosca, r);
    EXPECT_EQ(ui.lists.value("cbTriggerSource").entries, (QStringList{"CH1", "CH2", "EXT", "LINE", "ALT"}));
    r.boDigitalMode = true;
    r.sTrigger_A_Edge_Source = QStringLiteral("LC2");
    refresh(ModelId::QVFosca, r);
    EXPECT_EQ(ui.lists.value("cbTriggerSource").entries,
              (QStringList{"LC0", "LC1", "LC2", "LC3", "CH1", "CH2", "EXT", "LINE"}));
    EXPECT_EQ(ui.selected("cbTriggerSource"), "LC2");
    // The QVArlen_2 design offers AUTO and NORM only: SING is no entry.
    r.sTrigger_A_Edge_Source = QStringLiteral("CH1");
    r.sTrigger_A_Mode = QStringLiteral("SING");
    EXPECT_EQ(faultControls(refresh(ModelId::QVArlen_2, r)), QStringList{"cbTriggerMode"});
    EXPECT_EQ(ui.lists.value("cbTriggerMode").entries, (QStringList{"AUTO", "NORM"}));
}

TEST_F(ControlRefresh, VideoFieldWhenAndFilterOptions) {
    SettingsRecord r = validRecord();
    // Two record tokens differ by one letter and lead to different entries: ALLL shows as ALL
    // LINES, ALL as ALL. A match on the beginning of the token would mix them up.
    r.sTrigger_A_Video_Field = QStringLiteral("ALLL");
    r.boTrigger_A_Logic_When = true;
    // Both filter flags are on, and the option must be 1: the low pass wins over the noise reject.
    // With the noise reject alone the option is 2, and with neither it is 0.
    r.boTrigger_A_Edge_Filter_LPass = true;
    r.boTrigger_A_Edge_Filter_NReject = true;
    refresh(ModelId::QVDarvo, r);
    EXPECT_EQ(ui.selected("cbTriggerVideoField"), "ALL LINES");
    EXPECT_EQ(ui.selected("cbTriggerLogicWhen"), "TRUE");
    EXPECT_EQ(ui.options.value("opTriggerEdgeFilter"), 1);
    r.sTrigger_A_Video_Field = QStringLiteral("ALL");
    r.boTrigger_A_Logic_When = false;
    r.boTrigger_A_Edge_Filter_LPass = false;
    refresh(ModelId::QVDarvo, r);
    EXPECT_EQ(ui.selected("cbTriggerVideoField"), "ALL");
    EXPECT_EQ(ui.selected("cbTriggerLogicWhen"), "FALSE");
    EXPECT_EQ(ui.options.value("opTriggerEdgeFilter"), 2);
    r.boTrigger_A_Edge_Filter_NReject = false;
    // The line number is shown as it comes, sign included, with no limit applied to it.
    r.iTrigger_A_Video_Line = -7;
    refresh(ModelId::QVDarvo, r);
    // The previous refresh left this option at 2, so reading 0 here proves that it was written and
    // is not just the default of an absent key.
    EXPECT_EQ(ui.options.value("opTriggerEdgeFilter"), 0);
    EXPECT_EQ(ui.texts.value("txtTriggerVideoLine"), "-7");
}

TEST_F(ControlRefresh, TheLogicPatternIsSpreadOverTheChannelOptionAndTheLevelBoxes) {
    struct Case { const char* source; int option; const char* levels; };
    // This window has one option for the first two channels and three level boxes. A first level
    // of X, in either case, moves the option to 1, and box 1 then shows the second level. "XLHH"
    // gives option 1 and L, H, H; "HXLX" gives option 0 and H, L, X. "XXLL" also gives option 1,
    // with X in box 1.
    for (const Case& k : {Case{"\"HXLX\"", 0, "HLX"}, Case{"\"XLHH\"", 1, "LHH"}, Case{"\"xLHH\"", 1, "LHH"},
                          Case{"\"XXLL\"", 1, "XLL"}}) {
        SCOPED_TRACE(k.source);
        SettingsRecord r = validRecord();
        r.sTrigger_A_Logic_Source = QString::fromLatin1(k.source);
        EXPECT_TRUE(refresh(ModelId::QVDarvo, r).empty());
        EXPECT_EQ(ui.options.value("opTrgLogCh"), k.option);
        const QString levels = ui.selected("cbTrgLogCh(1)") + ui.selected("cbTrgLogCh(2)") + ui.selected("cbTrgLogCh(3)");
        EXPECT_EQ(levels, QString::fromLatin1(k.levels));
    }
    ui = Controls{};
    SettingsRecord r = validRecord();
    r.sTrigger_A_Logic_Source = QStringLiteral("\"HLXX\"");
    refresh(ModelId::QVFosca, r);
    // Here each of the four levels has its own box, counted from 0, and there is no channel option
    // to set.
    EXPECT_EQ(ui.selected("cbTrgLogCh(0)") + ui.selected("cbTrgLogCh(1)") + ui.selected("cbTrgLogCh(2)") +
                  ui.selected("cbTrgLogCh(3)"),
              "HLXX");
    EXPECT_FALSE(ui.options.contains("opTrgLogCh"));
    // A pattern that stops short leaves the boxes it does not reach empty.
    r.sTrigger_A_Logic_Source = QStringLiteral("\"H");
    // The pattern ends after its first level. That H goes to box 1, so only boxes 2 and 3 find
    // nothing to select and are reported.
    EXPECT_EQ(faultControls(refresh(ModelId::QVDarvo, r)), (QStringList{"cbTrgLogCh(2)", "cbTrgLogCh(3)"}));
}

TEST_F(ControlRefresh, TheTriggerTypeEnablesItsControlsAndEachDesignTreatsNoTypeItsOwnWay) {
    // One control stands for each trigger type's group; its enabled state is taken as the sign for
    // the group.
    const QString edge = "cbTriggerSlope", video = "txtTriggerVideoLine", logic = "cbTriggerLogicFunction";
    struct Case { ModelId id; bool edgeOn, videoOn; int option; bool e, v, l; };
    // In the first case edge and video are both on, and edge wins. The cases with neither on
    // differ by design: logic with its controls enabled, no option at all (-1), or option 2 with
    // the edge and video controls disabled.
    for (const Case& k : {Case{ModelId::QVDarvo, true, true, 0, true, false, false},
                          Case{ModelId::QVDarvo, false, true, 1, false, true, false},
                          Case{ModelId::QVDarvo, false, false, 2, false, false, true},
                          Case{ModelId::QVFosca, false, false, 2, false, false, true},
                          Case{ModelId::QVBorla_2, false, false, -1, false, false, false},
                          Case{ModelId::QVArlen_2, false, false, 2, false, false, false}}) {
        SCOPED_TRACE(model(k.id).tag.toStdString());
        ui = Controls{};
        SettingsRecord r = validRecord();
        r.boTrigger_A_Edge_On = k.edgeOn;
        r.boTrigger_A_Video_On = k.videoOn;
        r.sTrigger_A_Mode = QStringLiteral("NORM");
        refresh(k.id, r);
        // The default of -9 keeps an option that was not set apart from one that was set to -1.
        EXPECT_EQ(ui.options.value("opTriggermode", -9), k.option);
        EXPECT_EQ(ui.enabled.value(edge), k.e);
        EXPECT_EQ(ui.enabled.value(video), k.v);
        // The logic column is checked for these two windows only, so its value in the QVBorla_2
        // and QVArlen_2 cases has no effect.
        if (k.id == ModelId::QVDarvo || k.id == ModelId::QVFosca) { EXPECT_EQ(ui.enabled.value(logic), k.l); }
    }
    // The QVBorla window leaves options and enabling as they are.
    ui = Controls{};
    SettingsRecord r = validRecord();
    r.boTrigger_A_Edge_On = false;
    refresh(ModelId::QVBorla, r);
    // contains() is needed here: value() would read 0 and false and could not show that the
    // refresh left both alone.
    EXPECT_FALSE(ui.options.contains("opTriggermode"));
    EXPECT_FALSE(ui.enabled.contains(edge));
    r.boTrigger_A_Video_On = true;
    refresh(ModelId::QVBorla, r);
    EXPECT_EQ(ui.options.value("opTriggermode"), 1);
    EXPECT_FALSE(ui.enabled.value(edge));
    EXPECT_TRUE(ui.enabled.value(video));
}

TEST_F(ControlRefresh, AChannelOffWithTheSumTraceOnKeepsItsControlsAndGreysItsOnBox) {
    SettingsRecord r = validRecord();
    r.boViewSignal_A = true;
    r.boViewSignal_B = false;
    ui.checked["ckChBOn"] = true;  // as the user left it
    refresh(ModelId::QVDarvo, r);
    EXPECT_TRUE(ui.checked.value("ckChAOn"));
    EXPECT_TRUE(ui.enabled.value("txtVoltDivA"));
    // Without the sum trace the record decides, so the tick set above is overwritten.
    EXPECT_FALSE(ui.checked.value("ckChBOn"));
    EXPECT_TRUE(ui.enabled.value("ckChBOn"));
    EXPECT_FALSE(ui.enabled.value("scCh2YPos"));
    r.boViewSignal_ADD1 = true;
    // The refresh before cleared this tick. It is set again to show that, with the sum trace on,
    // the refresh greys the box but does not touch its tick.
    ui.checked["ckChBOn"] = true;
    refresh(ModelId::QVDarvo, r);
    EXPECT_FALSE(ui.enabled.value("ckChBOn"));
    EXPECT_TRUE(ui.checked.value("ckChBOn"));
    // The channel is still off in the record. The sum trace alone keeps its position bar and probe
    // list usable.
    EXPECT_TRUE(ui.enabled.value("scCh2YPos"));
    EXPECT_TRUE(ui.enabled.value("cbProbeB"));
    EXPECT_TRUE(ui.checked.value("ckAddCH1CH2"));
}

TEST_F(ControlRefresh, LogicOnBoxesEachShowTheirOwnFlag) {
    SettingsRecord r = validRecord();
    r.boViewSignal_C = true;
    r.boViewSignal_D = false;
    refresh(ModelId::QVDarvo, r);
    EXPECT_TRUE(ui.checked.value("ckChCOn"));
    EXPECT_FALSE(ui.checked.value("ckChDOn"));
    EXPECT_TRUE(ui.enabled.value("cbCH3Size"));
    EXPECT_FALSE(ui.enabled.value("cbCH4Size"));
    // The QVFosca window: only the first channel's threshold follows its state.
    r.boViewSignal_E = true;
    refresh(ModelId::QVFosca, r);
    EXPECT_TRUE(ui.checked.value("ckChEOn"));
    EXPECT_TRUE(ui.enabled.value("cbCH3Threshold"));
    EXPECT_FALSE(ui.enabled.value("cbCH3Size"));
    EXPECT_FALSE(ui.enabled.value("ckChEOn"));
    EXPECT_FALSE(ui.enabled.value("cbCH5Threshold"));
    // "USER3" is no threshold of the QVFosca window.
    r.sSignal_C_Threshold = QStringLiteral("USER3");
    // The same record passes in the QVDarvo window on the next line, so the lists of thresholds
    // must be kept per model.
    EXPECT_EQ(faultControls(refresh(ModelId::QVFosca, r)), QStringList{"cbCH3Threshold"});
    EXPECT_TRUE(refresh(ModelId::QVDarvo, r).empty());
}

TEST_F(ControlRefresh, ScopeModeOptionAndOverlays) {
    struct Case { ModelId id; bool tester, fft, digital; int option; bool analogShown, ctShown; const char* caption; };
    // The component tester comes before the FFT, and the FFT before the digital or analog mode:
    // with tester and FFT both on in analog mode the option is 2. The analog label shows only for
    // option 1, and the other label only for options 2 and 3.
    for (const Case& k : {Case{ModelId::QVDarvo, true, false, true, 2, false, true, "Component tester activ"},
                          Case{ModelId::QVDarvo, false, false, true, 0, false, false, ""},
                          Case{ModelId::QVDarvo, false, false, false, 1, true, false, ""},
                          Case{ModelId::QVFosca, false, true, true, 3, false, true, "FFT Mode"},
                          Case{ModelId::QVFosca, true, true, false, 2, false, true, "Component tester activ"},
                          Case{ModelId::QVArlen_2, false, true, false, 3, false, true, "FFT Mode"}}) {
        ui = Controls{};
        SettingsRecord r = validRecord();
        r.boCombotestOn = k.tester;
        r.boFFTOn = k.fft;
        r.boDigitalMode = k.digital;
        r.sTrigger_A_Mode = QStringLiteral("NORM");
        refresh(k.id, r);
        EXPECT_EQ(ui.options.value("opScopeMode"), k.option);
        EXPECT_EQ(ui.visible.value("lbAnalogMode"), k.analogShown);
        EXPECT_EQ(ui.visible.value("lbCTMode"), k.ctShown);
        // Where the label is hidden its text does not matter, so it is checked only when a caption
        // is expected.
        if (*k.caption) { EXPECT_EQ(ui.texts.value("lbCTMode"), QString::fromLatin1(k.caption)); }
    }
}

TEST_F(ControlRefresh, PanelTabsFramesAndTheAutoReadPeriod) {
    SettingsRecord r = validRecord();
    r.lAutoRefreshTime = -1;
    refresh(ModelId::QVBorla, r, false, true);
    // A negative period is corrected in the record itself and not just in the text, so the caller
    // goes on with 0.
    EXPECT_EQ(r.lAutoRefreshTime, 0);
    EXPECT_EQ(ui.texts.value("txtAutoRefresh"), " 0");
    // View-only operation hides the tabs that hold settings, such as these two, and leaves the
    // notes.
    EXPECT_FALSE(ui.tabs.value(int(SettingsTab::Channels)));
    EXPECT_FALSE(ui.tabs.value(int(SettingsTab::Timebase)));
    EXPECT_TRUE(ui.tabs.value(int(SettingsTab::Notes)));
    // Twelve frames and no logic frame in the window without logic probe.
    QStringList shown;
    for (auto it = ui.visible.cbegin(); it != ui.visible.cend(); ++it)
        if (it.key().startsWith("frm") && it.value()) shown << it.key();
    // QHash iterates in no fixed order, so the names are sorted before the comparison.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"frmAcquire", "frmChA", "frmChAB", "frmChB", "frmDisplay", "frmScopeMode",
                                  "frmTimeBaseA", "frmTimeBaseB", "frmTriggerEdge", "frmTriggerMode",
                                  "frmTriggerVideo", "frmZoom"}));
    EXPECT_FALSE(ui.visible.value("imOutOfRange"));
    refresh(ModelId::QVBorla, r, true, false);
    EXPECT_TRUE(ui.visible.value("imOutOfRange"));
    EXPECT_TRUE(ui.tabs.value(int(SettingsTab::Channels)));
    EXPECT_EQ(ui.texts.value("txtAutoRefresh"), " 0");
}

TEST_F(ControlRefresh, ValueBoxesAreMarkedWhenTheInstrumentRefusedWhatTheyHeld) {
    SettingsRecord r = validRecord();
    r.dSignal_C_Thres_Lev_1 = 1.4;
    r.dTrigger_A_Delay_Time = 5e-7;
    r.iTrigger_A_Video_Line = 625;
    r.sMathfunction_1 = QStringLiteral("CH1+CH2");
    r.sMathfunction_2 = QStringLiteral("CH1-CH2");
    // These are the texts that the boxes hold before the refresh. The marking compares them with
    // the record, so it has to read a box before writing the new value into it.
    ui.texts["txtCH3LogicThreholdU1"] = "1,5V";
    // 500 ns is the 5e-7 of the record written another way. The comparison goes by value, so this
    // box must stay unmarked.
    ui.texts["txtTriggerDelay"] = "500ns";
    ui.texts["txtTriggerVideoLine"] = "700";
    ui.texts["txtMathExpr(0)"] = "  CH1+CH2 ";
    // Math expressions are compared as text: blanks at the ends do not count, as the box above
    // shows, but case does, so this one is marked.
    ui.texts["txtMathExpr(1)"] = "ch1-ch2";
    refresh(ModelId::QVDarvo, r, true);
    EXPECT_TRUE(ui.marked.value("txtCH3LogicThreholdU1"));
    EXPECT_DOUBLE_EQ(fncVoltTextToDouble(ui.texts.value("txtCH3LogicThreholdU1")), 1.4);
    EXPECT_FALSE(ui.marked.value("txtTriggerDelay"));
    EXPECT_TRUE(ui.marked.value("txtTriggerVideoLine"));
    EXPECT_EQ(ui.texts.value("txtTriggerVideoLine"), "625");
    EXPECT_FALSE(ui.marked.value("txtMathExpr(0)"));
    EXPECT_TRUE(ui.marked.value("txtMathExpr(1)"));
    EXPECT_EQ(ui.texts.value("txtMathExpr(1)"), "CH1-CH2");
    // Without a report nothing is marked, whatever the boxes held.
    ui.texts["txtTriggerVideoLine"] = "700";
    refresh(ModelId::QVDarvo, r, false);
    EXPECT_FALSE(ui.marked.value("txtTriggerVideoLine"));
    // The delay of the QVArlen_2 design is time base B's.
    r.dHorizontal_B_DelayTime = 4e-7;
    r.sTrigger_A_Mode = QStringLiteral("NORM");
    ui.texts["txtTriggerDelay"] = "500ns";
    refresh(ModelId::QVArlen_2, r, true);
    EXPECT_TRUE(ui.marked.value("txtTriggerDelay"));
    EXPECT_DOUBLE_EQ(fncTimeTextToDouble(ui.texts.value("txtTriggerDelay")), 4e-7);
}

TEST_F(ControlRefresh, DisplayAcquisitionAndMath) {
    SettingsRecord r = validRecord();
    r.dDisplay_Text_Intensity = 49.9;
    r.boAcquire_Realtime = true;
    r.lAcquire_Average_Count = 64;
    // The record's index is one above the box's: Math[3] belongs to ckMathOn(2).
    r.Math[3].boViewSignal = true;
    refresh(ModelId::QVDarvo, r);
    EXPECT_EQ(ui.bars.value("scTextInt"), 49);
    // The box shows the opposite of the flag: the flag is on, so the box is clear. The last check
    // of this test covers the other direction.
    EXPECT_FALSE(ui.checked.value("ckAcquireRealtime"));
    EXPECT_EQ(ui.lists.value("cbAcquireAverage").entries,
              (QStringList{"2", "4", "8", "16", "32", "64", "128", "256", "512"}));
    EXPECT_EQ(ui.selected("cbAcquireAverage"), "64");
    EXPECT_TRUE(ui.checked.value("ckMathOn(2)"));
    EXPECT_FALSE(ui.checked.value("ckMathOn(0)"));
    // The first windows enable the averaging list whatever the type; the
    // later ones with the averaging type only.
    EXPECT_TRUE(ui.enabled.value("cbAcquireAverage"));
    refresh(ModelId::QVDarvo_2, r);
    EXPECT_FALSE(ui.enabled.value("cbAcquireAverage"));
    r.sAcquire_Type = QStringLiteral("AVER");
    // 0 is not among the counts, so the list is reported. It is enabled all the same, since that
    // depends on the type and not on the count.
    r.lAcquire_Average_Count = 0;
    EXPECT_EQ(faultControls(refresh(ModelId::QVDarvo_2, r)), QStringList{"cbAcquireAverage"});
    EXPECT_TRUE(ui.enabled.value("cbAcquireAverage"));
    r.boAcquire_Realtime = false;
    refresh(ModelId::QVDarvo_2, r);
    EXPECT_TRUE(ui.checked.value("ckAcquireRealtime"));
}

TEST_F(ControlRefresh, TheHoldOffRoundsHalfToEvenAndTheMagnifierPositionHasTwoDecimals) {
    struct Case { double holdOff; int bar; };
    // 12.5 goes down to 12 and 13.5 up to 14. Rounding down, as for the position bars, would give
    // 13 for the second, and rounding halves up would give 13 for the first.
    for (const Case& k : {Case{12.5, 12}, Case{13.5, 14}, Case{12.4, 12}, Case{100, 100}}) {
        SettingsRecord r = validRecord();
        r.sTrigger_A_Mode = QStringLiteral("NORM");
        r.dHorizontal_Holdoff = k.holdOff;
        r.dHorizontal_Pos = 2.5;
        r.boTrigger_B_On = true;
        EXPECT_TRUE(refresh(ModelId::QVCendo_2, r).empty());
        EXPECT_EQ(ui.bars.value("scHoldOff"), k.bar);
        EXPECT_EQ(ui.texts.value("txtHorPos"), "2.50");
        EXPECT_TRUE(ui.checked.value("ckTriggerBState"));
    }
}

TEST_F(ControlRefresh, ControlsTheWindowLacksAreLeftAlone) {
    SettingsRecord r = validRecord();
    // This token would be reported if the window had the list. That no fault comes back shows that
    // the refresh asks has() before it uses a control.
    r.sSignal_A_Coupling = QStringLiteral("XX");
    ui.missing = {"cbChACoupling", "ckCHBWLim"};
    EXPECT_TRUE(refresh(ModelId::QVDarvo, r).empty());
    // Neither filling nor selecting may have been called, as both would have created the key in
    // the recording.
    EXPECT_FALSE(ui.lists.contains("cbChACoupling"));
}

}  // namespace
}  // namespace trevio
