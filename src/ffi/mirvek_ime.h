/* libmirvek_ime: the Mirvek pinyin engine behind plain C functions.
 *
 * Conventions shared by every function:
 * - Strings are NUL-terminated UTF-8. A null pointer or invalid UTF-8 counts as
 *   a missing argument; each function documents what it returns then. The
 *   library never keeps a pointer to an argument after the call returns.
 * - The engine handle comes first. A null handle makes every function return
 *   its empty result (null, "[]", "", 0 or nothing) without touching anything.
 * - A returned char* is owned by the caller and must be released, once, with
 *   mirvek_ime_free_string. JSON results are compact arrays with object keys in
 *   ascending byte order and non-ASCII text written raw.
 * - Null, "[]" and "" are different answers: null means "no answer" (missing
 *   argument, null handle), "[]" or "" means "nothing found".
 * - One handle is used by one thread at a time. Several handles, in one or in
 *   several processes, may share the same files.
 * - No function lets an exception or any other failure escape: errors are
 *   reported through the return value, and mirvek_ime_last_error tells why
 *   the last call on a handle failed.
 */
#ifndef MIRVEK_IME_H
#define MIRVEK_IME_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(MIRVEK_IME_BUILDING)
#define MIRVEK_IME_API __attribute__((visibility("default")))
#else
#define MIRVEK_IME_API
#endif

typedef struct mirvek_ime mirvek_ime;

/* Handle lifecycle */

/* Always 1; needs no handle. */
MIRVEK_IME_API int32_t mirvek_ime_abi_version(void);
/* Opens the main dictionary at `path` (fuzzy.txt and traditional.txt are read
 * from the same directory) and the user database. Null on failure. */
MIRVEK_IME_API mirvek_ime *mirvek_ime_load(const char *path, int sqlite_only);
/* Whether `path` holds a main dictionary, found by reading it only (loading a
 * writable file adds the word-list tables to it, so ask before loading a path
 * a person typed): 0 usable; 1 missing, not a regular file or unreadable (also
 * a null or invalid path); 2 not an SQLite database (an empty file included);
 * 3 damaged (cut short, or a page of those tables or their indexes that does
 * not read as SQLite wrote it); 4 an SQLite database with none of the tables
 * phrase, pinyin, wubi86 and t9 (in any letter case); 5 one of those tables
 * lacks a column the lookups read. A file with only some of the tables is
 * usable. Nothing is written or created, not even beside a WAL-mode file.
 * Every page of those tables and their indexes is read: about 0.2 s for an
 * 80 MB dictionary already in the page cache. Needs no handle. */
MIRVEK_IME_API int32_t mirvek_ime_check_dict(const char *path);
/* Destroys the handle; null is ignored. */
MIRVEK_IME_API void mirvek_ime_free(mirvek_ime *handle);
/* Releases a string returned by this library; null is ignored. */
MIRVEK_IME_API void mirvek_ime_free_string(char *s);
/* Why the last call on `handle` failed, as a message for a person (the
 * database's own words where it refused); "" when that call did not fail;
 * null for a null handle. Every function that takes a non-null handle sets
 * it, except this one and mirvek_ime_free: to the message when the call fails
 * (a missing argument, a code point that is no character, an edit the
 * database refused, memory exhausted, mirvek_ime_learn given an empty key or
 * word), otherwise to "", which needs no allocation. "Nothing found" is no
 * failure: mirvek_ime_pinyin_for answering null for an unknown word, or
 * mirvek_ime_main_delete answering 0 for a word the dictionary lacks, leave
 * "". Lookups that meet a damaged or busy database answer as if nothing were
 * found, and mirvek_ime_learn ignores a failing user database (it is best
 * effort), so neither sets it; a call that fails because its handle is null
 * has nowhere to keep a message, and mirvek_ime_load and
 * mirvek_ime_check_dict take none. The message belongs to the handle and is
 * kept until the next call on it. */
MIRVEK_IME_API char *mirvek_ime_last_error(mirvek_ime *handle);

