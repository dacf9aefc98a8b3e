#pragma once
// The user database as the engine finds it, looked at from outside: the
// engine reports a failed edit of the user's words as a bare 0, and the user
// needs to know which file is at fault and what to do about it.
#include <filesystem>
#include <optional>
#include <string>

namespace mirvek::cli {

// The user database of the dictionary at `dictionary`, by the engine's rule:
// in $MIRVEK_IME_DATA when set, else beside the dictionary when that
// directory is the user's own and writable, else in $XDG_DATA_HOME/mirvek or
// ~/.local/share/mirvek; nullopt when there is nowhere to keep it. The rule
// is the engine's (choose_user_dir in src/db/open.cpp): change both together.
std::optional<std::filesystem::path> user_database_path(const std::string &dictionary);

// Why the user database cannot take an edit, naming the file and what to do;
// nullopt when nothing is found wrong with it.
std::optional<std::string> user_database_problem(const std::string &dictionary);

} // namespace mirvek::cli
