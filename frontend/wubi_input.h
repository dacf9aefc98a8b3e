// The letters of a composition read as Wubi 86: a code of up to four keys,
// where z stands for a key the user does not know, or, after a leading z, a
// pinyin reading whose characters show their codes.
#ifndef MIRVEK_FRONTEND_WUBI_INPUT_H
#define MIRVEK_FRONTEND_WUBI_INPUT_H

#include <cstddef>
#include <string>
#include <vector>

#include "frontend/composer.h"
#include "frontend/engine.h"

namespace mirvek::frontend::wubi {

inline constexpr std::size_t kCodeKeys = 4;
// No code holds z: first it starts a lookup by pinyin, later it is a
// wildcard, any one key.
inline constexpr char kPinyinKey = 'z';

// Whether the letters are a pinyin lookup: z and what follows it.
bool isPinyinLookup(const std::string &letters);
// Whether the letters are a code of all its keys, every one known: one whose
// single candidate may commit itself.
bool isFullCode(const std::string &letters);
// Whether a letter typed after `letters` cannot extend them and begins the
// next code: after a code of four keys.
bool beginsNextCode(const std::string &letters);
// The candidates for the letters, at most `max`, each with its comment: the
// keys still to type for a longer code, or the whole code where the user
// typed a wildcard or looked up pinyin, which is what the user came to learn.
std::vector<Choice> candidates(const Engine &engine, const std::string &letters, std::size_t max);
// Teaches the pick: a code's under the code (a wildcard's under the code
// the word was found with), a pinyin lookup's as pinyin.
void learn(const Engine &engine, const std::string &letters, const std::string &word);

} // namespace mirvek::frontend::wubi

#endif
