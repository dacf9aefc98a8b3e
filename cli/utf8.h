#pragma once
// Just enough UTF-8 for drawing on a terminal.
#include <cstddef>
#include <string>
#include <string_view>

namespace mirvek::cli {

// Byte length of the sequence a lead byte starts; 1 for a stray byte.
std::size_t sequence_length(unsigned char lead);

// Columns a text takes on a terminal: East Asian wide characters take two.
std::size_t display_width(std::string_view text);

// The longest head of text that fits in `columns`.
std::string fit_head(std::string_view text, std::size_t columns);

// The longest tail of text that fits in `columns`, led by "…" when cut.
std::string fit_tail(std::string_view text, std::size_t columns);

// Removes the last character (not byte) of text.
void pop_character(std::string &text);

} // namespace mirvek::cli
