/*
 * Checks the texts the program loads by number: a German text sits at 1000 + n, its English one at
 * 2000 + n, and constants shared by both languages start at 10000. Fixed samples pin the wording,
 * and a scan of the 16-bit range compares the numbers present with a hand-kept list. Further tests
 * cover lookups that add the global language offset, including offsets that lead nowhere. Several
 * tests change that offset without putting it back, so the outcome depends on it being set again
 * before the next test. The last test turns filter texts into the form the file dialogs take.
 */
#include <QSet>
#include <QStringList>
#include <vector>

#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "strings/StringTable.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

// Adds nothing to its base but a suite name. The tests count on starting in English:
// TextFollowsTheLanguageOffset expects an offset of 2000 before it sets one itself.
class StringTableTest : public test::TrevioTest {};

// One entry in both languages, with n free of any offset: n = 3 stands for 1003 and 2003. The
// texts are char8_t because u8 literals have that type since C++20, and QString::fromUtf8 decodes
// them.
struct Sample {
    int n;
    const char8_t* german;
    const char8_t* english;
};

// Texts from across the whole table: umlauts and ß, access keys, the file
// filters, texts that are the same in both languages, texts loaded by nothing.
const Sample kSamples[] = {
    {0, u8"Trevio", u8"Trevio"},
    {1, u8"&Projekt", u8"&Project"},
    {3, u8"&Öffnen", u8"&Open"},
    {5, u8"Speichern &unter", u8"Save &as"},
    {6, u8"Schließ&en", u8"&Close"},
    {9, u8"Dokument schließen", u8"Close documents"},
    {13, u8"Virtuelle Instrumente", u8"Virtual instruments"},
    {14, u8"Archiv", u8"Archive"},
    {16, u8"&Schnittstelleneinstellungen anzeigen", u8"&View com settings"},
    {18, u8"trevio_ger.pdf", u8"trevio_eng.pdf"},
    {22, u8"&Drucker Auswählen", u8"&Select Printer"},
    {26, u8"Neuer QVArlen-2", u8"New QVArlen-2"},
    {41, u8"Parität: keine", u8"Parity: none"},
    {43, u8"Aktives Instrument", u8"Activ instrument"},
    {55, u8"Gitter", u8"Grid"},
    {61, u8"Memory A", u8"Memory A"},
    {66, u8"Zoomhintergrund", u8"Zoom backcolor"},
    {69, u8"Drucke hochkant", u8"Print potrait"},
    {72, u8"Settings drucken", u8"Print settings"},
    {80, u8"Bitte löschen Sie zuerst eine Farbeinstellung", u8"Please first delete a color definition"},
    {82, u8"Projekteinstellungen (*.prd) | *.prd", u8"Project settings (*.prd) | *.prd"},
    {84,
     u8"Messungen (*.mes) | *.mes | Einstellungen (*.set) | *.set  | Tabelle  (*.csv) | *.csv | Bitmap (*.bmp) | *.bmp",
     u8"Measurements (*.mes) | *.mes | Settings (*.set) | *.set  | Table  (*.csv) | *.csv | Bitmap (*.bmp) | *.bmp"},
    {87, u8"Neues Projekt anlegen", u8"Open new Project"},
    {88, u8"Diese Datei passt nicht zu diesem Gerät", u8"This Module don't work with this instrument"},
    {89, u8"Messungen (*.mes) | *.mes | Einstellungen (*.set) | *.set",
     u8"Measurements (*.mes) | *.mes | Settings (*.set) | *.set"},
    {91, u8"Messungen (*.mes) | *.mes", u8"Measurements (*.mes) | *.mes"},
    {94, u8"Hardcpoy speichern", u8"Save Hardcpoy"},
    {95, u8"Bitmap (*.bmp) | *.bmp", u8"Bitmap (*.bmp) | *.bmp"},
    {99, u8"FFT Aktiv", u8"FFT Mode"},
    {100, u8"QVDarvo", u8"QVDarvo"},
    {102, u8"Kanäle / Mode", u8"Channels / Mode"},
    {104, u8"Messung", u8"Signal"},
    {106, u8"Geräteeinstellungen als Übersicht:", u8"Settings overview:"},
    {114, u8"Überschrift", u8"Title"},
    {122, u8"Schreibt die Einstellungen in das Scope", u8"store the information in the scope"},
    {123, u8"Öffnet das Handbuch", u8"View the manual"},
    {131, u8"Tastkopf", u8"Probe"},
    {143, u8"Standard", u8"Standard"},
    {151, u8"Digital", u8"Digital"},
    {152, u8"Analog", u8"Analog"},
    {155, u8"[Auto] Signal Aktuailsierungszeit in sek.", u8"[Auto] Signal actualisation time in sec."},
    {160, u8"USB", u8"USB"},
    {170, u8"Quelle", u8"Source"},
    {171, u8"Display", u8"Display"},
    {173, u8"Text Int.", u8"Text int."},
    {187, u8"Logik Kanäle", u8"Logic Probe"},
    {196, u8"Holdoff in %", u8"Holdoff in %"},
    {197, u8"Hor. Dehnung", u8"Hor. magnifikation"},
    {198, u8"Trigger B", u8"Trigger B"},
    {200, u8"QVBorla", u8"QVBorla"},
    {202, u8"Einstellungen (*.set) | *.set", u8"Settings (*.set) | *.set"},
    {300, u8"QVDarvo-2", u8"QVDarvo-2"},
    {301, u8"qvdarvo_ger.pdf", u8"qvdarvo_eng.pdf"},
    {400, u8"FFT Anzeige", u8"FFT Viewer"},
    {406, u8"A - B (log: A / B)", u8"A -B (log: A / B)"},
    {407, u8"B - A (log: B / A)", u8"B - A (log: B / A)"},
    {408, u8"Log -> 0dBV = 1V", u8"Log -> 0dBV = 1V"},
    {501, u8"qvfosca_ger.pdf", u8"qvfosca_eng.pdf"},
    {621, u8"qvcendo-2_ger.pdf", u8"qvcendo-2_eng.pdf"},
    {641, u8"qvarlen-2_ger.pdf", u8"qvarlen-2_eng.pdf"},
    {650, u8"QVArlen", u8"QVArlen"},
    {900, u8"Die Schnittstelle konnte nicht geöffnet werden", u8"Can't open port"},
    {901, u8"Die Schnittstelle wird schon benutzen", u8"Port is in use"},
    {904, u8"Keine gültigen Daten empfangen", u8"No valid data received"},
    {905, u8"Falscher Dateiname/Typ", u8"Bad filename or filetype"},
    {907, u8"Das Gerät triggert nicht", u8"The instrument is untriggered"},
    {908, u8"Das Instrument wird von diesem Modul nicht unterstützt.",
     u8"The instrument is not suppoted by this modul"},
    {909, u8"Es sind keine gültigen Daten für die FFT ausgewählt", u8"There are no valid data for FFT selected"},
    {910, u8"Für Optionen rechts klicken", u8"For options click right"},
};

