// Editing and browsing the main dictionary's phrase table. The store's own
// connection stays read-only: each edit opens a writable one for its length,
// and falls back to the user's data when the file cannot be written.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "db/main_edit.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

// A non-blank search filters one column on the range of texts that begin
// with the trimmed query.
struct SearchFilter {
    std::string column;
    std::string_view lower;
    std::string upper;
};

std::optional<SearchFilter> search_filter(std::string_view query) {
    const std::string_view q = utf8::trim(query);
    if (q.empty()) {
        return std::nullopt;
    }
    // Typed pinyin (ASCII) searches readings, anything else searches words.
    // Only these two fixed names are ever spliced into the statement.
    const bool ascii =
        std::all_of(q.begin(), q.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return SearchFilter{ascii ? "key" : "value", q, next_prefix(q)};
}

// The delete of a dictionary that cannot be written: the word is hidden by
// the user's blacklist instead, and a learned copy of it goes too.
Result<MainRemoval> hide_word(const CikuDb &store, std::string_view key, std::string_view value) {
    auto listed = store.write_name_list(NameList::Blacklist, value, "用户删除");
    if (!listed) {
        return listed.failure();
    }
    (void)store.remove_user_word(key, value);
    store.invalidate_main_index_caches();
    // Already listed still counts: the word is hidden either way.
    return MainRemoval{MainRemoval::Kind::Blacklisted, 1};
}

// The upsert of a dictionary that cannot be written: the word becomes a
// learned word and comes off the blacklist.
Status learn_word(const CikuDb &store, std::string_view key, std::string_view value) {
    // Without a user database nothing would be stored, yet the add reports
    // success; the caller must not be told the word was saved.
    if (store.user() == nullptr) {
        return Failure{kNoUserDatabase};
    }
    if (auto added = store.add_user_word(key, value); !added) {
        return added;
    }
    (void)store.write_name_list(NameList::Blacklist, value, std::nullopt);
    store.invalidate_main_index_caches();
    return success();
}

} // namespace

Status CikuDb::main_upsert_word(std::string_view key, std::string_view value, std::int64_t weight) const {
    if (!open_main_writable()) {
        return learn_word(*this, key, value);
    }
    const std::lock_guard lock(MAIN_WRITE_LOCK);
    {
        auto conn = open_main_writable();
        if (!conn) {
            return conn.failure();
        }
        const std::string jp = to_jianpin(key);
        bool exists = false;
        if (auto stmt = conn->prepare("SELECT 1 FROM phrase WHERE key=?1 AND value=?2")) {
            exists = stmt->bind_all(key, value) && stmt->step() == db::Statement::Step::Row;
        }
        auto written = exists ? conn->run("UPDATE phrase SET weight=?1, jp=?2 WHERE key=?3 AND value=?4", weight,
                                          std::string_view(jp), key, value)
                              : conn->run("INSERT INTO phrase (jp, key, value, weight) VALUES (?1,?2,?3,?4)",
                                          std::string_view(jp), key, value, weight);
        if (!written) {
            return written;
        }
    }
    invalidate_main_index_caches();
    return success();
}

Result<MainRemoval> remove_main_word(const CikuDb &store, std::string_view key, std::string_view value) {
    auto conn = store.open_main_writable();
    if (!conn) {
        return hide_word(store, key, value);
    }
    const std::lock_guard lock(MAIN_WRITE_LOCK);
    std::int64_t removed = 0;
    {
        const db::Connection writable = std::move(conn).value();
        auto done = writable.run("DELETE FROM phrase WHERE key=?1 AND value=?2", key, value);
        if (!done) {
            return done.failure();
        }
        removed = writable.changes();
    }
    store.invalidate_main_index_caches();
    if (removed <= 0) {
        return MainRemoval{MainRemoval::Kind::Absent, 0};
    }
    return MainRemoval{MainRemoval::Kind::Deleted, static_cast<std::uint64_t>(removed)};
}

Result<std::uint64_t> CikuDb::main_delete_word(std::string_view key, std::string_view value) const {
    auto removal = remove_main_word(*this, key, value);
    if (!removal) {
        return removal.failure();
    }
    return removal->entries;
}

std::vector<SearchRow> CikuDb::search_main_dict_page(std::string_view query, std::int64_t limit,
                                                     std::int64_t offset) const {
    std::vector<SearchRow> out;
    const auto filter = search_filter(query);
    auto stmt = filter ? main_.prepare("SELECT key, value, weight FROM phrase WHERE " + filter->column + " >= ?1 AND " +
                                       filter->column +
                                       " < ?2              ORDER BY weight DESC, key, value LIMIT ?3 OFFSET ?4")
                       : main_.prepare("SELECT key, value, weight FROM phrase ORDER BY weight DESC, key, value LIMIT ?1 OFFSET ?2");
    if (!stmt) {
        return out;
    }
    const bool bound = filter ? stmt->bind_all(filter->lower, std::string_view(filter->upper), limit, offset)
                              : stmt->bind_all(limit, offset);
    if (!bound) {
        return out;
    }
    const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    while (out.size() < keep && stmt->step() == db::Statement::Step::Row) {
        const auto k = stmt->text(0);
        const auto v = stmt->text(1);
        const auto w = stmt->integer(2);
        if (k && v && w) {
            out.push_back({std::string(*k), std::string(*v), *w});
        }
    }
    return out;
}

std::int64_t CikuDb::search_main_dict_count(std::string_view query) const {
    const auto filter = search_filter(query);
    auto stmt = filter ? main_.prepare("SELECT COUNT(*) FROM phrase WHERE " + filter->column + " >= ?1 AND " +
                                       filter->column + " < ?2")
                       : main_.prepare("SELECT COUNT(*) FROM phrase");
    if (!stmt) {
        return 0;
    }
    if (filter && !stmt->bind_all(filter->lower, std::string_view(filter->upper))) {
        return 0;
    }
    if (stmt->step() != db::Statement::Step::Row) {
        return 0;
    }
    return std::max<std::int64_t>(stmt->integer(0).value_or(0), 0);
}

std::int64_t CikuDb::dict_max_weight(std::string_view key) const {
    auto stmt = main_.prepare("SELECT MAX(weight) FROM phrase WHERE key=?1");
    if (!stmt || !stmt->bind(1, key) || stmt->step() != db::Statement::Step::Row) {
        return 0;
    }
    return stmt->integer(0).value_or(0);
}

void CikuDb::invalidate_main_index_caches() const {
    const auto path = main_db_path();
    if (!path) {
        return;
    }
    // Index files built from an older state of the dictionary must not outlive
    // an edit; the library never creates them itself.
    std::error_code ec;
    for (const char *extension : {"idx", "midx"}) {
        std::filesystem::path cache(path.value());
        cache.replace_extension(extension);
        std::filesystem::remove(cache, ec);
    }
}

} // namespace mirvek
