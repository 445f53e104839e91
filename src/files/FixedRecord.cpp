/*
 * Turns field values into the bytes of a fixed image and back. The writer appends each field to
 * one buffer and notes, under the field's offset, a text whose bytes would not give it back;
 * fileBytes joins the two. The reader splits them again in its constructor, and text() looks up
 * the offset it has just read. Nothing in the image names or delimits a field, so reads must
 * follow the order and widths of the writes. Both sides build field bytes with fieldText and
 * fieldBytes, which must therefore stay in step.
 */
#include "files/FixedRecord.h"

#include <QList>
#include <QStringDecoder>
#include <array>

namespace trevio {

namespace {

// Characters of the bytes 0x80..0x9F in Windows-1252; undefined bytes keep
// their own value.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The table is searched backwards: U+20AC stands at index 0 and gives 0x80, U+0081 at index 1
// gives 0x81. U+0080 has no entry and becomes '?'.
char encodeChar(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighTable[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

constexpr const char* kAppendixMark = kTextAppendixMark;
// The literal's closing zero is not part of the mark, hence 9 - 1 = 8 bytes.
constexpr qsizetype kAppendixMarkSize = sizeof kTextAppendixMark - 1;
constexpr qsizetype kAppendixTrailerSize = 4 + kAppendixMarkSize;
constexpr qsizetype kEntryHeadSize = 4 + 2;

// Low byte first; bits above the given number of bytes are dropped. 0x0102 in 2 bytes becomes 02
// 01.
void appendLe(QByteArray& to, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Checks no bounds: the caller makes sure that at + bytes lies within the view. The cast to
// uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher ones.
uint32_t readLe(QByteArrayView from, qsizetype at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(uint8_t(from[at + i])) << (8 * i);
    return v;
}

// The first width characters of a text: what its field holds.
QString fieldText(const QString& value, int width) {
    // Counted in code points, not UTF-16 units, so that the width matches the one byte per
    // character of toWindows1252 and a surrogate pair is never cut in half.
    const QList<uint> points = value.toUcs4();
    if (points.size() <= width) return value;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), width);
}

// The bytes a field of width holds for a text.
QByteArray fieldBytes(const QString& value, int width) {
    QByteArray encoded = toWindows1252(value);
    if (encoded.size() > width) encoded.truncate(width);
    encoded.append(QByteArray(width - encoded.size(), ' '));
    return encoded;
}

QString withoutTrailingBlanks(QString text) {
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QChar(0))) --end;
    text.truncate(end);
    return text;
}

}  // namespace

QByteArray toWindows1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4()) out.append(encodeChar(c));
    return out;
}

QString fromWindows1252(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        out.append(QChar(b >= 0x80 && b < 0xA0 ? kHighTable[b - 0x80] : char16_t(b)));
    }
    return out;
}

void FixedRecordWriter::byte(uint8_t value) { bytes_.append(static_cast<char>(value)); }

void FixedRecordWriter::int16(int16_t value) {
    // Shifted as unsigned, so a negative value gives its two's complement bytes: -1, the true
    // flag, becomes FF FF.
    const auto u = static_cast<uint16_t>(value);
    bytes_.append(static_cast<char>(u & 0xFF));
    bytes_.append(static_cast<char>(u >> 8));
}

void FixedRecordWriter::int32(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes_.append(static_cast<char>((u >> shift) & 0xFF));
}

void FixedRecordWriter::flag(bool value) { int16(value ? -1 : 0); }

void FixedRecordWriter::text(const QString& value, int width, bool zerosWhenNull) {
    put(value, width, zerosWhenNull, false);
}

void FixedRecordWriter::wholeText(const QString& value, int width, bool zerosWhenNull) {
    put(value, width, zerosWhenNull, true);
}

void FixedRecordWriter::put(const QString& value, int width, bool zerosWhenNull, bool keepWhole) {
    if (width <= 0) return;
    if (zerosWhenNull && value.isNull()) {
        bytes_.append(QByteArray(width, '\0'));
        return;
    }
    // With width 3, "abcd" is held as "abc": text() leaves it at that, wholeText() also keeps all
    // of it. "abc  " loses only blanks and needs no entry either way.
    const QString held = fieldText(value, width);
    // More than blanks past the field's width: the field holds the text's
    // beginning, the appendix all of it.
    const bool longer =
        keepWhole && held.size() < value.size() && !withoutTrailingBlanks(value.sliced(held.size())).isEmpty();
    // The round trip finds characters the code page lacks, as they come back as '?'. A real '?'
    // comes back unchanged and adds no entry.
    if (longer || fromWindows1252(toWindows1252(held)) != held) {
        // An entry holds at most 65535 bytes, sixteen times the longest path
        // the system takes; a longer text keeps what its field holds.
        const QByteArray whole = (longer ? withoutTrailingBlanks(value) : held).toUtf8();
        // The offset is the buffer's size before the field is appended below, which is where the
        // field starts.
        if (whole.size() <= 0xFFFF) longTexts_.push_back({bytes_.size(), whole});
        else longTexts_.push_back({bytes_.size(), held.toUtf8()});
    }
    bytes_.append(fieldBytes(held, width));
}