// Every n the table holds in each language.
std::vector<int> listedNumbers() {
    // The numbers are kept without an offset, and their order is free because WholeTableInvariants
    // puts them into a set. A text added to or removed from the table needs the same change here,
    // in both languages at once, since each n is expected at 1000 + n and at 2000 + n.
    std::vector<int> ns;
    // Both ends belong to the range: range(40, 43) adds 40, 41, 42 and 43.
    auto range = [&](int from, int to) { for (int n = from; n <= to; ++n) ns.push_back(n); };
    // The gap from 27 to 39 that follows is used elsewhere: 30 is the missing text in the tests of
    // the language offset.
    range(0, 26);
    range(40, 43);
    range(50, 72);
    range(80, 99);
    range(100, 198);
    range(200, 202);
    range(300, 301);
    range(400, 409);
    for (int n : {500, 501, 600, 601, 620, 621, 630, 631, 640, 641, 650}) ns.push_back(n);
    // 912 is left out on purpose of the list: NumbersOutsideTheTableAreAbsent expects 1912 and
    // 2912 to be missing.
    range(900, 911);
    range(913, 923);                                 // messages of windows and workspace told in both languages
    range(941, 956);                                 // trace and screen-picture reads that failed
    range(960, 962);                                 // files refused before they are loaded
    range(963, 964);                                 // a full temporary folder
    for (int n : {975, 976}) ns.push_back(n);  // the manual that could not be opened
    range(930, 934);                                 // the file commands and the file dialog
    range(965, 969);                                 // an identification not understood or of another model
    range(980, 986);                                 // the Ethernet instrument that was not reached
    range(990, 993);                                 // a serial or USB link whose port failed
    range(995, 997);                                 // an instrument that went on sending, or stopped
    range(970, 974);                                 // a read taken whose close failed, and why
    range(977, 978);
    return ns;
}

