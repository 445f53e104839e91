// Where the program keeps its files: the folder of the executable for what it
// reads (manuals, driver library, the first-start marker), and the same folder
// for what it writes (Trevio.ini, Error.log) unless that folder is not
// writable, in which case the per-user data folder is used.
#pragma once

#include <QString>

namespace trevio {

// Folder of the executable (or the folder a test set), without a trailing separator.
QString programFolder();
// Folder for the files the program writes.
QString writableFolder();
// Full path of a file the program reads from its own folder.
QString programFile(const QString& name);
// Full path of a file the program writes (Trevio.ini, Error.log).
QString writableFile(const QString& name);
// Tests point the program at a private folder; an empty text restores the default.
void setProgramFolderOverride(const QString& folder);

}  // namespace trevio
