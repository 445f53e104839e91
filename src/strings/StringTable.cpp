// Lookup in the compiled-in string table. The rows are turned into one hash of
// ready QStrings on first use; every later lookup is a hash probe and a shared
// (reference-counted) copy.
#include "strings/StringTable.h"

#include <QHash>
#include <cstdint>
#include <limits>

#include "strings/StringData.h"
#include "workspace/ErrorLog.h"
#include "workspace/Global.h"

namespace trevio {
namespace {

const QHash<int, QString>& table() {
    static const QHash<int, QString> texts = [] {
        QHash<int, QString> h;
        const auto language = strings::languageTexts();
        const auto constants = strings::constantTexts();
        h.reserve(qsizetype(2 * language.size() + constants.size()));
        for (const auto& row : language) {
            h.insert(strings::kGermanOffset + row.n, QString::fromUtf8(row.german));
            h.insert(strings::kEnglishOffset + row.n, QString::fromUtf8(row.english));
        }
        for (const auto& row : constants) h.insert(row.number, QString::fromUtf8(row.text));
        return h;
    }();
    return texts;
}

// Text number of the current language. The sum is formed in int, so it never
// wraps; a sum outside 16 bits is simply not in the table.
int textNumber(int n) { return int(g().iLanguageOffset) + n; }

}  // namespace

QString LoadResString(int number) { return table().value(number); }

bool hasResString(int number) { return table().contains(number); }

QString fncText(int n) { return LoadResString(textNumber(n)); }

QString requireResString(int number) {
    const auto& t = table();
    const auto it = t.constFind(number);
    if (it == t.constEnd())
        throw ProcError(326, QStringLiteral("Resource with identifier '%1' not found").arg(number));
    return *it;
}

QString requireText(int n) {
    const int number = textNumber(n);
    if (number < std::numeric_limits<int16_t>::min() || number > std::numeric_limits<int16_t>::max())
        throw ProcError(6, QStringLiteral("Overflow"));
    return requireResString(number);
}

}  // namespace trevio
