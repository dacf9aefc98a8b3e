/*
 * Runs the queue's writer thread. The add calls append to pending_ under mutex_ and wake the
 * thread, which lingers up to kFlushDelay to gather more, then moves pending_ into in_flight_ and
 * calls writer_ with the lock released. A refused batch goes back ahead of newer entries and is
 * retried after a pause. flush counts finished rounds to know when its data has been tried, and
 * the destructor sets stopping_ and joins after one last round.
 */
#include "db/write_behind.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

#include "db/log.h"

namespace mirvek::db {
namespace {

// How long the writer's connection waits on another connection's lock before its write fails and
// the batch is kept for the next round.
constexpr int kBusyTimeoutMs = 5000;

template <class T>
void prepend(std::vector<T> &to, std::vector<T> &&older) {
    to.insert(to.begin(), std::make_move_iterator(older.begin()), std::make_move_iterator(older.end()));
}

template <class T>
void drop_oldest(std::vector<T> &list, std::size_t &excess) {
    // Drops what it can from this list and leaves the rest of excess for the next: excess 5
    // against 3 sentences drops all 3 and leaves 2 for the next list.
    const std::size_t n = std::min(excess, list.size());
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n));
    excess -= n;
}

} // namespace

WriteBehind::WriteBehind(std::string user_db_path, Writer writer)
    : path_(std::move(user_db_path)), writer_(std::move(writer)), thread_([this] { run(); }) {}

std::shared_ptr<WriteBehind> WriteBehind::for_file(const std::string &user_db_path, const Writer &writer) {
    static std::mutex registry_mutex;
    static std::map<std::string, std::weak_ptr<WriteBehind>> registry;
    const std::lock_guard lock(registry_mutex);
    // A path with a live queue gets that queue back, and the writer passed now is unused; the map
    // holds weak pointers, so once every handle drops the queue it is destroyed and the next call
    // builds a new one.
    std::weak_ptr<WriteBehind> &entry = registry[user_db_path];
    std::shared_ptr<WriteBehind> queue = entry.lock();
    if (!queue) {
        queue = std::make_shared<WriteBehind>(user_db_path, writer);
        entry = queue;
    }
    return queue;
}

WriteBehind::~WriteBehind() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void WriteBehind::add_word(std::string key, std::string value) {
    {
        const std::lock_guard lock(mutex_);
        pending_.words.push_back({std::move(key), std::move(value)});
        trim_locked();
    }
    wake_.notify_all();
}

void WriteBehind::add_pairs(std::vector<WordPair> pairs) {
    if (pairs.empty()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        pending_.pairs.insert(pending_.pairs.end(), std::make_move_iterator(pairs.begin()),
                              std::make_move_iterator(pairs.end()));
        trim_locked();
    }
    wake_.notify_all();
}

void WriteBehind::add_sentence(std::string sentence) {
    {
        const std::lock_guard lock(mutex_);
        pending_.sentences.push_back(std::move(sentence));
        trim_locked();
    }
    wake_.notify_all();
}

void WriteBehind::trim_locked() {
    ++generation_;
    if (pending_.size() <= kMaxPending) {
        return;
    }
    std::size_t excess = pending_.size() - kMaxPending;
    // Sentences go first, then pairs, so learned words are the last to be dropped.
    drop_oldest(pending_.sentences, excess);
    drop_oldest(pending_.pairs, excess);
    drop_oldest(pending_.words, excess);
}

bool WriteBehind::flush() {
    std::unique_lock lock(mutex_);
    // A batch being written now may have started before the caller's last
    // write was queued: wait for it and for one more round.
    const std::int64_t target = flushes_done_ + (writing_ ? 2 : 1);
    flush_asked_ = true;
    wake_.notify_all();
    written_.wait(lock, [&] { return flushes_done_ >= target; });
    // Also false when anything was queued during the wait, since pending_ must be empty.
    return last_flush_ok_ && pending_.empty();
}

std::int64_t WriteBehind::generation() const {
    const std::lock_guard lock(mutex_);
    return generation_;
}

void WriteBehind::run() {
    // The connection belongs to this thread alone; opened at the first write,
    // so a queue that never receives one never touches the file.
    std::optional<Connection> conn;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || flush_asked_ || !pending_.empty(); });
        // Commits close together share one transaction.
        wake_.wait_for(lock, kFlushDelay, [&] { return stopping_ || flush_asked_; });
        const bool stop = stopping_;
        // Cleared before writing, so a flush asked while this batch is written starts another
        // round at once.
        flush_asked_ = false;
        bool ok = true;
        if (!pending_.empty()) {
            in_flight_ = std::move(pending_);
            // A moved-from vector's contents are unspecified; this makes pending_ surely empty for
            // adds made during the write.
            pending_ = {};
            writing_ = true;
            lock.unlock();
            if (!conn) {
                // If the open fails, conn stays empty, the batch is kept and the open is tried
                // again next round.
                if (auto opened = Connection::open(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, true)) {
                    opened->set_busy_timeout(kBusyTimeoutMs);
                    conn.emplace(std::move(opened.value()));
                }
            }
            const Status done = conn ? writer_(*conn, in_flight_) : Status(Failure{"cannot open " + path_});
            lock.lock();
            writing_ = false;
            ok = done.ok();
            if (!ok) {
                // Kept for the next round, ahead of what came meanwhile.
                prepend(pending_.words, std::move(in_flight_.words));
                prepend(pending_.pairs, std::move(in_flight_.pairs));
                prepend(pending_.sentences, std::move(in_flight_.sentences));
                trim_locked();
                if (!failed_logged_) {
                    failed_logged_ = true;
                    log_line("learned words wait in memory, the user database refused them: " + done.error());
                }
            }
            in_flight_ = {};
        }
        // Counted even when nothing was pending, so flush on an empty queue returns after one
        // round.
        ++flushes_done_;
        last_flush_ok_ = ok;
        written_.notify_all();
        // stop was read before this round's write, so a stopping queue gets one last attempt and
        // no retry.
        if (stop) {
            if (!pending_.empty()) {
                log_line("learned words lost at exit: the user database refused them");
            }
            return;
        }
        if (!ok) {
            // A refused write is tried again after a pause, not in a busy loop.
            wake_.wait_for(lock, kFlushDelay, [&] { return stopping_ || flush_asked_; });
        }
    }
}

} // namespace mirvek::db
