// The language model path end to end: an ARPA text written here, turned into
// KenLM binaries of every trie layout by libime's builder, read back, written
// in the engine's format and scored; then damaged files and dropped words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../engine/fixture.h"
#include "lexicon/lexicon.h"
#include "kenlm_trie.h"
#include "lm/build.h"
#include "lm/format.h"
#include "lm/model.h"

namespace mirvek::test {
namespace {

// log10 probabilities and back-off weights chosen so that every path of the
// back-off arithmetic gives a distinct sum.
constexpr const char *kArpa = R"(
\data\
ngram 1=10
ngram 2=7
ngram 3=3

\1-grams:
-1.0	<unk>	0
-99	<s>	-0.5
-1.2	</s>	0
-1.5	我	-0.3
-2.0	想	-0.4
-2.5	回家	-0.2
-2.2	他们	-0.25
-2.8	它们	-0.35
-3.0	制定	-0.15
-2.6	计划	0

\2-grams:
-0.8	<s> 我	-0.1
-0.9	我 想	-0.2
-1.1	想 回家	0
-1.3	他们 制定	-0.05
-1.9	它们 制定
-0.7	制定 计划	0
-1.6	<s> 他们	-0.12

\3-grams:
-0.3	<s> 我 想
-0.4	我 想 回家
-0.5	<s> 他们 制定

\end\
)";

std::string read_file(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path &path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The ARPA's n-grams as text, for comparing with what was read.
std::map<std::string, std::pair<float, float>> arpa_entries() {
    std::map<std::string, std::pair<float, float>> entries;
    std::istringstream in(kArpa);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '\\' || line.rfind("ngram", 0) == 0) {
            continue;
        }
        std::istringstream fields(line);
        std::string prob, words, backoff;
        std::getline(fields, prob, '\t');
        std::getline(fields, words, '\t');
        std::getline(fields, backoff, '\t');
        entries[words] = {std::stof(prob), backoff.empty() ? 0.0f : std::stof(backoff)};
    }
    return entries;
}

std::map<std::string, std::pair<float, float>> read_entries(const lm::NGrams &m) {
    std::map<std::string, std::pair<float, float>> entries;
    for (std::size_t w = 0; w < m.words.size(); ++w) {
        entries[m.words[w]] = {m.unigrams[w].prob, m.unigrams[w].backoff};
    }
    for (const auto &b : m.bigrams) {
        entries[m.words[b.before] + " " + m.words[b.word]] = {b.prob, b.backoff};
    }
    for (const auto &t : m.trigrams) {
        entries[m.words[t.first] + " " + m.words[t.before] + " " + m.words[t.word]] = {t.prob, 0.0f};
    }
    return entries;
}

class LanguageModelTest : public ::testing::Test {
protected:
    // A KenLM binary of the test ARPA built with libime's builder and `options`.
    std::vector<unsigned char> kenlm_binary(const std::string &options) {
        const fs::path arpa = dir_ / "test.arpa", binary = dir_ / "test.klm";
        write_file(arpa, kArpa);
        const std::string command = std::string(MIRVEK_SLM_BUILD_BINARY) + " " + options + " trie " + arpa.string() +
                                    " " + binary.string() + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const std::string bytes = read_file(binary);
        return {bytes.begin(), bytes.end()};
    }

    lm::Model model() {
        auto ngrams = lm::kenlm::read_trie(kenlm_binary("-q 8 -b 8 -a 22"));
        EXPECT_TRUE(ngrams) << ngrams.error();
        auto image = lm::serialise(*ngrams);
        EXPECT_TRUE(image) << image.error();
        write_file(dir_ / "ciku.lm", *image);
        auto opened = lm::Model::open((dir_ / "ciku.lm").string());
        EXPECT_TRUE(opened) << opened.error();
        return std::move(opened.value());
    }

    TempDir dir_;
};

