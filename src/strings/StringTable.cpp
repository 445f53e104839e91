// Lookup in the compiled-in string table. The rows are turned into one hash of
// ready QStrings on first use; every later lookup is a hash probe and a shared
// (reference-counted) copy.
#include "strings/StringTable.h"

#include <QHash>

#include "strings/StringData.h"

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

}  // namespace

QString LoadResString(int number) { return table().value(number); }

bool hasResString(int number) { return table().contains(number); }

QString textOfLanguage(int languageOffset, int n) { return LoadResString(languageOffset + n); }

}  // namespace trevio
