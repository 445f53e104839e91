/*
 * Reads a saved file back through SQLite, so that tests can compare saves or look up one value.
 * Both functions put a SavedDatabase on the stack, which unpacks the container into a temporary
 * database and removes it on return. Each call therefore unpacks the file afresh, and a file that
 * cannot be unpacked or opened gives an empty result.
 */
#include "support/SavedTables.h"

#include <QFile>
#include <sqlite3.h>

#include "support/HostileFiles.h"
#include "support/TestEnv.h"

namespace trevio::test {

namespace {

// The database of a saved file, expanded beside it and opened read-only for
// as long as this lives; removed again at the end.
class SavedDatabase {
public:
    // The temporary name depends on the file's name alone, so only one of these may live at a time
    // for a file: the first to end removes the database of both.
    explicit SavedDatabase(const QString& file) : path_(file + ".saved.sqlite") {
        const QByteArray data = unpackContainer(readFileBytes(file));
        if (data.isEmpty()) return;
        writeFileBytes(path_, data);
        if (sqlite3_open_v2(QFile::encodeName(path_).constData(), &handle_, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails, and it has to be closed.
            // Setting it to null marks the failure for the callers and keeps the destructor from
            // closing it again.
            sqlite3_close(handle_);
            handle_ = nullptr;
        }
    }
    ~SavedDatabase() {
        // Does nothing for a null handle. Statements must be finalized before this point, or
        // SQLite refuses to close.
        sqlite3_close(handle_);
        QFile::remove(path_);
    }
    SavedDatabase(const SavedDatabase&) = delete;
    SavedDatabase& operator=(const SavedDatabase&) = delete;

    sqlite3* handle() const { return handle_; }

private:
    QString path_;
    sqlite3* handle_ = nullptr;
};

}  // namespace

QStringList savedTableRows(const QString& file) {
    const SavedDatabase db(file);
    sqlite3* handle = db.handle();
    if (!handle) return {};
    QStringList rows;
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& table : tables) {
        rows << "table " + table;
        // The rows come in the order SQLite yields them, so a different order of rows counts as a
        // difference. When the query cannot be prepared, st becomes null and the loop is skipped.
        sqlite3_prepare_v2(handle, ("SELECT * FROM \"" + table + "\"").toUtf8().constData(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (QByteArray(sqlite3_column_name(st, c)) == "Datetime") continue;
                // Hex keeps binary values and commas apart from the separators. A number is turned
                // into its text first, so 12 gives 3132, the same as the text "12"; NULL and an
                // empty value both give an empty field.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(st, c));
                values << QByteArray(text, sqlite3_column_bytes(st, c)).toHex();
            }
            rows << values.join(',');
        }
        sqlite3_finalize(st);
    }
    return rows;
}

QString savedValue(const QString& file, const QString& table, const QString& column) {
    const SavedDatabase db(file);
    if (!db.handle()) return {};
    QString text;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = ("SELECT \"" + column + "\" FROM \"" + table + "\"").toUtf8();
    // A single step reads the first row only. A NULL there gives an empty text too.
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return text;
}

}  // namespace trevio::test
