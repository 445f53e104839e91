/*
 * Defines empty functions that the nested namespace keeps distinct from trevio::subIniLoad and its
 * siblings.
 */
#include "workspace/PendingServices.h"

namespace trevio::pending {

void subIniLoad() {}
void subIniSave() {}
void subProSave() {}
void subProLoad() {}
void subHistoryNew(const QString&) {}

}  // namespace trevio::pending
