// The two exports of the Save button besides the measurement files: the
// shown traces as a comma-separated table (.csv) and the plot box's picture
// as a Windows bitmap (.bmp). Each writes its file through a save file, so a
// failure leaves an older file of that name as it was.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "files/FileSchema.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// A number as the table writes it: scientific, one digit before the point
// and at most five after it (six significant digits, a half away from
// zero), trailing fraction zeros dropped but the point kept, the exponent
// signed without leading zeros; zero is "0.E+0". The point whatever the
// locale.
QString tableNumber(double value);

class Exporter {
public:
    virtual ~Exporter() = default;
    // Writes the file; raises a ProcError when it fails.
    virtual void write(const QString& sFile) const = 0;
};

// subSaveTab: the time and the shown traces of the profile's table columns.
// The columns, their conversions to volts, the row count and the time base
// are taken from the record when the exporter is made; the samples are read
// from the traces as the rows are written, which may be on another thread as
// long as nothing changes the traces meanwhile.
class CsvExporter : public Exporter {
public:
    CsvExporter(const FileProfile& profile, const SettingsRecord& record, const TraceData& traces);
    // The table's bytes.
    QByteArray table() const;
    // Writes the table a piece at a time: the text held at once stays small
    // however long the record is.
    void write(const QString& sFile) const override;

private:
    struct Column {
        SampleBuffer buffer = SampleBuffer::A;
        QString label;
        int32_t count = 0;
        bool logic = false;
        TraceRecord trace;  // its fields: the conversion to volts
    };
    // Hands the table's bytes to sink in order, a piece at a time.
    void produce(const std::function<void(QByteArrayView)>& sink) const;

    const TraceData& traces_;
    QByteArray separator_;
    std::vector<Column> columns_;
    int32_t rows_ = 0;
    double timebase_ = 0;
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
