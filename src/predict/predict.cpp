#include "predict/predict.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "history/history_bonus.h"
#include "lexicon/lexicon.h"

namespace mirvek::predict {

namespace {

struct Prediction {
    std::string_view text;
    std::string_view word;  // the model's word it stands for: text, or the longer word text ends
    float score;            // log10 p(text | context)
};

lm::WordId id_of(const lm::Model &model, std::string_view word) {
    return model.find(word).value_or(lm::kNoWord);
}

} // namespace

std::vector<std::string> next_words(const lm::Model &model, const Successors &successors,
                                    std::span<const std::string> context, const UserSentences &sentences,
                                    const std::unordered_set<std::string> &blacklist, std::size_t count) {
    if (context.empty() || count == 0) {
        return {};
    }
    const lm::WordId last = id_of(model, context.back());
    const lm::WordId before_last = context.size() > 1 ? id_of(model, context[context.size() - 2]) : lm::kNoWord;
    const lm::State state{last, last == lm::kNoWord ? lm::kNoWord : before_last};

    // A word the user said after the last one gains as it would in a
    // reading; one the model lacks scores as its unknown word would.
    const auto mixed = [&](std::string_view word, lm::WordId id) -> float {
        const float score = model.score(state, id == lm::kNoWord ? model.unknown() : id);
        const double history = sentences.history.probability(sentences.last, word);
        return history > 0 ? static_cast<float>(mix_history(score, history)) : score;
    };
    std::vector<Prediction> found;
    for (const auto &row : {successors.followers(last), successors.common()}) {
        for (const lm::WordId id : row) {
            found.push_back({model.word(id), model.word(id), mixed(model.word(id), id)});
        }
    }
    if (!sentences.last.empty()) {
        for (const std::string_view word : sentences.history.followers(sentences.last, count)) {
            found.push_back({word, word, mixed(word, id_of(model, word))});
        }
    }
    // The rest of a longer word is as likely as the longer word is, given
    // that its beginning was written, but ranks as if ten times less likely:
    // whoever wanted the longer word mostly typed it whole, and a rest in
    // the first places pushes out the words that do come next.
    constexpr float kRestPenalty = 1.0f;
    const lm::State before{before_last, lm::kNoWord};
    const float begun = model.score(before, last);
    const std::size_t begun_bytes = model.word(last).size();
    for (const lm::WordId id : successors.extensions(last)) {
        found.push_back({model.word(id).substr(begun_bytes), model.word(id), std::min(0.0f, model.score(before, id) - begun) - kRestPenalty});
    }

    std::ranges::sort(found, [](const Prediction &a, const Prediction &b) {
        return a.score > b.score || (a.score == b.score && a.text < b.text);
    });
    std::vector<std::string> words;
    for (const Prediction &p : found) {
        if (words.size() == count) {
            break;
        }
        if (!p.text.empty() && !blacklist.contains(std::string(p.text)) && !blacklist.contains(std::string(p.word)) &&
            std::ranges::find(words, p.text) == words.end()) {
            words.emplace_back(p.text);
        }
    }
    return words;
}

std::vector<std::string> after_text(Lexicon &lexicon, std::string_view text, std::size_t count,
                                    std::string_view last_committed) {
    const lm::Model *model = lexicon.model();
    const Successors *successors = lexicon.successors();
    if (model == nullptr || successors == nullptr) {
        return {};
    }
    lexicon.shared_answers(); // the blacklist as the databases hold it now
    const std::vector<std::string> context = tail_words(*model, text);
    if (last_committed.empty() && !context.empty()) {
        last_committed = context.back();
    }
    return next_words(*model, *successors, context, {lexicon.history(), last_committed}, lexicon.blacklist(), count);
}

// Longer words than this are rare enough that a prediction loses nothing.
constexpr std::size_t kLongestWord = 8;

std::vector<std::string> tail_words(const lm::Model &model, std::string_view text) {
    std::vector<std::string> words;
    std::size_t end = text.size();
    while (end > 0 && words.size() < 2) {
        // Character starts before `end`, nearest first.
        std::vector<std::size_t> starts;
        for (std::size_t at = end; at > 0 && starts.size() < kLongestWord;) {
            do {
                --at;
            } while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
            starts.push_back(at);
        }
        std::size_t begin = starts.front();
        for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
            if (model.find(text.substr(*start, end - *start))) {
                begin = *start;
                break;
            }
        }
        if (words.empty() || model.find(text.substr(begin, end - begin))) {
            words.emplace(words.begin(), text.substr(begin, end - begin));
        } else {
            break;
        }
        end = begin;
    }
    return words;
}

void extend_tail(std::string &tail, std::string_view text) {
    tail += text;
    std::size_t begin = tail.size();
    for (std::size_t chars = 0; begin > 0 && chars < 2 * kLongestWord; ++chars) {
        do {
            --begin;
        } while (begin > 0 && (static_cast<unsigned char>(tail[begin]) & 0xC0) == 0x80);
    }
    tail.erase(0, begin);
}

} // namespace mirvek::predict
