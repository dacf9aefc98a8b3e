// What the candidate list offers besides the engine's readings: emoji after
// the words that name them, the user's custom phrases at their places, and
// one character of a word (以词定字).
#ifndef MIRVEK_FRONTEND_EXTRAS_H
#define MIRVEK_FRONTEND_EXTRAS_H

#include <cstddef>
#include <string>
#include <vector>

#include "frontend/composer.h"
#include "frontend/engine.h"

namespace mirvek::frontend {

// Puts each word's symbols right after it, for the words among the first
// `reach` candidates that stand for all `length` bytes of the letters: never
// first, never inside a reading. A symbol is listed once. Words further down
// are not asked about: a keystroke may list fifty, and each is a call.
void addEmoji(const Engine &engine, std::vector<Choice> &candidates, std::size_t length, std::size_t reach);

// Puts the custom phrases of exactly `letters` at their places, those past
// the end at the end.
void addCustomPhrases(const Engine &engine, std::vector<Choice> &candidates, const std::string &letters);

// The first or the last character of a word; "" for "".
std::string firstCharacter(const std::string &word);
std::string lastCharacter(const std::string &word);

} // namespace mirvek::frontend

#endif
