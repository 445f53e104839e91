// A measurement or settings file chosen by the user, taken in before any
// loader reads it: expanded with bounded memory into a private database file
// and checked to be a measurement database of this program. A file refused
// here gets one message that names it, and nothing else happens.
#pragma once

#include <QString>

#include <cstdint>

namespace trevio {

// The largest database a measurement file of this program can hold: every
// trace of the widest file profile at the record limit, with room for the
// settings, the notes and the database's own pages; never more than a
// container holds.
qint64 largestMeasurementDatabase();
// The same for traces of samplesPerTrace samples each, without the
// container's ceiling.
qint64 largestMeasurementDatabase(int64_t samplesPerTrace);

// Expands the file sFile into the database file target and checks that it
// holds a measurement database. True when it does; otherwise one message box
// titled title names sFile and says why it was refused (not a regular file,
// larger than any measurement file, damaged or not a measurement file), and
// the result is false. A file that cannot be opened, or a target that
// cannot be written, raises its error.
bool fncExpandOutsideFile(const QString& sFile, const QString& target, const QString& title);

}  // namespace trevio
