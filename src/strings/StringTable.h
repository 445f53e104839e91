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

// Text n of the current language: LoadResString(g().iLanguageOffset + n).
QString fncText(int n);

// The same lookups for callers that treat a missing text as a run-time error
// of their own procedure (their error trap logs it): a number the table does
// not hold throws ProcError 326 "Resource with identifier '<number>' not
// found"; a text number iLanguageOffset + n beyond 16 bits throws ProcError 6
// "Overflow".
QString requireResString(int number);
QString requireText(int n);

}  // namespace trevio
