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
typedef struct mirvek_ime_composition mirvek_ime_composition;

/* Handle lifecycle */

/* Always 1; needs no handle. */
MIRVEK_IME_API int32_t mirvek_ime_abi_version(void);
/* Opens the main dictionary at `path` (fuzzy.txt and traditional.txt are read
 * from the same directory) and the user database. Null on failure.
 * `sqlite_only` is ignored: lookups always read the SQLite file. */
MIRVEK_IME_API mirvek_ime *mirvek_ime_load(const char *path, int sqlite_only);
/* The answers of mirvek_ime_check_dict. */
enum mirvek_ime_dict_check {
    MIRVEK_IME_DICT_USABLE = 0,
    /* missing, not a regular file or unreadable (also a null or invalid path) */
    MIRVEK_IME_DICT_UNREADABLE = 1,
    /* not an SQLite database (an empty file included) */
    MIRVEK_IME_DICT_NOT_SQLITE = 2,
    /* cut short, or a page of those tables or their indexes that does not read
     * as SQLite wrote it */
    MIRVEK_IME_DICT_DAMAGED = 3,
    /* an SQLite database with none of the tables phrase, pinyin, wubi86 and t9
     * (in any letter case) */
    MIRVEK_IME_DICT_NO_TABLES = 4,
    /* one of those tables lacks a column the lookups read */
    MIRVEK_IME_DICT_BAD_TABLE = 5
};
/* Whether `path` holds a main dictionary, found by reading it only (loading a
 * writable file adds the word-list tables to it, so ask before loading a path
 * a person typed): one of mirvek_ime_dict_check. A file with only some of the
 * tables is usable. Nothing is written or created, not even beside a WAL-mode file.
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
 * Last, unless the letters read as complete syllables (or as more than one
 * before the one being typed) or hold apostrophes, the dictionary's further
 * words of each leading part of up to 4 letters read as initials, longest
 * first (100 each), down to 300 characters of the first letter's initial:
 * any phrase typed as initials can be built piece by piece. A single letter
 * gets those characters after mirvek_ime_query's list.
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
 * This is the handle's own composition (see mirvek_ime_composition_new),
 * which follows no committed words. It keeps its sentence lattice between
 * calls, and the handle remembers lookups for all its compositions: a letter
 * added or removed at the end costs about the same at any length (the input
 * is split into syllables again, linear in its length, and only the lattice
 * positions from the first change on are decoded again, each looking back at
 * most 24 letters); an edit in the middle costs the positions after it. The
 * memory is bounded (a lattice of 1024 letters per composition, 4096
 * remembered lookups of each kind); lookups are dropped when the dictionary or
 * the user database changes, fuzzy variants only with the fuzzy rules. */
MIRVEK_IME_API char *mirvek_ime_compose(mirvek_ime *handle, const char *input);
/* Compositions: one per input field.
 *
 * A composition holds what one input field is typing: the letters read
 * keystroke by keystroke, the words picked for a leading part of them, and
 * the words committed last, which the next reading follows (ni'hao then
 * typed after 我们 reads as it would after 我们). It is created from a handle
 * and owned by it: freed by mirvek_ime_composition_free, or by
 * mirvek_ime_free with the handle, after which it must not be used. All the
 * compositions of a handle share its dictionary, settings and remembered
 * lookups, so several fields typing in turn cost what one does; each keeps
 * its own lattice, so switching fields loses nothing. Use a composition on
 * the thread its handle is used on. A null composition makes every function
 * below return its empty result without touching anything. */

/* A new composition of `handle`, with nothing typed, picked or committed;
 * null for a null handle. */
MIRVEK_IME_API mirvek_ime_composition *mirvek_ime_composition_new(mirvek_ime *handle);
/* Destroys a composition of `handle`; null, or a composition of another
 * handle, is ignored. */
MIRVEK_IME_API void mirvek_ime_composition_free(mirvek_ime *handle, mirvek_ime_composition *composition);
/* mirvek_ime_compose for the letters typed after the picks, in this
 * composition: the same list, with the readings following the picked and
 * committed words. Null for missing input. */
MIRVEK_IME_API char *mirvek_ime_composition_compose(mirvek_ime_composition *composition, const char *input);
/* The user chose `word` for the leading letters `key` of the input and goes
 * on typing: what follows is read after it. Ignored when either is missing. */
MIRVEK_IME_API void mirvek_ime_composition_pick(mirvek_ime_composition *composition, const char *key,
                                                const char *word);
