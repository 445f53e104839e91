// Settings files for the workspace tests, written from a state of the
// window: the settings and head rows of the model's schema, packed into the
// file container.
#pragma once

#include <QString>

#include "files/Container.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "support/TestEnv.h"

namespace trevio::test {

// Writes the settings file `path`, building its database at `scratch`;
// false when a step failed.
inline bool writeSettingsFile(ModelId id, const MeasurementState& s, const QString& scratch, const QString& path) {
    const FileProfile& profile = *fileProfile(id);
    if (!fncGenerateDB(profile, scratch, {}) || !fncSaveSetDB(profile, scratch, s, {}) ||
        !fncSaveHeadDB(profile, scratch, s, {}))
        return false;
    QByteArray container;
    if (compressContainer(readFileBytes(scratch), container) != ContainerStatus::Ok) return false;
    writeFileBytes(path, container);
    return true;
}

}  // namespace trevio::test
