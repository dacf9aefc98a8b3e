#pragma once
// Small settings files beside the dictionary.
#include <filesystem>
#include <optional>
#include <string>

namespace mirvek {

// The whole file as valid UTF-8; nothing when it cannot be read or is no
// UTF-8. A read error (a directory in the file's place, say) makes the file
// unreadable rather than empty: an empty rules file would turn rules off.
std::optional<std::string> read_text_file(const std::filesystem::path &path);

} // namespace mirvek
