#pragma once
// The subcommands: each calls one or two exports and prints the answer, as
// text for people or, with --json, as JSON. Each returns the exit status.
#include <mirvek_ime.h>

#include <cstdint>
#include <string>

namespace mirvek::cli {

struct Args {
    std::string db; // the main dictionary's path
    bool json = false;
    std::string text; // the input, query, key's word or list word
    std::string key;
    std::string reason;
    std::int64_t weight = 0;
    int count = 5;
    int limit = 200;
    int offset = 0;
    bool s2t = false;
    bool t2s = false;
    int order = 1; // a custom phrase's place on the list
};

// The blacklist or the whitelist.
struct WordList {
    const char *name;
    std::int32_t (*add)(mirvek_ime *, const char *, const char *);
    std::int32_t (*remove)(mirvek_ime *, const char *);
    char *(*get)(mirvek_ime *);
};
inline constexpr WordList kBlacklist{"blacklist", mirvek_ime_add_blacklist, mirvek_ime_remove_blacklist,
                                     mirvek_ime_get_blacklist};
inline constexpr WordList kWhitelist{"whitelist", mirvek_ime_add_whitelist, mirvek_ime_remove_whitelist,
                                     mirvek_ime_get_whitelist};

// Prints "mirvek: <message>" on standard error; returns 1.
int fail(const std::string &message);

int query(mirvek_ime *e, const Args &a);
int compose(mirvek_ime *e, const Args &a);
int predict(mirvek_ime *e, const Args &a);
int t9(mirvek_ime *e, const Args &a);
int wubi(mirvek_ime *e, const Args &a);
int decode(mirvek_ime *e, const Args &a);
int classify(mirvek_ime *e, const Args &a);
int pinyin(mirvek_ime *e, const Args &a);
int convert(mirvek_ime *e, const Args &a);

int dict_search(mirvek_ime *e, const Args &a);
int dict_count(mirvek_ime *e, const Args &a);
int dict_add(mirvek_ime *e, const Args &a);
int dict_delete(mirvek_ime *e, const Args &a);
int dict_max_weight(mirvek_ime *e, const Args &a);

int user_list(mirvek_ime *e, const Args &a);
int user_add(mirvek_ime *e, const Args &a);
int user_remove(mirvek_ime *e, const Args &a);
int user_clear(mirvek_ime *e, const Args &a);

int list_show(mirvek_ime *e, const Args &a, const WordList &list);
int list_add(mirvek_ime *e, const Args &a, const WordList &list);
int list_remove(mirvek_ime *e, const Args &a, const WordList &list);

} // namespace mirvek::cli
