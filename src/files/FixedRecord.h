// Fixed-layout binary records as the program's settings and project files
// hold them: little-endian integers, 16-bit flags (-1 true, 0 false) and
// fixed-width texts in the Windows-1252 code page, padded with blanks.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace trevio {

// Encodes a text in Windows-1252, one byte per character. A character the
// code page cannot hold (and any character outside the Basic Multilingual
// Plane, as one character) becomes '?'.
QByteArray toWindows1252(const QString& text);
// Decodes Windows-1252 bytes. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same
// value, as Windows does.
QString fromWindows1252(QByteArrayView bytes);

// Appends fields to a byte buffer.
class FixedRecordWriter {
public:
    void byte(uint8_t value);
    void int16(int16_t value);
    void int32(int32_t value);
    // 16-bit flag: -1 for true, 0 for false.
    void flag(bool value);
    // Exactly width bytes: the text in Windows-1252, cut to width, filled up
    // with blanks. With zerosWhenNull a null text (one never assigned) is
    // written as width zero bytes instead.
    void text(const QString& value, int width, bool zerosWhenNull = false);
    void raw(QByteArrayView bytes);
    void reserve(qsizetype size) { bytes_.reserve(size); }

    const QByteArray& bytes() const { return bytes_; }
    qsizetype size() const { return bytes_.size(); }

private:
    QByteArray bytes_;
};

// Reads fields from a byte buffer. A read that finds fewer bytes than it
// needs reads nothing, leaves its output unchanged and returns false.
class FixedRecordReader {
public:
    explicit FixedRecordReader(QByteArrayView data) : data_(data) {}

    bool has(qsizetype count) const { return count >= 0 && remaining() >= count; }
    qsizetype pos() const { return pos_; }
    qsizetype remaining() const { return data_.size() - pos_; }

    bool byte(uint8_t& value);
    bool int16(int16_t& value);
    bool int32(int32_t& value);
    // Any non-zero value reads as true.
    bool flag(bool& value);
    // A text of width bytes, without its trailing blanks and zero bytes; a
    // field of nothing but zero bytes (never assigned) reads as a null text.
    bool text(QString& value, int width);
    bool raw(QByteArray& value, qsizetype count);
    bool skip(qsizetype count);

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
};

}  // namespace trevio
