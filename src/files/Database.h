// A thin owner of an SQLite database and its prepared statements: the
// measurement and settings files are SQLite databases. Values reach SQL only
// as bound parameters; identifiers come only from the program's own column
// tables and are quoted. Every failure is raised as an EngineError carrying
// the engine's result code and message.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "core/ErrorTrap.h"

struct sqlite3;
struct sqlite3_stmt;

namespace trevio {

// A failure that the database engine reports, numbered by the engine's
// result code (SQLITE_FULL, SQLITE_CORRUPT, SQLITE_NOTADB ...). Those codes
// share their numbers with the program's own errors (13 is SQLITE_FULL and
// "Type mismatch", 11 SQLITE_CORRUPT and "Division by zero"): only the kind
// of the failure tells what a number means.
class EngineError : public ProcError {
public:
    using ProcError::ProcError;
};

// The engine's result code of a failure; 0 for a failure the engine did not
// report.
int engineResult(const std::exception& failure);

// The four tables of a measurement database, in the order they are created.
const QStringList& measurementTables();

// An identifier in double quotes, inner double quotes doubled.
QString quoteIdentifier(const QString& name);

class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    // Parameters are numbered from 1.
    void bindNull(int index);
    void bindInt(int index, int64_t value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString& value);

    // Runs one step: true while a row is current, false when done.
    bool step();
    // Ready for another run with fresh bindings.
    void reset();
    // Ready for another run; the values bound stay bound.
    void rewind();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int columnType(int column) const;
    int64_t intAt(int column) const;
    double doubleAt(int column) const;
    QString textAt(int column) const;

private:
    [[noreturn]] void fail(int rc) const;
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A new database file at path for writing (an existing file is
    // replaced), without a rollback journal.
    static std::unique_ptr<Database> create(const QString& path);
    // A database file the program created itself, for adding rows.
    static std::unique_ptr<Database> openExisting(const QString& path);
    // A database file that came from outside the program, opened read-only:
    // it must begin with the SQLite header, is opened without URI names, in
    // defensive mode with an untrusted schema, and its schema must hold the
    // measurement tables it lists as tables, "head" among them.
    static std::unique_ptr<Database> openOutside(const QString& path);

    void exec(const QString& sql);
    Statement prepare(const QString& sql) { return Statement(db_, sql); }
    // Whether table holds a column of that name (case ignored).
    bool hasColumn(const QString& table, const QString& column);

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

}  // namespace trevio
