#include "compose/deeper_words.h"

namespace mirvek {
namespace {

// Deep enough for all but the rarest characters of an initial (the commonest
// initials have a few thousand), and for the words of a few initials past
// the first page or two.
constexpr std::int64_t kCharacters = 300;
constexpr std::int64_t kWords = 100;

} // namespace

const Candidates &deeper_words(Lexicon &lexicon, SharedAnswers &answers, std::string_view part) {
    std::string key(part);
    if (const Candidates *found = answers.deeper_words.find(key)) {
        return *found;
    }
    const CikuDb &db = lexicon.store();
    return answers.deeper_words.add(std::move(key), or_empty(part.size() == 1 ? db.query_pinyin_jp(part, kCharacters)
                                                                             : db.query_phrase_by_jp(part, kWords)));
}

} // namespace mirvek