TEST_F(StringTableTest, SampledTextsInBothLanguages) {
    for (const auto& s : kSamples) {
        SCOPED_TRACE(s.n);
        EXPECT_EQ(LoadResString(1000 + s.n), QString::fromUtf8(s.german));
        EXPECT_EQ(LoadResString(2000 + s.n), QString::fromUtf8(s.english));
    }
}

TEST_F(StringTableTest, FirmwareMessageEndsWithTheMakersWebAddress) {
    // The address is read from the table, so the expected messages follow when constant 10007
    // changes. The check for an empty text has to come first: with an empty address the
    // comparisons would also accept messages that end without one.
    const QString web = LoadResString(10007);
    ASSERT_FALSE(web.isEmpty());
    EXPECT_EQ(LoadResString(1911), QStringLiteral("Die Firmware ist zu alt. Bitte updaten. ") + web);
    EXPECT_EQ(LoadResString(2911),
              QStringLiteral("The firmware is to old. Please update your instrument. ") + web);
}

TEST_F(StringTableTest, Constants) {
    // These are compared letter by letter, unlike the contact constants below, which are only
    // checked for being usable.
    const std::pair<int, const char8_t*> fixed[] = {
        {10001, u8"Vorlan"},
        {10008, u8"print color"},
        {10009, u8"print bw"},
        {10010, u8"QVDarvo (DEVELOP)#########"},
        {10011, u8"QVBorla (DEVELOP)#########"},
        {10012, u8"QVDarvo-2 (DEVELOP)#########"},
        {10013, u8"VORLAN Pellix"},
        {10014, u8","},
        {10017, u8"QVFosca (DEVELOP)#########"},
        {10018, u8"QVBorla-2 (DEVELOP)#########"},
        {10019, u8"QVCendo-2 (DEVELOP)#########"},
        {10020, u8"QVElsin-2 (DEVELOP)#########"},
        {10021, u8"QVArlen-2 (DEVELOP)#########"},
        {10022, u8"QVArlen (DEVELOP)#########"},
    };
    for (const auto& [number, text] : fixed) EXPECT_EQ(LoadResString(number), QString::fromUtf8(text)) << number;
    // The contact constants carry the maker's data; the mail link is built as
    // "mailto:" + 10006 and the web link opens 10007, so both must be usable.
    for (int number : {10000, 10002, 10003, 10004, 10005, 10015})
        EXPECT_FALSE(LoadResString(number).isEmpty()) << number;
    EXPECT_TRUE(LoadResString(10006).contains(QLatin1Char('@')));
    EXPECT_TRUE(LoadResString(10007).startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(LoadResString(10016).startsWith(QStringLiteral("https://")));
    // Constants do not depend on the language.
    g().iLanguageOffset = 1000;
    // LoadResString takes the complete number, so the offset of 1000 set just before must not be
    // added to it.
    EXPECT_EQ(LoadResString(10014), QStringLiteral(","));
}

TEST_F(StringTableTest, NumbersOutsideTheTableAreAbsent) {
    // Mostly the borders of the gaps: 26 lacks its offset, 1027 and 1039 enclose the first gap,
    // 1649 and 1651 sit on either side of 1650, 9999 and 10023 on either side of the constants.
    // The last two are the ends of the 16-bit range.
    for (int number : {-1, 0, 26, 999, 1027, 1030, 1039, 1044, 1073, 1199, 1203, 1302, 1410, 1502, 1649, 1651,
                       1899, 1912, 1999, 2203, 2912, 3000, 9999, 10023, 32767, -32768}) {
        EXPECT_FALSE(hasResString(number)) << number;
        // isNull is stricter than isEmpty: an entry that exists but holds an empty text would not
        // pass as absent.
        EXPECT_TRUE(LoadResString(number).isNull()) << number;
        // Caught by hand instead of with EXPECT_THROW, because the error's number and description
        // are checked too. The description names the number asked for, so 1027 must appear in its
        // own message.
        try {
            requireResString(number);
            ADD_FAILURE() << number << " did not fail";
        } catch (const ProcError& e) {
            EXPECT_EQ(e.number(), 326);
            EXPECT_EQ(e.description(), QStringLiteral("Resource with identifier '%1' not found").arg(number));
        }
    }
}

TEST_F(StringTableTest, WholeTableInvariants) {
    const std::vector<int> listed = listedNumbers();
    QSet<int> expected;
    for (int n : listed) {
        expected.insert(1000 + n);
        expected.insert(2000 + n);
    }
    for (int number = 10000; number <= 10022; ++number) expected.insert(number);

    QSet<int> present;
    // The counter has to be wider than 16 bits, or it could never pass 32767 and end the loop.
    for (int number = -32768; number <= 32767; ++number)
        if (hasResString(number)) present.insert(number);
    // Equality of the sets catches both directions: a listed text that is missing and a text in
    // the table that nobody listed. The list gives 276 numbers per language, which with the 23
    // constants makes 575.
    EXPECT_EQ(present, expected);

    for (int number : present) {
        SCOPED_TRACE(number);
        const QString text = LoadResString(number);
        // Ends the test on an empty text, since front() and back() below need at least one
        // character.
        ASSERT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.front().isSpace());
        EXPECT_FALSE(text.back().isSpace());
        EXPECT_EQ(requireResString(number), text);
        // An access key marks one following letter.
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        // Texts without an access key are skipped. In "Speichern &unter" the mark is at index 10
        // and the letter at 11. A doubled "&&" fails the count, so no text can show a literal
        // ampersand that way.
        if (amp >= 0) {
            EXPECT_EQ(text.count(QLatin1Char('&')), 1);
            // Must stop the test when the mark is the last character, because at() may not read
            // past the end.
            ASSERT_LT(amp + 1, text.size());
            EXPECT_TRUE(text.at(amp + 1).isLetter());
        }
    }
}

