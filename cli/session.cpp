/*
 * Runs the three ways of typing without a subcommand: a live terminal session and two line-by-line
 * pipes. The live session reads raw keys from standard input and hands each one to a Composer.
 * After each key it redraws two lines on standard error: the committed text above, and the
 * composition with its candidate page below. Once the terminal is restored, it prints the text on
 * standard output. The pipes build one Engine over the handle and answer each input line with one
 * output line, either the C API's JSON answer or typed text.
 */
#include "session.h"

#include <unistd.h>

#include <iostream>
#include <string>

#include "composer.h"
#include "engine.h"
#include "shuangpin.h"
#include "terminal.h"

namespace mirvek::cli {
namespace {

constexpr const char *kWubiHint = "mirvek: type Wubi 86 codes; z and pinyin show characters with their codes.\r\n";
constexpr const char *kHint =
    "mirvek: type pinyin. Space or 1-9 choose, - = or , . page, Return types the letters, Escape clears,\r\n"
    "Ctrl+T cycles simplified/traditional, Ctrl+Delete removes the page's first candidate for good,\r\n"
    "Ctrl+D ends and prints the text.\r\n";

// The committed text on one line, line breaks shown as arrows.
std::string text_line(const Composer &composer) {
    // Each line break becomes an arrow, so the top line stays one terminal row; Screen::draw
    // relies on that to move up exactly one row when it redraws.
    std::string line = "> ";
    for (const char c : composer.text()) {
        line += c == '\n' ? std::string("↵") : std::string(1, c);
    }
    return line;
}

// The composition (or, right after Ctrl+T, the new script mode) and the page
// of candidates: "nihao  1.你好 2.拟好 ...  (1/3)", or with picked words and
// syllables "我想hui'jia  1.回家 ...".
std::string panel_line(const frontend::Composer &composer) {
    // A notice, such as the new script mode after Ctrl+T, replaces the preedit for this draw.
    std::string line = composer.notice().empty() ? composer.preedit() : composer.notice();
    // With neither a composition nor a prediction there is no page to list, so only the preedit or
    // notice is shown.
    if (!composer.composing() && !composer.predicting()) {
        return line;
    }
    line += " ";
    const auto &candidates = composer.candidates();
    const std::size_t size = composer.pageSize();
    // Labels restart at 1 on every page; for example, with page 1 and size 5, candidates 5 to 9
    // are shown as 1 to 5, and the loop stops early on a short last page.
    const std::size_t first = composer.page() * size;
    for (std::size_t i = first; i < candidates.size() && i < first + size; ++i) {
        line += " " + std::to_string(i - first + 1) + "." + candidates[i].word;
        if (!candidates[i].comment.empty()) {
            line += "(" + candidates[i].comment + ")";
        }
    }
    // page() counts from zero, so the second of three pages reads "(2/3)".
    if (composer.pageCount() > 1) {
        line += "  (" + std::to_string(composer.page() + 1) + "/" + std::to_string(composer.pageCount()) + ")";
    }
    return line;
}

} // namespace

int run_interactive(mirvek_ime *handle, const frontend::Options &options, frontend::Method method) {
    const frontend::Engine engine(frontend::linkedApi(), handle);
    Composer composer(engine, options, method);
    {
        // RawMode lives in this block so that its destructor gives the terminal back before the
        // text is printed on standard output, and also on the early returns inside the block.
        RawMode raw(STDIN_FILENO);
        if (!raw.ok()) {
            std::cerr << "mirvek: cannot put the terminal in raw mode\n";
            return 1;
        }
        if (method == frontend::Method::Wubi) {
            write_all(STDERR_FILENO, kWubiHint);
        }
        write_all(STDERR_FILENO, kHint);
        Screen screen(STDERR_FILENO);
        screen.draw(text_line(composer), panel_line(composer.core()));
        while (!composer.ended()) {
            const auto key = read_key(STDIN_FILENO);
            // With signal keys off, Ctrl+C arrives as a key rather than SIGINT; the session drops
            // its text and exits with 130, the shell's status for an interrupt.
            if (key && key->session == Key::Session::Interrupt) {
                screen.erase();
                return 130;
            }
            // End of input is treated as Ctrl+D, so a closed standard input ends the session
            // instead of looping.
            composer.press(key.value_or(Key::end()));
            // No redraw after the last key, so the erase below removes the final panel.
            if (!composer.ended()) {
                screen.draw(text_line(composer), panel_line(composer.core()));
            }
        }
        screen.erase();
    }
    std::cout << composer.text() << std::endl;
    return 0;
}

int run_pipe(mirvek_ime *handle, bool json, bool shuangpin) {
    const frontend::Engine engine(frontend::linkedApi(), handle);
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto begin = line.find_first_not_of(" \t\r");
        // Spaces, tabs and carriage returns are trimmed from both ends, so "  nihao\r" becomes
        // "nihao" and a blank line becomes empty.
        line = begin == std::string::npos ? std::string() : line.substr(begin, line.find_last_not_of(" \t\r") - begin + 1);
        if (shuangpin) {
            // Keys are turned into pinyin first, so both the JSON answer and the best reading
            // concern the pinyin.
            line = shuangpin_pinyin(handle, line);
        }
        if (json) {
            // "null" is printed when take yields nothing, which keeps one output line per input
            // line.
            std::cout << take(mirvek_ime_query(handle, line.c_str())).value_or("null") << std::endl;
            continue;
        }
        std::cout << frontend::bestReading(engine, line) << std::endl;
    }
    return 0;
}

int run_wubi_pipe(mirvek_ime *handle, const frontend::Options &options, bool json) {
    const frontend::Engine engine(frontend::linkedApi(), handle);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (json) {
            std::cout << take(mirvek_ime_wubi_candidates(handle, line.c_str())).value_or("null") << std::endl;
            continue;
        }
        // A fresh composer for each line means nothing carries over between lines, and with
        // learning off, piped text does not change the user's words.
        Composer composer(engine, options, frontend::Method::Wubi);
        composer.setLearning(false);
        for (const char c : line) {
            composer.press(c == ' ' ? Key::of(Key::Kind::Space) : Key::typed(std::string(1, c)));
        }
        // The end key finishes the composition, and whatever remains is committed before the text
        // is printed.
        composer.press(Key::end());
        std::cout << composer.text() << std::endl;
    }
    return 0;
}

} // namespace mirvek::cli
