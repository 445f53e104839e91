// The two exports of the Save button besides the measurement files: the
// shown traces as a comma-separated table (.csv) and the plot box's picture
// as a Windows bitmap (.bmp). Each writes its file as a whole through a
// save file, so a failure leaves an older file of that name as it was.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

#include "files/FileSchema.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// A number as the table writes it: scientific, one digit before the point
// and at most five after it (six significant digits), trailing fraction
// zeros dropped but the point kept, the exponent signed without leading
// zeros; zero is "0.E+0". The point whatever the locale.
QString tableNumber(double value);

class Exporter {
public:
    virtual ~Exporter() = default;
    // Writes the file; raises a ProcError when it fails.
    virtual void write(const QString& sFile) const = 0;
};

// subSaveTab: the time and the shown traces of the profile's table columns.
class CsvExporter : public Exporter {
public:
    CsvExporter(const FileProfile& profile, const SettingsRecord& record, const TraceData& traces)
        : profile_(profile), record_(record), traces_(traces) {}
    // The table's bytes.
    QByteArray table() const;
    void write(const QString& sFile) const override;

private:
    const FileProfile& profile_;
    const SettingsRecord& record_;
    const TraceData& traces_;
};

// The plot box's persistent picture as a Windows bitmap.
class BmpExporter : public Exporter {
public:
    explicit BmpExporter(const QImage& picture) : picture_(picture) {}
    void write(const QString& sFile) const override;

private:
    const QImage& picture_;
};

}  // namespace trevio
