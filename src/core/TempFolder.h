// The private temporary folders of the program: one folder of its own in the
// system's temporary folder for each window's or open's databases, reachable
// by its user only, named with a check that proves it the program's, and
// kept locked while it lives, so that a later start can tell the folders that
// a killed program left behind from those in use and from every folder of
// the user.
#pragma once

#include <QString>

namespace trevio {

class PrivateTempFolder {
public:
    // Makes a new folder in base named "trevio-" and 24 hex digits (a
    // random number and a check of it with the user's id), with the lock
    // file ".lock" in it held for the folder's life.
    explicit PrivateTempFolder(const QString& base);
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    QString path() const { return path_; }
    QString errorString() const { return error_; }

private:
    QString path_;
    int lock_ = -1;
    QString error_;
};

// Removes from base the program's own temporary folders of this user that
// no running program holds, however new they are: those of a program that
// ended without removing its folder (killed, or the machine went down), and
// those such a program had moved aside to empty them. A folder is the
// program's only by the check in its name; anything else in base is left
// alone whatever its name and contents, and so is every folder on a file
// system that cannot lock. Returns how many were removed.
int removeStaleTempFolders(const QString& base);

}  // namespace trevio
