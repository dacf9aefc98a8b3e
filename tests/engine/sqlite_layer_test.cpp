// The SQLite layer's statement reuse: a kept statement comes back reset and
// unbound, a nested use of the same text gets its own, and no read lock
// outlives the statement.
#include "db/sqlite.h"
#include "fixture.h"

namespace mirvek::test {
namespace {

using db::Connection;
using db::Statement;

TEST(SqliteLayer, KeptStatementsAreResetAndNestedUseGetsItsOwn) {
    TempDir dir;
    exec_sql(dir / "t.db", "CREATE TABLE t(k TEXT, v INTEGER); INSERT INTO t VALUES ('a',1),('a',2),('b',3);");
    auto conn = Connection::open((dir / "t.db").string(), SQLITE_OPEN_READONLY, true);
    ASSERT_TRUE(conn);
    const char *sql = "SELECT v FROM t WHERE k=?1 ORDER BY v";
    {
        auto outer = conn->prepare(sql);
        ASSERT_TRUE(outer && outer->bind(1, std::string_view("a")));
        ASSERT_EQ(outer->step(), Statement::Step::Row);
        auto inner = conn->prepare(sql);
        ASSERT_TRUE(inner && inner->bind(1, std::string_view("b")));
        ASSERT_EQ(inner->step(), Statement::Step::Row);
        EXPECT_EQ(inner->integer(0), 3);
        // The outer scan is undisturbed by the inner one.
        ASSERT_EQ(outer->step(), Statement::Step::Row);
        EXPECT_EQ(outer->integer(0), 2);
    }
    auto again = conn->prepare(sql);
    ASSERT_TRUE(again);
    // Reset and unbound: NULL matches nothing.
    EXPECT_EQ(again->step(), Statement::Step::Done);
}

TEST(SqliteLayer, ReleasedStatementHoldsNoReadLock) {
    TempDir dir;
    exec_sql(dir / "t.db", "CREATE TABLE t(v INTEGER); INSERT INTO t VALUES (1),(2);");
    auto reader = Connection::open((dir / "t.db").string(), SQLITE_OPEN_READONLY, true);
    ASSERT_TRUE(reader);
    {
        auto stmt = reader->prepare("SELECT v FROM t");
        ASSERT_TRUE(stmt);
        ASSERT_EQ(stmt->step(), Statement::Step::Row); // left mid-scan
    }
    auto writer = Connection::open((dir / "t.db").string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(writer);
    // No busy timeout: a lock still held by the reader would fail this at once.
    EXPECT_TRUE(writer->exec("BEGIN EXCLUSIVE; INSERT INTO t VALUES (3); COMMIT;"));
}

TEST(SqliteLayer, ReadTransactionKeepsWritersOutOnlyWhileItLasts) {
    TempDir dir;
    exec_sql(dir / "t.db", "CREATE TABLE t(v INTEGER); INSERT INTO t VALUES (1);");
    auto reader = Connection::open((dir / "t.db").string(), SQLITE_OPEN_READONLY, true);
    auto writer = Connection::open((dir / "t.db").string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(reader && writer);
    const auto read_once = [&] {
        auto stmt = reader->prepare("SELECT v FROM t");
        ASSERT_TRUE(stmt);
        ASSERT_EQ(stmt->step(), Statement::Step::Row);
    };
    {
        db::ReadTransaction snapshot(*reader);
        read_once();
        // No busy timeout: the writer fails at once while the reader holds its lock.
        EXPECT_FALSE(writer->exec("INSERT INTO t VALUES (2)"));
        snapshot.renew();
        EXPECT_TRUE(writer->exec("INSERT INTO t VALUES (3)"));
        read_once();
        EXPECT_FALSE(writer->exec("INSERT INTO t VALUES (4)"));
    }
    EXPECT_TRUE(writer->exec("INSERT INTO t VALUES (5)"));
}

} // namespace
} // namespace mirvek::test