TEST_F(StringTableTest, FileFiltersArePairsOfDescriptionAndPattern) {
    for (int n : {82, 84, 89, 91, 95, 202}) {
        for (int offset : {1000, 2000}) {
            SCOPED_TRACE(offset + n);
            // Entry 84 has two blanks before some bars, so splitting leaves "*.set " with a
            // trailing blank. The trimming below removes it before the pattern is compared.
            const QStringList parts = LoadResString(offset + n).split(QStringLiteral(" | "));
            // An odd count would make at(i + 1) run past the end on the last round, hence the
            // assertion.
            ASSERT_EQ(parts.size() % 2, 0);
            for (qsizetype i = 0; i < parts.size(); i += 2) {
                const QString pattern = parts.at(i + 1).trimmed();
                EXPECT_TRUE(pattern.startsWith(QStringLiteral("*."))) << pattern.toStdString();
                // The description must already show its pattern in brackets, as in "Bitmap
                // (*.bmp)" with "*.bmp".
                EXPECT_TRUE(parts.at(i).contains(QStringLiteral("(") + pattern + QStringLiteral(")")));
            }
        }
    }
}

TEST_F(StringTableTest, TextFollowsTheLanguageOffset) {
    EXPECT_EQ(g().iLanguageOffset, 2000);
    // 2000 + 131 gives the English text; after the switch below the same call reads 1131.
    EXPECT_EQ(fncText(131), QStringLiteral("Probe"));
    EXPECT_EQ(requireText(3), QStringLiteral("&Open"));
    g().iLanguageOffset = 1000;
    EXPECT_EQ(fncText(131), QStringLiteral("Tastkopf"));
    EXPECT_EQ(fncText(3), QString::fromUtf8(u8"&Öffnen"));
    // Only the first 24 characters, the opening sentence, are compared, as the message goes on and
    // ends with the web address.
    EXPECT_EQ(requireText(911).left(24), QStringLiteral("Die Firmware ist zu alt."));
    EXPECT_EQ(fncText(0), QStringLiteral("Trevio"));
    // A number in a gap of the current language.
    EXPECT_TRUE(fncText(30).isNull());
    // 1030 does not exist: fncText answers with a null string where requireText throws.
    EXPECT_THROW(requireText(30), ProcError);
}

