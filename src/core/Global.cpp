/*
 * Keeps the program-wide state in one function-local static, built on first use, and fills, resets
 * or searches parts of it. The scheme functions leave index 0 of the colour table alone, so a
 * search can return 0 for "not found".
 */
#include "core/Global.h"

#include "strings/StringTable.h"

namespace trevio {

namespace {

Global& instance() {
    static Global global;
    return global;
}

// Built-in colours, 0x00BBGGRR, slots 0..13.
constexpr std::array<ColorValue, kColorSlotsUsed> kScreenColors = {
    0x7F7F7F, 0x7F7F7F, 0x008000, 0xFF0000, 0x0000FF, 0x800080, 0x808000,
    0x808000, 0x800080, 0x008000, 0xFFFFFF, 0xD2FFFF, 0xEFEFEF, 0xD3FEFC};
constexpr std::array<ColorValue, kColorSlotsUsed> kBlackWhitePrinterColors = {
    0x7F7F7F, 0x0F0F0F, 0x0F0F0F, 0x0F0F0F, 0x0F0F0F, 0x0F0F0F, 0x0F0F0F,
    0x0F0F0F, 0x0F0F0F, 0x0F0F0F, 0xFFFFFF, 0xFFFFFF, 0xEFEFEF, 0xBFBFBF};

QString builtInName(int textNumber) {
    return (LoadResString(10001) + QLatin1Char(' ') + LoadResString(textNumber)).trimmed();
}

}  // namespace

Global& g() { return instance(); }

// Assigns over the existing object, so references from g() stay valid but now see the defaults;
// scheme names are empty until subBuildColorSchemes() runs.
void resetGlobal() { instance() = Global{}; }

const ColorScheme& Global::currentScheme() const {
    int index = iColorScheme;
    // An index outside 1..10, such as the 0 of a failed name search, falls back to scheme 1.
    if (index < 1 || index >= kColorSchemes) index = 1;
    return ColorSchemeTable[index];
}

void subBuildColorSchemes() {
    auto& table = g().ColorSchemeTable;
    table[1].sName = builtInName(10009);
    table[2].sName = builtInName(10008);
    for (int slot = 0; slot < kColorSlotsUsed; ++slot) {
        table[1].lScreenColor[slot] = kScreenColors[slot];
        table[1].lPrinterColor[slot] = kBlackWhitePrinterColors[slot];
        table[2].lScreenColor[slot] = kScreenColors[slot];
        table[2].lPrinterColor[slot] = kScreenColors[slot];
    }
    for (int i = 3; i < kColorSchemes; ++i) table[i].sName.clear();
}

void subSetPrintDefaults() {
    Global& s = g();
    s.bPrnOrientation = 1;
    s.boPrnTwoPages = false;
    s.boPrnSettings = false;
    s.boPrnNotes = false;
    s.bPrnSpare = 0;
    s.iPrnSpare = -1;
}

int fncFindColorScheme(const QString& name) {
    const QString wanted = name.trimmed();
    // Free user slots have empty names, so an empty text would otherwise match the first of them.
    if (wanted.isEmpty()) return 0;
    for (int i = 1; i < kColorSchemes; ++i) {
        if (g().ColorSchemeTable[i].sName.trimmed() == wanted) return i;
    }
    return 0;
}

}  // namespace trevio
