#pragma once
// mirvek phrase: the user's custom phrase file, which the typing session and
// the Fcitx5 addon offer from (see mirvek_ime_custom_phrase_path).
#include <mirvek_ime.h>

#include "commands.h"

namespace mirvek::cli {

// Every phrase with its line; damaged lines are named on standard error.
int phrase_list(mirvek_ime *e, const Args &a);
int phrase_add(mirvek_ime *e, const Args &a);
int phrase_remove(mirvek_ime *e, const Args &a);

} // namespace mirvek::cli
