#pragma once
// The composition of one input field: the letters typed since the last
// commit read keystroke by keystroke into candidates (the sentence reading,
// the words that read all of them, the words that read a leading part), the
// words picked for a leading part so far, and the words committed last,
// which the next reading follows.
//
// Cost per keystroke: the input is split into syllables again (linear in its
// length), the lattice is decoded again only from the first position whose
// letters or syllable boundaries changed (each position looks at most
// kMaxSpan letters back), and only spans and leading parts no composition of
// the lexicon met before are looked up. Appending or removing a letter
// therefore costs about the same at any length; an edit in the middle costs
// the positions after it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/candidate_list.h"
#include "compose/plan.h"
#include "compose/plan_words.h"
#include "lattice/decoder.h"
#include "lexicon/lexicon.h"

namespace mirvek {

// Settings every composition of one engine handle follows.
struct ComposeSettings {
    static constexpr std::size_t kMaxSentenceReadings = 3;
    // How many readings of the whole input are offered as sentences.
    std::size_t sentence_readings = 1;
};

class Composition {
public:
    // The decoder keeps the beams of every position of an input this long.
    static constexpr std::size_t kMaxLetters = 1024;
    // Committed words a reading follows: as many as the model looks back.
    static constexpr std::size_t kContextWords = 2;

    // Both must outlive the composition.
    Composition(Lexicon &lexicon, const ComposeSettings &settings);

    // Candidates for the letters typed after the picks, best first.
    std::vector<ComposeCandidate> compose(std::string_view input);

    // The user chose `word` for the leading letters `key`: what follows is
    // read after it.
    void pick(std::string_view key, std::string_view word);
    // Takes back the last pick; nothing without one.
    void unpick();
    // The picks and `word` for the letters `key` typed after them were
    // committed; no word means the letters themselves were. With `learn`,
    // each picked part of two characters or more is taught under its
    // letters, the whole text under all of them, and the words committed join
    // the user's sentence history. The next input is read after them.
    void commit(std::string_view key, std::optional<std::string_view> word, bool learn);
    // Forgets the picks and the committed words: the field changed under us.
    void reset();
    // The words most likely to follow the committed ones, best first: what
    // the user may pick next without typing (predict/predict.h).
    std::vector<std::string> predict(std::size_t count);
    // `text`, a predicted word, was committed after the committed words;
    // with `learn`, it joins the sentence history after the last of them.
    void follow(std::string_view text, bool learn);

private:
    struct Pick {
        std::string key;
        std::string word;
        std::vector<std::string> words; // as the model reads them
    };

    std::vector<std::string> words_of(std::string_view key, const std::string &text) const;
    void drop_lattice();
    // Takes in a change of the committed words or the picks.
    void follow_anew();
    std::vector<Decoded> decode(const ComposePlan &plan, PlanWords &source, SharedAnswers &answers);
    void teach(std::string_view key, std::string_view word);
    std::vector<ComposeCandidate> as_query(std::string_view text, std::size_t len, const Candidates &more = {}) const;

    Lexicon &lexicon_;
    const ComposeSettings &settings_;
    std::uint64_t generation_ = 0; // of the lexicon's answers the lattice was decoded under
    ComposePlan plan_;             // the plan of the last decoded input
    Decoder decoder_;
    std::vector<std::string> context_; // the last words committed
    std::vector<Pick> picks_;
    // What readings follow: the last kContextWords of the committed and
    // picked words, found once per change, not once per keystroke.
    std::vector<std::string> follows_;
    // The end of the text committed since the words to follow were last
    // dropped, which predictions follow across commits.
    std::string written_;
};

} // namespace mirvek
