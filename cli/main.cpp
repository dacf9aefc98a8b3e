// mirvek: the engine on the command line. Without a subcommand it types: a
// live session on a terminal, pinyin line by line in a pipe.
#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "checks.h"
#include "commands.h"
#include "engine.h"
#include "phrases.h"
#include "session.h"
#include "settings.h"
#include "shuangpin.h"
#include "user_data.h"
#include "util/edit_distance.h"

namespace {

using mirvek::cli::Args;
using Command = std::function<int(mirvek_ime *)>;

// The dictionary installed with this copy of the command, found from where the
// command is, so that an install under any prefix uses its own. In the build
// tree that place links to the built dictionary, whose own directory holds its
// language model and user data: the link is followed.
std::string default_db() {
    namespace fs = std::filesystem;
    // ec collects errors instead of exceptions being thrown. The choice below depends on the
    // outcome of weakly_canonical, the last call to set it.
    std::error_code ec;
    // /proc/self/exe is the running binary; the dictionary path is built from its directory and
    // normalised without touching the file system.
    const fs::path installed =
        (fs::read_symlink("/proc/self/exe", ec).parent_path() / MIRVEK_INSTALLED_DICT).lexically_normal();
    // weakly_canonical resolves links in the part of the path that exists, so a missing dictionary
    // still gives a path the later dictionary check can name.
    const fs::path resolved = fs::weakly_canonical(installed, ec);
    // If resolving fails, the merely normalised path is used.
    return (ec ? installed : resolved).string();
}

// Opens the engine. Its load-time notes on standard error (where the user
// database is, which rules were read) are shown only when asked for.
mirvek::cli::Handle load(const std::string &db, bool verbose) {
    if (verbose) {
        return mirvek::cli::Handle{mirvek_ime_load(db.c_str(), 0)};
    }
    // Standard error is saved, pointed at /dev/null while loading, and then restored. If either
    // descriptor cannot be opened, the redirect is skipped and the notes show.
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) {
        dup2(null, STDERR_FILENO);
    }
    mirvek::cli::Handle engine{mirvek_ime_load(db.c_str(), 0)};
    if (saved >= 0 && null >= 0) {
        dup2(saved, STDERR_FILENO);
    }
    // Both descriptors are closed after the restore, whichever of them were opened.
    for (const int fd : {saved, null}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    return engine;
}

// The heaviest weight a dictionary word may have, ⌊e^15⌋: abbreviation
// decoding subtracts 15 from ln(weight), so no word scores above zero there.
// Lighter than 1, a word would score below every other.
constexpr std::int64_t kMaxWeight = 3'269'017;

// Whole numbers from `min` up to `max` when given; the message names the
// allowed range.
CLI::Validator in_range(std::int64_t min, std::optional<std::int64_t> max = std::nullopt) {
    // in_range(1, 100) names "1 to 100"; in_range(0) names "0 or more".
    const std::string range = std::to_string(min) + (max ? " to " + std::to_string(*max) : " or more");
    return CLI::Validator(
        [min, max, range](std::string &value) -> std::string {
            std::int64_t n = 0;
            // Text that is not a whole number passes here and is left to the option's own
            // conversion. For example, in_range(1) given "0" returns "0 is out of range (allowed:
            // 1 or more)".
            if (CLI::detail::lexical_cast(value, n) && (n < min || (max && n > *max))) {
                return value + " is out of range (allowed: " + range + ")";
            }
            return {};
        },
        range);
}

// After a failed parse: when a word was left over where a subcommand of the
// deepest command given belongs, what to say, with the nearest name.
std::optional<std::string> misspelt_subcommand(CLI::App &app) {
    CLI::App *deepest = &app;
    std::string path = "mirvek";
    // Each parsed level chose at most one subcommand, so following the first one down reaches the
    // deepest. `mirvek dict serch` gives the path "mirvek dict".
    for (auto chosen = deepest->get_subcommands(); !chosen.empty(); chosen = deepest->get_subcommands()) {
        deepest = chosen.front();
        path += " " + deepest->get_name();
    }
    // Words a subcommand does not take fall through to its parents.
    const auto left = app.remaining(true);
    const auto subcommands = deepest->get_subcommands({});
    // No hint is given when nothing was left over, when the leftover looks like an option, or when
    // the deepest command has no subcommands to suggest.
    if (left.empty() || left.front().starts_with('-') || subcommands.empty()) {
        return std::nullopt;
    }
    const std::string &typed = left.front();
    const CLI::App *nearest = nullptr;
    // "serch" has 5 letters, so the limit is 3; its distance of 1 to "search" qualifies. A
    // distance must be strictly below the best so far, so on a tie the earlier subcommand stays.
    std::size_t best = typed.size() / 2 + 1; // further than this is not a typo
    for (const CLI::App *sub : subcommands) {
        if (const std::size_t d = mirvek::edit_distance(typed, sub->get_name()); d < best) {
            best = d;
            nearest = sub;
        }
    }
    // When no name is near enough, the message points to that command's help.
    const std::string hint = nearest ? "did you mean '" + nearest->get_name() + "'?" : "see " + path + " --help";
    return "'" + typed + "' is not a command of " + path + "; " + hint;
}

// A subcommand that runs `body` once parsing is done.
CLI::App *command(CLI::App &parent, const char *name, const char *description, Command &chosen, Args &args,
                  int (*body)(mirvek_ime *, const Args &)) {
    auto *sub = parent.add_subcommand(name, description);
    // The callback only stores the work. Args is captured by reference, so the body sees every
    // parsed value when main later runs it with the loaded engine.
    sub->callback([&chosen, &args, body] { chosen = [&args, body](mirvek_ime *e) { return body(e, args); }; });
    return sub;
}

void word_list_commands(CLI::App &app, const mirvek::cli::WordList &list, const char *description, Command &chosen,
                        Args &args) {
    auto *group = app.add_subcommand(list.name, description);
    // A list group does nothing on its own; exactly one of list, add or remove must follow.
    group->require_subcommand(1);
    // list is captured by reference. The kBlacklist and kWhitelist constants it refers to outlive
    // main's parsing and running.
    const auto bind = [&](int (*body)(mirvek_ime *, const Args &, const mirvek::cli::WordList &)) {
        return [&chosen, &args, &list, body] {
            chosen = [&args, &list, body](mirvek_ime *e) { return body(e, args, list); };
        };
    };
    group->add_subcommand("list", "Show the listed words and their reasons")->callback(bind(mirvek::cli::list_show));
    auto *add = group->add_subcommand("add", "Put a word on the list");
    add->add_option("word", args.text, "The word")->required();
    // The reason is optional and stays empty when not given.
    add->add_option("reason", args.reason, "Why it is listed");
    add->callback(bind(mirvek::cli::list_add));
    auto *remove = group->add_subcommand("remove", "Take a word off the list");
    remove->add_option("word", args.text, "The word")->required();
    remove->callback(bind(mirvek::cli::list_remove));
}

} // namespace