/* Typing */

/* Ranked pinyin candidates: [{"weight":N,"word":"..."}...]. Null for a null
 * handle or missing input, "[]" when nothing is found. */
MIRVEK_IME_API char *mirvek_ime_query(mirvek_ime *handle, const char *input);
/* Candidates for a whole input typed so far, best first:
 * [{"kind":"sentence"|"word"|"prefix","len":N,"word":"..."}...]. `len` is how
 * many bytes of `input`, from its start, the candidate stands for; apostrophes
 * count, and those right after a leading part belong to it.
 * Lower-case letters and apostrophes that read as pinyin give, in this order:
 * the words the user taught under exactly this input; "sentence", the
 * decoder's best reading of all of it that is no taught word, left out when
 * that reading is one word the query lists; "word"s that read all of it, in
 * the query's order (at most 50), then those that read it only through the
 * fuzzy rules; the runner-up "sentence" readings when mirvek_ime_set_sentences
 * asked for them (a taught word counts as one of the readings); then for each leading part of at most 24 letters ending
 * between syllables (after any letter for initials), longest first, the
 * "prefix" words that read it, in the query's order (at most 50 each).
 * Apostrophes separate syllables (xi'an reads 西安, not 先). A trailing
 * incomplete syllable is read as the beginning of one. Anything else (a
 * single letter, English, upper case, digits), and letters nothing reads,
 * give mirvek_ime_query's list as "word"s whose `len` is the whole input.
 * Letters that are no pinyin as typed but spell a word of the dictionary's
 * English word list (hello, python) come second as a "word" of their own.
 * Blacklisted words appear nowhere, not even spelt by a sentence, and no
 * reading uses them. A text appears at most once per `len`, never empty.
 * Null for a null handle or missing input; "[]" when nothing is found, for
 * apostrophes alone and for input over 1024 bytes.
 * The handle remembers its lookups and the sentence lattice between calls: a
 * letter added or removed at the end costs about the same at any length (the
 * input is split into syllables again, linear in its length, and only the
 * lattice positions from the first change on are decoded again, each looking
 * back at most 24 letters); an edit in the middle costs the positions after
 * it. The memory is bounded (a lattice of 1024 letters, 4096 remembered
 * lookups of each kind) and dropped when the dictionary or the user database
 * changes. */
MIRVEK_IME_API char *mirvek_ime_compose(mirvek_ime *handle, const char *input);
/* Teaches `word` under the typed `key`, unless the word is blacklisted;
 * failures are ignored. */
MIRVEK_IME_API void mirvek_ime_learn(mirvek_ime *handle, const char *key, const char *word);
/* 0 empty, 1 pinyin, 2 English, 3 single letter; 0 when missing. */
MIRVEK_IME_API int32_t mirvek_ime_classify(mirvek_ime *handle, const char *input);
/* As mirvek_ime_classify for a negative mode; otherwise mode says whether the
 * dictionary knows the text (nonzero) and no lookup is made. */
MIRVEK_IME_API int32_t mirvek_ime_classify_with(mirvek_ime *handle, const char *input, int mode);

/* Settings of this handle; the files beside the dictionary stay as they are. */

/* Replaces the fuzzy-pinyin rules read from fuzzy.txt: rule names separated by
 * commas or white space, each of z_zh c_ch s_sh an_ang en_eng in_ing un_ong
 * ai_an ian_iang uan_uang l_n f_h r_l k_g; other names are ignored and an empty
 * list turns fuzzy readings off. Returns the number of rules now in effect;
 * 0, with nothing changed, for a null handle or missing rules. fuzzy.txt
 * holds the same kind of list, a '#' beginning a comment that runs to the end
 * of its line; without the file the rules are z_zh c_ch s_sh. */
MIRVEK_IME_API int32_t mirvek_ime_set_fuzzy(mirvek_ime *handle, const char *rules);
/* The fuzzy rules in effect, each once in the order of the list above, so
 * passing them back to mirvek_ime_set_fuzzy changes nothing: ["z_zh",...];
 * null for a null handle. */
