#include "files/Exporter.h"

#include <QBuffer>
#include <QImageWriter>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/ErrorTrap.h"
#include "core/SafeFile.h"
#include "core/Texts.h"
#include "files/MeasurementFile.h"
#include "readout/TraceSizing.h"

namespace trevio {

namespace {

// The longest number text: "-1.23456E-308".
constexpr int kNumberChars = 16;

// Writes the table's text of a finite value to out; its length.
int formatNumber(double value, char* out) {
    if (!std::isfinite(value)) throw ProcError(6, QStringLiteral("Overflow"));
    char* p = out;
    if (value == 0) {
        for (char c : {'0', '.', 'E', '+', '0'}) *p++ = c;
        return int(p - out);
    }
    // The value's leading digits, exact to far below the sixth: rounded here
    // half away from zero, as the number pattern rounds (the library's own
    // rounding of a text this short would take a half to the even digit).
    constexpr int kDigits = 25;
    char text[48];
    const auto r = std::to_chars(text, text + sizeof text, std::abs(value), std::chars_format::scientific, kDigits - 1);
    // "d.dddd...e[+-]xx"
    std::array<char, kDigits> digits{};
    digits[0] = text[0];
    for (int i = 1; i < kDigits; ++i) digits[std::size_t(i)] = text[i + 1];
    int exponent = 0;
    std::from_chars(text + kDigits + 2 + (text[kDigits + 2] == '+' ? 1 : 0), r.ptr, exponent);
    if (digits[6] >= '5') {
        int i = 5;
        while (i >= 0 && digits[std::size_t(i)] == '9') digits[std::size_t(i--)] = '0';
        if (i >= 0) {
            ++digits[std::size_t(i)];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    int last = 5;
    while (last > 0 && digits[std::size_t(last)] == '0') --last;
    if (value < 0) *p++ = '-';
    *p++ = digits[0];
    *p++ = '.';
    for (int i = 1; i <= last; ++i) *p++ = digits[std::size_t(i)];
    *p++ = 'E';
    *p++ = exponent < 0 ? '-' : '+';
    p = std::to_chars(p, out + kNumberChars, std::abs(exponent)).ptr;
    return int(p - out);
}

// The texts of a trace's values by their 16-bit codes, each made when its
// code is first met: a record of millions of samples holds few distinct
// codes.
class ValueTexts {
public:
    explicit ValueTexts(const TraceRecord& trace) : trace_(trace) {}
    QByteArrayView text(int code) {
        if (!entries_) entries_ = std::make_unique<Entry[]>(std::size_t(kHighest - kLowest + 1));
        Entry& e = entries_[std::size_t(code - kLowest)];
        return e.length ? QByteArrayView(e.text, e.length) : made(code, e);
    }

private:
    static constexpr int kLowest = -32768, kHighest = 32767;
    struct Entry {
        char text[kNumberChars];
        qsizetype length = 0;
    };
    QByteArrayView made(int code, Entry& e) const {
        e.length = formatNumber(traceVolts(trace_, code), e.text);
        return QByteArrayView(e.text, e.length);
    }
    TraceRecord trace_;
    std::unique_ptr<Entry[]> entries_;
};

// The text handed on at once while a table is written.
constexpr qsizetype kPiece = qsizetype(1) << 20;

}  // namespace

QString tableNumber(double value) {
    char text[kNumberChars];
    return QString::fromLatin1(text, formatNumber(value, text));
}

CsvExporter::CsvExporter(const FileProfile& profile, const SettingsRecord& record, const TraceData& traces)
    : traces_(traces), separator_(requireResString(10014).trimmed().toLatin1()) {
    for (const TableColumn& c : profile.tableColumns) {
        const TraceRecord t = traceRecord(record, {c.buffer});
        if (!t.boViewSignal) continue;
        columns_.push_back({c.buffer, c.label, t.lSignal_Datencount, isLogicTrace(c.buffer), t});
    }
    rows_ = fncCalcMaxDataCount(record);
    // With no time base on, the main time base's value.
    timebase_ = record.boTimebaseAOn || !record.boTimebaseBOn ? record.dTimebase_A : record.dTimebase_B;
}

void CsvExporter::produce(const std::function<void(QByteArrayView)>& sink) const {
    const QByteArrayView sep(separator_);
    QByteArray out;
    out.reserve(kPiece + 256);
    out += "Time" + separator_;
    for (const Column& c : columns_) out += c.label.toLatin1() + separator_;
    out += "\r\n";
    std::vector<ValueTexts> texts;
    for (const Column& c : columns_) texts.emplace_back(c.trace);
    const int32_t n = rows_;
    const double t = timebase_;
    char number[kNumberChars];
    for (int32_t i = 0; i < n; ++i) {
        // A one-row table: time 0 at index 0.
        const double time = n == 1 ? 0.0 : ((t * 10.0) / double(n - 1)) * double(i);
        out.append(number, formatNumber(time, number));
        out.append(sep);
        for (std::size_t j = 0; j < columns_.size(); ++j) {
            const Column& c = columns_[j];
            if (c.count <= 0) {  // a shown trace without samples: an empty field
                out.append(sep);
                continue;
            }
            const double k = n == 1 ? 0.0 : std::nearbyint((double(c.count - 1) / double(n - 1)) * double(i));
            if (k < 0 || k >= double(sampleBufferSize(traces_, c.buffer)))
                throw ProcError(9, QStringLiteral("Subscript out of range: ") + c.label);
            const int r = sampleAt(traces_, c.buffer, int64_t(k));
            if (c.logic) {
                const auto end = std::to_chars(number, number + kNumberChars, r).ptr;
                out.append(number, end - number);
            } else {
                out.append(texts[j].text(r));
            }
            out.append(sep);
        }
        out += "\r\n";
        if (out.size() >= kPiece) {
            sink(out);
            out.resize(0);
        }
    }
    if (!out.isEmpty()) sink(out);
}

QByteArray CsvExporter::table() const {
    QByteArray whole;
    produce([&whole](QByteArrayView piece) { whole.append(piece); });
    return whole;
}

void CsvExporter::write(const QString& sFile) const {
    // The file takes its name only when the whole table is on disk; the
    // first failure ends the table, an older file staying as it was.
    SafeFileWriter file(sFile);
    const auto failed = [&] { throwWriteFailure(file.error(), sFile); };
    if (!file.open()) failed();
    produce([&](QByteArrayView piece) {
        if (!file.write(piece)) failed();
    });
    if (!file.commit()) failed();
}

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