TEST_F(StringTableTest, DamagedLanguageOffset) {
    // An offset from a damaged settings file lands on missing numbers or on
    // texts of other numbers; it never wraps around 16 bits.
    g().iLanguageOffset = 1500;
    // 1500 + 30 = 1530 falls between 1501 and 1600, where the table has nothing.
    EXPECT_TRUE(fncText(30).isNull());
    // 1500 + 0 is the German text of n = 500, and 1500 + 500 = 2000 below is the English text of n
    // = 0.
    EXPECT_EQ(fncText(0), QStringLiteral("QVFosca"));
    EXPECT_EQ(fncText(500), LoadResString(2000));
    g().iLanguageOffset = 32767;
    // 32767 + 911 = 33678 exceeds 16 bits. Wrapped around it would be -31858; instead fncText
    // gives null and requireText reports error 6, not the 326 of a missing number.
    EXPECT_TRUE(fncText(911).isNull());
    try {
        requireText(911);
        ADD_FAILURE() << "no overflow";
    } catch (const ProcError& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description(), QStringLiteral("Overflow"));
    }
    g().iLanguageOffset = -32768;
    // The lower end: -32768 - 1 would wrap around to 32767. Only the type of the error is checked
    // here.
    EXPECT_THROW(requireText(-1), ProcError);
    EXPECT_TRUE(fncText(-1).isNull());
}

// The file dialogs get the table's filters in Qt's form: each text with its
// pattern once, the pairs joined by ";;".
TEST(FileDialogFilter, TableFiltersNameEachPatternOnce) {
    // A pattern already named in the description is not added again, one that is missing goes into
    // brackets with its semicolons turned into blanks, and a filter without a bar stays as it is.
    // The double blank in "Table  (*.csv)" is kept.
    const struct {
        const char* filter;
        const char* dialog;
    } cases[] = {
        {"Measurements (*.mes) | *.mes", "Measurements (*.mes)"},
        {"Measurements (*.mes) | *.mes | Settings (*.set) | *.set",
         "Measurements (*.mes);;Settings (*.set)"},
        {"Table  (*.csv) | *.csv | Bitmap (*.bmp) | *.bmp", "Table  (*.csv);;Bitmap (*.bmp)"},
        {"Pictures | *.bmp;*.png", "Pictures (*.bmp *.png)"},
        {"All files (*.*)", "All files (*.*)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toQtFilter(QString::fromUtf8(c.filter)).toStdString(), c.dialog) << c.filter;
}

}  // namespace
}  // namespace trevio