TEST_F(LanguageModelTest, EveryTrieLayoutReadsAsTheArpaSays) {
    const auto want = arpa_entries();
    for (const char *options : {"", "-q 8 -b 8", "-a 22", "-q 8 -b 8 -a 22", "-q 5 -b 3 -a 4"}) {
        SCOPED_TRACE(options);
        auto read = lm::kenlm::read_trie(kenlm_binary(options));
        ASSERT_TRUE(read) << read.error();
        const auto got = read_entries(*read);
        ASSERT_EQ(got.size(), want.size());
        // Few distinct values: even 3-bit back-offs keep them apart, except
        // that the coarsest layout rounds some, so compare loosely there.
        const float tolerance = std::strstr(options, "-b 3") ? 0.2f : 1e-6f;
        for (const auto &[words, weights] : want) {
            ASSERT_TRUE(got.count(words)) << words;
            EXPECT_NEAR(got.at(words).first, weights.first, words == "<s>" ? 0 : tolerance) << words;
            EXPECT_NEAR(got.at(words).second, weights.second, tolerance) << words;
        }
    }
}

TEST_F(LanguageModelTest, ScoresBackOffAsAnArpaModelDoes) {
    const lm::Model m = model();
    const auto id = [&](std::string_view w) { return m.find(w).value_or(lm::kNoWord); };
    const lm::WordId none = lm::kNoWord;
    struct Case {
        const char *first, *before, *word;
        float log10_prob;
    } cases[] = {
        {"<s>", "我", "想", -0.3f},          // trigram
        {"他们", "想", "回家", -1.1f},       // unseen context pair: its back-off is 0
        {"他们", "制定", "计划", -0.75f},    // bo(他们 制定) + p(计划 | 制定)
        {"他们", "制定", "我", -1.70f},      // bo(他们 制定) + bo(制定) + p(我)
        {"<s>", "我", "回家", -2.9f},        // bo(<s> 我) + bo(我) + p(回家)
        {nullptr, "想", "计划", -3.0f},      // bo(想) + p(计划)
        {nullptr, "<s>", "我", -0.8f},       // bigram
        {nullptr, nullptr, "计划", -2.6f},   // unigram
        {nullptr, "我", "不在词表", -1.3f},  // bo(我) + p(<unk>)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const lm::State state{c.before ? id(c.before) : none, c.first ? id(c.first) : none};
        const lm::WordId word = m.find(c.word).value_or(m.unknown());
        EXPECT_NEAR(m.score(state, word), c.log10_prob, 1e-5);
    }
    // A state keeps the word before only while the pair can still extend.
    lm::State next;
    m.score({id("我"), id("<s>")}, id("想"), next);
    EXPECT_EQ(next, (lm::State{id("想"), id("我")}));
    m.score({id("想"), id("我")}, id("我"), next);
    EXPECT_EQ(next, (lm::State{id("我"), none}));
    EXPECT_EQ(m.sentence_begin(), (lm::State{id("<s>"), none}));
    EXPECT_EQ(m.word(id("回家")), "回家");
    EXPECT_FALSE(m.find("回"));
    EXPECT_GT(m.resident_bytes(), 0u);
}

TEST_F(LanguageModelTest, WordsTheDictionaryLacksAreDroppedWithTheirNGrams) {
    auto read = lm::kenlm::read_trie(kenlm_binary(""));
    ASSERT_TRUE(read);
    const lm::NGrams kept = lm::restrict_words(*read, [](std::string_view w) { return w != "想" && w != "它们"; });
    EXPECT_EQ(kept.words.size(), read->words.size() - 2);
    EXPECT_EQ(kept.bigrams.size(), 4u);   // 我 想, 想 回家, 它们 制定 gone
    EXPECT_EQ(kept.trigrams.size(), 1u);  // only <s> 他们 制定 left
    auto image = lm::serialise(kept);
    ASSERT_TRUE(image) << image.error();
    auto m = lm::Model::from_bytes(*image);
    ASSERT_TRUE(m) << m.error();
    EXPECT_FALSE(m->find("想"));
    const auto id = [&](std::string_view w) { return m->find(w).value(); };
    EXPECT_NEAR(m->score({id("他们"), id("<s>")}, id("制定")), -0.5f, 1e-6);
    EXPECT_NEAR(m->score({id("我"), id("<s>")}, m->unknown()), -0.1f - 0.3f - 1.0f, 1e-5);

    // No word in common: the markers alone, still a usable model.
    auto markers = lm::serialise(lm::restrict_words(*read, [](std::string_view) { return false; }));
    ASSERT_TRUE(markers) << markers.error();
    auto bare = lm::Model::from_bytes(*markers);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->words(), 3u);
    EXPECT_NEAR(bare->score(bare->sentence_begin(), bare->unknown()), -0.5f - 1.0f, 1e-6);  // bo(<s>) + p(<unk>)
}