MIRVEK_IME_API char *mirvek_ime_fuzzy(mirvek_ime *handle);
/* How many readings of the whole input mirvek_ime_compose offers as sentence
 * candidates, from 1 (the default: the best only) to 3. The best leads the
 * list; the runners-up, each only when it scores close to the best, follow the
 * words that read the whole input. Returns the count now in effect, the
 * request clamped to [1, 3]; 0, with nothing changed, for a null handle. */
MIRVEK_IME_API int32_t mirvek_ime_set_sentences(mirvek_ime *handle, int32_t count);

/* Other codes and sentences */

/* Keypad digits: candidate array; "[]" when missing. */
MIRVEK_IME_API char *mirvek_ime_query_t9(mirvek_ime *handle, const char *digits);
/* Wubi 86 code: candidate array; null when missing. */
MIRVEK_IME_API char *mirvek_ime_query_wubi(mirvek_ime *handle, const char *code);
/* Sentence readings [{"nwords":N,"score":X,"sentence":"..."}...]; "[]" when missing. */
MIRVEK_IME_API char *mirvek_ime_decode(mirvek_ime *handle, const char *input, int n);
/* Up to n sentence texts of at least min_words words; "[]" when missing. */
MIRVEK_IME_API char *mirvek_ime_sentences(mirvek_ime *handle, const char *input, int n, int min_words);
/* The best sentence as plain text; "" when nothing decodes, null when missing. */
MIRVEK_IME_API char *mirvek_ime_smart_sentence(mirvek_ime *handle, const char *input);
/* The best sentence of at least min_words words; "" when none or missing. */
MIRVEK_IME_API char *mirvek_ime_smart_sentence_min(mirvek_ime *handle, const char *input, int min_words);
/* The pinyin of a word (syllables run together); null when unknown or missing. */
MIRVEK_IME_API char *mirvek_ime_pinyin_for(mirvek_ime *handle, const char *word);

/* The user's learned words */

/* 1 on success, 0 on failure. */
MIRVEK_IME_API int32_t mirvek_ime_user_add(mirvek_ime *handle, const char *key, const char *word);
/* Number of entries removed; 0 on failure. */
MIRVEK_IME_API int32_t mirvek_ime_user_remove(mirvek_ime *handle, const char *key, const char *word);
/* 1 on success, 0 on failure. */
MIRVEK_IME_API int32_t mirvek_ime_user_clear(mirvek_ime *handle);
/* [{"key":"...","seq":N,"value":"...","weight":N}...], oldest first. */
MIRVEK_IME_API char *mirvek_ime_user_list(mirvek_ime *handle);

/* Main dictionary management
 *
 * The edits below and mirvek_ime_user_add store keys, words and reasons as
 * given, empty strings and any characters included: a program that takes them
 * from a person checks them first (full pinyin in lower case for a dictionary
 * key, no empty word, no control characters). */

/* Rows whose pinyin (ASCII query) or word (other query) begins with the
 * trimmed query; a blank query counts every row. */
MIRVEK_IME_API int64_t mirvek_ime_dict_count(mirvek_ime *handle, const char *query);
/* The first 200 matching rows: [{"key":..,"source":"phrase","value":..,"weight":N}...]. */
MIRVEK_IME_API char *mirvek_ime_dict_search(mirvek_ime *handle, const char *query);
/* One page of matching rows, heaviest first; limit < 1 means 200, offset < 1 means 0. */
MIRVEK_IME_API char *mirvek_ime_dict_search_page(mirvek_ime *handle, const char *query, int limit, int offset);
/* Adds or re-weights a word; falls back to a user word (the weight unused) when
 * the dictionary is read-only. 1 on success, 0 on failure. */
