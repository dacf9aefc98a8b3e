#pragma once
// Abbreviation keys: the first letter of each syllable of a reading, as the
// main dictionary's jp columns store them (zhongguo -> zg).
#include <string>
#include <vector>

namespace mirvek {

// The first character of every non-empty syllable, with no separators; a
// two-letter initial (zh, ch, sh) gives only its first letter.
std::string to_jianpin(const std::vector<std::string> &syllables);

} // namespace mirvek
