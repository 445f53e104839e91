// The private temporary folders of the program: one folder of its own in the
// system's temporary folder for each window's or open's databases, reachable
// by its user only, and kept locked while it lives so that a later start
// can tell the folders that a killed program left behind from those in use.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace trevio {

class PrivateTempFolder {
public:
    // Makes a new folder "trevio-" and six letters or digits in base.
    explicit PrivateTempFolder(const QString& base);
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString errorString() const { return dir_.errorString(); }

private:
    QTemporaryDir dir_;
    int lock_ = -1;
};

// Removes from base the program's own temporary folders of this user that
// have not changed for a day and that no running program holds; anything
// else in base is left alone. Returns how many were removed.
int removeStaleTempFolders(const QString& base);

}  // namespace trevio