MIRVEK_IME_API int32_t mirvek_ime_main_upsert(mirvek_ime *handle, const char *key, const char *value, int64_t weight);
/* Removes a word; blacklists it when the dictionary is read-only. Entries
 * removed (1 for a blacklisted word), 0 on failure or when a writable
 * dictionary lacks the word; mirvek_ime_main_remove tells these apart. */
MIRVEK_IME_API int32_t mirvek_ime_main_delete(mirvek_ime *handle, const char *key, const char *value);
/* What mirvek_ime_main_remove did. */
#define MIRVEK_IME_REMOVE_FAILED 0      /* nothing changed: see mirvek_ime_last_error */
#define MIRVEK_IME_REMOVE_DELETED 1     /* the word's rows left the main dictionary */
#define MIRVEK_IME_REMOVE_BLACKLISTED 2 /* the dictionary is read-only: the word went on the user's blacklist */
#define MIRVEK_IME_REMOVE_ABSENT 3      /* the dictionary is writable and does not hold the word */
/* Removes a word as mirvek_ime_main_delete does and says which way: one of
 * the MIRVEK_IME_REMOVE_ values; FAILED for a null handle or a missing
 * argument. When `entries` is not null it receives mirvek_ime_main_delete's
 * answer. */
MIRVEK_IME_API int32_t mirvek_ime_main_remove(mirvek_ime *handle, const char *key, const char *value,
                                              int32_t *entries);
/* 1 when edits of the main dictionary reach the file itself, which the
 * engine decides by opening it for writing now; 0 when they go to the user's
 * own data instead (the learned words, the blacklist), or for a null handle. */
MIRVEK_IME_API int32_t mirvek_ime_main_writable(mirvek_ime *handle);
/* Largest weight stored under the key; 0 when none. */
MIRVEK_IME_API int64_t mirvek_ime_main_max_weight(mirvek_ime *handle, const char *key);

/* Word blacklist and whitelist: add/remove return the rows changed (0 on failure);
 * get returns [{"reason":"...","value":"..."}...]. */
MIRVEK_IME_API int32_t mirvek_ime_add_blacklist(mirvek_ime *handle, const char *word, const char *reason);
MIRVEK_IME_API int32_t mirvek_ime_remove_blacklist(mirvek_ime *handle, const char *word);
MIRVEK_IME_API char *mirvek_ime_get_blacklist(mirvek_ime *handle);
MIRVEK_IME_API int32_t mirvek_ime_add_whitelist(mirvek_ime *handle, const char *word, const char *reason);
MIRVEK_IME_API int32_t mirvek_ime_remove_whitelist(mirvek_ime *handle, const char *word);
MIRVEK_IME_API char *mirvek_ime_get_whitelist(mirvek_ime *handle);

/* Script conversion: mode 0 none, 1 simplified to traditional, 2 traditional to simplified. */

MIRVEK_IME_API int32_t mirvek_ime_script(mirvek_ime *handle);
MIRVEK_IME_API void mirvek_ime_set_script(mirvek_ime *handle, int mode);
/* 0 -> 1 -> 2 -> 0; returns the new mode. */
MIRVEK_IME_API int32_t mirvek_ime_cycle_script(mirvek_ime *handle);
MIRVEK_IME_API void mirvek_ime_set_trad(mirvek_ime *handle, int on);
MIRVEK_IME_API int32_t mirvek_ime_trad_enabled(mirvek_ime *handle);
/* The text in the current mode; "" for missing text, a copy for a null handle. */
MIRVEK_IME_API char *mirvek_ime_to_script(mirvek_ime *handle, const char *text);
MIRVEK_IME_API char *mirvek_ime_to_trad(mirvek_ime *handle, const char *text);

/* Chinese punctuation for an ASCII code point typed outside a composition;
 * null when it has none. Quotation marks alternate until reset. */
MIRVEK_IME_API char *mirvek_ime_punct(mirvek_ime *handle, uint32_t code_point, int reset);
MIRVEK_IME_API void mirvek_ime_punct_reset(mirvek_ime *handle);

#ifdef __cplusplus
}
#endif

#endif
