/*
 * Builds a Lexicon beside its main dictionary file and keeps the answers shared across lookups.
 * create opens the store, then loads the fuzzy rules, the language model and the successors from
 * files next to it. shared_answers compares the store's data stamp with the last one seen and
 * drops cached answers when it changed, bumping generation_; set_language_model also bumps it and
 * clears the cached model ids. reading_of, blacklist and variants_of fill answers_ on first use,
 * so each entry is computed once until it is dropped.
 */
#include "lexicon/lexicon.h"

#include <algorithm>
#include <filesystem>

#include "db/log.h"
#include "util/text_file.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

// fuzzy.txt lists rule names as mirvek_ime_set_fuzzy takes them, a '#'
// beginning a comment that runs to the end of its line.
std::string without_comments(std::string_view text) {
    std::string kept;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // On a last line without a newline, find gives npos; the min clamps it to the text's size
        // so the line runs to the end, and pos = end + 1 then exceeds the size and ends the loop.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        // Each line keeps its newline even when all of it was comment, so names on separate lines
        // stay separate.
        kept.append(line.substr(0, line.find('#'))).push_back('\n');
        pos = end + 1;
    }
    return kept;
}

} // namespace

Result<std::unique_ptr<Lexicon>> Lexicon::create(const std::string &main_path) {
    auto store = CikuDb::open(main_path);
    if (!store) {
        return store.failure();
    }
    std::unique_ptr<Lexicon> lexicon(new Lexicon(std::move(store.value())));
    lexicon->load_fuzzy_rules(main_path);
    lexicon->set_language_model(lm::open_beside(main_path));
    lexicon->successors_ = predict::SuccessorsBeside(main_path);
    return lexicon;
}

void Lexicon::load_fuzzy_rules(const std::string &main_path) {
    const std::filesystem::path fuzzy_path = std::filesystem::path(main_path).replace_filename("fuzzy.txt");
    const auto text = read_text_file(fuzzy_path);
    if (!text) {
        // With no readable fuzzy.txt, these three rule names are in effect.
        fuzzy_rules = {"z_zh", "c_ch", "s_sh"};
        return;
    }
    set_fuzzy_rules(without_comments(*text));
    // The rules in effect, so a misspelt name shows by its absence.
    std::string list = "[";
    for (std::size_t i = 0; i < fuzzy_rules.size(); ++i) {
        list += (i ? ", " : "") + utf8::quoted(fuzzy_rules[i]);
    }
    list += "]";
    log_line("fuzzy rules from " + utf8::quoted(fuzzy_path.string()) + ": " + list);
}

void Lexicon::set_language_model(std::optional<lm::Model> model) {
    language_model = std::move(model);
    answers_.model_ids.clear();
    ++generation_;
}

SharedAnswers &Lexicon::shared_answers() {
    // A change of main_version also drops the answers built from the dictionary, and any change of
    // the stamp drops the data answers.
    if (const CikuDb::DataStamp now = db.data_stamp(); !(now == answers_stamp_)) {
        if (now.main_version != answers_stamp_.main_version) {
            answers_.drop_dictionary_answers();
        }
        answers_stamp_ = now;
        answers_.drop_data_answers();
        ++generation_;
    }
    // The model-id map is emptied once it grows past its limit, which bounds its memory.
    if (answers_.model_ids.size() > SharedAnswers::kMaxModelIds) {
        answers_.model_ids.clear();
    }
    return answers_;
}

const LettersReading &Lexicon::reading_of(std::string_view letters) {
    std::string key(letters);
    if (const LettersReading *found = answers_.readings.find(key)) {
        return *found;
    }
    LettersReading reading{query_words(letters), {}, false};
    // The hit is taken from last_hit only when it was recorded for these same letters.
    reading.dictionary_hit = last_hit.input == letters && last_hit.hit;
    for (LearnedWord &taught : db.user_words_for(letters)) {
        if (!taught.value.empty() && !blacklist().count(taught.value)) {
            reading.taught.push_back(std::move(taught.value));
        }
    }
    return answers_.readings.add(std::move(key), std::move(reading));
}

const std::unordered_set<std::string> &Lexicon::blacklist() {
    if (!answers_.blacklist) {
        std::unordered_set<std::string> words;
        for (NameListEntry &entry : db.read_name_list(NameList::Blacklist)) {
            if (!entry.value.empty()) {
                words.insert(std::move(entry.value));
            }
        }
        answers_.blacklist = std::move(words);
    }
    return *answers_.blacklist;
}

const std::vector<std::string> &Lexicon::variants_of(const std::string &syllable) {
    if (const auto found = answers_.variants.find(syllable); found != answers_.variants.end()) {
        return found->second;
    }
    return answers_.variants.emplace(syllable, fuzzy_variants(syllable)).first->second;
}

void Lexicon::note_dictionary_hit(std::string_view letters, bool hit) {
    last_hit = {std::string(letters), answers_stamp_.main_version, hit};
}

} // namespace mirvek
