#include "files/OutsideFile.h"

#include <QDir>
#include <algorithm>

#include "core/ErrorTrap.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/WorkerJob.h"
#include "files/Container.h"
#include "files/Database.h"
#include "files/FileSchema.h"
#include "readout/TraceKinds.h"

namespace trevio {

namespace {

// Texts of the refusals.
constexpr int kTextNotMeasurementFile = 960;
constexpr int kTextTooLarge = 961;
constexpr int kTextNotRegularFile = 962;

}  // namespace

qint64 largestMeasurementDatabase(int64_t samplesPerTrace) {
    std::size_t columns = 0;
    for (ModelId id : kAllModels)
        if (const FileProfile* p = fileProfile(id)) columns = std::max(columns, p->samples.size());
    // A data row of the database holds its cell pointer, length, row id and
    // header (at most 10 bytes), lIndex (4) and each sample with its type
    // byte (at most 3); rows 0 to the last sample.
    const qint64 row = 10 + 4 + 3 * qint64(columns);
    const qint64 rows = std::max<int64_t>(samplesPerTrace, 0) + 1;
    // A quarter more for pages that are not full and the tree above them,
    // and 16 MiB for the schema, the settings rows and the notes.
    return row * rows / 4 * 5 + (qint64(16) << 20);
}

qint64 largestMeasurementDatabase() {
    return std::min(largestMeasurementDatabase(kTraceCountLimit), kContainerMaxLength);
}

bool fncExpandOutsideFile(const QString& sFile, const QString& target, const QString& title) {
    int refusal = 0;
    // The expansion runs off the event loop when the window allows it; the
    // refusal is shown here.
    WorkerJob::run([&] {
        switch (expandContainerFile(sFile, target, largestMeasurementDatabase())) {
        case ContainerStatus::Ok: break;
        case ContainerStatus::NotRegularFile: refusal = kTextNotRegularFile; break;
        case ContainerStatus::TooLarge: refusal = kTextTooLarge; break;
        default: refusal = kTextNotMeasurementFile; break;
        }
        if (refusal == 0) {
            // Another program's database, or none at all, in a sound container.
            try {
                Database::openOutside(target);
            } catch (const ProcError&) {
                refusal = kTextNotMeasurementFile;
            }
        }
    });
    if (refusal == 0) return true;
    ui().messageBox(fncText(refusal) + QStringLiteral(":\n") + QDir::toNativeSeparators(sFile), vbOKOnly | vbExclamation,
                    title);
    return false;
}

}  // namespace trevio
