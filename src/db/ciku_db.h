#pragma once
// The dictionary store: the read-only main dictionary connection and the
// optional per-user database, with every lookup and edit made on them.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/candidate.h"
#include "syllable/syllables.h"
#include "db/sqlite.h"
#include "db/write_behind.h"
#include "util/result.h"

namespace mirvek {

// Serialises the writers of one process: main-dictionary edits and word-list
// writes, across every engine handle. Other processes are kept in order by
// SQLite's own locking.
inline std::mutex MAIN_WRITE_LOCK;

// Exclusive upper bound of the text range holding exactly the texts that
// begin with `prefix` (among keys made of lower-case letters and digits).
std::string next_prefix(std::string_view prefix);

// The failure of a write that needs the user database when the handle has
// none (it could not be opened or created in the user data directory).
inline constexpr const char *kNoUserDatabase = "用户数据目录不可写（user.db 打不开）";

enum class NameList { Blacklist, Whitelist };
const char *table_name(NameList list);

struct NameListEntry {
    std::string value;
    std::string reason;
    bool operator==(const NameListEntry &) const = default;
};

struct ListedWords {
    std::unordered_set<std::string> blacklisted;
    std::unordered_set<std::string> whitelisted;
};

struct UserWord {
    std::string key;
    std::string value;
    std::int64_t weight = 0;
    std::int64_t seq = 0;
};

struct LearnedWord {
    std::string value;
    std::int64_t seq = 0;
};

struct SearchRow {
    std::string key;
    std::string value;
    std::int64_t weight = 0;
};

using Candidates = std::vector<Candidate>;

class CikuDb {
public:
    // Opens the main dictionary read-only (failing only when that fails), picks
    // the user data directory, opens or creates the user database and merges an
    // older one left beside the main dictionary.
    static Result<CikuDb> open(const std::string &path);

    // One read transaction on each database for its scope: a burst of
    // lookups takes each file's lock once instead of once per statement.
    class Snapshot {
    public:
        explicit Snapshot(const CikuDb &store) : main_(store.main()) {
            if (const db::Connection *user = store.user()) {
                user_.emplace(*user);
            }
        }

    private:
        db::ReadTransaction main_;
        std::optional<db::ReadTransaction> user_;
    };

    Result<std::string> main_db_path() const;
    // Moves whenever another connection commits to the main dictionary; -1
    // when it cannot be read.
    std::int64_t data_version() const;
    // A new writable connection to the main dictionary; fails when the file
    // cannot really be written.
    Result<db::Connection> open_main_writable() const;

    // Main dictionary lookups, best first.
    Result<Candidates> query_phrase(std::string_view key, std::int64_t limit) const;
    Result<Candidates> query_pinyin(std::string_view key, std::int64_t limit) const;
    // The weights of a character summed over all its readings; 0 when it has none.
    Result<std::int64_t> character_weight(std::string_view character) const;
    Result<Candidates> query_pinyin_jp(std::string_view jp, std::int64_t limit) const;
    Result<Candidates> query_phrase_by_jp(std::string_view jp, std::int64_t limit) const;
    // Words of abbreviation `jp` whose reading matches the GLOB pattern
    // `key_pattern`: whole syllables and initials typed together (wo x: "wox*").
    Result<Candidates> query_phrase_by_jp_matching(std::string_view jp, std::string_view key_pattern,
                                                   std::int64_t limit) const;
    Result<Candidates> query_pinyin_prefix_top(std::string_view prefix, std::int64_t limit) const;
    Result<Candidates> query_phrase_by_key_prefix(std::string_view prefix, std::int64_t limit) const;
    // The same among the words of abbreviation `jp` alone: as many characters
    // as it has letters, without reading past longer words' rows.
    Result<Candidates> query_phrase_by_key_prefix_jp(std::string_view prefix, std::string_view jp,
                                                     std::int64_t limit) const;
    // Words typed as an abbreviated head followed by a full-pinyin tail.
    Result<Candidates> query_phrase_reverse_mixed(std::string_view head, std::string_view tail,
                                                  std::int64_t limit) const;
    Result<Candidates> query_wubi(std::string_view code, std::int64_t limit) const;
    // Wubi 86 rows whose code begins with `prefix`, the code itself
    // included, heaviest first: key is the code, value the text.
    Result<std::vector<SearchRow>> query_wubi_extending(std::string_view prefix, std::int64_t limit) const;
    // Wubi 86 rows whose code matches `glob` (the code's keys, ? for any one
    // key, * after it for any longer code), all beginning with `prefix`:
    // codes of `length` keys first, then longer ones, each heaviest first.
    Result<std::vector<SearchRow>> query_wubi_matching(std::string_view prefix, std::string_view glob,
                                                       std::int64_t length, std::int64_t limit) const;
    // The codes of every single character in the Wubi 86 table.
    Result<std::vector<SearchRow>> wubi_character_codes() const;
    Candidates query_t9(std::string_view digits, std::int64_t limit) const;
    std::optional<std::string> pinyin_for_word(std::string_view word) const;
    // Whether the dictionary's English word list holds `letters`; false for
    // a dictionary built without one.
    bool is_english_word(std::string_view letters) const;

