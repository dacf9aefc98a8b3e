#include "compose/deeper_words.h"

namespace mirvek {
namespace {

// Deep enough for all but the rarest characters of an initial (the commonest
// initials have a few thousand), and for the words of a few initials past
// the first page or two.
constexpr std::int64_t kCharacters = 300;
constexpr std::int64_t kWords = 100;

} // namespace

const Candidates &DeeperWords::of(const CikuDb &db, std::string_view part) {
    Part &slot = parts_[part.size() - 1];
    if (slot.letters != part) {
        slot.letters = part;
        slot.words = or_empty(part.size() == 1 ? db.query_pinyin_jp(part, kCharacters)
                                               : db.query_phrase_by_jp(part, kWords));
    }
    return slot.words;
}

} // namespace mirvek
