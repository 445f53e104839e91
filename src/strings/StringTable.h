// The program's string table: every user-visible text of both languages
// (German 1000+n, English 2000+n) and the language-independent constants
// (10000..10022), looked up by number.
#pragma once

#include <QString>

namespace trevio {

// Text by its full number (language offset already added, or a constant).
// A number that is not in the table gives an empty text.
QString LoadResString(int number);

// True when the table holds a text with this number.
bool hasResString(int number);

// Text n of a language: LoadResString(languageOffset + n). The sum is formed
// in int, so it never wraps; a sum outside the table gives an empty text.
QString textOfLanguage(int languageOffset, int n);

}  // namespace trevio
