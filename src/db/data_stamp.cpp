// The stamp that tells caches of lookup answers when to let them go.
#include "db/ciku_db.h"

namespace mirvek {
namespace {

// SQLite's counter of commits by other connections; -1 when it cannot be read.
std::int64_t data_version(const db::Connection &conn) {
    auto version = conn.prepare("PRAGMA data_version");
    if (!version || version->step() != db::Statement::Step::Row) {
        return -1;
    }
    return version->integer(0).value_or(-1);
}

} // namespace

CikuDb::DataStamp CikuDb::data_stamp() const {
    DataStamp stamp;
    stamp.main_version = data_version(main_);
    if (user_) {
        stamp.user_version = data_version(*user_);
        stamp.user_writes = sqlite3_total_changes64(user_->get());
    }
    return stamp;
}

} // namespace mirvek
