/*
 * Filters repeated faults by cause text alone: under one key, the same text with a new number
 * writes no second entry.
 */
#include "core/Fault.h"

namespace trevio {

void OnceLog::note(const TrapSite& site, const QString& key, const std::optional<Fault>& fault) {
    if (!fault) {
        logged_.remove(key);
        return;
    }
    const auto it = logged_.constFind(key);
    if (it != logged_.constEnd() && *it == fault->cause) return;
    logged_.insert(key, fault->cause);
    logTrappedError(site.quiet(), fault->number, fault->cause);
}

}  // namespace trevio
