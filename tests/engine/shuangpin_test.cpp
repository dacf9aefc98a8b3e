/*
 * Unit tests of the shuangpin core. `builtin_scheme` supplies a layout, `encode` turns a syllable
 * into its key pair, and `decode` splits a key string into pieces: complete syllables, a trailing
 * lone key read as an initial, and the position where unreadable keys begin.
 * `unreachable_syllables` checks a scheme against the syllable inventory. Two text formats are
 * parsed: the "what = keys" scheme text through `parse_scheme`, and the sectioned sp.dat text
 * through `parse_spdat`. Both return a `Result` whose error names the line. `load_scheme_file`
 * reads a path, tells the two formats apart and puts the path in front of any error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shuangpin/shuangpin.h"
#include "syllable/syllables.h"

namespace mirvek {
namespace {

using List = std::vector<std::string>;

// An unknown id is flagged as a test failure, but a default scheme is still returned so the caller
// can go on. Its later checks then fail on their own.
ShuangpinScheme scheme(std::string_view id) {
    std::optional<ShuangpinScheme> found = builtin_scheme(id);
    EXPECT_TRUE(found) << id;
    return found.value_or(ShuangpinScheme{});
}

// What each built-in scheme cannot type, as docs/shuangpin.md lists it.
struct RoundTripCase {
    const char *id;
    // Syllables expected to have no key pair. Every list here is empty, so each built-in scheme
    // must type the whole inventory.
    List untypable;
};

TEST(Shuangpin, EverySyllableOfEverySchemeDecodesBackToItself) {
    const RoundTripCase cases[] = {
        {"ziranma", {}}, {"xiaohe", {}},  {"microsoft", {}}, {"sogou", {}},
        {"abc", {}},     {"jiajia", {}},  {"ziguang", {}},   {"gbt34947", {}},
    };
    // Ties this table to the built-in list, so a newly added scheme cannot go untested.
    ASSERT_EQ(std::size(cases), builtin_scheme_ids().size());
    const Syllables syllables;
    for (const RoundTripCase &c : cases) {
        const ShuangpinScheme s = scheme(c.id);
        EXPECT_EQ(unreachable_syllables(s), c.untypable) << c.id;
        // For each syllable, encode then decode must give exactly one piece with nothing left
        // unread. Only the first candidate is compared, since other syllables may share the same
        // keys.
        for (const std::string_view syllable : syllables.inventory()) {
            const std::optional<std::string> keys = encode(s, syllable);
            if (!keys) {
                continue; // listed in untypable, checked above
            }
            const ShuangpinDecoded decoded = decode(s, *keys);
            ASSERT_EQ(decoded.pieces.size(), 1u) << c.id << " " << syllable << " " << *keys;
            EXPECT_FALSE(decoded.unread_from) << c.id << " " << syllable;
            EXPECT_EQ(decoded.pieces[0].syllables.front(), syllable) << c.id << " " << *keys;
        }
    }
}

// id names a built-in scheme. The sp.dat test leaves it empty because it decodes a parsed scheme
// directly.
struct KnownPair {
    const char *id;
    const char *keys;
    const char *syllable;
};

// Each pair is checked both ways. decode must rank the syllable first, and encode must return
// exactly these keys. Zero-initial syllables differ by scheme: ziranma doubles or spells them (aa
// for a, an for an), while several others lead with o (oa, oj).
TEST(Shuangpin, KnownPairsOfThePublishedTables) {
    const KnownPair cases[] = {
        {"ziranma", "ui", "shi"},   {"ziranma", "vs", "zhong"},  {"ziranma", "aa", "a"},   {"ziranma", "an", "an"},
        {"ziranma", "ah", "ang"},   {"ziranma", "er", "er"},     {"ziranma", "ou", "ou"},  {"ziranma", "ee", "e"},
        {"ziranma", "oo", "o"},     {"ziranma", "lt", "lve"},    {"xiaohe", "ui", "shi"},  {"xiaohe", "aa", "a"},
        {"xiaohe", "an", "an"},     {"xiaohe", "er", "er"},      {"xiaohe", "ou", "ou"},   {"xiaohe", "ee", "e"},
        {"xiaohe", "eg", "eng"},    {"xiaohe", "xn", "xiao"},    {"xiaohe", "wu", "wu"},   {"microsoft", "ui", "shi"},
        {"microsoft", "oa", "a"},   {"microsoft", "oj", "an"},   {"microsoft", "or", "er"}, {"microsoft", "ob", "ou"},
        {"microsoft", "oe", "e"},   {"microsoft", "oo", "o"},    {"microsoft", "l;", "ling"}, {"microsoft", "ly", "lv"},
        {"microsoft", "lv", "lve"}, {"sogou", "lt", "lve"},      {"sogou", "ly", "lv"},    {"sogou", "oj", "an"},
        {"sogou", "or", "er"},      {"sogou", "ob", "ou"},       {"sogou", "oa", "a"},     {"sogou", "oe", "e"},
        {"abc", "as", "zhong"},     {"abc", "ef", "chen"},       {"abc", "vi", "shi"},     {"abc", "oj", "an"},
        {"abc", "or", "er"},        {"abc", "ob", "ou"},         {"abc", "oa", "a"},       {"abc", "oe", "e"},
        {"jiajia", "ii", "shi"},    {"jiajia", "af", "an"},      {"jiajia", "eq", "er"},   {"jiajia", "op", "ou"},
        {"jiajia", "aa", "a"},      {"jiajia", "ee", "e"},       {"jiajia", "lq", "ling"}, {"ziguang", "ii", "shi"},
        {"ziguang", "uh", "zhong"}, {"ziguang", "or", "an"},     {"ziguang", "oj", "er"},  {"ziguang", "oz", "ou"},
        {"ziguang", "oa", "a"},     {"ziguang", "oe", "e"},      {"gbt34947", "ui", "shi"}, {"gbt34947", "af", "an"},
        {"gbt34947", "al", "er"},   {"gbt34947", "ap", "ou"},    {"gbt34947", "aa", "a"},  {"gbt34947", "ae", "e"},
    };
    for (const KnownPair &c : cases) {
        const ShuangpinDecoded decoded = decode(scheme(c.id), c.keys);
        ASSERT_EQ(decoded.pieces.size(), 1u) << c.id << " " << c.keys;
        EXPECT_EQ(decoded.pieces[0].syllables.front(), c.syllable) << c.id << " " << c.keys;
        EXPECT_EQ(encode(scheme(c.id), c.syllable), c.keys) << c.id;
    }
}

// In "uiv", ui reads as shi and the lone v becomes an incomplete piece. Its begin is 2, the index
// of v, and its only initial is zh.
TEST(Shuangpin, OddLastKeyIsTheInitialItStarts) {
    const ShuangpinScheme ziranma = scheme("ziranma");
    const ShuangpinDecoded decoded = decode(ziranma, "uiv");
    ASSERT_EQ(decoded.pieces.size(), 2u);
    EXPECT_EQ(decoded.pieces[0].syllables, List{"shi"});
    EXPECT_FALSE(decoded.pieces[1].complete());
    EXPECT_EQ(decoded.pieces[1].begin, 2u);
    EXPECT_EQ(decoded.pieces[1].initials, (List{"zh"}));
    EXPECT_FALSE(decoded.unread_from);
    // The first key of a zero-initial syllable starts one too.
    EXPECT_EQ(decode(ziranma, "a").pieces.at(0).initials, List{""});
    EXPECT_EQ(decode(scheme("microsoft"), "o").pieces.at(0).initials, List{""});
    EXPECT_EQ(decode(ziranma, "b").pieces.at(0).initials, List{"b"});
}

// read counts pieces; unread_from is the index of the first key outside the scheme. In "ui1a", ui
// gives one piece and '1' at index 2 stops decoding, so the a after it is not read either. Empty
// keys give no pieces and no unread position. "1" is unread from 0.
TEST(Shuangpin, KeysOutsideTheSchemeStopDecodingWhereTheyStart) {
    const ShuangpinScheme ziranma = scheme("ziranma");
    struct Case {
        const char *keys;
        std::size_t read;
        std::optional<std::size_t> unread_from;
    };
    const Case cases[] = {
        {"ui1a", 1, 2}, {"uibq", 1, 2}, {"ui;", 1, 2}, {"", 0, std::nullopt}, {"1", 0, 0}, {"uiv", 2, std::nullopt},
    };
    for (const Case &c : cases) {
        const ShuangpinDecoded decoded = decode(ziranma, c.keys);
        EXPECT_EQ(decoded.pieces.size(), c.read) << c.keys;
        EXPECT_EQ(decoded.unread_from, c.unread_from) << c.keys;
    }
}

TEST(Shuangpin, SharedKeysReadEverySyllableAndExplicitPairsOverrideTheTables) {
    ShuangpinScheme shared = scheme("ziranma");
    // ing loses its table key and shares g with eng. lg becomes ambiguous, and decode lists both
    // syllables, leng before ling.
    shared.final_keys["ing"] = "g"; // now eng's key too
    EXPECT_EQ(decode(shared, "lg").pieces.at(0).syllables, (List{"leng", "ling"}));
    // ing now has a key again through g, so no syllable drops out.
    EXPECT_TRUE(unreachable_syllables(shared).empty());

    ShuangpinScheme overridden = scheme("ziranma");
    // The explicit pair wins over the tables: ui now types zhi. shi, whose only pair was ui,
    // becomes unreachable. encode prefers the explicit ui for zhi, while vi still decodes to zhi.
    overridden.syllable_pairs["ui"] = {"zhi"};
    EXPECT_EQ(decode(overridden, "ui").pieces.at(0).syllables, List{"zhi"});
    EXPECT_EQ(encode(overridden, "zhi"), "ui");
    EXPECT_EQ(decode(overridden, "vi").pieces.at(0).syllables, List{"zhi"});
    EXPECT_EQ(unreachable_syllables(overridden), List{"shi"});
    EXPECT_EQ(encode(overridden, "shi"), std::nullopt);
    // A string that is not a syllable has no encoding.
    EXPECT_EQ(encode(overridden, "shx"), std::nullopt);
}

struct FileCase {
    const char *text;
    const char *error;
};

// Takes either parser by pointer. Each text must fail with exactly the given error, which for
// these parsers carries no file path.
template <std::size_t N>
void expect_refused(Result<ShuangpinScheme> (*parse)(std::string_view), const FileCase (&cases)[N]) {
    for (const FileCase &c : cases) {
        const Result<ShuangpinScheme> parsed = parse(c.text);
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
}

// Well-formed scheme text that still leaves most syllables untyped. It stands for a file that
// fails only the reachability check.
const char *const kValidHead = "name = t\nzero = key o\ninitial zh = v\ninitial ch = i\ninitial sh = u\n";

// The zero line accepts three forms: key followed by keys, spelt, or first-letter. Text holding
// only comments and blank lines counts as empty. A key clash names both uses, and a duplicate
// names the earlier line.
TEST(Shuangpin, SchemeFileErrorsNameTheLineAndTheProblem) {
    const FileCase cases[] = {
        {"", "the file is empty"},
        {"# only a comment\n\n", "the file is empty"},
        {"name = t\ninitial zh = v\n", "missing the \"zero = …\" line"},
        {"zero = key o\n", "missing the \"name = …\" line"},
        {"name = t\nzero = key o\ninitial zz = v\n", "line 3: unknown initial \"zz\""},
        {"name = t\nzero = key o\nfinal uen = v\n", "line 3: unknown final \"uen\""},
        {"name = t\nzero = key o\ninitial zh = v\ninitial ch = v\n", "line 4: key v types both initial zh and initial ch"},
        {"name = t\nzero = key v\ninitial zh = v\n", "line 3: key v types both the zero-initial rule and initial zh"},
        {"name = t\nzero = key o\nfinal ai = l\nfinal ai = l\n", "line 4: duplicate key l for final ai (line 3)"},
        {"name = t\nzero = key o\npair e = ee\npair a = ee\n", "line 4: duplicate pair ee: it already types e (line 3)"},
        {"name = t\nzero = key o\nfinal ai = 1\n", "line 3: \"1\" is not a key (letters or ;)"},
        {"name = t\nzero = key o\ninitial zh\n", "line 3: expected \"what = keys\""},
        {"name = t\nzero = sideways\n", "line 2: expected \"zero = key <keys>\", \"zero = spelt\" or \"zero = first-letter\""},
        {"name = t\nzero = key o\n\xC3\n", "line 3: not UTF-8 text (save the file as UTF-8)"},
        {"name = \xD7\xD4\xC8\xBB\n", "line 1: not UTF-8 text (save the file as UTF-8)"},
    };
    expect_refused(parse_scheme, cases);
}

TEST(Shuangpin, TruncatedSchemeNamesTheSyllablesNoPairReaches) {
    // Without zh/ch/sh keys and finals beyond single letters, most syllables are out of reach.
    const Result<ShuangpinScheme> parsed = parse_scheme("name = t\nzero = key o\ninitial zh = v\n");
    ASSERT_FALSE(parsed);
    // The error gives the unreached syllables after this fixed lead-in, each preceded by a space,
    // which is why " chuang" is searched with its space.
    EXPECT_TRUE(parsed.error().starts_with("no key pair types the syllables ")) << parsed.error();
    EXPECT_NE(parsed.error().find(" chuang"), std::string::npos);
}

// A profile written after libime's description of sp.dat: the Ziranma layout
// with a zero-initial marker key and two explicit syllables.
constexpr const char *kSpdat = R"(# my scheme
[方案]
方案名称=自定义

[零声母标识]
=O*

[声母]
ch=I
sh=U
zh=V

[韵母]
ai=L
an=J
ang=H
ao=K
ei=Z
en=F
eng=G
er=R
ia=W
ian=M
iang=D
iao=C
ie=X
in=N
ing=Y
iong=S
iu=Q
ong=S
ou=B
ua=W
uai=Y
uan=R
uang=D
ue=T
ui=V
un=P
ve=T
uo=O

[音节]
ju=jv
e=e;
)";

// Section names and key letters are written as the sp.dat text has them: keys are upper case in
// the file but decode from lower case input. The zero-initial marker makes oj read an, while the
// ziranma-style an still reads an. The [音节] section adds jv for ju next to the table's ju, and
// encode prefers the explicit jv.
TEST(Shuangpin, ReadsLibimeSpdatProfiles) {
    const Result<ShuangpinScheme> parsed = parse_spdat(kSpdat);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->name, "自定义");
    EXPECT_TRUE(unreachable_syllables(*parsed).empty());
    const KnownPair cases[] = {
        {"", "ui", "shi"}, {"", "vs", "zhong"}, {"", "jv", "ju"}, {"", "ju", "ju"}, {"", "e;", "e"},
        {"", "oj", "an"},  {"", "an", "an"},    {"", "ah", "ang"}, {"", "aa", "a"},
    };
    for (const KnownPair &c : cases) {
        const ShuangpinDecoded decoded = decode(*parsed, c.keys);
        ASSERT_EQ(decoded.pieces.size(), 1u) << c.keys;
        EXPECT_EQ(decoded.pieces[0].syllables.front(), c.syllable) << c.keys;
    }
    EXPECT_EQ(encode(*parsed, "ju"), "jv");
}

TEST(Shuangpin, SpdatNamingABuiltinSchemeIsThatScheme) {
    // A profile holding only a scheme name that matches a built-in layout loads as that layout:
    // xiao encodes as xn, as in xiaohe.
    const Result<ShuangpinScheme> parsed = parse_spdat("[方案]\n方案名称=小鹤\n");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(encode(*parsed, "xiao"), "xn");
}

TEST(Shuangpin, SpdatErrorsNameTheLineAndTheProblem) {
    // Unlike the scheme text, sp.dat names a missing section. A key must be exactly one character,
    // and a line before any section header is refused.
    const FileCase cases[] = {
        {"", "the file is empty"},
        {"ch=I\n", "line 1: line outside any section"},
        {"[方案]\n方案名称=x\n[声母]\nch=I\n", "missing section [韵母]"},
        {"[韵母]\nai=L\n", "missing section [声母]"},
        {"[声母]\nch=I\nsh=I\n[韵母]\nai=L\n", "line 3: key i types both initial ch and initial sh"},
        {"[声母]\nxy=I\n", "line 2: unknown initial \"xy\""},
        {"[韵母]\nai=LL\n", "line 2: \"LL\" is not one key"},
        {"[拼音]\n", "line 1: unknown section [拼音]"},
        {"[音节]\nju=jv\nqu=jv\n", "line 3: duplicate pair jv: it already types ju (line 2)"},
        {"[方案]\n方案名称=\xD7\xD4\xB6\xA8\xD2\xE5\n", "line 2: not UTF-8 text (save the file as UTF-8)"},
    };
    expect_refused(parse_spdat, cases);
}

TEST(Shuangpin, LoadingAFileTellsTheFormatsApartAndNamesTheFile) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "shuangpin_load";
    std::filesystem::create_directories(dir);
    const auto write = [&](const char *name, std::string_view text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    // As saved on Windows: a byte order mark and CRLF line ends.
    std::string windows = "\xEF\xBB\xBF";
    for (const char c : std::string_view(kSpdat)) {
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const Result<ShuangpinScheme> spdat = load_scheme_file(write("sp.dat", windows));
    ASSERT_TRUE(spdat) << spdat.error();
    EXPECT_EQ(spdat->name, "自定义");
    const std::string broken = write("broken.txt", kValidHead);
    const Result<ShuangpinScheme> failed = load_scheme_file(broken);
    ASSERT_FALSE(failed);
    // Loading puts the path exactly as given in front of the parser's error.
    EXPECT_TRUE(failed.error().starts_with(broken + ": no key pair types")) << failed.error();
    EXPECT_FALSE(load_scheme_file((dir / "absent").string()));
}

} // namespace
} // namespace mirvek
