// The private temporary folders of the program: one folder of its own in the
// system's temporary folder for each window's or open's databases, reachable
// by its user only, and kept locked while it lives so that a later start
// can tell the folders that a killed program left behind from those in use.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace trevio {

class PrivateTempFolder {
public:
    // Makes a new folder "trevio-" and six letters or digits in base, with
    // the lock file ".lock" in it held for the folder's life.
    explicit PrivateTempFolder(const QString& base);
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    bool isValid() const { return dir_ && dir_->isValid(); }
    QString path() const { return isValid() ? dir_->path() : QString(); }
    QString errorString() const { return error_; }

private:
    std::optional<QTemporaryDir> dir_;
    int lock_ = -1;
    QString error_;
};

// Removes from base the program's own temporary folders of this user that
// no running program holds, however new they are: those of a program that
// ended without removing its folder (killed, or the machine went down).
// Anything else in base is left alone, and so is every folder on a file
// system that cannot lock. Returns how many were removed.
int removeStaleTempFolders(const QString& base);

}  // namespace trevio
