#pragma once
// The input method's per-user settings (the file Fcitx5 keeps, shared with
// the desktop): applied to the engine handle, printed and changed.
#include <mirvek_ime.h>

#include "commands.h"
#include "frontend/composer.h"

namespace mirvek::cli {

// Gives the handle the user's fuzzy rules and starting script mode; returns
// what the typing session takes from the settings.
frontend::Options apply_settings(mirvek_ime *e);

int config_show(mirvek_ime *e, const Args &a);
int config_set(mirvek_ime *e, const Args &a);

} // namespace mirvek::cli
