#pragma once
// The two ways of typing without a subcommand: a live session on a terminal,
// and one line of pinyin in, one line of text out in a pipe.
#include <mirvek_ime.h>

#include "frontend/composer.h"

namespace mirvek::cli {

// Reads keys from standard input (a terminal), draws on standard error and
// prints the typed text on standard output at the end. Returns the exit status.
int run_interactive(mirvek_ime *handle, const frontend::Options &options,
                    frontend::Method method = frontend::Method::Pinyin);

// For each line of standard input, prints its best reading as a whole (the
// line itself when there is none) or, with json, the engine's query answer.
// With shuangpin the lines are keys, read as the pinyin they stand for.
int run_pipe(mirvek_ime *handle, bool json, bool shuangpin);

// For each line of standard input, types its characters as keys (Wubi codes,
// Space, digits, punctuation) and ends the composition; prints what was
// committed, or, with json, the candidates of each code as typed.
int run_wubi_pipe(mirvek_ime *handle, const frontend::Options &options, bool json);

} // namespace mirvek::cli
