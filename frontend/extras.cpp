/*
 * Builds the candidate-list extras on top of the Engine calls implemented here. addEmoji and
 * addCustomPhrases splice extra Choices into an existing list in place, using Engine::emoji and
 * Engine::customPhrases, which answer empty for a missing export, no handle or an unreadable
 * answer. The character helpers cut UTF-8 by skipping continuation bytes. pinyinOf reuses
 * spellSyllables to turn a dictionary reading into spaced syllables.
 */
#include "frontend/extras.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "frontend/answers.h"

namespace mirvek::frontend {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so the mask keeps the top two bits: 0xA7 & 0xC0
// gives 0x80.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

void addEmoji(const Engine &engine, std::vector<Choice> &candidates, std::size_t length, std::size_t reach) {
    std::unordered_set<std::string> listed;
    std::size_t inserted = 0;
    // The limit grows by `inserted` so that the window still covers the first `reach` original
    // candidates after symbols push them down. For example, with reach 2, three symbols after
    // candidate 0 move candidate 1 to index 4, and the limit becomes 5.
    for (std::size_t i = 0; i < candidates.size() && i < reach + inserted; ++i) {
        const Choice &word = candidates[i];
        if (word.asTyped || word.extra || word.length != length) {
            continue;
        }
        std::vector<Choice> symbols;
        for (auto &symbol : engine.emoji(word.word)) {
            // `listed` spans the whole call, so a symbol named by two words follows only the first
            // of them.
            if (listed.insert(symbol).second) {
                symbols.push_back({std::move(symbol), length, false, true});
            }
        }
        candidates.insert(candidates.begin() + static_cast<std::ptrdiff_t>(i) + 1, symbols.begin(), symbols.end());
        // Stepping past the inserted symbols keeps them from being asked about as words.
        i += symbols.size();
        inserted += symbols.size();
    }
}

void addCustomPhrases(const Engine &engine, std::vector<Choice> &candidates, const std::string &letters) {
    // In place order, so that each lands where it asked to be.
    for (auto &phrase : engine.customPhrases(letters)) {
        // Order 1 goes to index 0. customPhrases keeps only orders above 0, so the subtraction
        // cannot wrap. With 3 candidates, orders 1 then 9 go to index 0, then to min(8, 4) = 4,
        // the end.
        const auto at = std::min(phrase.order - 1, candidates.size());
        candidates.insert(candidates.begin() + static_cast<std::ptrdiff_t>(at),
                          {std::move(phrase.text), letters.size(), false, true});
    }
}

// The end starts after the lead byte and extends over its continuation bytes: a three-byte
// character gives end 3.
std::string firstCharacter(const std::string &word) {
    std::size_t end = word.empty() ? 0 : 1;
    while (end < word.size() && isContinuationByte(word[end])) {
        ++end;
    }
    return word.substr(0, end);
}

// Walks back from the end until it passes a non-continuation byte. For "ab" followed by a
// three-byte character, start stops at 2. For "", start stays 0 and the result is "".
std::string lastCharacter(const std::string &word) {
    std::size_t start = word.size();
    while (start > 0 && isContinuationByte(word[--start])) {
    }
    return word.substr(start);
}

// The engine's calls for the extras.

std::vector<std::string> Engine::emoji(const std::string &word) const {
    if (!handle_ || !api_.emoji) {
        return {};
    }
    char *answer = api_.emoji(handle_, word.c_str());
    // Most words name none: that answer needs no copy and no reading.
    if (answer == nullptr || std::strcmp(answer, "[]") == 0) {
        api_.freeString(answer);
        return {};
    }
    return readNames(take(answer)).value_or(std::vector<std::string>{});
}

// Turning the phrases off, or lacking the path export, passes an empty path.
void Engine::useCustomPhrases(bool on) const {
    if (!handle_ || !api_.setCustomPhrases) {
        return;
    }
    const std::string path = on && api_.customPhrasePath ? take(api_.customPhrasePath()) : std::string();
    api_.setCustomPhrases(handle_, path.c_str());
}

std::vector<Engine::CustomPhrase> Engine::customPhrases(const std::string &key) const {
    std::vector<CustomPhrase> phrases;
    if (!handle_ || !api_.customPhrases) {
        return phrases;
    }
    const std::string answer = take(api_.customPhrases(handle_, key.c_str()));
    if (answer.empty() || answer == "[]") {
        return phrases;
    }
    // With exceptions off, malformed JSON parses to a discarded value, which is not an array, so
    // the list comes back empty.
    const auto array = nlohmann::json::parse(answer, nullptr, false);
    if (!array.is_array()) {
        return phrases;
    }
    // An entry is kept only if it is an object with a positive unsigned "order" and a non-empty
    // string "word". Any other entry is dropped without affecting the rest.
    for (const auto &entry : array) {
        const auto order = entry.is_object() ? entry.find("order") : entry.end();
        const auto word = entry.is_object() ? entry.find("word") : entry.end();
        if (order != entry.end() && order->is_number_unsigned() && order->get<std::size_t>() > 0 &&
            word != entry.end() && word->is_string() && !word->get_ref<const std::string &>().empty()) {
            phrases.push_back({order->get<std::size_t>(), word->get<std::string>()});
        }
    }
    return phrases;
}

// The reading is respelled only when spellSyllables accepts it, with each apostrophe replaced by a
// blank: "xiao'lian" becomes "xiao lian". Otherwise the raw reading, or "", comes back unchanged.
std::string Engine::pinyinOf(const std::string &word) const {
    if (!handle_ || !api_.pinyinFor) {
        return {};
    }
    const std::string reading = take(api_.pinyinFor(handle_, word.c_str()));
    const auto spelling = spellSyllables(reading);
    if (reading.empty() || !spelling) {
        return reading;
    }
    std::string spaced = spelling->text;
    std::replace(spaced.begin(), spaced.end(), '\'', ' ');
    return spaced;
}

} // namespace mirvek::frontend
