#pragma once
// Prediction after a commit: the words likely to come next after the words
// committed last, from the model's pairs (the successors file), the words
// likely after anything, the words that followed the last one in the user's
// own sentences, and the longer dictionary words that go on from the last
// committed word (offered as their rest: 主义 after 共产), ranked by the
// model in the committed context with the user's sentences mixed in as the
// sentence decoder mixes them.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "history/sentence_history.h"
#include "lm/model.h"
#include "predict/successors.h"

namespace mirvek {
class Lexicon;
}

namespace mirvek::predict {

// The user's sentences as a source of predictions: what followed `last`,
// the last committed word as the history split it.
struct UserSentences {
    const SentenceHistory &history;
    std::string_view last;
};

// The best `count` texts after `context` (the words committed last, the
// nearest last), best first, without blacklisted texts and without a text
// twice; empty without context.
std::vector<std::string> next_words(const lm::Model &model, const Successors &successors,
                                    std::span<const std::string> context, const UserSentences &sentences,
                                    const std::unordered_set<std::string> &blacklist, std::size_t count);

// next_words after the end of `text` (tail_words), with the lexicon's
// model, lists, sentence history and blacklist as the databases hold them
// now; none without a model or its lists. `last_committed` is the last word
// as the history learned it; empty: the last of the tail words.
std::vector<std::string> after_text(Lexicon &lexicon, std::string_view text, std::size_t count,
                                    std::string_view last_committed = {});

// The last words of `text` as the model knows them, the nearest last: at
// most two, each the longest model word ending where the next begins. A
// text that ends in no model word gives its last character alone.
std::vector<std::string> tail_words(const lm::Model &model, std::string_view text);
// Appends `text` to `tail`, the end of what was written, keeping no more of
// it than tail_words reads.
void extend_tail(std::string &tail, std::string_view text);

} // namespace mirvek::predict
