/*
 * Checks the settings file Trevio.ini byte by byte, and the list of recent projects stored in it.
 * An expected image is put together here from plain offsets, independent of the program's own
 * writer, and compared with what subIniSave writes or fed to subIniLoad. Both work on the shared
 * state behind g(), so a test that loads more than once resets it and builds the colour schemes
 * again in between. The fixture's hooks record the menu captions and count the refreshes, which
 * shows what a load or a history change passes on to the window.
 */
#include <QDir>
#include <memory>

#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "support/TestEnv.h"
#include "workspace/IniFile.h"
#include "workspace/ProjectFile.h"

namespace trevio {
namespace {

using test::readFileBytes;
using test::writeFileBytes;

// Byte image built field by field at the offsets of the file layout.
struct Image {
    QByteArray bytes;
    explicit Image(qsizetype size, char fill = '\0') : bytes(size, fill) {}
    // The bytes removed and inserted are equally many, so the image keeps its size as long as the
    // field lies inside it; a field past the end would make it grow.
    Image& raw(qsizetype at, const QByteArray& b) {
        bytes.replace(at, b.size(), b);
        return *this;
    }
    // Low byte first: 1000 is stored as E8 03, and -1, the file's form of True, as FF FF.
    Image& i16(qsizetype at, int v) {
        const char b[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
        return raw(at, QByteArray(b, 2));
    }
    // The conversion to unsigned makes the shifts well defined for negative values too. 0x00ABCDEF
    // is stored as EF CD AB 00.
    Image& i32(qsizetype at, int64_t v) {
        const auto u = uint32_t(v);
        const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
        return raw(at, QByteArray(b, 4));
    }
    Image& u8(qsizetype at, int v) { return raw(at, QByteArray(1, char(v))); }
    // Pads with blanks and cuts what is longer than width, so a text can never run into the next
    // field.
    Image& text(qsizetype at, int width, const QByteArray& b) {
        return raw(at, b.leftJustified(width, ' ', true));
    }
};

// Records start with scheme 3, since the two built-in schemes are not stored. Each takes 208
// bytes: a name of 40, twenty screen colours (80), one more colour (4), twenty printer colours
// (80) and one more (4). Scheme 10 starts at 1274 + 7 * 208 = 2730 and ends at 2938, the size of
// the fixed image.
constexpr qsizetype kScheme = 1274;
qsizetype schemeAt(int n) { return kScheme + (n - 3) * 208; }

// The file of a state with every field set: German, three recent projects,
// landscape, current scheme 4, user schemes 3 and 10 named.
Image expectedIni() {
    Image img(2938);
    // The language offset follows the eight header bytes directly. The fields are packed without
    // padding, so 16-bit values may sit at odd offsets, as the one at 1261 does.
    img.raw(0, "iniver01").i16(8, 1000);
    img.text(10, 250, "/home/lab/bench.prd");
    img.text(260, 250, "/home/lab/K\xF6ln \x80.prd");
    img.text(510, 250, "/home/lab/??.prd");
    img.text(760, 250, "").text(1010, 250, "");
    // In order: orientation, two pages, the two spare values, settings and notes. The flags take
    // 16 bits each, -1 for true and 0 for false.
    img.u8(1260, 2).i16(1261, -1).u8(1263, 7).i16(1264, -1).i16(1266, 0).i16(1268, -1);
    // The highest scheme number in the file, then the number of the current scheme.
    img.i16(1270, 10).i16(1272, 4);
    for (int n = 3; n <= 10; ++n) {
        const qsizetype at = schemeAt(n);
        img.text(at, 40, n == 3 ? "Lab" : n == 10 ? "Last" : "");
        for (int slot = 0; slot < 20; ++slot) {
            // Each colour tells its scheme, list and slot, so a mixed-up offset shows in the
            // value: printer slot 7 of scheme 5 is 5507, screen slot 7 is 5007.
            img.i32(at + 40 + slot * 4, n * 1000 + slot);
            img.i32(at + 124 + slot * 4, n * 1000 + 500 + slot);
        }
        // Slot 16 is stored twice, at byte 104 of the record within the screen list and here after
        // it. Both copies agree in this image; a test that needs to tell them apart changes one.
        img.i32(at + 120, n * 1000 + 16);
        img.i32(at + 204, n * 1000 + 516);
    }
    return img;
}

void setExpectedState(Global& s) {
    s.iLanguageOffset = 1000;
    // The second path fits the single-byte code page, the third does not and becomes two question
    // marks in its field. The null and the empty string at the end are both written as blanks.
    s.HistoryList = {QStringLiteral("/home/lab/bench.prd"), QStringLiteral("/home/lab/Köln €.prd"),
                     QStringLiteral("/home/lab/日本.prd"), QString(), QStringLiteral("")};
    s.bPrnOrientation = 2;
    s.boPrnTwoPages = true;
    s.bPrnSpare = 7;
    s.iPrnSpare = -1;
    s.boPrnSettings = false;
    s.boPrnNotes = true;
    s.iColorScheme = 4;
    for (int n = 3; n <= 10; ++n) {
        auto& scheme = s.ColorSchemeTable[n];
        scheme.sName = n == 3 ? QStringLiteral("Lab") : n == 10 ? QStringLiteral("Last") : QString();
        for (int slot = 0; slot < 20; ++slot) {
            scheme.lScreenColor[slot] = n * 1000 + slot;
            scheme.lPrinterColor[slot] = n * 1000 + 500 + slot;
        }
    }
}

class IniFileTest : public test::TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        // The built-in schemes do not come from the file, so they have to be in the table before a
        // load is checked.
        subBuildColorSchemes();
        WorkspaceHooks hooks;
        hooks.showHistoryItems = [this](const std::array<QString, kHistoryEntries>& c) {
            captions = c;
            ++refreshes;
        };
        hooks.subChange_Language = [this] { ++languageApplied; };
        setWorkspaceHooks(hooks);
    }
    void TearDown() override {
        // The hooks capture this fixture and are kept outside it, so they are dropped before it
        // goes away.
        setWorkspaceHooks({});
        TrevioTest::TearDown();
    }
    QString iniPath() const { return writableFile(QStringLiteral("Trevio.ini")); }

