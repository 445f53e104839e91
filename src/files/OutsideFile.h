// A file chosen by the user, taken in before any loader reads it: a
// measurement or settings file expanded with bounded memory into a private
// database file and checked to be a measurement database of this program, a
// project file read up to the most bytes such a file holds. Each is opened
// as a SourceFile, and only a regular file is read. A file refused here gets
// one message that names it, and nothing else happens.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <optional>

#include "core/ErrorTrap.h"

namespace trevio {

// The largest database a measurement file of this program can hold: every
// trace of the widest file profile at the record limit, with room for the
// settings, the notes and the database's own pages; never more than a
// container holds.
qint64 largestMeasurementDatabase();
// The same for traces of samples per trace, without the container's
// ceiling.
qint64 largestMeasurementDatabase(int64_t samplesPerTrace);

// Why a chosen file is refused.
enum class Refusal {
    NotRegularFile,  // a device, a pipe, a folder
    TooLarge,        // larger than any measurement file
    Damaged,         // damaged, or no measurement file of this program
};

// Refuses the user's file sFile: the entry is logged at site as a loader
// logs its failure ("Error in procedure ..." and the project, the detail
// "<number> -> <why>: <sFile>", the site's context), and one box titled
// title names sFile and says why.
void refuseOutsideFile(const QString& sFile, Refusal why, const QString& title, const TrapSite& site);

// Expands the file sFile into the database file target and checks that it
// holds a measurement database. True when it does; otherwise the file is
// refused (refuseOutsideFile: not a regular file, larger than any
// measurement file, damaged or not a measurement file), nothing of target
// stays, and the result is false. A target folder that is full is told at
// site naming sFile (reportForUserFile) and gives false too. A file that
// cannot be opened, or a target that cannot be written for another cause,
// raises its error.
bool fncExpandOutsideFile(const QString& sFile, const QString& target, const QString& title, const TrapSite& site);

// The bytes of the file sFile, at most limit of them. A file that is no
// regular file (a device, a pipe) is refused (refuseOutsideFile) and gives
// nullopt, without a byte read. A file that cannot be opened or read raises
// its error, naming sFile.
std::optional<QByteArray> readOutsideFile(const QString& sFile, qint64 limit, const QString& title,
                                          const TrapSite& site);

// While it lives, the database file at database (in the program's private
// temporary folder) is the copy of the user's file userFile that a Save
// writes (saving true) or a Load reads; title is the command's.
class PrivateCopy {
public:
    PrivateCopy(const QString& database, const QString& userFile, bool saving, const QString& title);
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

private:
    QString key_;
};

// A failure of a step on database, reported for the user's file when the
// database is a PrivateCopy: a database the engine finds damaged (or no
// database) refuses the user's file (refuseOutsideFile, Damaged), a full disk
// (the engine's, or a file write's "Disk full") is told as the temporary
// folder (named) being full, naming the user's file ("61 -> " and the text,
// logged and shown at site). The copy is removed before the box shows. False
// when database is no copy or the failure is neither (a loader's own error
// among them, whatever its number): the caller reports it as it stands.
bool reportForUserFile(const QString& database, const TrapSite& site, const std::exception& failure);

}  // namespace trevio