/* Takes back the last pick; nothing when there is none. */
MIRVEK_IME_API void mirvek_ime_composition_unpick(mirvek_ime_composition *composition);
/* The picks and `word`, chosen for the letters `key` typed after them, were
 * committed; a null `word` means `key` itself was committed as typed. With
 * `learn` nonzero each picked part is taught under its letters, and `word`
 * and the whole text under theirs, as mirvek_ime_learn teaches; pass 0 in a
 * password field. The next input is read after the committed words (after
 * nothing when the letters were committed as typed). The picks are cleared.
 * Ignored when `key` is missing or `word` is invalid UTF-8. */
MIRVEK_IME_API void mirvek_ime_composition_commit(mirvek_ime_composition *composition, const char *key,
                                                  const char *word, int learn);
/* Forgets the picks and the committed words: the field lost focus, the
 * cursor moved, or text other than a reading was typed. */
MIRVEK_IME_API void mirvek_ime_composition_reset(mirvek_ime_composition *composition);

/* Prediction after a commit: the words likely to be typed next.
 *
 * The words committed last are followed by the language model's likely next
 * words (lists made with the dictionary, <stem>.predict beside <stem>.lm),
 * the words likely after anything, the words that followed the last one in
 * the user's sentence history, and the rest of the dictionary's longer
 * words that begin with the last committed word (主义 after 共产), all
 * ranked by the model after the last two committed words, the history
 * mixed in as sentence readings mix it. Answers
 * [{"word":"..."}...], best first, at most `count` (clamped to 0..64) texts,
 * each once, none blacklisted (nor the rest of a blacklisted word). Texts
 * are simplified, as candidates are: convert on commit. "[]" without
 * committed words, without a model or its prediction lists; null for a null
 * composition. The lists are read on the first prediction; one costs a few
 * model lookups per listed word. */
MIRVEK_IME_API char *mirvek_ime_composition_predict(mirvek_ime_composition *composition, int32_t count);
/* The user committed `word`, a predicted text, with nothing typed: the next
 * reading and prediction follow it, after the words committed before (the
 * rest of a longer word is read as that word). With `learn` nonzero, the
 * last committed word and `word` join the user's sentence history as a
 * commit's words do, so the pair is predicted more readily; no word is
 * taught under any letters. Ignored when `word` is missing or empty. */
MIRVEK_IME_API void mirvek_ime_composition_follow(mirvek_ime_composition *composition, const char *word,
                                                  int32_t learn);
/* mirvek_ime_composition_predict after the end of `context`, a text that was
 * written: its last two words are taken as the model splits them (the
 * longest word ending at the end, then the one before). "[]" for an empty
 * context; null for a null handle or missing context. */
MIRVEK_IME_API char *mirvek_ime_predict(mirvek_ime *handle, const char *context, int32_t count);

/* Teaches `word` under the typed `key`, unless the word is blacklisted;
 * failures are ignored. */
MIRVEK_IME_API void mirvek_ime_learn(mirvek_ime *handle, const char *key, const char *word);
/* The kinds of input mirvek_ime_classify tells apart. */
enum mirvek_ime_input_kind {
    MIRVEK_IME_INPUT_EMPTY = 0,
    MIRVEK_IME_INPUT_PINYIN = 1,
    MIRVEK_IME_INPUT_ENGLISH = 2,
    MIRVEK_IME_INPUT_LETTER = 3 /* a single letter */
};
/* One of mirvek_ime_input_kind; MIRVEK_IME_INPUT_EMPTY when missing. */
MIRVEK_IME_API int32_t mirvek_ime_classify(mirvek_ime *handle, const char *input);
/* As mirvek_ime_classify for a negative mode; otherwise mode says whether the
 * dictionary knows the text (nonzero) and no lookup is made. */
MIRVEK_IME_API int32_t mirvek_ime_classify_with(mirvek_ime *handle, const char *input, int mode);
/* Letters spelt as pinyin syllables with an apostrophe between them, as an
 * input method shows them: "woxianghuijia" gives "wo'xiang'hui'jia". The
 * apostrophes typed stay where they are; a syllable may be left incomplete
 * ("zhongg" gives "zhong'g", "wxhj" "w'x'h'j"); the fewest syllables win,
 * complete ones before incomplete ones. "" when some stretch between
 * apostrophes is no pinyin (upper case included); null for missing letters.
 * When `complete` is not null it receives 1 when a spelling was found and
 * leaves no syllable incomplete, else 0. Needs no handle. */
MIRVEK_IME_API char *mirvek_ime_split_syllables(const char *letters, int32_t *complete);

/* Shuangpin
 *
 * In shuangpin every syllable is typed as two keys, its initial's and its
 * final's, by a scheme (docs/shuangpin.md). The engine reads the keys as full
 * pinyin with apostrophes between syllables ("vsgo" in Ziranma as
 * "zhong'guo"); a front end composes that pinyin as if it had been typed,
 * so sentences, picks, learning, fuzzy rules and the user's words work the
 * same, and maps a candidate's pinyin back to the keys it consumed. */

