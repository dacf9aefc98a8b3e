#pragma once
// Learning's writes to the user database, taken off the typing thread: a
// commit queues its words, pairs and sentence here and returns at once; a
// thread of the queue's own writes them with its own connection, in one
// transaction at most every kFlushDelay, and everything still queued when
// the queue is destroyed. A crash loses what was queued in the last
// kFlushDelay; what is queued is offered to readers until it is written.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "db/sqlite.h"

namespace mirvek {

// Two words committed next to each other, `first` before `second`.
struct WordPair {
    std::string first;
    std::string second;
};

} // namespace mirvek

namespace mirvek::db {

struct QueuedWord {
    std::string key;
    std::string value;
};

// What has been queued and not yet written, oldest first.
struct PendingWrites {
    std::vector<QueuedWord> words;
    std::vector<WordPair> pairs;
    std::vector<std::string> sentences; // encoded by the history's store
    bool empty() const { return words.empty() && pairs.empty() && sentences.empty(); }
    std::size_t size() const { return words.size() + pairs.size() + sentences.size(); }
};

class WriteBehind {
public:
    static constexpr std::chrono::milliseconds kFlushDelay{500};
    // Past this many queued rows (the user database has been locked for a
    // long while) the oldest are dropped: memory stays bounded.
    static constexpr std::size_t kMaxPending = 100000;

    // Writes one batch in one transaction on `conn`; a failure leaves the
    // batch queued for the next attempt.
    using Writer = std::function<Status(const Connection &conn, const PendingWrites &batch)>;

    WriteBehind(std::string user_db_path, Writer writer);
    // The one queue of this process for the file: every handle on it reads
    // and discards the same queued writes, so a word one handle learned is
    // offered, listed and removable through every other at once.
    static std::shared_ptr<WriteBehind> for_file(const std::string &user_db_path, const Writer &writer);
    // Writes whatever is still queued, then stops the thread.
    ~WriteBehind();
    WriteBehind(const WriteBehind &) = delete;
    WriteBehind &operator=(const WriteBehind &) = delete;

    void add_word(std::string key, std::string value);
    void add_pairs(std::vector<WordPair> pairs);
    void add_sentence(std::string sentence);

    // Writes everything queued now and waits for it; false when the write failed.
    bool flush();
    // Forgets the queued words or sentences `drop` picks, after the batch
    // being written (if any) has landed, so an edit made right after on
    // another connection wins over them; how many were forgotten.
    std::size_t discard_words(const std::function<bool(const QueuedWord &)> &drop) {
        return discard(&PendingWrites::words, drop);
    }
    std::size_t discard_sentences(const std::function<bool(const std::string &)> &drop) {
        return discard(&PendingWrites::sentences, drop);
    }

    // What is queued or being written, oldest first: what readers must see
    // as if it were in the file already.
    std::vector<QueuedWord> unwritten_words() const { return unwritten(&PendingWrites::words); }
    // Only those under `key`: a lookup made on every keystroke copies no more.
    std::vector<QueuedWord> unwritten_words_for(std::string_view key) const {
        return unwritten(&PendingWrites::words, [&](const QueuedWord &word) { return word.key == key; });
    }
    std::vector<WordPair> unwritten_pairs() const { return unwritten(&PendingWrites::pairs); }
    std::vector<std::string> unwritten_sentences() const { return unwritten(&PendingWrites::sentences); }
    // Moves with every change to what is queued.
    std::int64_t generation() const;

private:
    template <class T, class Keep = bool (*)(const T &)>
    std::vector<T> unwritten(std::vector<T> PendingWrites::*list, Keep keep = [](const T &) { return true; }) const {
        const std::lock_guard lock(mutex_);
        std::vector<T> kept;
        std::copy_if((in_flight_.*list).begin(), (in_flight_.*list).end(), std::back_inserter(kept), keep);
        std::copy_if((pending_.*list).begin(), (pending_.*list).end(), std::back_inserter(kept), keep);
        return kept;
    }
    template <class T>
    std::size_t discard(std::vector<T> PendingWrites::*list, const std::function<bool(const T &)> &drop) {
        std::unique_lock lock(mutex_);
        written_.wait(lock, [&] { return !writing_; });
        ++generation_;
        return std::erase_if(pending_.*list, drop);
    }
    void run();
    // Hands the queue to the writer connection; called with the lock held,
    // which it releases while writing.
    bool write_pending(std::unique_lock<std::mutex> &lock);
    void trim_locked();

    const std::string path_;
    const Writer writer_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    PendingWrites pending_;
    PendingWrites in_flight_;
    bool writing_ = false;
    bool flush_asked_ = false;
    bool stopping_ = false;
    bool failed_logged_ = false;
    std::int64_t generation_ = 0;
    std::int64_t flushes_done_ = 0;
    bool last_flush_ok_ = true;
    std::thread thread_;
};

} // namespace mirvek::db
