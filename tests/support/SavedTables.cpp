#include "support/SavedTables.h"

#include <QFile>
#include <sqlite3.h>

#include "support/HostileFiles.h"
#include "support/TestEnv.h"

namespace trevio::test {

QStringList savedTableRows(const QString& file) {
    const QByteArray data = unpackContainer(readFileBytes(file));
    if (data.isEmpty()) return {};
    const QString db = file + ".rows.sqlite";
    writeFileBytes(db, data);
    QStringList rows;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(db).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        QStringList tables;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const QString& table : tables) {
            rows << "table " + table;
            sqlite3_prepare_v2(handle, ("SELECT * FROM \"" + table + "\"").toUtf8().constData(), -1, &st, nullptr);
            while (st && sqlite3_step(st) == SQLITE_ROW) {
                QStringList values;
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    if (QByteArray(sqlite3_column_name(st, c)) == "Datetime") continue;
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(st, c));
                    values << QByteArray(text, sqlite3_column_bytes(st, c)).toHex();
                }
                rows << values.join(',');
            }
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(handle);
    QFile::remove(db);
    return rows;
}

}  // namespace trevio::test