    // Learned words. Written at once: the caller is told whether the word is kept.
    static constexpr std::int64_t kLearnedWordWeight = 100000;
    Status add_user_word(std::string_view key, std::string_view value) const;
    // Rows deleted (0 or 1); 0 without a user database.
    Result<std::int64_t> remove_user_word(std::string_view key, std::string_view value) const;
    Status clear_user_words() const;
    // The words learned under `key`, most recently taught first.
    std::vector<LearnedWord> user_words_for(std::string_view key) const;
    std::vector<UserWord> list_user_words() const;
    // Word pairs seen in committed sentences, at most this many, the oldest
    // forgotten first.
    static constexpr std::int64_t kMaxUserPairs = 5000;
    // The pairs kept, most recent first; empty without a user database.
    std::vector<WordPair> user_pairs() const;

    // What a commit teaches, queued and written off the calling thread (see
    // WriteBehind); the lookups above see it at once. Nothing is queued
    // without a writable user database.
    void queue_user_word(std::string_view key, std::string_view value) const;
    void queue_user_pairs(const std::vector<WordPair> &pairs) const;
    // The user's committed sentences (db/sentence_text.h), the most recent
    // kMaxUserSentences kept: as many as the sentence history holds.
    static constexpr std::int64_t kMaxUserSentences = 128 + 8192 + 65536;
    void queue_user_sentence(std::string text) const;
    // Oldest first, queued ones last; rows that are no sentence are skipped.
    Result<std::vector<std::string>> user_sentences() const;
    // Drops every kept or queued sentence holding `word`.
    Status forget_user_sentences(std::string_view word) const;
    // Drops every kept or queued sentence.
    Status clear_user_sentences() const;
    // Writes everything queued now; false when it could not be written.
    bool flush_learning() const;

    // Word blacklist and whitelist: the union of the user database's and the
    // main dictionary's tables, user database first.
    // Which of `words` are on each list: indexed lookups of just these words,
    // so the cost does not grow with the lists.
    ListedWords listed_among(const std::vector<std::string_view> &words) const;
    std::vector<NameListEntry> read_name_list(NameList list) const;
    // With a reason the word is listed, without one it is taken off.
    Result<std::int64_t> write_name_list(NameList list, std::string_view value,
                                         std::optional<std::string_view> reason) const;

    // Main dictionary editing and search.
    Status main_upsert_word(std::string_view key, std::string_view value, std::int64_t weight) const;
    Result<std::uint64_t> main_delete_word(std::string_view key, std::string_view value) const;
    std::vector<SearchRow> search_main_dict_page(std::string_view query, std::int64_t limit,
                                                 std::int64_t offset) const;
    std::int64_t search_main_dict_count(std::string_view query) const;
    std::int64_t dict_max_weight(std::string_view key) const;
    void invalidate_main_index_caches() const;

    // The abbreviation key (first letter of each syllable) of a full-pinyin key.
    static std::string to_jianpin(std::string_view key);

    // Moves whenever what the lookups read may have changed: a commit to
    // either database by any other connection, a write through this
    // store's own user database connection, or one queued.
    struct DataStamp {
        std::int64_t main_version = -1;
        std::int64_t user_version = -1;
        std::int64_t user_writes = -1;
        std::int64_t queued_writes = -1;
        bool operator==(const DataStamp &) const = default;
    };
    DataStamp data_stamp() const;

    const db::Connection &main() const { return main_; }
    const db::Connection *user() const { return user_ ? &*user_ : nullptr; }
    // Where the user database lives (empty when it could not be opened).
    const std::string &user_db_path() const { return user_path_; }

private:
    explicit CikuDb(db::Connection main) : main_(std::move(main)) {}
    // Writes one batch of what commits taught in one transaction on `conn`.
    static Status write_learned(const db::Connection &conn, const db::PendingWrites &batch);
    // Runs a prefix-range lookup, reusing the answer for a short prefix while
    // the main dictionary is unchanged (see RangeMemo).
    Result<Candidates> prefix_lookup(const char *sql, std::string_view prefix, std::int64_t limit) const;

    // One- and two-letter prefix ranges hold thousands of rows that SQLite
    // must sort on every keystroke. Their answers are kept until the file's
    // data version moves, which it does for every commit by any other
    // connection, so an edit is seen by the very next lookup.
    struct RangeMemo {
        std::int64_t data_version = -1;
        std::unordered_map<std::string, Candidates> answers;
    };

    db::Connection main_;
    std::optional<db::Connection> user_;
    std::string user_path_;
    mutable RangeMemo range_memo_;
    // Shared by the process's stores on the same user database; declared
    // after user_, so the last store's queued writes land before its
    // connection closes.
    std::shared_ptr<db::WriteBehind> writes_;
};

} // namespace mirvek
