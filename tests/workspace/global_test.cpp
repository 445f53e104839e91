/*
 * Runs subBuildColorSchemes and fncFindColorScheme on the colour scheme table in the shared state
 * behind g(). Building fills indexes 1 and 2 with the print schemes and empties the user names;
 * the lookup turns a name into its index, or 0 without a match, so the table is built first.
 */
#include "support/TestEnv.h"
#include "core/Global.h"

namespace trevio {
namespace {

class ColorSchemeTest : public test::TrevioTest {};

TEST_F(ColorSchemeTest, BuiltInSchemesPrintBlackWhiteAndColour) {
    g().ColorSchemeTable[5].sName = QStringLiteral("mine");
    g().ColorSchemeTable[5].lScreenColor[3] = 0x123456;
    g().ColorSchemeTable[1].lScreenColor[15] = 0x777777;
    subBuildColorSchemes();
    const auto& bw = g().ColorSchemeTable[1];
    const auto& colour = g().ColorSchemeTable[2];
    EXPECT_EQ(bw.sName, QStringLiteral("Vorlan print bw"));
    EXPECT_EQ(colour.sName, QStringLiteral("Vorlan print color"));
    EXPECT_EQ(bw.lPrinterColor[kColorSignal1], 0x0F0F0F);
    EXPECT_EQ(bw.lPrinterColor[kColorSignalBackground], 0xFFFFFF);
    EXPECT_EQ(bw.lPrinterColor[kColorZoomMask], 0xBFBFBF);
    EXPECT_EQ(colour.lPrinterColor[kColorSignal2], 0xFF0000);
    EXPECT_EQ(colour.lPrinterColor, colour.lScreenColor);
    // Reserved slots and the colours of user schemes are kept; their names are emptied.
    EXPECT_EQ(bw.lScreenColor[15], 0x777777);
    EXPECT_TRUE(g().ColorSchemeTable[5].sName.isEmpty());
    EXPECT_EQ(g().ColorSchemeTable[5].lScreenColor[3], 0x123456);
}

TEST_F(ColorSchemeTest, FindByNameTakesFirstMatch) {
    subBuildColorSchemes();
    // The blanks after the name at 4 do not count in the comparison, so it wins over the exact
    // text at 7.
    g().ColorSchemeTable[4].sName = QStringLiteral("Lab  ");
    g().ColorSchemeTable[7].sName = QStringLiteral("Lab");
    EXPECT_EQ(fncFindColorScheme(QStringLiteral("Lab")), 4);
    EXPECT_EQ(fncFindColorScheme(QStringLiteral("Vorlan print bw")), 1);
    EXPECT_EQ(fncFindColorScheme(QStringLiteral("none")), 0);
    // A null name gives 0 even though the emptied user schemes have names it could match.
    EXPECT_EQ(fncFindColorScheme(QString()), 0);
}

}  // namespace
}  // namespace trevio
