// The rows of the string table as compiled-in data (UTF-8).
#pragma once

#include <span>

namespace trevio::strings {

// Text n of both languages: German is number 1000 + n, English 2000 + n.
struct LanguageText {
    int n;
    const char8_t* german;
    const char8_t* english;
};

// A language-independent constant, looked up by its own number.
struct ConstantText {
    int number;
    const char8_t* text;
};

// Both sorted by number, ascending.
std::span<const LanguageText> languageTexts();
std::span<const ConstantText> constantTexts();

inline constexpr int kGermanOffset = 1000;
inline constexpr int kEnglishOffset = 2000;

}  // namespace trevio::strings