    std::array<QString, kHistoryEntries> captions;
    int refreshes = 0;
    int languageApplied = 0;
};

TEST_F(IniFileTest, WritesTheFixedLayout) {
    setExpectedState(g());
    subIniSave();
    const QByteArray written = readFileBytes(iniPath());
    // The fixed image, then the appendix of the one path the code page
    // cannot hold: the offset of its field, its length and its UTF-8 bytes,
    // the length of the entries and the mark.
    const QByteArray path("/home/lab/\xE6\x97\xA5\xE6\x9C\xAC.prd");
    // The offset is 510 = 10 + 2 * 250, the third path field, in four bytes; the length is 20 =
    // 0x14, in two. The one entry therefore takes 6 + 20 = 26 = 0x1A bytes, and the whole file
    // 2938 + 26 + 4 + 8 = 2976.
    const QByteArray appendix =
        QByteArray("\xFE\x01\x00\x00\x14\x00", 6) + path + QByteArray("\x1A\x00\x00\x00", 4) + "TRVTEXT1";
    ASSERT_EQ(written.size(), 2938 + appendix.size());
    EXPECT_EQ(written.left(2938), expectedIni().bytes);
    EXPECT_EQ(written.mid(2938), appendix);
    Global back;
    EXPECT_TRUE(fncIniFromBytes(written, back).complete);
    EXPECT_EQ(back.HistoryList[2], QStringLiteral("/home/lab/日本.prd"));
    // The save leaves no temporary file beside the settings file.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("Trevio.ini")});
    EXPECT_FALSE(ui().busy());
}

TEST_F(IniFileTest, ReadsTheFixedLayoutAndTheLaterSlot16Wins) {
    Image img = expectedIni();
    // The first copies keep 5016 and 5516, so the value loaded tells which copy was taken.
    img.i32(schemeAt(5) + 120, 0x00ABCDEF);   // second copy of screen slot 16
    img.i32(schemeAt(5) + 204, 0x00123456);   // second copy of printer slot 16
    writeFileBytes(iniPath(), img.bytes);
    subIniLoad();

    Global expected;
    setExpectedState(expected);
    const Global& s = g();
    EXPECT_EQ(s.iLanguageOffset, 1000);
    EXPECT_EQ(s.HistoryList[0], expected.HistoryList[0]);
    EXPECT_EQ(s.HistoryList[1], expected.HistoryList[1]);
    // This image has no appendix, so the path can only come from its field, where the characters
    // are already lost.
    EXPECT_EQ(s.HistoryList[2], QStringLiteral("/home/lab/??.prd"));
    EXPECT_TRUE(s.HistoryList[3].isEmpty());
    EXPECT_EQ(s.bPrnOrientation, 2);
    EXPECT_TRUE(s.boPrnTwoPages);
    EXPECT_EQ(s.bPrnSpare, 7);
    EXPECT_EQ(s.iPrnSpare, -1);
    EXPECT_FALSE(s.boPrnSettings);
    EXPECT_TRUE(s.boPrnNotes);
    EXPECT_EQ(s.iColorScheme, 4);
    for (int n = 3; n <= 10; ++n) {
        auto want = expected.ColorSchemeTable[n];
        if (n == 5) {
            want.lScreenColor[16] = 0x00ABCDEF;
            want.lPrinterColor[16] = 0x00123456;
        }
        EXPECT_EQ(s.ColorSchemeTable[n].sName, want.sName.isNull() ? QString("") : want.sName) << n;
        EXPECT_EQ(s.ColorSchemeTable[n].lScreenColor, want.lScreenColor) << n;
        EXPECT_EQ(s.ColorSchemeTable[n].lPrinterColor, want.lPrinterColor) << n;
    }
    // The built-in schemes are never read from the file.
    EXPECT_EQ(s.ColorSchemeTable[1].sName, QStringLiteral("Vorlan print bw"));
    EXPECT_EQ(refreshes, 1);
    // The number in a caption is the index plus one; an empty entry gets an empty caption without
    // a number.
    EXPECT_EQ(captions[0], QStringLiteral("&1 /home/lab/bench.prd"));
    EXPECT_EQ(captions[2], QStringLiteral("&3 /home/lab/??.prd"));
    EXPECT_TRUE(captions[3].isEmpty());
    EXPECT_EQ(languageApplied, 1);
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(IniFileTest, NoFileKeepsTheDefaultsAndShowsNoItem) {
    subIniLoad();
    EXPECT_EQ(g().iLanguageOffset, 2000);
    EXPECT_EQ(g().iColorScheme, 1);
    EXPECT_EQ(g().bPrnOrientation, 1);
    // Without a file neither hook runs. A file that exists but cannot be used still refreshes the
    // menu once, as the bad files below show.
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(languageApplied, 0);
    EXPECT_FALSE(ui().busy());
    subIniSave();
    EXPECT_EQ(readFileBytes(iniPath()).size(), 2938);
}

struct BadIni {
    const char* name;
    QByteArray bytes;
    std::function<void(const Global&)> check;
};

TEST_F(IniFileTest, BadFilesKeepTheDefaultsOfWhatIsInvalid) {
    const QByteArray good = expectedIni().bytes;
    // Each case starts from its own copy of the valid image and changes it in one place, so a
    // difference in the result comes from that change alone.
    auto with = [&](std::function<void(Image&)> change) {
        Image img(0);
        img.bytes = good;
        change(img);
        return img.bytes;
    };
    // What is expected when nothing of the file is taken over: a wrong or short header, or a
    // header with nothing after it.
    auto defaults = [](const Global& s) {
        EXPECT_EQ(s.iLanguageOffset, 2000);
        EXPECT_TRUE(s.HistoryList[0].isEmpty());
        EXPECT_EQ(s.bPrnOrientation, 1);
        EXPECT_EQ(s.iColorScheme, 1);
        EXPECT_TRUE(s.ColorSchemeTable[3].sName.isEmpty());
    };
    // An invalid value costs only its own field: with language 3000 the language stays 2000, yet
    // scheme 4 is still read. A current scheme of 0, 11 or -1 falls back to 1. The highest scheme
    // number is limited to 10, and anything below 3 leaves no scheme to read, while the current
    // scheme number is still accepted.
    const std::vector<BadIni> cases = {
        {"foreign header", with([](Image& i) { i.raw(0, "iniver02"); }), defaults},
        {"empty file", {}, defaults},
        {"seven bytes", good.left(7), defaults},
        {"header only", good.left(8), defaults},
        {"language 3000", with([](Image& i) { i.i16(8, 3000); }),
         [](const Global& s) { EXPECT_EQ(s.iLanguageOffset, 2000); EXPECT_EQ(s.iColorScheme, 4); }},
        {"language 0", with([](Image& i) { i.i16(8, 0); }),
         [](const Global& s) { EXPECT_EQ(s.iLanguageOffset, 2000); }},
        {"scheme 0", with([](Image& i) { i.i16(1272, 0); }),
         [](const Global& s) { EXPECT_EQ(s.iColorScheme, 1); EXPECT_EQ(s.ColorSchemeTable[3].sName, "Lab"); }},
        {"scheme 11", with([](Image& i) { i.i16(1272, 11); }),
         [](const Global& s) { EXPECT_EQ(s.iColorScheme, 1); }},
        {"scheme -1", with([](Image& i) { i.i16(1272, -1); }),
         [](const Global& s) { EXPECT_EQ(s.iColorScheme, 1); EXPECT_EQ(s.iLanguageOffset, 1000); }},
        {"orientation 3", with([](Image& i) { i.u8(1260, 3); }),
         [](const Global& s) { EXPECT_EQ(s.bPrnOrientation, 1); EXPECT_TRUE(s.boPrnTwoPages); }},
        {"highest 12 reads 3..10", with([](Image& i) { i.i16(1270, 12); }),
         [](const Global& s) { EXPECT_EQ(s.ColorSchemeTable[10].sName, "Last"); }},
        {"highest 2 reads no scheme", with([](Image& i) { i.i16(1270, 2); }),
         [](const Global& s) { EXPECT_TRUE(s.ColorSchemeTable[3].sName.isEmpty()); EXPECT_EQ(s.iColorScheme, 4); }},
        {"highest -300 reads no scheme", with([](Image& i) { i.i16(1270, -300); }),
         [](const Global& s) { EXPECT_TRUE(s.ColorSchemeTable[3].sName.isEmpty()); }},
        {"cut inside the history", good.left(600),
         [](const Global& s) {
             // The cut at 600 lies in the third path field, 510 to 759. Its text is there in full,
             // but a field that is not complete is not taken, and nothing after it is read.
             EXPECT_EQ(s.iLanguageOffset, 1000);
             EXPECT_EQ(s.HistoryList[1], QStringLiteral("/home/lab/Köln €.prd"));
             EXPECT_TRUE(s.HistoryList[2].isEmpty());
             EXPECT_EQ(s.bPrnOrientation, 1);
         }},
        {"cut inside scheme 4", good.left(schemeAt(4) + 100),
         [](const Global& s) {
             // Scheme 4 has its name and first colours within the 100 bytes left, but a record
             // counts only as a whole, so even slot 0 stays 0. The current scheme number comes
             // before the records and is kept.
             EXPECT_EQ(s.ColorSchemeTable[3].sName, "Lab");
             EXPECT_TRUE(s.ColorSchemeTable[4].sName.isEmpty());
             EXPECT_EQ(s.ColorSchemeTable[4].lScreenColor[0], 0);
             EXPECT_EQ(s.iColorScheme, 4);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Values left from the case before would hide a default that was not kept, so each case
        // starts from a fresh state with its own count.
        resetGlobal();
        subBuildColorSchemes();
        refreshes = 0;
        writeFileBytes(iniPath(), c.bytes);
        subIniLoad();
        c.check(g());
        EXPECT_EQ(refreshes, 1);
        EXPECT_TRUE(ui().messages().isEmpty());
        EXPECT_FALSE(ui().busy());
    }
    // A foreign file is overwritten in the current layout.
    writeFileBytes(iniPath(), QByteArray("not a settings file at all"));
    resetGlobal();
    subIniLoad();
    subIniSave();
    const QByteArray rewritten = readFileBytes(iniPath());
    EXPECT_EQ(rewritten.size(), 2938);
    // D0 07 is 2000, the default language: nothing of the foreign file found its way into the
    // state that was saved.
    EXPECT_TRUE(rewritten.startsWith("iniver01\xD0\x07"));
}

// The colours of scheme n as the file's bytes hold them: screen slots
// 0..19 from byte 40 of its record, printer slots from byte 124, each list
// followed by a second copy of slot 16, which wins.
std::array<ColorValue, 20> coloursIn(const QByteArray& file, int n, bool printer) {
    // The printer list of scheme 5, for example, starts at 1274 + 2 * 208 + 124 = 1814.
    const qsizetype at = schemeAt(n) + (printer ? 124 : 40);
    const auto le32 = [&](qsizetype i) {
        uint32_t v = 0;
        // The cast to uint8_t comes before the widening; where char is signed, a byte such as 0x80
        // would otherwise set all the higher bits as well.
        for (int b = 0; b < 4; ++b) v |= uint32_t(uint8_t(file[i + b])) << (8 * b);
        return ColorValue(v);
    };
    std::array<ColorValue, 20> colours{};
    for (int slot = 0; slot < 20; ++slot) colours[slot] = le32(at + 4 * slot);
    // Byte 80 follows the twenty slots of four bytes, so this has to come after the loop to
    // replace the first copy.
    colours[16] = le32(at + 80);
    return colours;
}

// Colours whose last bytes in the file read as the end of a text appendix
// (a length of 0 and "TRVTEXT1") are colours all the same: the file read,
// written and read again keeps every scheme, and is written as the fixed
// image alone. A file whose last scheme ends so, and a damaged file whose
// colours came to end so once it was written.
TEST_F(IniFileTest, ColoursThatReadAsTheAppendixMarkStayColours) {
    // The mark is spread over three colours: slot 18 at 2926 becomes 0, slot 19 holds "TRVT" and
    // the second copy of slot 16 at 2934 holds "EXT1".
    Image ending = expectedIni();
    // Printer slots 18 and 19 of scheme 10, then its second copy of slot 16:
    // the image's last 12 bytes.
    ending.raw(schemeAt(10) + 124 + 18 * 4, QByteArray("\0\0\0\0TRVT", 8)).raw(schemeAt(10) + 204, "EXT1");
    const QByteArray damaged = readFileBytes(QStringLiteral(TREVIO_TEST_DATA "/fuzz/fuzz_ini/mark-inside-image.ini"));
    // This file is 24 bytes longer than the fixed image; they are gone once it is saved again.
    ASSERT_EQ(damaged.size(), 2962);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    for (const Case& c : {Case{"last scheme ends in the mark", ending.bytes}, Case{"damaged file", damaged}}) {
        SCOPED_TRACE(c.name);
        resetGlobal();
        subBuildColorSchemes();
        writeFileBytes(iniPath(), c.bytes);
        // Both readings are compared with the bytes of the original file, not with each other, so
        // an error made the same way twice is still found.
        const auto expectSchemes = [&](const char* when) {
            SCOPED_TRACE(when);
            for (int n = 3; n <= 10; ++n) {
                EXPECT_EQ(g().ColorSchemeTable[n].lScreenColor, coloursIn(c.bytes, n, false)) << n;
                EXPECT_EQ(g().ColorSchemeTable[n].lPrinterColor, coloursIn(c.bytes, n, true)) << n;
            }
        };
        subIniLoad();
        expectSchemes("read");
        subIniSave();
        const QByteArray written = readFileBytes(iniPath());
        EXPECT_EQ(written.size(), 2938);
        // The saved file ends in the mark again, so the second load faces the same ambiguity as
        // the first.
        EXPECT_EQ(written.right(12), QByteArray("\0\0\0\0TRVTEXT1", 12));
        // Without the reset the colours of the first load would still be in the table and the
        // second check would prove nothing.
        resetGlobal();
        subBuildColorSchemes();
        subIniLoad();
        expectSchemes("read again");
        EXPECT_TRUE(fncIniFromBytes(written, *std::make_unique<Global>()).complete);
        EXPECT_TRUE(ui().messages().isEmpty());
    }
}

TEST_F(IniFileTest, HistoryMovesAPathToTheHead) {
    auto list = [] {
        QStringList l;
        for (const auto& e : g().HistoryList) l << e;
        return l;
    };
    subHistoryNew(QStringLiteral("C"));
    subHistoryNew(QStringLiteral("B"));
    // Blanks around a path are removed before it is stored.
    subHistoryNew(QStringLiteral("  A  "));
    EXPECT_EQ(list(), QStringList({"A", "B", "C", "", ""}));
    // A path already in the list moves to the head and is not entered twice; the others keep their
    // order.
    subHistoryNew(QStringLiteral("B"));
    EXPECT_EQ(list(), QStringList({"B", "A", "C", "", ""}));
    subHistoryNew(QStringLiteral("D"));
    EXPECT_EQ(list(), QStringList({"D", "B", "A", "C", ""}));
    subHistoryNew(QStringLiteral("E"));
    // Five paths fit. E fills the last place, and F then pushes out C, the oldest.
    subHistoryNew(QStringLiteral("F"));
    EXPECT_EQ(list(), QStringList({"F", "E", "D", "B", "A"}));
    subHistoryNew(QStringLiteral("b"));  // case-sensitive
    EXPECT_EQ(list(), QStringList({"b", "F", "E", "D", "B"}));
    EXPECT_EQ(captions[0], QStringLiteral("&1 b"));
    EXPECT_EQ(captions[4], QStringLiteral("&5 B"));

    subHistoryNew(QStringLiteral("   "));  // a blank path changes nothing
    EXPECT_EQ(list(), QStringList({"b", "F", "E", "D", "B"}));
    // Every older copy is removed, not just the first, and the places set free at the end become
    // empty.
    g().HistoryList = {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"), QString(), QString()};
    subHistoryNew(QStringLiteral("A"));
    EXPECT_EQ(list(), QStringList({"A", "", "", "", ""}));
    EXPECT_TRUE(captions[1].isEmpty());

    // A path longer than its field is kept whole (the file keeps it beside
    // its image).
    const QString longPath = QStringLiteral("/") + QString(300, QLatin1Char('x'));
    subHistoryNew(longPath);
    // The second call has to recognise the path of 301 characters. Had the list cut it to the 250
    // of its field, the two would differ and the path would stand at index 1 as well.
    subHistoryNew(longPath);
    EXPECT_EQ(g().HistoryList[0], longPath);
    EXPECT_EQ(g().HistoryList[1], QStringLiteral("A"));
}

TEST_F(IniFileTest, OpeningFromTheListClosesTheOpenProjectFirst) {
    // Y is a project file of version 4 with no window.
    const QString y = folder() + QStringLiteral("/Y.prd");
    ProjectData empty;
    writeFileBytes(y, fncProjectToBytes(empty));
    int setups = 0;
    // Starts from the fixture's hooks, so the menu captions are still recorded while closing and
    // setup are replaced.
    WorkspaceHooks hooks = workspaceHooks();
    // Closing puts the open project at the head of the list, which shifts the entries while the
    // click is still being handled.
    hooks.subProClose = [] {
        subHistoryNew(g().sProjectPath);
        g().sProjectPath.clear();
        return true;
    };
    hooks.subProSetup = [&] { ++setups; };
    setWorkspaceHooks(hooks);

    g().sProjectPath = QStringLiteral("P");
    g().HistoryList = {QStringLiteral("X"), y, QStringLiteral("Z"), QString(), QString()};
    // Item 1 is y when clicked, but closing P makes the list P, X, y, Z and item 1 becomes X. The
    // path must therefore be taken from the list before the project is closed.
    mnuhistory_Click(1);
    EXPECT_EQ(g().sProjectPath, y);
    EXPECT_EQ(setups, 1);
    QStringList l;
    for (const auto& e : g().HistoryList) l << e;
    // Opening y does not move it to the head; only the project that was closed is entered.
    EXPECT_EQ(l, QStringList({"P", "X", y, "Z", ""}));

    // The list has indexes 0 to 4. The path staying y also shows that the open project was not
    // closed, since the close hook clears it.
    mnuhistory_Click(7);  // no such item: nothing happens
    EXPECT_EQ(g().sProjectPath, y);
    EXPECT_TRUE(ui().messages().isEmpty());
}

}  // namespace
}  // namespace trevio
