/*
 * Wraps SQLite handles and prepared statements, and turns failures to open, prepare, bind or step
 * into EngineError exceptions. A database is made afresh, opened for writing, or opened read-only
 * after its header and table names are checked. Values are bound to a Statement, step moves it to
 * a row, and the column readers take that row's values. A Statement borrows the database's handle
 * and does not close it; reset or rewind makes it ready to run again.
 */
#include "files/Database.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "core/ErrorTrap.h"

namespace trevio {

namespace {

constexpr char kSqliteHeader[] = "SQLite format 3";  // 16 bytes with its zero byte

[[noreturn]] void raise(sqlite3* db, int rc) {
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw EngineError(rc, QString::fromUtf8(text ? text : sqlite3_errstr(rc)));
}

sqlite3* openHandle(const QString& path, int flags) {
    // An absolute name never begins with "file:", so it is never read as a
    // URI, whatever the library's default.
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    sqlite3* db = nullptr;
    // A database is used by one thread at a time: no locking per call.
    const int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands back a handle even when opening fails, so its message is copied out
    // first and the handle then closed; closing null does nothing.
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw EngineError(rc, text + QStringLiteral(": ") + path);
    }
    // Errors keep their primary codes: a failed disk read gives 10 (SQLITE_IOERR), not 266
    // (SQLITE_IOERR_READ).
    sqlite3_extended_result_codes(db, 0);
    return db;
}

}  // namespace

// Gives 0, which is SQLITE_OK, for an exception that did not come from the engine.
int engineResult(const std::exception& failure) {
    const auto* e = dynamic_cast<const EngineError*>(&failure);
    return e ? e->number() : 0;
}

const QStringList& measurementTables() {
    static const QStringList tables{QStringLiteral("data"), QStringLiteral("head"), QStringLiteral("settings"),
                                    QStringLiteral("refmathsettings")};
    return tables;
}

// Names cannot be bound as parameters, so they go into the SQL text quoted, with inner quotes
// doubled: a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    // Blank text or a lone comment prepares without an error but yields no statement.
    if (!stmt_) throw EngineError(SQLITE_MISUSE, QStringLiteral("Empty statement"));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The source is left with null, which sqlite3_finalize ignores, so the statement is finalized
// once.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

void Statement::fail(int rc) const { raise(db_, rc); }

// Parameter indexes count from 1, and a statement that has been stepped must be reset or rewound
// before it is bound again.
void Statement::bindNull(int index) {
    if (const int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK) fail(rc);
}

void Statement::bindInt(int index, int64_t value) {
    if (const int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK) fail(rc);
}

void Statement::bindDouble(int index, double value) {
    if (const int rc = sqlite3_bind_double(stmt_, index, value); rc != SQLITE_OK) fail(rc);
}

void Statement::bindText(int index, const QString& value) {
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is gone when this method returns.
    if (const int rc = sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        fail(rc);
}

// True means a row is ready for the column readers, false that the statement has finished.
bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(rc);
}

// Clears the bindings too: a parameter not bound again is NULL on the next run, whereas rewind
// keeps the old values.
void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::rewind() { sqlite3_reset(stmt_); }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int Statement::columnType(int column) const { return sqlite3_column_type(stmt_, column); }

int64_t Statement::intAt(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::doubleAt(int column) const { return sqlite3_column_double(stmt_, column); }

QString Statement::textAt(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // Asked after the text, so the size is that of its UTF-8 form; NULL gives a null QString,
    // empty text an empty one.
    const int size = sqlite3_column_bytes(stmt_, column);
    return text ? QString::fromUtf8(text, size) : QString();
}

// With statements still open, close_v2 puts off the real closing until the last is finalized.
Database::~Database() { sqlite3_close_v2(db_); }

std::unique_ptr<Database> Database::create(const QString& path) {
    if (QFile::exists(path) && !QFile::remove(path))
        throw ProcError(75, QStringLiteral("Path/File access error: ") + path);
    std::unique_ptr<Database> db(new Database(openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)));
    db->exec(QStringLiteral("PRAGMA journal_mode=OFF"));
    db->exec(QStringLiteral("PRAGMA synchronous=OFF"));
    return db;
}

std::unique_ptr<Database> Database::openExisting(const QString& path) {
    if (!QFile::exists(path)) throw ProcError(3024, QStringLiteral("Could not find file: ") + path);
    std::unique_ptr<Database> db(new Database(openHandle(path, SQLITE_OPEN_READWRITE)));
    db->exec(QStringLiteral("PRAGMA journal_mode=OFF"));
    db->exec(QStringLiteral("PRAGMA synchronous=OFF"));
    return db;
}

std::unique_ptr<Database> Database::openOutside(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw ProcError(53, QStringLiteral("File not found: ") + path);
    const QByteArray head = file.read(sizeof kSqliteHeader);
    file.close();
    // A file shorter than 16 bytes fails here too, even an empty one, which SQLite would open as
    // an empty database.
    if (head != QByteArray(kSqliteHeader, sizeof kSqliteHeader))
        throw EngineError(SQLITE_NOTADB, QStringLiteral("Not a database: ") + path);
    std::unique_ptr<Database> db(new Database(openHandle(path, SQLITE_OPEN_READONLY)));
    int on = 0;
    // Defensive mode refuses SQL that could corrupt the file on purpose, such as direct writes to
    // shadow tables.
    if (const int rc = sqlite3_db_config(db->db_, SQLITE_DBCONFIG_DEFENSIVE, 1, &on); rc != SQLITE_OK)
        raise(db->db_, rc);
    db->exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
    // Each of the four names the schema lists must be a table (never a view
    // or trigger-backed object); "head" must be there. Files of older
    // formats may lack the tables their version does not read, which the
    // reader then never opens.
    for (const QString& table : measurementTables()) {
        Statement query(db->db_, QStringLiteral("SELECT type FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE"));
        query.bindText(1, table);
        const bool listed = query.step();
        // A missing "settings" passes, a missing "head" throws, and a view named "data" throws.
        if ((!listed && table == QLatin1String("head")) || (listed && query.textAt(0) != QLatin1String("table")))
            throw ProcError(3078, QStringLiteral("The database has no table '") + table + QStringLiteral("'"));
    }
    return db;
}

void Database::exec(const QString& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message is SQLite's own allocation: it is copied, then freed before the throw.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw EngineError(rc, text);
    }
}

bool Database::hasColumn(const QString& table, const QString& column) {
    Statement query(db_, QStringLiteral("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE"));
    query.bindText(1, table);
    query.bindText(2, column);
    return query.step();
}

}  // namespace trevio
