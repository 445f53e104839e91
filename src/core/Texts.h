// The string table in the program's current language (g().iLanguageOffset).
#pragma once

#include <QString>

namespace trevio {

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
