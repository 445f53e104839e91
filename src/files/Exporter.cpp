#include "files/Exporter.h"

#include <QBuffer>
#include <QImageWriter>
#include <cmath>

#include "core/ErrorTrap.h"
#include "core/SafeFile.h"
#include "core/Texts.h"
#include "files/MeasurementFile.h"
#include "readout/TraceSizing.h"
#include "settings/SettingsMembers.h"

namespace trevio {

namespace {

template <typename T>
T field(const SettingsRecord& record, const QString& name) {
    const SettingsMember* m = findSettingsMember(name);
    if (!m) throw ProcError(3265, QStringLiteral("Item not found in this collection: ") + name);
    return *std::get<T*>(m->slot(const_cast<SettingsRecord&>(record)));
}

bool isLogic(SampleBuffer b) { return b >= SampleBuffer::C && b <= SampleBuffer::F; }

}  // namespace

QString tableNumber(double value) {
    if (!std::isfinite(value)) throw ProcError(6, QStringLiteral("Overflow"));
    if (value == 0) return QStringLiteral("0.E+0");
    const QString s = QString::number(value, 'e', 5);  // never localised: "-1.23450e-03"
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    QString mantissa = s.left(e);
    while (mantissa.endsWith(QLatin1Char('0'))) mantissa.chop(1);
    const int exponent = s.mid(e + 1).toInt();
    return mantissa + QStringLiteral("E") + (exponent < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
           QString::number(std::abs(exponent));
}

QByteArray CsvExporter::table() const {
    const QString sep = requireResString(10014).trimmed();
    const QByteArray crlf("\r\n");
    struct Shown {
        const TableColumn* column;
        int32_t count;
        double yRes = 0, yPos = 0, yRef = 0, yInc = 0, yOrigin = 0;
    };
    std::vector<Shown> shown;
    QByteArray out = (QStringLiteral("Time") + sep).toLatin1();
    for (const TableColumn& c : profile_.tableColumns) {
        if (!field<bool>(record_, QStringLiteral("boViewSignal_") + c.trace)) continue;
        Shown s{&c, field<int32_t>(record_, QStringLiteral("lSignal_%1_Datencount").arg(c.trace))};
        if (!isLogic(c.buffer)) {
            s.yRes = field<int16_t>(record_, QStringLiteral("iSignal_%1_YResolution").arg(c.trace));
            s.yPos = field<double>(record_, QStringLiteral("dSignal_%1_YPos").arg(c.trace));
            s.yRef = field<int16_t>(record_, QStringLiteral("iSignal_%1_YReference").arg(c.trace));
            s.yInc = field<double>(record_, QStringLiteral("dSignal_%1_YIncrement").arg(c.trace));
            s.yOrigin = field<double>(record_, QStringLiteral("dSignal_%1_YOrigin").arg(c.trace));
        }
        shown.push_back(s);
        out += (c.label + sep).toLatin1();
    }
    out += crlf;
    const int32_t n = fncCalcMaxDataCount(record_);
    // With no time base on, the main time base's value.
    const double t = record_.boTimebaseAOn || !record_.boTimebaseBOn ? record_.dTimebase_A : record_.dTimebase_B;
    for (int32_t i = 0; i < n; ++i) {
        // A one-row table: time 0 at index 0.
        const double time = n == 1 ? 0.0 : ((t * 10.0) / double(n - 1)) * double(i);
        QString line = tableNumber(time) + sep;
        for (const Shown& s : shown) {
            if (s.count <= 0) {  // a shown trace without samples: an empty field
                line += sep;
                continue;
            }
            const double k = n == 1 ? 0.0 : std::nearbyint((double(s.count - 1) / double(n - 1)) * double(i));
            if (k < 0 || k >= double(sampleBufferSize(traces_, s.column->buffer)))
                throw ProcError(9, QStringLiteral("Subscript out of range: ") + s.column->label);
            const int r = sampleAt(traces_, s.column->buffer, int64_t(k));
            if (isLogic(s.column->buffer)) {
                line += QString::number(r) + sep;
            } else {
                const double d = double(r) - s.yRes * s.yPos;
                line += tableNumber((d - s.yRef) * s.yInc + s.yOrigin) + sep;
            }
        }
        out += line.toLatin1() + crlf;
    }
    return out;
}

void CsvExporter::write(const QString& sFile) const { writeWholeFileOrThrow(sFile, table()); }

void BmpExporter::write(const QString& sFile) const {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        if (!writer.write(picture_.convertToFormat(QImage::Format_RGB888)))
            throw ProcError(75, QStringLiteral("Path/File access error: ") + writer.errorString());
    }
    writeWholeFileOrThrow(sFile, bytes);
}

}  // namespace trevio
