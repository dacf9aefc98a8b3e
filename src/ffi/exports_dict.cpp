// Dictionary management exports: browsing and editing the main dictionary and
// the word blacklist and whitelist, for the companion programs.
#include <cstdint>
#include <limits>
#include <utility>

#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

namespace {

constexpr int kDefaultPage = 200;

// A row count as the 32-bit result of an export.
template <class N>
std::int32_t clamp_count(N n) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (std::cmp_less(n, 0)) {
        return 0;
    }
    return std::cmp_greater(n, kMax) ? kMax : static_cast<std::int32_t>(n);
}

char *search_json(const Lexicon &e, std::string_view query, std::int64_t limit, std::int64_t offset) {
    nlohmann::json rows = nlohmann::json::array();
    for (const SearchRow &row : e.dict_search(query, limit, offset)) {
        // Every row comes from the phrase table; the field stays for callers that read it.
        rows.push_back({{"key", row.key}, {"source", "phrase"}, {"value", row.value}, {"weight", row.weight}});
    }
    return json_result(rows);
}

std::int32_t add_to_list(mirvek_ime *handle, NameList list, const char *word, const char *reason) {
    return guarded<std::int32_t>(0, [&]() -> std::int32_t {
        const auto args = arg_pair(word, reason);
        if (handle == nullptr || !args) {
            return 0;
        }
        const auto added = lexicon(handle).list_add(list, args->first, args->second);
        return added ? clamp_count(added.value()) : 0;
    });
}

std::int32_t remove_from_list(mirvek_ime *handle, NameList list, const char *word) {
    return guarded<std::int32_t>(0, [&]() -> std::int32_t {
        const auto value = arg(word);
        if (handle == nullptr || !value) {
            return 0;
        }
        const auto removed = lexicon(handle).list_remove(list, *value);
        return removed ? clamp_count(removed.value()) : 0;
    });
}

char *list_json(mirvek_ime *handle, NameList list) {
    return guarded<char *>(nullptr, [&]() -> char * {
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

MIRVEK_IME_API int64_t mirvek_ime_dict_count(mirvek_ime *handle, const char *query) {
    return guarded<int64_t>(0, [&]() -> int64_t {
        const auto q = arg(query);
        if (handle == nullptr || !q) {
            return 0;
        }
        return lexicon(handle).dict_count(*q);
    });
}

MIRVEK_IME_API char *mirvek_ime_dict_search(mirvek_ime *handle, const char *query) {
    return guarded<char *>(nullptr, [&]() -> char * {
        const auto q = arg(query);
        if (handle == nullptr || !q) {
            return empty_array();
        }
        return search_json(lexicon(handle), *q, kDefaultPage, 0);
    });
}

MIRVEK_IME_API char *mirvek_ime_dict_search_page(mirvek_ime *handle, const char *query, int limit, int offset) {
    return guarded<char *>(nullptr, [&]() -> char * {
        const auto q = arg(query);
        if (handle == nullptr || !q) {
            return empty_array();
        }
        return search_json(lexicon(handle), *q, limit < 1 ? kDefaultPage : limit, offset < 1 ? 0 : offset);
    });
}

MIRVEK_IME_API int32_t mirvek_ime_main_upsert(mirvek_ime *handle, const char *key, const char *value,
                                              int64_t weight) {
    return guarded<int32_t>(0, [&]() -> int32_t {
        const auto args = arg_pair(key, value);
        if (handle == nullptr || !args) {
            return 0;
        }
        return lexicon(handle).dict_upsert(args->first, args->second, weight) ? 1 : 0;
    });
}

MIRVEK_IME_API int32_t mirvek_ime_main_delete(mirvek_ime *handle, const char *key, const char *value) {
    return guarded<int32_t>(0, [&]() -> int32_t {
        const auto args = arg_pair(key, value);
        if (handle == nullptr || !args) {
            return 0;
        }
        const auto removed = lexicon(handle).dict_delete(args->first, args->second);
        return removed ? clamp_count(removed.value()) : 0;
    });
}

MIRVEK_IME_API int64_t mirvek_ime_main_max_weight(mirvek_ime *handle, const char *key) {
    return guarded<int64_t>(0, [&]() -> int64_t {
        const auto k = arg(key);
        if (handle == nullptr || !k) {
            return 0;
        }
        return lexicon(handle).dict_max_weight(*k);
    });
}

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