/* The built-in schemes, [{"id":"ziranma","name":"自然码"},...]: ziranma,
 * xiaohe, microsoft, sogou, abc, jiajia, ziguang, gbt34947. Needs no handle. */
MIRVEK_IME_API char *mirvek_ime_shuangpin_schemes(void);
/* Reads keys in `scheme` from now on: a built-in id, or the path of a scheme
 * file (any `scheme` with a '/'), in our format or libime's sp.dat. Null or ""
 * goes back to full pinyin. 1 on success; 0 for an unknown id or a file that
 * cannot be used, with the scheme in effect unchanged and
 * mirvek_ime_last_error naming the file, the line and the problem. */
MIRVEK_IME_API int32_t mirvek_ime_set_shuangpin(mirvek_ime *handle, const char *scheme);
/* The scheme in effect, [{"id":"...","keys":"...","name":"..."}]: `id` as
 * given to mirvek_ime_set_shuangpin, `keys` every key it reads in byte order
 * (";" among them where the scheme uses it), `name` its own name (自然码).
 * "[]" while typing full pinyin. */
MIRVEK_IME_API char *mirvek_ime_shuangpin(mirvek_ime *handle);
/* The typed `keys` read in the scheme in effect, one piece after another:
 * [{"keys":"vs","kind":"syllable","pinyin":"zhong"},...]. A pair of keys is a
 * "syllable" (a pair the scheme reads as several syllables gives its best);
 * an odd last key is an "initial", the pinyin of its initial (v: "zh"), or
 * the key itself when it begins a syllable without one; from the first pair
 * or key the scheme does not read, the rest of the keys are one piece of
 * "letters" whose pinyin is the keys as typed. The pieces' pinyin joined by
 * apostrophes is what to compose: "zhong'guo'z". Null, with
 * mirvek_ime_last_error set, for missing keys or no scheme in effect; "[]"
 * for "". */
MIRVEK_IME_API char *mirvek_ime_shuangpin_to_pinyin(mirvek_ime *handle, const char *keys);

/* Settings of this handle; the files beside the dictionary stay as they are. */

/* The names of the fuzzy-pinyin rules, separated by one space: a rule makes
 * each of its two spellings read as the other too (z_zh: zhi as zi, zi as zhi). */
#define MIRVEK_IME_FUZZY_RULES \
    "z_zh c_ch s_sh an_ang en_eng in_ing un_ong ai_an ian_iang uan_uang l_n f_h r_l k_g"
/* Replaces the fuzzy-pinyin rules read from fuzzy.txt: rule names separated by
 * commas or white space, each one of MIRVEK_IME_FUZZY_RULES; other names are
 * ignored and an empty list turns fuzzy readings off. Returns the number of rules now in effect;
 * 0, with nothing changed, for a null handle or missing rules. fuzzy.txt
 * holds the same kind of list, a '#' beginning a comment that runs to the end
 * of its line; without the file the rules are z_zh c_ch s_sh. */
MIRVEK_IME_API int32_t mirvek_ime_set_fuzzy(mirvek_ime *handle, const char *rules);
/* The fuzzy rules in effect, each once in the order of MIRVEK_IME_FUZZY_RULES, so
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
/* Wubi 86 typing, key by key: [{"code":"rqyy","word":"的"}...], at most 50.
 * First the texts of exactly `code`, the user's picks for it leading (the
 * latest first), the others heaviest first; then the texts of the longer
 * codes that begin with it, heaviest first, each with its own code, so a
 * front end can show the keys still to type. Each text once; blacklisted
 * words are left out. `code` is one to four of the lower-case letters a to y;
 * anything else finds nothing. "[]" for a null handle, null when missing. */
MIRVEK_IME_API char *mirvek_ime_wubi_candidates(mirvek_ime *handle, const char *code);
/* The candidates mirvek_ime_query finds for `pinyin`, in its order, each
 * single character with its full Wubi 86 code (its longest), words and
 * characters the table lacks with "": [{"code":"rqyy","word":"的"}...]. The
 * first call reads the codes of every character (about 70,000 rows). "[]"
 * for a null handle, null when missing. */
MIRVEK_IME_API char *mirvek_ime_wubi_pinyin(mirvek_ime *handle, const char *pinyin);
/* The full Wubi 86 code of one character, as mirvek_ime_wubi_pinyin shows
 * it; "" when the table has none (or for more than one character), null for a
 * null handle or when missing. */
MIRVEK_IME_API char *mirvek_ime_wubi_code(mirvek_ime *handle, const char *character);
/* The user chose `word` for the Wubi 86 `code`: it leads that code's
 * candidates from the next call on, until another is chosen. Kept with the
 * learned words (mirvek_ime_user_list shows it under the key "wubi86:" and
 * the code; mirvek_ime_user_remove with that key forgets it), never offered
 * for pinyin. A `code` that mirvek_ime_wubi_candidates would not look up is
 * ignored. */
