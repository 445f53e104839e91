// Opening one of the program's manuals, a document beside the program, with
// the desktop's handler for it (no shell).
#pragma once

#include <QString>

namespace trevio {

// Opens `target` (the manual `file`, as path or file URL). When the file is
// missing, or nothing on the desktop opens it, the user is told which file
// was looked for and in which folder, in the interface's language; returns
// false then.
bool openManual(const QString& file, const QString& target);

}  // namespace trevio
