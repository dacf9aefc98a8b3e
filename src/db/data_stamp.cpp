// The stamp that tells caches of lookup answers when to let them go.
#include "db/ciku_db.h"

namespace mirvek {

CikuDb::DataStamp CikuDb::data_stamp() const {
    DataStamp stamp;
    stamp.main_version = main_.data_version();
    if (user_) {
        stamp.user_version = user_->data_version();
        stamp.user_writes = user_->total_changes();
    }
    if (writes_) {
        stamp.queued_writes = writes_->generation();
    }
    return stamp;
}

} // namespace mirvek
