// The database layer: new files without a journal, bound values, and the
// checks a database from outside the program must pass before it is read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/ErrorTrap.h"
#include "files/Database.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

class DatabaseTest : public test::TrevioTest {
protected:
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }

    // A database with the given schema statements, written as plain SQL.
    QString makeDatabase(const QString& name, const QStringList& statements) {
        // The handle lives only inside this function, so the file is no longer held through it
        // when a test opens the returned path.
        const QString file = path(name);
        auto db = Database::create(file);
        for (const QString& sql : statements) db->exec(sql);
        return file;
    }
};

// One column per table is enough for openOutside to accept the file, so these serve as the
// smallest valid schema.
const QStringList kFourTables{
    "CREATE TABLE data (lIndex INTEGER)", "CREATE TABLE head (sTitle VARCHAR(80))",
    "CREATE TABLE settings (dTimebase_A DOUBLE)", "CREATE TABLE refmathsettings (boViewSignal_Ref1 BOOLEAN)"};

TEST_F(DatabaseTest, NewFileHasNoJournalAndReplacesAnOldFile) {
    // Plain text under the same name is no database, so the statements below can work only if
    // create drops the old contents.
    test::writeFileBytes(path("t.mdb"), "old contents");
    auto db = Database::create(path("t.mdb"));
    auto mode = db->prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.textAt(0), "off");
    db->exec("CREATE TABLE head (sTitle VARCHAR(80))");
    EXPECT_FALSE(QFile::exists(path("t.mdb-journal")));
}

TEST_F(DatabaseTest, ValuesTravelAsBoundParametersUnchanged) {
    auto db = Database::create(path("t.mdb"));
    db->exec("CREATE TABLE head (sTitle VARCHAR(80), n INTEGER, d DOUBLE, z TEXT)");
    auto insert = db->prepare("INSERT INTO head VALUES (?1, ?2, ?3, ?4)");
    // Spliced into the statement, the quote would end the literal and the rest would be read as
    // SQL. The umlauts test the text encoding on the way in and out.
    const QString tricky = "it's \"quoted\"; DROP TABLE head; -- äöü";
    insert.bindText(1, tricky);
    insert.bindInt(2, -32768);
    insert.bindDouble(3, 1.5e-9);
    insert.bindNull(4);
    // The insert runs in this step. False means the statement is done and has no row to give; a
    // select returns true for each row first.
    EXPECT_FALSE(insert.step());
    auto select = db->prepare("SELECT * FROM head");
    ASSERT_TRUE(select.step());
    // Columns are counted from 0, while the bound parameters ?1 to ?4 are counted from 1.
    EXPECT_EQ(select.textAt(0), tricky);
    EXPECT_EQ(select.intAt(1), -32768);
    EXPECT_EQ(select.doubleAt(2), 1.5e-9);
    EXPECT_TRUE(select.isNull(3));
    EXPECT_FALSE(select.step());
}

TEST_F(DatabaseTest, IdentifiersAreQuoted) {
    EXPECT_EQ(quoteIdentifier("lIndex"), "\"lIndex\"");
    // A double quote inside a name is doubled, otherwise it would end the quoted name early.
    EXPECT_EQ(quoteIdentifier("a\"b"), "\"a\"\"b\"");
}

TEST_F(DatabaseTest, OutsideFileWithTheFourTablesOpensReadOnly) {
    const QString file = makeDatabase("ok.mdb", kFourTables);
    auto db = Database::openOutside(file);
    // STITLE finds sTitle because column names are compared without regard to case, as SQLite does
    // itself.
    EXPECT_TRUE(db->hasColumn("head", "STITLE"));
    EXPECT_FALSE(db->hasColumn("head", "sNotes"));
    EXPECT_THROW(db->exec("INSERT INTO head VALUES ('x')"), ProcError);
}

TEST_F(DatabaseTest, OutsideFilesThatAreRefused) {
    struct Case {
        const char* name;
        QStringList schema;  // empty: the bytes below instead
        QByteArray bytes;
    };
    // To SQLite an empty file is a valid database without tables, so opening alone would not
    // refuse it. The view case holds all four names, which shows that the kind of object is
    // checked as well as its name.
    const std::vector<Case> cases{
        {"not a database", {}, "This is plain text, no database at all."},
        {"empty file", {}, QByteArray()},
        {"header only", {}, QByteArray("SQLite format 3\0", 16)},
        {"no head table",
         {"CREATE TABLE data (lIndex INTEGER)", "CREATE TABLE settings (dTimebase_A DOUBLE)",
          "CREATE TABLE refmathsettings (boViewSignal_Ref1 BOOLEAN)"},
         {}},
        {"a view in place of a table",
         {"CREATE TABLE data (lIndex INTEGER)", "CREATE TABLE head (sTitle VARCHAR(80))",
          "CREATE TABLE settings (dTimebase_A DOUBLE)", "CREATE TABLE rm (boViewSignal_Ref1 BOOLEAN)",
          "CREATE VIEW refmathsettings AS SELECT * FROM rm"},
         {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own file, bad0.mdb to bad4.mdb, so none sees the contents left by the
        // one before.
        const QString file = path(QString("bad%1.mdb").arg(n++));
        if (c.schema.isEmpty())
            test::writeFileBytes(file, c.bytes);
        else
            makeDatabase(QFileInfo(file).fileName(), c.schema);
        EXPECT_THROW(Database::openOutside(file), ProcError) << c.name;
    }
    EXPECT_THROW(Database::openOutside(path("missing.mdb")), ProcError);
}

TEST_F(DatabaseTest, OutsideFileNameIsNotReadAsUri) {
    const QString file = makeDatabase("file:ok.mdb", kFourTables);
    // The bare relative name has to start with "file:" for the test to mean anything; an absolute
    // path would not. Read as a URI it would lead to ok.mdb, which does not exist in this folder.
    QDir::setCurrent(folder());
    EXPECT_NO_THROW(Database::openOutside("file:ok.mdb"));
}

TEST_F(DatabaseTest, OutsideSchemaCannotRunTriggerOrViewFunctions) {
    // An untrusted schema may not use functions with side effects in views.
    const QString file = makeDatabase(
        "v.mdb", QStringList(kFourTables) << "CREATE VIEW sneaky AS SELECT load_extension('x') AS a");
    // The four tables are there, so opening succeeds in spite of the extra view. The refusal comes
    // when the view is used, in prepare or in step, and the block below covers both.
    auto db = Database::openOutside(file);
    EXPECT_THROW(
        {
            auto q = db->prepare("SELECT * FROM sneaky");
            q.step();
        },
        ProcError);
}

}  // namespace
}  // namespace trevio
