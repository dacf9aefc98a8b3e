/*
 * Runs the subcommands on an open engine handle. Each one passes the parsed Args to one engine
 * export, copies the answer out with take, and prints it. Row answers are JSON arrays: print_rows
 * echoes them under --json or flattens them into tab-separated lines. Edits return a changed
 * count, which report_edit turns into a message on standard output or a failure on standard error.
 * For a failed edit that went to the user database, report_failure looks for a problem with that
 * database before falling back to the engine's last error. Each subcommand returns the exit
 * status: 0 on success, 1 from fail.
 */
#include "commands.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <optional>
#include <string_view>

#include "checks.h"
#include "engine.h"
#include "user_data.h"

namespace mirvek::cli {
namespace {

using nlohmann::json;

// A JSON array of objects as one line per object: the named members, tab-separated.
int print_rows(const std::optional<std::string> &answer, const Args &a, std::initializer_list<const char *> columns) {
    // A null answer, which take gives as nullopt, is reported as a failure before anything is
    // printed.
    if (!answer) {
        return fail("no answer for this input (is it valid UTF-8?)");
    }
    if (a.json) {
        std::cout << *answer << '\n';
        return 0;
    }
    // Bad JSON or a missing column throws a nlohmann::json exception, and main's handler turns it
    // into a failure message; rows already printed stay printed.
    for (const auto &row : json::parse(*answer)) {
        std::string line;
        for (const char *column : columns) {
            if (!line.empty()) {
                line += '\t';
            }
            const auto &value = row.at(column);
            // Strings are written without quotes, and other values as their JSON text: a weight of
            // 120 prints as 120 and a word prints bare.
            line += value.is_string() ? value.get<std::string>() : value.dump();
        }
        std::cout << line << '\n';
    }
    return 0;
}

int print_text(const std::string &text, const Args &a) {
    std::cout << (a.json ? json(text).dump() : text) << '\n';
    return 0;
}

int print_number(std::int64_t number) {
    std::cout << number << '\n';
    return 0;
}

// Where an edit is written. For the user's own database, which a user can
// mend, a failure says which file is at fault and what to do; otherwise it
// gives the engine's own reason.
enum class Store { Dictionary, UserData };

// Why the last call on the engine failed; nullopt when it did not.
std::optional<std::string> engine_error(mirvek_ime *e) {
    // The engine's error text is copied and released. An empty text counts as no error, so callers
    // fall back to their own message.
    auto why = take(mirvek_ime_last_error(e));
    return why && !why->empty() ? why : std::nullopt;
}

int report_failure(mirvek_ime *e, const Args &a, Store store, const std::string &failed) {
    // Only edits that went to the user database look at its file, and a problem found there takes
    // the place of the engine's reason.
    auto problem = store == Store::UserData ? user_database_problem(a.db) : std::nullopt;
    if (!problem) {
        problem = engine_error(e);
    }
    // With a reason R, the failed text "could not save x (ab)" prints as "mirvek: could not save x
    // (ab): R". With no reason at all, only the failed text is printed.
    return fail(problem ? failed + ": " + *problem : failed);
}

int report_done(std::int64_t changed, const Args &a, const std::string &done) {
    // Under --json only the count is printed, for example 2. In text mode the done message is
    // printed, and it may not include the count.
    std::cout << (a.json ? std::to_string(changed) : done) << '\n';
    return 0;
}

// An edit's count: 0 is a failure, anything else is reported as done.
int report_edit(mirvek_ime *e, std::int64_t changed, const Args &a, Store store, const std::string &done,
                const std::string &failed) {
    // Every nonzero count goes to report_done unchanged, whatever its size.
    return changed == 0 ? report_failure(e, a, store, failed) : report_done(changed, a, done);
}

// The first problem found, or nullopt.
std::optional<std::string> first_problem(std::initializer_list<std::optional<std::string>> checks) {
    // All checks are evaluated when the list is built, so the order of the list only decides which
    // message is shown.
    for (const auto &problem : checks) {
        if (problem) {
            return problem;
        }
    }
    return std::nullopt;
}

// The engine edits a dictionary it cannot write by changing the user's own
// data instead; the report must say which happened.
Store store_of_edits(mirvek_ime *e) { return mirvek_ime_main_writable(e) ? Store::Dictionary : Store::UserData; }

// 1 gives "1 entry"; 0 and 3 give "0 entries" and "3 entries".
std::string entries(std::int64_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// Text x with key ab gives "x (ab)".
std::string word_and_key(const Args &a) { return a.text + " (" + a.key + ")"; }

// The columns shared by query, t9 and wubi.
constexpr std::initializer_list<const char *> kCandidateColumns{"word", "weight"};

} // namespace

// Every failure goes through here, so each error line has the same prefix and the exit status is
// 1.
int fail(const std::string &message) {
    std::cerr << "mirvek: " << message << '\n';
    return 1;
}

int query(mirvek_ime *e, const Args &a) {
    return print_rows(take(mirvek_ime_query(e, a.text.c_str())), a, kCandidateColumns);
}

int compose(mirvek_ime *e, const Args &a) {
    // compose is an optional export reached through linkedApi. A null pointer means the linked
    // engine lacks it, and this is reported before the input is used.
    const auto compose = frontend::linkedApi().compose;
    if (!compose) {
        return fail("this engine does not compose whole inputs");
    }
    return print_rows(take(compose(e, a.text.c_str())), a, {"word", "len", "kind"});
}

int predict(mirvek_ime *e, const Args &a) {
    // The count is narrowed to 32 bits; main's validator keeps it at 1 or more.
    return print_rows(take(mirvek_ime_predict(e, a.text.c_str(), static_cast<std::int32_t>(a.count))), a, {"word"});
}

int t9(mirvek_ime *e, const Args &a) {
    return print_rows(take(mirvek_ime_query_t9(e, a.text.c_str())), a, kCandidateColumns);
}

int wubi(mirvek_ime *e, const Args &a) {
    return print_rows(take(mirvek_ime_query_wubi(e, a.text.c_str())), a, kCandidateColumns);
}

int decode(mirvek_ime *e, const Args &a) {
    return print_rows(take(mirvek_ime_decode(e, a.text.c_str(), a.count)), a, {"sentence", "score", "nwords"});
}

int classify(mirvek_ime *e, const Args &a) {
    // Under --json the raw code is printed. In text mode the code is mapped to a name through the
    // table below.
    const std::int32_t code = mirvek_ime_classify(e, a.text.c_str());
    if (a.json) {
        return print_number(code);
    }
    static constexpr struct {
        std::int32_t code;
        const char *name;
    } kNames[] = {{MIRVEK_IME_INPUT_EMPTY, "empty"},
                  {MIRVEK_IME_INPUT_PINYIN, "pinyin"},
                  {MIRVEK_IME_INPUT_ENGLISH, "english"},
                  {MIRVEK_IME_INPUT_LETTER, "letter"}};
    // Any code outside the four listed prints "unknown" and still exits 0.
    const auto *named = std::find_if(std::begin(kNames), std::end(kNames), [&](const auto &n) { return n.code == code; });
    std::cout << (named != std::end(kNames) ? named->name : "unknown") << '\n';
    return 0;
}

int pinyin(mirvek_ime *e, const Args &a) {
    const auto reading = take(mirvek_ime_pinyin_for(e, a.text.c_str()));
    // No answer from the engine means there is no reading, and the command exits with status 1.
    if (!reading) {
        return fail("no reading known for " + a.text);
    }
    return print_text(*reading, a);
}

int convert(mirvek_ime *e, const Args &a) {
    // The script is set on the engine before converting. --s2t chooses traditional and anything
    // else chooses simplified, so --t2s takes effect because s2t is false; main requires exactly
    // one of the two flags.
    mirvek_ime_set_script(e, a.s2t ? MIRVEK_IME_SCRIPT_TRADITIONAL : MIRVEK_IME_SCRIPT_SIMPLIFIED);
    // When the engine gives no answer, an empty line is printed (or "" under --json) and the
    // status is still 0.
    return print_text(take(mirvek_ime_to_script(e, a.text.c_str())).value_or(""), a);
}

int dict_search(mirvek_ime *e, const Args &a) {
    // limit and offset page through the matches; main keeps limit at 1 or more and offset at 0 or
    // more.
    return print_rows(take(mirvek_ime_dict_search_page(e, a.text.c_str(), a.limit, a.offset)), a,
                      {"key", "value", "weight"});
}

int dict_count(mirvek_ime *e, const Args &a) { return print_number(mirvek_ime_dict_count(e, a.text.c_str())); }

int dict_add(mirvek_ime *e, const Args &a) {
    // Both checks run before anything is written. The key is checked against the engine, and the
    // word is checked on its own.
    if (const auto problem = first_problem({dictionary_key_problem(e, a.key), word_problem(a.text)})) {
        return fail(*problem);
    }
    // The store is decided before the upsert, so the done message names the place the engine
    // writes to.
    const Store store = store_of_edits(e);
    const std::string done = store == Store::Dictionary
                                 ? "saved " + word_and_key(a) + " with weight " + std::to_string(a.weight)
                                 : "the dictionary is read-only: learned " + word_and_key(a) + " as your word";
    // A zero count from the upsert is a failure; on success the message chosen above for the store
    // is printed.
    return report_edit(e, mirvek_ime_main_upsert(e, a.key.c_str(), a.text.c_str(), a.weight), a, store, done,
                       "could not save " + word_and_key(a));
}

int dict_delete(mirvek_ime *e, const Args &a) {
    std::int32_t n = 0;
    // The engine fills n with the number of rows affected. Any status other than the three handled
    // below goes to report_failure.
    switch (mirvek_ime_main_remove(e, a.key.c_str(), a.text.c_str(), &n)) {
    case MIRVEK_IME_REMOVE_DELETED:
        return report_done(n, a, "deleted " + entries(n));
    case MIRVEK_IME_REMOVE_BLACKLISTED:
        return report_done(n, a, "the dictionary is read-only: blacklisted " + a.text);
    case MIRVEK_IME_REMOVE_ABSENT:
        // An absent word is a plain failure, without the engine's reason.
        return fail("nothing deleted: " + word_and_key(a) + " is not in the dictionary");
    default:
        return report_failure(e, a, store_of_edits(e), "could not delete " + word_and_key(a));
    }
}

int dict_max_weight(mirvek_ime *e, const Args &a) {
    return print_number(mirvek_ime_main_max_weight(e, a.key.c_str()));
}

int user_list(mirvek_ime *e, const Args &a) {
    return print_rows(take(mirvek_ime_user_list(e)), a, {"key", "value", "weight"});
}

int user_add(mirvek_ime *e, const Args &a) {
    // Learned words have their key checked as typed letters, not as a dictionary key.
    if (const auto problem = first_problem({typed_key_problem(a.key), word_problem(a.text)})) {
        return fail(*problem);
    }
    return report_edit(e, mirvek_ime_user_add(e, a.key.c_str(), a.text.c_str()), a, Store::UserData,
                       "learned " + word_and_key(a), "could not learn " + word_and_key(a));
}

int user_remove(mirvek_ime *e, const Args &a) {
    const std::int32_t n = mirvek_ime_user_remove(e, a.key.c_str(), a.text.c_str());
    // An n of 0 means nothing matched, and the failure text then names the word.
    return report_edit(e, n, a, Store::UserData, "removed " + entries(n), "nothing removed for " + word_and_key(a));
}

int user_clear(mirvek_ime *e, const Args &a) {
    // A count of 0 is reported as a failure, with the user database checked first for a reason.
    return report_edit(e, mirvek_ime_user_clear(e), a, Store::UserData, "cleared the learned words",
                       "could not clear the learned words");
}

int list_show(mirvek_ime *e, const Args &a, const WordList &list) {
    return print_rows(take(list.get(e)), a, {"value", "reason"});
}

int list_add(mirvek_ime *e, const Args &a, const WordList &list) {
    if (const auto problem = first_problem({word_problem(a.text), reason_problem(a.reason)})) {
        return fail(*problem);
    }
    // The WordList function pointers let one path serve both the blacklist and the whitelist; the
    // messages use the list's name.
    return report_edit(e, list.add(e, a.text.c_str(), a.reason.c_str()), a, Store::UserData,
                       "added " + a.text + " to the " + list.name,
                       "could not add " + a.text + " to the " + list.name);
}

int list_remove(mirvek_ime *e, const Args &a, const WordList &list) {
    // Removing a word that is not on the list yields 0, and the failure text says it is not on the
    // list.
    return report_edit(e, list.remove(e, a.text.c_str()), a, Store::UserData,
                       "removed " + a.text + " from the " + list.name,
                       a.text + " is not on the " + list.name);
}

} // namespace mirvek::cli
