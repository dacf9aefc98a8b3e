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

bool isPinyinLookup(const std::string &letters) { return !letters.empty() && letters.front() == kPinyinKey; }

bool isFullCode(const std::string &letters) { return !isPinyinLookup(letters) && letters.size() >= kCodeKeys; }

bool beginsNextCode(const std::string &letters, char letter) {
    return !letters.empty() && !isPinyinLookup(letters) && (letters.size() >= kCodeKeys || letter == kPinyinKey);
}

std::vector<Choice> candidates(const Engine &engine, const std::string &letters, std::size_t max) {
    const bool byPinyin = isPinyinLookup(letters);
    const std::string answer =
        byPinyin ? (letters.size() > 1 ? engine.wubiPinyin(letters.substr(1)) : std::string())
                 : engine.wubiCandidates(letters);
    std::vector<Choice> choices;
    std::unordered_set<std::string> seen;
    for (auto &found : readCodedWords(answer)) {
        if (choices.size() == max) {
            break;
        }
        if (!seen.insert(found.word).second) {
            continue;
        }
        // A longer code shows the keys still to type; a pinyin lookup shows
        // the whole code, which is what the user came to learn.
        std::string comment = byPinyin ? std::move(found.code)
                                       : found.code.substr(std::min(found.code.size(), letters.size()));
        choices.push_back({std::move(found.word), letters.size(), false, false, std::move(comment)});
    }
    return choices;
}

void learn(const Engine &engine, const std::string &letters, const std::string &word) {
    if (isPinyinLookup(letters)) {
        engine.learn(letters.substr(1), word);
    } else {
        engine.wubiLearn(letters, word);
    }
}

} // namespace wubi

} // namespace mirvek::frontend