int main(int argc, char **argv) {
    namespace cmd = mirvek::cli;
    Args args;
    // The default is computed before parsing, so --db help can show it through
    // capture_default_str.
    args.db = default_db();
    bool verbose = false;
    std::string shuangpin;
    bool wubi = false;
    Command chosen;

    CLI::App app{"Mirvek pinyin input on the command line.\n"
                 "Without a subcommand: an interactive typing session on a terminal, or, when standard input is\n"
                 "not a terminal, one line of pinyin in and its best candidate out per line.",
                 "mirvek"};
    // Fallthrough lets mirvek's own options follow a subcommand, as the footer below promises.
    app.fallthrough();
    // At most one top-level subcommand is allowed; with none, main runs the typing session.
    app.require_subcommand(0, 1);
    app.add_option("--db", args.db, "Main dictionary (ciku.db)")->capture_default_str();
    app.add_flag("--json", args.json, "Print the engine's JSON instead of text");
    app.add_flag("-v,--verbose", verbose, "Show the engine's notes from loading the dictionary");
    app.add_option("--shuangpin", shuangpin,
                   "Type shuangpin in SCHEME: ziranma, xiaohe, microsoft, sogou, abc, jiajia, ziguang, gbt34947, "
                   "settings (the scheme the settings choose) or a scheme file's path");
    app.add_flag("--wubi", wubi, "Type Wubi 86 codes instead of pinyin (z then pinyin looks a character up)");

    command(app, "query", "Ranked pinyin candidates", chosen, args, cmd::query)
        ->add_option("pinyin", args.text, "Typed letters")->required();
    auto *decode = command(app, "decode", "Sentence readings of a pinyin string", chosen, args, cmd::decode);
    decode->add_option("pinyin", args.text, "Typed letters")->required();
    decode->add_option("-n,--count", args.count, "How many readings")->capture_default_str()->check(in_range(1));
    command(app, "compose", "Candidates for the whole input, then for its leading parts", chosen, args, cmd::compose)
        ->add_option("pinyin", args.text, "Typed letters, apostrophes separating syllables")->required();
    auto *predict = command(app, "predict", "The words likely to follow a text", chosen, args, cmd::predict);
    predict->add_option("text", args.text, "Text written so far")->required();
    predict->add_option("-n,--count", args.count, "How many words")->capture_default_str()->check(in_range(1));
    command(app, "t9", "Candidates for telephone-keypad digits", chosen, args, cmd::t9)
        ->add_option("digits", args.text, "Keypad digits 2-9")->required();
    command(app, "wubi", "Candidates for a Wubi 86 code", chosen, args, cmd::wubi)
        ->add_option("code", args.text, "Wubi code")->required();
    command(app, "classify", "Whether the text reads as pinyin, English or a single letter", chosen, args,
            cmd::classify)
        ->add_option("text", args.text, "Typed text")->required();
    command(app, "pinyin", "The pinyin of a word", chosen, args, cmd::pinyin)
        ->add_option("word", args.text, "A word in Chinese characters")->required();
    auto *convert = command(app, "convert", "Convert between simplified and traditional characters", chosen, args,
                            cmd::convert);
    convert->add_option("text", args.text, "Text to convert")->required();
    auto *direction = convert->add_option_group("direction");
    direction->add_flag("--s2t", args.s2t, "Simplified to traditional");
    direction->add_flag("--t2s", args.t2s, "Traditional to simplified");
    // Exactly one of --s2t and --t2s must be given.
    direction->require_option(1);

    auto *dict = app.add_subcommand("dict", "Search and edit the main dictionary");
    dict->require_subcommand(1);
    auto *search = command(*dict, "search", "Words whose pinyin (or, for Chinese text, whose word) begins with the query",
                           chosen, args, cmd::dict_search);
    search->add_option("query", args.text, "Pinyin or word prefix; empty for all");
    search->add_option("--limit", args.limit, "Rows per page")->capture_default_str()->check(in_range(1));
    search->add_option("--offset", args.offset, "Rows to skip")->capture_default_str()->check(in_range(0));
    command(*dict, "count", "Count the rows a search would find", chosen, args, cmd::dict_count)
        ->add_option("query", args.text, "Pinyin or word prefix; empty for all");
    auto *add = command(*dict, "add", "Add a word or change its weight", chosen, args, cmd::dict_add);
    add->add_option("key", args.key, "Full pinyin")->required();
    add->add_option("word", args.text, "The word")->required();
    // Weights are kept between 1 and kMaxWeight, the range the comment above kMaxWeight describes.
    add->add_option("weight", args.weight, "Its weight")->required()->check(in_range(1, kMaxWeight));
    auto *remove = command(*dict, "delete", "Delete a word", chosen, args, cmd::dict_delete);
    remove->add_option("key", args.key, "Full pinyin")->required();
    remove->add_option("word", args.text, "The word")->required();
    command(*dict, "max-weight", "The largest weight stored under a pinyin key", chosen, args, cmd::dict_max_weight)
        ->add_option("key", args.key, "Full pinyin")->required();

    auto *user = app.add_subcommand("user", "The words learned from typing");
    user->require_subcommand(1);
    command(*user, "list", "Show the learned words, oldest first", chosen, args, cmd::user_list);
    auto *learn = command(*user, "add", "Teach a word under a key", chosen, args, cmd::user_add);
    learn->add_option("key", args.key, "Typed letters")->required();
    learn->add_option("word", args.text, "The word")->required();
    auto *forget = command(*user, "remove", "Forget a learned word", chosen, args, cmd::user_remove);
    forget->add_option("key", args.key, "Typed letters")->required();
    forget->add_option("word", args.text, "The word")->required();
    command(*user, "clear", "Forget every learned word", chosen, args, cmd::user_clear);

    auto *config =
        app.add_subcommand("config", "Show the input method's settings, shared with Fcitx5 "
                                     "(~/.config/fcitx5/conf/mirvek.conf)");
    // Runs after its subcommand's callback: `config set` has chosen already.
    config->callback([&chosen, &args] {
        // A bare `config` has no chosen command yet, so it shows the settings.
        if (!chosen) {
            chosen = [&args](mirvek_ime *e) { return cmd::config_show(e, args); };
        }
    });
    auto *set = command(*config, "set", "Change one setting", chosen, args, cmd::config_set);
    set->add_option("name", args.key, "Setting, as mirvek config lists it (PageSize, Fuzzy/l_n, ...)")->required();
    set->add_option("value", args.text, "New value: a number, true/false, key names such as Control+Shift+F, or "
                                        "None/Traditional/Simplified")
        ->required();

    auto *phrase = app.add_subcommand("phrase", "The custom phrases offered for exact keys "
                                                "(~/.config/mirvek/customphrase)");
    phrase->require_subcommand(1);
    command(*phrase, "list", "Show the phrases: key, place, phrase", chosen, args, cmd::phrase_list);
    auto *add_phrase = command(*phrase, "add", "Offer a phrase for a key at a place", chosen, args, cmd::phrase_add);
    add_phrase->add_option("key", args.key, "Letters a-z")->required();
    // A phrase's place runs from 1 to 100.
    add_phrase->add_option("order", args.order, "Its place on the list, from 1")->required()->check(in_range(1, 100));
    add_phrase->add_option("phrase", args.text, "The phrase; starting with # it expands $year, $month, ...")
        ->required();
    auto *remove_phrase = command(*phrase, "remove", "Take a phrase away", chosen, args, cmd::phrase_remove);
    remove_phrase->add_option("key", args.key, "Letters a-z")->required();
    remove_phrase->add_option("phrase", args.text, "The phrase as written")->required();

    word_list_commands(app, cmd::kBlacklist, "Words never offered", chosen, args);
    word_list_commands(app, cmd::kWhitelist, "Words always kept", chosen, args);

    // Subcommand help lists only the subcommand's own options.
    const std::function<void(CLI::App &)> add_footer = [&](CLI::App &parent) {
        // get_subcommands({}) lists every subcommand, and the recursion reaches nested ones such
        // as `dict add`.
        for (auto *sub : parent.get_subcommands({})) {
            sub->footer("Options of mirvek itself may follow: --db PATH, --json, -v/--verbose.");
            add_footer(*sub);
        }
    };
    add_footer(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // Exit code 0 marks a help request, which prints normally. For a real error, a misspelt
        // subcommand gets its own message and exit status 2.
        if (const auto hint = e.get_exit_code() != 0 ? misspelt_subcommand(app) : std::nullopt) {
            std::cerr << "mirvek: " << *hint << '\n';
            return 2;
        }
        // app.exit prints the help or the error; any nonzero code becomes 2.
        return app.exit(e) == 0 ? 0 : 2;
    }

    // Both checks run before the engine is loaded, so a bad argument or dictionary path fails with
    // status 1 without any loading.
    if (const auto problem = cmd::text_problem(args)) {
        return cmd::fail(*problem);
    }
    if (const auto problem = cmd::dictionary_problem(args.db)) {
        return cmd::fail(*problem);
    }
    try {
        const cmd::Handle engine = load(args.db, verbose);
        // A null handle means the dictionary did not load.
        if (!engine) {
            return cmd::fail("cannot load the dictionary " + args.db);
        }
        // The engine goes on without a user database it cannot open, silently.
        if (const auto problem = verbose ? cmd::user_database_problem(args.db) : std::nullopt) {
            std::cerr << "mirvek: " << *problem << '\n';
        }
        // Settings are applied first, and use_shuangpin receives the options they return.
        auto options = cmd::apply_settings(engine.get());
        if (const auto problem = shuangpin.empty() ? std::nullopt : cmd::use_shuangpin(engine.get(), shuangpin, options)) {
            return cmd::fail(*problem);
        }
        // A subcommand takes priority over the typing session, so --wubi and --shuangpin only
        // shape the session.
        if (chosen) {
            return chosen(engine.get());
        }
        if (wubi) {
            // A terminal gets the interactive session; any other standard input is read line by
            // line.
            return isatty(STDIN_FILENO) ? cmd::run_interactive(engine.get(), options, mirvek::frontend::Method::Wubi)
                                        : cmd::run_wubi_pipe(engine.get(), options, args.json);
        }
        return isatty(STDIN_FILENO) ? cmd::run_interactive(engine.get(), options) : cmd::run_pipe(engine.get(), args.json, options.shuangpin);
    } catch (const std::exception &e) {
        // Exceptions from any command or session, such as JSON parse errors, become a failure
        // message with status 1.
        return cmd::fail(e.what());
    }
}