MIRVEK_IME_API void mirvek_ime_wubi_learn(mirvek_ime *handle, const char *code, const char *word);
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

/* Emoji and custom phrases: offered beside the candidates by the front end,
 * never part of a sentence reading and never learned. */

/* The emoji and symbols for exactly `word` (笑脸 → ["😀","😃",...]), from
 * emoji.tsv beside the dictionary, read on the first call: "[]" when there
 * are none or the file is missing; null for a null handle or missing word. */
MIRVEK_IME_API char *mirvek_ime_emoji(mirvek_ime *handle, const char *word);
/* The user's custom phrase file, $XDG_CONFIG_HOME/mirvek/customphrase or
 * ~/.config/mirvek/customphrase; null when neither variable is set. Needs no
 * handle. The file holds `key,order=phrase` lines as Fcitx5's pinyin reads
 * them: typing exactly `key` (letters a-z) offers the phrase at place
 * `order` (1 to 100) of the list; a line `key,order=` alone starts a phrase
 * of several lines, running to the next phrase line; a phrase in double
 * quotes is written with escapes (\n, \", \\); a phrase starting with '#' is
 * offered with its variables expanded: $year $year_yy $month $month_mm $day
 * $day_dd $weekday $fullhour $halfhour $ampm $minute $second, each also with
 * _cn (二〇二六, 十二, 星期$weekday_cn → 星期一), written $name or ${name},
 * $$ for a dollar sign; a negative order keeps a phrase without offering it;
 * lines starting with ';' or '#' are comments. Of a file over 4 MiB the
 * first 4 MiB are read. */
MIRVEK_IME_API char *mirvek_ime_custom_phrase_path(void);
/* Offers the phrases of the file at `path` from now on, reading it again
 * whenever it changes; null or "" offers none. Returns the number of phrases
 * offered now (0 for a missing file); 0 for a null handle. */
MIRVEK_IME_API int32_t mirvek_ime_set_custom_phrases(mirvek_ime *handle, const char *path);
/* The followed file's phrases for exactly `key`, in place order, variables
 * expanded now: [{"order":N,"word":"..."}...]. Two phrases asking for one
 * place take it in file order, the later moving one place down. "[]" when
 * none; null for a null handle or missing key. */
MIRVEK_IME_API char *mirvek_ime_custom_phrases(mirvek_ime *handle, const char *key);
/* Every phrase of the file at `path`, disabled ones included, as written
 * (variables not expanded), in file order: [{"key":..,"line":N,"order":N,
 * "phrase":..}...], `line` the 1-based line it starts on. "[]" for a missing
 * file; null for a null handle, a missing path or an unreadable file. */
MIRVEK_IME_API char *mirvek_ime_custom_phrase_list(mirvek_ime *handle, const char *path);
/* The damaged lines of that file, skipped by the reading:
 * [{"line":N,"problem":"..."}...]; "[]" when there are none. Null as above. */
MIRVEK_IME_API char *mirvek_ime_custom_phrase_problems(mirvek_ime *handle, const char *path);
/* Appends `key,order=phrase` to the file at `path`, creating it and its
 * folder when missing; the file is replaced whole (written beside it, then
 * renamed), every line already there kept byte for byte. 1 on success; 0
 * when the key is not letters a-z, the order not 1 to 100, the phrase empty,
 * or the file cannot be written (see mirvek_ime_last_error). */
MIRVEK_IME_API int32_t mirvek_ime_custom_phrase_add(mirvek_ime *handle, const char *path, const char *key,
                                                    int32_t order, const char *phrase);
/* Takes out of the file the phrases of `key` written as `phrase`, with their
 * continuation lines, keeping every other line byte for byte. The number
 * removed (0 when none was there); -1 when the file cannot be read or
 * written, for a null handle or a missing argument. */
MIRVEK_IME_API int32_t mirvek_ime_custom_phrase_remove(mirvek_ime *handle, const char *path, const char *key,
                                                       const char *phrase);

/* Script conversion of the text the user commits. */

enum mirvek_ime_script_mode {
    MIRVEK_IME_SCRIPT_NONE = 0,
    MIRVEK_IME_SCRIPT_TRADITIONAL = 1, /* simplified to traditional */
    MIRVEK_IME_SCRIPT_SIMPLIFIED = 2   /* traditional to simplified */
};

MIRVEK_IME_API int32_t mirvek_ime_script(mirvek_ime *handle);
/* Any other mode is MIRVEK_IME_SCRIPT_NONE. */
MIRVEK_IME_API void mirvek_ime_set_script(mirvek_ime *handle, int mode);
/* None -> traditional -> simplified -> none; returns the new mode. */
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
