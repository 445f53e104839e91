// The tables of a saved measurement or settings file as the file holds
// them: the container expanded, every row of every table as text, table by
// table; the time of the save left out, the one value two saves of the same
// window differ in.
#pragma once

#include <QString>
#include <QStringList>

namespace trevio::test {

QStringList savedTableRows(const QString& file);

// The text of one column in the first row of one table of a saved file, as
// the file's database gives it; empty when the file has no such row.
QString savedValue(const QString& file, const QString& table, const QString& column);

}  // namespace trevio::test
