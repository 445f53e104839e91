// Placeholder until the string table lands.
#include "strings/StringTable.h"
#include "workspace/Global.h"
namespace trevio {
QString LoadResString(int number) {
    switch (number) {
        case 10001: return QStringLiteral("Vorlan");
        case 10008: return QStringLiteral("print color");
        case 10009: return QStringLiteral("print bw");
        default: return QString();
    }
}
bool hasResString(int number) { return !LoadResString(number).isEmpty(); }
QString fncText(int n) { return LoadResString(g().iLanguageOffset + n); }
}  // namespace trevio
