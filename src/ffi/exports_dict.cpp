// Dictionary management exports: browsing and editing the main dictionary and
// the word blacklist and whitelist, for the companion programs.
#include <cstdint>
#include <limits>
#include <utility>

#include "db/main_edit.h"
#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

namespace {

// Rows per page: mirvek_ime_dict_search always asks for this many, and mirvek_ime_dict_search_page
// falls back to it when its limit is below 1.
constexpr int kDefaultPage = 200;

// A row count as the 32-bit result of an export.
template <class N>
std::int32_t clamp_count(N n) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // std::cmp_less compares signed and unsigned values correctly, so a negative count of any type
    // becomes 0 instead of wrapping. For an unsigned N this test is always false.
    if (std::cmp_less(n, 0)) {
        return 0;
    }
    // Counts above INT32_MAX saturate rather than truncate. For example, a 64-bit 3000000000
    // returns 2147483647, while 42 passes through as 42.
    return std::cmp_greater(n, kMax) ? kMax : static_cast<std::int32_t>(n);
}

// Builds the JSON array of matches for query, passing limit and offset straight to dict_search. An
// empty match list yields an empty array, not null.
char *search_json(const Lexicon &e, std::string_view query, std::int64_t limit, std::int64_t offset) {
    nlohmann::json rows = nlohmann::json::array();
    for (const SearchRow &row : e.dict_search(query, limit, offset)) {
        // Every row comes from the phrase table; the field stays for callers that read it.
        rows.push_back({{"key", row.key}, {"source", "phrase"}, {"value", row.value}, {"weight", row.weight}});
    }
    return json_result(rows);
}

// A count of rows an edit changed, or its failure recorded on the handle.
template <class N>
std::int32_t edit_count(mirvek_ime *handle, const Result<N> &changed) {
    // A successful Result yields its count clamped to 32 bits. A failed one hands its error to
    // failed, and 0 is returned.
    return changed ? clamp_count(changed.value()) : failed<std::int32_t>(handle, changed.error(), 0);
}

// Shared by the blacklist and whitelist add exports. Both word and reason must be given, and the
// result is the count of rows list_add reports changed.
std::int32_t add_to_list(mirvek_ime *handle, NameList list, const char *word, const char *reason) {
    return guarded<std::int32_t>(handle, 0, [&]() -> std::int32_t {
        const auto args = arg_pair(word, reason);
        // A null handle returns 0 with no error recorded, since there is no handle to hold one. A
        // missing word or reason is recorded on the handle through missing.
        if (handle == nullptr) {
            return 0;
        }
        if (!args) {
            return missing<std::int32_t>(handle, "word or reason", 0);
        }
        return edit_count(handle, lexicon(handle).list_add(list, args->first, args->second));
    });
}

// Removal counterpart of add_to_list. It returns the rows list_remove reports changed, so 0 comes
// both from a removal that changed nothing and from a failure, which also records its error.
std::int32_t remove_from_list(mirvek_ime *handle, NameList list, const char *word) {
    return guarded<std::int32_t>(handle, 0, [&]() -> std::int32_t {
        const auto value = arg(word);
        if (handle == nullptr) {
            return 0;
        }
        if (!value) {
            return missing<std::int32_t>(handle, "word", 0);
        }
        return edit_count(handle, lexicon(handle).list_remove(list, *value));
    });
}

// Each entry becomes an object with reason and value keys. A null handle gets an empty array
// rather than null, matching the dictionary search exports.
char *list_json(mirvek_ime *handle, NameList list) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        if (handle == nullptr) {
            return empty_array();
        }
        nlohmann::json entries = nlohmann::json::array();
        for (const NameListEntry &entry : lexicon(handle).list_entries(list)) {
            entries.push_back({{"reason", entry.reason}, {"value", entry.value}});
        }
        return json_result(entries);
    });
}

} // namespace

extern "C" {

// The count from dict_count is returned as 64 bits without clamping. A null handle or a missing
// query gives 0, and only the missing query is recorded.
MIRVEK_IME_API int64_t mirvek_ime_dict_count(mirvek_ime *handle, const char *query) {
    return guarded<int64_t>(handle, 0, [&]() -> int64_t {
        const auto q = arg(query);
        if (handle == nullptr) {
            return 0;
        }
        if (!q) {
            return missing<int64_t>(handle, "query", 0);
        }
        return lexicon(handle).dict_count(*q);
    });
}

MIRVEK_IME_API char *mirvek_ime_dict_search(mirvek_ime *handle, const char *query) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto q = arg(query);
        if (handle == nullptr) {
            return empty_array();
        }
        if (!q) {
            return missing(handle, "query", empty_array());
        }
        // Always the first page of kDefaultPage rows; callers that need later rows use
        // mirvek_ime_dict_search_page.
        return search_json(lexicon(handle), *q, kDefaultPage, 0);
    });
}

MIRVEK_IME_API char *mirvek_ime_dict_search_page(mirvek_ime *handle, const char *query, int limit, int offset) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto q = arg(query);
        if (handle == nullptr) {
            return empty_array();
        }
        if (!q) {
            return missing(handle, "query", empty_array());
        }
        // A limit below 1 falls back to kDefaultPage and a negative offset becomes 0. For example,
        // limit 0 with offset -5 reads rows 0 to 199, and limit 10 with offset 30 reads rows 30 to
        // 39.
        return search_json(lexicon(handle), *q, limit < 1 ? kDefaultPage : limit, offset < 1 ? 0 : offset);
    });
}

