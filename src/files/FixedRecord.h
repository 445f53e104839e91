// Fixed-layout binary records as the program's settings and project files
// hold them: little-endian integers, 16-bit flags (-1 true, 0 false) and
// fixed-width texts in the Windows-1252 code page, padded with blanks.
//
// A text with a character the code page lacks (a path with Cyrillic or CJK
// letters), or a path longer than its field, is stored in its field as
// before, '?' for each such character and cut to the field's width, and once
// more whole in an appendix behind the fixed image, so that it reads back as
// written while a reader of the fixed image alone sees what it always saw.
// The appendix: for each such text the offset of its field in the image
// (32-bit), the length of the text in bytes (16-bit) and the text in UTF-8;
// then the length of those entries (32-bit) and the 8 bytes "TRVTEXT1". An
// image whose texts all fit has no appendix. A reader looks for an appendix
// only behind the whole image, so that fields whose last bytes read as the
// mark stay fields.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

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
    // The same for a text that must read back whole however long it is (a
    // path): one longer than the field also goes whole into the appendix.
    void wholeText(const QString& value, int width, bool zerosWhenNull = false);
    void raw(QByteArrayView bytes);
    void reserve(qsizetype size) { bytes_.reserve(size); }

    // The fixed image alone.
    const QByteArray& bytes() const { return bytes_; }
    qsizetype size() const { return bytes_.size(); }
    // What a file holds: the image, followed by the appendix when a text did
    // not fit its field's code page.
    QByteArray fileBytes() const;

private:
    void put(const QString& value, int width, bool zerosWhenNull, bool keepWhole);

    struct LongText {
        qsizetype offset;
        QByteArray utf8;
    };
    QByteArray bytes_;
    std::vector<LongText> longTexts_;
};

// The last bytes of a file with an appendix.
constexpr char kTextAppendixMark[] = "TRVTEXT1";

// The most bytes a file of an image of imageSize bytes holds, its appendix
// included: what a reader of such a file reads at most.
constexpr qsizetype fixedFileReadLimit(qsizetype imageSize) { return 11 * imageSize + 12; }

// Reads fields from a byte buffer. A read that finds fewer bytes than it
// needs reads nothing, leaves its output unchanged and returns false.
class FixedRecordReader {
public:
    // data is a file's bytes whose fixed image (as its header and counts
    // announce it) is imageSize bytes: a valid appendix at its end that
    // begins no earlier than the image's end is taken apart from the image;
    // the fields are read from the image. Bytes shorter than imageSize have
    // no appendix.
    FixedRecordReader(QByteArrayView data, qsizetype imageSize);
    // data holds no appendix: all of it is image.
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
    // A field whose appendix entry gives the text it holds reads as that text.
    bool text(QString& value, int width);
    bool raw(QByteArray& value, qsizetype count);
    bool skip(qsizetype count);

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
    QHash<qsizetype, QString> longTexts_;  // by field offset
};

}  // namespace trevio
