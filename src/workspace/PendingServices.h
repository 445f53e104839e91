// Services of the workspace whose real implementations live elsewhere and
// are not part of this build yet: the settings file, the project file and the
// recent-projects list. Each stand-in does nothing.
#pragma once

#include <QString>

namespace trevio::pending {

void subIniLoad();
void subIniSave();
void subProSave();
void subProLoad();
void subHistoryNew(const QString& sProjectName);

}  // namespace trevio::pending