void FixedRecordWriter::raw(QByteArrayView bytes) { bytes_.append(bytes); }

QByteArray FixedRecordWriter::fileBytes() const {
    if (longTexts_.empty()) return bytes_;
    QByteArray out = bytes_;
    const qsizetype start = out.size();
    for (const LongText& t : longTexts_) {
        appendLe(out, uint32_t(t.offset), 4);
        appendLe(out, uint32_t(t.utf8.size()), 2);
        out.append(t.utf8);
    }
    // The length counts the entries alone, without itself or the mark. One text of 5 bytes gives 4
    // + 2 + 5 = 11, and an appendix of 11 + 12 = 23 bytes.
    appendLe(out, uint32_t(out.size() - start), 4);
    out.append(kAppendixMark, kAppendixMarkSize);
    return out;
}

// The reader keeps a view, not a copy, so the caller's bytes must outlive it.
FixedRecordReader::FixedRecordReader(QByteArrayView data, qsizetype imageSize) : data_(data) {
    // An appendix that is not whole and sound, or that would begin inside
    // the image, is no appendix: the bytes are then all image, as they were
    // for every reader before.
    const qsizetype size = data.size();
    if (size - kAppendixTrailerSize < imageSize ||
        data.last(kAppendixMarkSize) != QByteArrayView(kAppendixMark, kAppendixMarkSize))
        return;
    const qsizetype length = readLe(data, size - kAppendixTrailerSize, 4);
    if (length > size - kAppendixTrailerSize - imageSize) return;
    // For 123 bytes with a length of 11, the image is 123 - 12 - 11 = 100 bytes. An announced
    // image of 101 would have been refused by the check above.
    const qsizetype image = size - kAppendixTrailerSize - length;
    QHash<qsizetype, QString> texts;
    for (qsizetype at = image; at < image + length;) {
        if (image + length - at < kEntryHeadSize) return;
        const qsizetype offset = readLe(data, at, 4);
        const qsizetype bytes = readLe(data, at + 4, 2);
        at += kEntryHeadSize;
        // One entry that runs past the appendix or points outside the image rejects the whole
        // appendix, since data_ and longTexts_ are set only after the loop.
        if (bytes > image + length - at || offset >= image) return;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(data.sliced(at, bytes));
        at += bytes;
        // A text that is not valid UTF-8 is left out alone; its field then reads from the image.
        if (!utf8.hasError()) texts.insert(offset, text);
    }
    data_ = data.first(image);
    longTexts_ = std::move(texts);
}

bool FixedRecordReader::byte(uint8_t& value) {
    if (!has(1)) return false;
    value = static_cast<uint8_t>(data_[pos_++]);
    return true;
}

bool FixedRecordReader::int16(int16_t& value) {
    if (!has(2)) return false;
    const auto lo = static_cast<uint8_t>(data_[pos_]);
    const auto hi = static_cast<uint8_t>(data_[pos_ + 1]);
    value = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    pos_ += 2;
    return true;
}

bool FixedRecordReader::int32(int32_t& value) {
    if (!has(4)) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(data_[pos_ + i])) << (8 * i);
    value = static_cast<int32_t>(u);
    pos_ += 4;
    return true;
}

bool FixedRecordReader::flag(bool& value) {
    int16_t raw = 0;
    if (!int16(raw)) return false;
    value = raw != 0;
    return true;
}

bool FixedRecordReader::text(QString& value, int width) {
    if (width < 0 || !has(width)) return false;
    QByteArrayView field = data_.sliced(pos_, width);
    pos_ += width;
    qsizetype end = field.size();
    bool allZero = true;
    for (char c : field) {
        if (c != '\0') { allZero = false; break; }
    }
    // Tested before the appendix and the trimming, which would turn a null text into an empty one.
    // A field of no width has no zero bytes to judge by, so it is not taken as null.
    if (allZero && width > 0) {
        value = QString();
        return true;
    }
    // The whole text of a field only when the field holds what a writer
    // puts there for it (all of it, or its beginning when it is longer than
    // the field): an entry that belongs to another image is passed by.
    if (const auto t = longTexts_.constFind(pos_ - width);
        t != longTexts_.cend() && fieldBytes(fieldText(*t, width), width) == field) {
        value = withoutTrailingBlanks(*t);
        // Null is kept for the field of zero bytes, so a blank field must give an empty text that
        // is not null.
        if (value.isNull()) value = QStringLiteral("");
        return true;
    }
    while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
    value = fromWindows1252(field.first(end));
    if (value.isNull()) value = QStringLiteral("");
    return true;
}

bool FixedRecordReader::raw(QByteArray& value, qsizetype count) {
    if (!has(count)) return false;
    // Copies the bytes, so the value does not depend on the reader's buffer.
    value = data_.sliced(pos_, count).toByteArray();
    pos_ += count;
    return true;
}

bool FixedRecordReader::skip(qsizetype count) {
    // has() also refuses a negative count, so the position never moves backwards.
    if (!has(count)) return false;
    pos_ += count;
    return true;
}

}  // namespace trevio
