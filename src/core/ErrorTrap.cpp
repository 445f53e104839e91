#include "core/ErrorTrap.h"
#include "core/ErrorLog.h"
#include "core/Global.h"

#include <stdexcept>

namespace trevio {

QString trapMessage(const TrapSite& site, const QString& prefix) {
    return prefix + site.procedure + (site.inModule ? QStringLiteral(" of Modul ") : QStringLiteral(" of Formular ")) +
           site.owner + QStringLiteral(" - Filename: ") + g().sProjectPath;
}

void logTrappedError(const TrapSite& site, int number, const QString& description, const QString& shown) {
    subErrorLog(site.link, trapMessage(site), QString::number(number) + QStringLiteral(" -> ") + description,
                site.context, site.showBox, shown);
}

std::pair<int, QString> describeException(const std::exception& e) {
    if (const auto* p = dynamic_cast<const ProcError*>(&e)) return {p->number(), p->description()};
    if (dynamic_cast<const std::bad_alloc*>(&e)) return {7, QStringLiteral("Out of memory")};
    if (dynamic_cast<const std::out_of_range*>(&e)) return {9, QStringLiteral("Subscript out of range")};
    return {51, QStringLiteral("Internal error: ") + QString::fromLocal8Bit(e.what())};
}

QString shownTextOf(const std::exception& e) {
    if (const auto* p = dynamic_cast<const ProcError*>(&e)) return p->shown();
    return QString();
}

}  // namespace trevio
