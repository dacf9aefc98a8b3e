#pragma once
// The library's only diagnostics: one line per event on standard error.
#include <cstdio>
#include <string>
#include <string_view>

namespace mirvek {

inline void log_line(std::string_view text) {
    std::string line = "[mirvek_ime] ";
    line.append(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace mirvek