TEST_F(LanguageModelTest, DamagedOrForeignFilesAreRefusedWithAReason) {
    model();
    const std::string good = read_file(dir_ / "ciku.lm");
    const auto with_header = [&](auto change) {
        std::string bytes = good;
        lm::format::Header h;
        std::memcpy(&h, bytes.data(), sizeof h);
        change(h);
        h.checksum = lm::format::fnv1a(reinterpret_cast<const unsigned char *>(&h), offsetof(lm::format::Header, checksum));
        std::memcpy(bytes.data(), &h, sizeof h);
        return bytes;
    };
    std::string flipped = good;
    flipped[20] ^= 0x40;
    const std::vector<unsigned char> kenlm = kenlm_binary("");
    struct Case {
        const char *name;
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"empty", "", "empty"},
        {"foreign text", kArpa, "not a language model file"},
        {"KenLM binary", std::string(kenlm.begin(), kenlm.end()), "not a language model file"},
        {"magic only", good.substr(0, 8), "header is cut short"},
        {"truncated", good.substr(0, good.size() - 1), "truncated"},
        {"extended", good + '\0', "truncated or overwritten"},
        {"header bit flipped", flipped, "header is damaged"},
        {"newer version", with_header([](auto &h) { h.version = 2; }), "version 2"},
        {"wrong word count", with_header([](auto &h) { h.words += 1; }), "does not fit"},
        {"bigram count", with_header([](auto &h) { h.bigrams -= 1; }), "does not fit"},
        {"marker out of range", with_header([](auto &h) { h.unknown = h.words; }), "inconsistent"},
        {"section outside", with_header([](auto &h) { h.sections[lm::format::kTables].offset = h.file_bytes; }),
         "does not fit"},
        {"misaligned section", with_header([](auto &h) { h.sections[lm::format::kUnigrams].offset += 4; }),
         "does not fit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir_ / "bad.lm", c.bytes);
        auto opened = lm::Model::open((dir_ / "bad.lm").string());
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.error().find(c.reason), std::string::npos) << opened.error();
        EXPECT_FALSE(lm::Model::from_bytes(c.bytes));
    }
    EXPECT_FALSE(lm::Model::open((dir_ / "missing.lm").string()));
    EXPECT_FALSE(lm::Model::open(dir_.path().string()));
}

TEST_F(LanguageModelTest, DamageInsideTheSectionsStaysInsideTheMapping) {
    model();
    std::string bytes = read_file(dir_ / "ciku.lm");
    lm::format::Header h;
    std::memcpy(&h, bytes.data(), sizeof h);
    // Offsets and ranges that point anywhere: lookups must clamp them.
    for (const auto s : {lm::format::kStringOffsets, lm::format::kBigramBegin, lm::format::kBigramWords}) {
        std::memset(bytes.data() + h.sections[s].offset, 0xff, h.sections[s].bytes);
    }
    auto m = lm::Model::from_bytes(bytes);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->find("我"));
    for (lm::WordId w = 0; w < m->words() + 2; ++w) {
        lm::State next;
        (void)m->score({w % m->words(), w}, w, next);
        (void)m->word(w);
    }
}

TEST_F(LanguageModelTest, TheEngineOpensTheModelBesideItsDictionaryOrGoesOnWithout) {
    const fs::path dict = dir_ / "ciku.db";
    write_mini_dict(dict);
    ScopedEnv data_env("MIRVEK_IME_DATA", (dir_ / "user").string());
    model();  // writes ciku.lm beside ciku.db
    {
        auto engine = Lexicon::create(dict.string());
        ASSERT_TRUE(engine);
        ASSERT_TRUE((*engine)->model());
        EXPECT_TRUE((*engine)->model()->find("回家"));
    }
    write_file(dir_ / "ciku.lm", "damaged");
    auto engine = Lexicon::create(dict.string());
    ASSERT_TRUE(engine);
    EXPECT_FALSE((*engine)->model());
    EXPECT_FALSE((*engine)->query("nihao").empty());
}

} // namespace
} // namespace mirvek::test
