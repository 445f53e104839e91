/*
 * Looks up texts by number, with the strict variants checking the number first so that a missing
 * text throws instead of reaching LoadResString.
 */
#include "core/Texts.h"

#include <cstdint>
#include <limits>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "strings/StringTable.h"

namespace trevio {

QString fncText(int n) { return textOfLanguage(g().iLanguageOffset, n); }

QString requireResString(int number) {
    if (!hasResString(number))
        throw ProcError(326, QStringLiteral("Resource with identifier '%1' not found").arg(number));
    return LoadResString(number);
}

QString requireText(int n) {
    const int number = int(g().iLanguageOffset) + n;
    // Summed as int so the range test sees the true value: offset 32000 and n 800 give 32800,
    // above 32767, and throw.
    if (number < std::numeric_limits<int16_t>::min() || number > std::numeric_limits<int16_t>::max())
        throw ProcError(6, QStringLiteral("Overflow"));
    return requireResString(number);
}

}  // namespace trevio
