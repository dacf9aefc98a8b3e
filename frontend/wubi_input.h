// The letters of a composition read as Wubi 86: a code of up to four keys,
// or, after z, a pinyin reading whose characters show their codes.
#ifndef MIRVEK_FRONTEND_WUBI_INPUT_H
#define MIRVEK_FRONTEND_WUBI_INPUT_H

#include <cstddef>
#include <string>
#include <vector>

#include "frontend/composer.h"
#include "frontend/engine.h"

namespace mirvek::frontend::wubi {

inline constexpr std::size_t kCodeKeys = 4;
// No code holds z: it starts a lookup by pinyin.
inline constexpr char kPinyinKey = 'z';

// Whether the letters are a pinyin lookup: z and what follows it.
bool isPinyinLookup(const std::string &letters);
// Whether the letters are a code of all its keys.
bool isFullCode(const std::string &letters);
// Whether `letter` typed after `letters` cannot extend them and begins the
// next code: after a full code, or z after code keys.
bool beginsNextCode(const std::string &letters, char letter);
// The candidates for the letters, at most `max`, each with its comment: the
// keys still to type for a longer code, or after z the character's code.
std::vector<Choice> candidates(const Engine &engine, const std::string &letters, std::size_t max);
// Teaches the pick: a code's under the code, a pinyin lookup's as pinyin.
void learn(const Engine &engine, const std::string &letters, const std::string &word);

} // namespace mirvek::frontend::wubi

#endif