MIRVEK_IME_API int32_t mirvek_ime_main_upsert(mirvek_ime *handle, const char *key, const char *value,
                                              int64_t weight) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        const auto args = arg_pair(key, value);
        if (handle == nullptr) {
            return 0;
        }
        if (!args) {
            return missing<int32_t>(handle, "key or value", 0);
        }
        const auto saved = lexicon(handle).dict_upsert(args->first, args->second, weight);
        // Success returns 1 whatever dict_upsert did, unlike mirvek_ime_main_delete, which returns
        // the changed row count.
        return saved ? 1 : failed<int32_t>(handle, saved.error(), 0);
    });
}

MIRVEK_IME_API int32_t mirvek_ime_main_delete(mirvek_ime *handle, const char *key, const char *value) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        const auto args = arg_pair(key, value);
        if (handle == nullptr) {
            return 0;
        }
        if (!args) {
            return missing<int32_t>(handle, "key or value", 0);
        }
        return edit_count(handle, lexicon(handle).dict_delete(args->first, args->second));
    });
}

MIRVEK_IME_API int32_t mirvek_ime_main_remove(mirvek_ime *handle, const char *key, const char *value,
                                              int32_t *entries) {
    // Zeroed before any check, so a caller reading *entries after any failure, including a null
    // handle, sees 0.
    if (entries != nullptr) {
        *entries = 0;
    }
    return guarded<int32_t>(handle, MIRVEK_IME_REMOVE_FAILED, [&]() -> int32_t {
        const auto args = arg_pair(key, value);
        if (handle == nullptr) {
            return MIRVEK_IME_REMOVE_FAILED;
        }
        if (!args) {
            return missing<int32_t>(handle, "key or value", MIRVEK_IME_REMOVE_FAILED);
        }
        // remove_main_word works on the store directly. Its three outcomes, deleted, blacklisted
        // or absent, map onto the MIRVEK_IME_REMOVE_* codes below.
        const auto removal = remove_main_word(lexicon(handle).store(), args->first, args->second);
        if (!removal) {
            return failed<int32_t>(handle, removal.error(), MIRVEK_IME_REMOVE_FAILED);
        }
        // *entries is set only on success and is clamped to 32 bits.
        if (entries != nullptr) {
            *entries = clamp_count(removal->entries);
        }
        switch (removal->kind) {
        case MainRemoval::Kind::Deleted:
            return MIRVEK_IME_REMOVE_DELETED;
        case MainRemoval::Kind::Blacklisted:
            return MIRVEK_IME_REMOVE_BLACKLISTED;
        // Absent breaks out of the switch, so it, and any value the switch does not list, ends in
        // MIRVEK_IME_REMOVE_ABSENT.
        case MainRemoval::Kind::Absent:
            break;
        }
        return MIRVEK_IME_REMOVE_ABSENT;
    });
}

MIRVEK_IME_API int32_t mirvek_ime_main_writable(mirvek_ime *handle) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        // Reports 1 only when open_main_writable succeeds. A failure is not recorded on the
        // handle, so this acts as a probe rather than as a failing call.
        return handle != nullptr && lexicon(handle).store().open_main_writable().ok() ? 1 : 0;
    });
}

MIRVEK_IME_API int64_t mirvek_ime_main_max_weight(mirvek_ime *handle, const char *key) {
    return guarded<int64_t>(handle, 0, [&]() -> int64_t {
        const auto k = arg(key);
        if (handle == nullptr) {
            return 0;
        }
        if (!k) {
            return missing<int64_t>(handle, "key", 0);
        }
        // Returned as dict_max_weight gives it. A null handle or a missing key also yields 0, so 0
        // alone does not tell these cases apart.
        return lexicon(handle).dict_max_weight(*k);
    });
}

// The blacklist and whitelist exports differ only in the NameList they pass to the shared helpers
// above.
MIRVEK_IME_API int32_t mirvek_ime_add_blacklist(mirvek_ime *handle, const char *word, const char *reason) {
    return add_to_list(handle, NameList::Blacklist, word, reason);
}

MIRVEK_IME_API int32_t mirvek_ime_remove_blacklist(mirvek_ime *handle, const char *word) {
    return remove_from_list(handle, NameList::Blacklist, word);
}

MIRVEK_IME_API char *mirvek_ime_get_blacklist(mirvek_ime *handle) { return list_json(handle, NameList::Blacklist); }

MIRVEK_IME_API int32_t mirvek_ime_add_whitelist(mirvek_ime *handle, const char *word, const char *reason) {
    return add_to_list(handle, NameList::Whitelist, word, reason);
}

MIRVEK_IME_API int32_t mirvek_ime_remove_whitelist(mirvek_ime *handle, const char *word) {
    return remove_from_list(handle, NameList::Whitelist, word);
}

MIRVEK_IME_API char *mirvek_ime_get_whitelist(mirvek_ime *handle) { return list_json(handle, NameList::Whitelist); }

} // extern "C"
