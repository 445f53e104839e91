// The layout of each model's measurement and settings files as data: the
// four tables with their columns in order, the format version each column
// first appeared in and what a load of an older file does in its place,
// and the model's texts around the files. One engine (MeasurementFile)
// writes and reads every profile.
#pragma once

#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

#include "model/ModelDescription.h"
#include "readout/TraceRow.h"

namespace trevio {

enum class ColumnType { Boolean, Byte, Integer, Long, Double, Date, Text, Memo };

// The declared SQL type of a column type ("VARCHAR(80)" for Text 80).
QString declaredType(ColumnType type, int size);

// What a load of a file older than a column's first version does in its place.
enum class OlderFile {
    Keep,     // the field keeps its value
    Default,  // the field takes `fallback`
    Copy,     // the field takes the value of the field `copyOf` (already loaded)
};

using ColumnValue = std::variant<std::monostate, bool, double, int, QString>;

struct FileColumn {
    QString name;
    ColumnType type = ColumnType::Double;
    int size = 0;   // Text only
    int since = 1;  // the first format version that holds the column
    OlderFile older = OlderFile::Keep;
    ColumnValue fallback{};
    QString copyOf{};
    // A file of the column's version or newer that lacks the column loads
    // it as an older file would.
    bool optional = false;
};

struct FileTable {
    QString name;
    std::vector<FileColumn> columns;
    // Files older than this version are read without opening the table.
    int since = 0;
};

// A sample column of the data table and the trace buffer it belongs to.
using SampleBuffer = TraceId;
struct SampleColumn {
    QString column;
    SampleBuffer buffer = SampleBuffer::A;
    int number = 0;           // Ref and Math: the trace number
    QString countField{};     // the record field holding the trace's sample count
    int since = 1;            // older files: the samples are not read
    bool zeroBelow = false;   // older files: the samples are set to 0
};

// A column of the table export: its header label and its trace, whose shown
// flag, count and conversion fields the trace row gives; channels are
// written in volts, logic channels as their 0/1 state.
struct TableColumn {
    QString label;
    SampleBuffer buffer = SampleBuffer::A;
};

struct FileProfile {
    ModelId model = ModelId::QVDarvo;
    QString tag;                 // the model tag written into the head row
    QStringList acceptedTags;    // the tags a load accepts
    int version = 3;             // the format version written
    int modelTextNumber = 100;   // the string-table text of the model name in file names
    QString errorForm;           // the window named in the error texts
    int saveFilter = 84;         // the string-table texts of the dialogs' filters
    int loadFilter = 89;
    QString initialFile = QStringLiteral("*.mes");  // the dialogs' initial file name
    std::vector<SampleColumn> samples;  // the data table after lIndex, in order
    FileTable head;
    FileTable settings;
    FileTable refmath;
    std::vector<TableColumn> tableColumns;  // after "Time", in order
};

// The profile of a model's files; nullptr for a model without one.
const FileProfile* fileProfile(ModelId model);

// The data table's columns (lIndex and the sample columns) as a table.
FileTable dataTable(const FileProfile& profile);

}  // namespace trevio
