/*
 * Reads composition letters as Wubi codes through the engine. The `Engine` wrappers pass a call on
 * only when the handle and the entry point exist; otherwise they give an empty answer. In the
 * `wubi` functions a leading `kPinyinKey` marks a pinyin lookup and the same key later marks a
 * wildcard. This split decides which engine query `candidates` sends, how it trims each comment,
 * and how `learn` records a pick.
 */
#include "frontend/wubi_input.h"

#include <algorithm>
#include <unordered_set>

#include "frontend/answers.h"

namespace mirvek::frontend {

std::string Engine::wubiCandidates(const std::string &code) const {
    return handle_ && api_.wubiCandidates ? take(api_.wubiCandidates(handle_, code.c_str())) : std::string();
}

std::string Engine::wubiPinyin(const std::string &pinyin) const {
    return handle_ && api_.wubiPinyin ? take(api_.wubiPinyin(handle_, pinyin.c_str())) : std::string();
}

void Engine::wubiLearn(const std::string &code, const std::string &word) const {
    if (handle_ && api_.wubiLearn) {
        api_.wubiLearn(handle_, code.c_str(), word.c_str());
    }
}

namespace wubi {

// A lone "z" counts as a lookup with no pinyin yet.
bool isPinyinLookup(const std::string &letters) { return !letters.empty() && letters.front() == kPinyinKey; }

namespace {

bool hasWildcard(const std::string &letters) {
    // Only a z after the first letter is a wildcard, because a leading one is already the lookup
    // key.
    return !isPinyinLookup(letters) && letters.find(kPinyinKey) != std::string::npos;
}

} // namespace

bool isFullCode(const std::string &letters) {
    return !isPinyinLookup(letters) && letters.size() >= kCodeKeys && !hasWildcard(letters);
}

bool beginsNextCode(const std::string &letters) {
    // Unlike isFullCode, this also holds for four keys that contain a wildcard.
    return !isPinyinLookup(letters) && letters.size() >= kCodeKeys;
}

std::vector<Choice> candidates(const Engine &engine, const std::string &letters, std::size_t max) {
    const bool byPinyin = isPinyinLookup(letters);
    const bool wholeCode = byPinyin || hasWildcard(letters);
    // A bare "z" sends no query and yields no choices.
    const std::string answer =
        byPinyin ? (letters.size() > 1 ? engine.wubiPinyin(letters.substr(1)) : std::string())
                 : engine.wubiCandidates(letters);
    std::vector<Choice> choices;
    std::unordered_set<std::string> seen;
    for (auto &found : readCodedWords(answer)) {
        if (choices.size() == max) {
            break;
        }
        // The first occurrence of a word wins; the max check comes earlier, so skipped duplicates
        // never count toward it.
        if (!seen.insert(found.word).second) {
            continue;
        }
        // For letters "wq" and code "wqiy" the comment is "iy"; the min keeps substr in range when
        // a code is no longer than the letters.
        std::string comment = wholeCode ? std::move(found.code)
                                        : found.code.substr(std::min(found.code.size(), letters.size()));
        // Each choice consumes all the typed letters.
        choices.push_back({std::move(found.word), letters.size(), false, false, std::move(comment)});
    }
    return choices;
}

void learn(const Engine &engine, const std::string &letters, const std::string &word) {
    if (isPinyinLookup(letters)) {
        engine.learn(letters.substr(1), word);
    } else if (!hasWildcard(letters)) {
        engine.wubiLearn(letters, word);
    } else {
        // The lookup is run again, and the word is learned under the first code that produced it;
        // if no code matches, nothing is learned.
        for (const auto &found : readCodedWords(engine.wubiCandidates(letters))) {
            if (found.word == word) {
                engine.wubiLearn(found.code, word);
                break;
            }
        }
    }
}

} // namespace wubi

} // namespace mirvek::frontend
