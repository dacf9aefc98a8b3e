// Custom phrases (the file, its variables, its edits) and emoji after words.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "fixture.h"
#include "phrases/custom_phrases.h"
#include "phrases/emoji.h"

namespace mirvek::test {
namespace {

using phrases::CustomPhrase;

// Reads in binary mode so CR bytes and bytes that are not UTF-8 survive for a byte-for-byte
// comparison; a missing file reads as an empty string.
std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Binary and truncating, so the file holds exactly these bytes with no line-end translation.
void write(const fs::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Monday 5 January 2026, 09:07:03.
std::tm morning() {
    // Every field, the weekday included, is set by hand and nothing computes it from the others;
    // the weekday expansions below print tm_wday as given.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_wday = 1;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    return t;
}

// Flattens each phrase to "key,order=text@first-last|", so one string compares the text, the order
// and the span of lines the phrase came from.
std::string phrases_of(const phrases::CustomPhraseFile &file) {
    std::string out;
    for (const CustomPhrase &p : file.phrases) {
        out += p.key + "," + std::to_string(p.order) + "=" + p.text + "@" + std::to_string(p.first_line) + "-" +
               std::to_string(p.last_line) + "|";
    }
    return out;
}

// Flattens each problem to "line:reason|" in the order reported.
std::string problems_of(const phrases::CustomPhraseFile &file) {
    std::string out;
    for (const auto &p : file.problems) {
        out += std::to_string(p.line) + ":" + p.why + "|";
    }
    return out;
}

// A phrase left empty after '=' takes the following lines up to the next phrase line, blank and
// comment-looking lines included; a damaged line is reported and skipped without stopping the
// parse, and an order too large to read is reported without its number.
TEST(CustomPhraseFile, ReadsPhrasesAndNamesEachDamagedLine) {
    const struct {
        const char *name;
        std::string text;
        std::string phrases;
        std::string problems;
    } cases[] = {
        {"plain lines, comments and blank lines", "; comment\n# comment\n\nyx,1=mail@example.com\nXL,2=Xiao Li\n",
         "yx,1=mail@example.com@4-4|XL,2=Xiao Li@5-5|", ""},
        {"a phrase keeps '=' and ',' after the first", "dy,1=a=b,c\n", "dy,1=a=b,c@1-1|", ""},
        {"Windows line ends", "dz,1=addr\r\nyx,2=mail\r\n", "dz,1=addr@1-1|yx,2=mail@2-2|", ""},
        {"no line end at the end", "dz,1=addr", "dz,1=addr@1-1|", ""},
        {"several lines, to the next phrase line", "qm,1=\nline one\n; kept\n\nline two\nyx,1=mail\n",
         "qm,1=line one\n; kept\n\nline two@1-5|yx,1=mail@6-6|", ""},
        {"several lines at the end of the file", "qm,1=\na\nb\n", "qm,1=a\nb@1-3|", ""},
        {"a quoted phrase is unescaped", "hh,1=\"a\\nb \\\"q\\\" c\\\\\"\n", "hh,1=a\nb \"q\" c\\@1-1|", ""},
        {"a quote that is no escape stays", "hh,1=\"a\\x\"\n", "hh,1=\"a\\x\"@1-1|", ""},
        {"a disabled phrase is kept", "yx,-2=old\n", "yx,-2=old@1-1|", ""},
        {"damaged lines", "1x,1=a\nyx1=a\nyx,=a\nyx,a=b\nyx,1\n好,1=a\n yx,1=a\nok,1=fine\n", "ok,1=fine@8-8|",
         "1:expected key,order=phrase with a key of letters a-z|"
         "2:expected key,order=phrase with a key of letters a-z|"
         "3:expected key,order=phrase with a number for the order|"
         "4:expected key,order=phrase with a number for the order|"
         "5:expected key,order=phrase with a number for the order|"
         "6:expected key,order=phrase with a key of letters a-z|"
         "7:expected key,order=phrase with a key of letters a-z|"},
        {"orders out of range", "a,0=x\nb,101=x\nc,99999999999=x\nd,100=ok\n", "d,100=ok@4-4|",
         "1:the order 0 is out of range (1 to 100)|2:the order 101 is out of range (1 to 100)|"
         "3:the order is out of range (1 to 100)|"},
        {"a line that is not UTF-8 is skipped alone", "a,1=x\nb,1=\xff\xfe\nc,1=\xe4\xbd\nd,1=y\n",
         "a,1=x@1-1|d,1=y@4-4|", "2:not UTF-8|3:not UTF-8|"},
        {"a phrase of lines with none", "a,1=\nb,1=x\n", "b,1=x@2-2|", "1:no phrase after '='|"},
        {"a phrase line with a wrong order ends a phrase of lines", "qm,1=\nline\nzz,101=far\nmore\n",
         "qm,1=line@1-2|",
         "3:the order 101 is out of range (1 to 100)|4:expected key,order=phrase with a key of letters a-z|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = phrases::parse_custom_phrases(c.text);
        EXPECT_EQ(phrases_of(file), c.phrases);
        EXPECT_EQ(problems_of(file), c.problems);
    }
}

// Only a phrase that starts with '#' is expanded, and the '#' is dropped; "$$" gives a literal
// '$', "${name}" delimits a name, and unknown names, a lone '$' or an unclosed brace stay as
// written.
TEST(CustomPhraseFile, VariablesExpandOnlyInPhrasesStartingWithHash) {
    const struct {
        const char *phrase;
        const char *offered;
    } cases[] = {
        {"$year-$month_mm-$day_dd", "$year-$month_mm-$day_dd"},
        {"#$year-$month_mm-$day_dd", "2026-01-05"},
        {"#$year_yy/$month/$day $weekday", "26/1/5 1"},
        {"#$fullhour:$minute:$second $halfhour$ampm", "09:07:03 09AM"},
        {"#$year_cn年$month_cn月$day_cn日 星期$weekday_cn", "二〇二六年一月五日 星期一"},
        {"#$year_yy_cn $ampm_cn$halfhour_cn点$minute_cn分$second_cn秒", "二六 上午九点零七分零三秒"},
        {"#${year}年", "2026年"},
        {"#$$year costs $$5", "$year costs $5"},
        {"#price: ${year", "price: ${year"},
        {"#$unknown and ${nope} and $", "$unknown and ${nope} and $"},
        {"#$ 5", "$ 5"},
        {"#", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.phrase);
        EXPECT_EQ(phrases::expand(c.phrase, morning()), c.offered);
    }
    // Covers the other half of the day: hour 22 prints as half-hour 10 with PM and 下午, tm_mon 11
    // prints as 十二月 because it counts from zero, and tm_wday 0 prints as 日.
    std::tm evening = morning();
    evening.tm_hour = 22;
    evening.tm_min = 40;
    evening.tm_wday = 0;
    evening.tm_mon = 11;
    evening.tm_mday = 20;
    EXPECT_EQ(phrases::expand("#$halfhour$ampm $ampm_cn$halfhour_cn点$minute_cn 星期$weekday_cn $month_cn月$day_cn日",
                              evening),
              "10PM 下午十点四十 星期日 十二月二十日");
}

TEST(CustomPhraseFile, AHugeFileIsReadOnlyAsFarAsTheBound) {
    TempDir dir;
    std::string text;
    std::size_t lines = 0;
    // Each filler line is 106 bytes ("ab,1=", 100 letters, a newline), appended until the text
    // passes kMaxFileBytes, so the file overshoots the bound by less than one line.
    while (text.size() <= phrases::kMaxFileBytes) {
        text += "ab,1=" + std::string(100, 'x') + "\n";
        ++lines;
    }
    write(dir / "customphrase", text);
    const auto file = phrases::read_custom_phrases(dir / "customphrase");
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(file->problems.size(), 1u);
    // The two bounds force read to equal lines - 1: only the final line crosses the bound, and the
    // single problem names the line right after the last one read.
    const std::size_t read = file->phrases.size();
    EXPECT_LT(read, lines);
    EXPECT_GT(read, lines - 2);
    EXPECT_EQ(file->problems[0].line, read + 1);
    EXPECT_NE(file->problems[0].why.find("larger than 4 MiB"), std::string::npos);
}

// A missing path reads as an empty file, not an error; a directory cannot be read and fails.
TEST(CustomPhraseFile, AMissingFileHoldsNothingAndAnUnreadableOneFails) {
    TempDir dir;
    const auto missing = phrases::read_custom_phrases(dir / "none");
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing->phrases.empty());
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(phrases::read_custom_phrases(dir / "folder").ok());
}

TEST(CustomPhrases, OffersAKeysPhrasesByPlaceAndFollowsTheFile) {
    TempDir dir;
    const fs::path path = dir / "customphrase";
    write(path, "yx,2=second\nyx,1=first\nyx,1=also first\nyx,-1=disabled\nyxx,1=other\n#yx,3=comment\n");
    phrases::CustomPhrases custom;
    // 4, not 5: the line starting with '#' is a comment, and the phrase with a negative order is
    // not offered.
    EXPECT_EQ(custom.follow(path), 4u);
    std::string offered;
    // Lookup matches the key exactly, so neither the prefix "y" nor "YX" in capitals finds
    // anything.
    for (const auto &offer : custom.lookup("yx", morning())) {
        offered += std::to_string(offer.order) + offer.text + " ";
    }
    // Two asking for place 1 take it in file order; the later moves down, and
    // pushes the one at place 2 down too.
    EXPECT_EQ(offered, "1first 2also first 3second ");
    EXPECT_TRUE(custom.lookup("y", morning()).empty());
    EXPECT_TRUE(custom.lookup("YX", morning()).empty());

    // The file is rewritten without another follow call, yet the next lookup sees it, and the
    // phrase comes back expanded for the given time.
    write(path, "yx,1=#$year\n");
    ASSERT_EQ(custom.lookup("yx", morning()).size(), 1u);
    EXPECT_EQ(custom.lookup("yx", morning())[0].text, "2026");
    // Once the file is gone, lookup offers nothing.
    fs::remove(path);
    EXPECT_TRUE(custom.lookup("yx", morning()).empty());
    // An empty path stops following and counts 0.
    EXPECT_EQ(custom.follow(""), 0u);
}

class CustomPhraseEdits : public ::testing::Test {
protected:
    TempDir dir_;
    // Two folders between the temporary directory and the file do not exist yet, so the first add
    // must create them.
    fs::path path_ = dir_ / "config" / "mirvek" / "customphrase";
};

TEST_F(CustomPhraseEdits, AddCreatesTheFolderAndRemoveKeepsEveryOtherLineByteForByte) {
    ASSERT_TRUE(phrases::add_custom_phrase(path_, "yx", 1, "mail@example.com").ok());
    EXPECT_EQ(slurp(path_), "yx,1=mail@example.com\n");

    // What the user wrote, damaged lines and all, with no line end at the end.
    const std::string mine = "; mine\r\nyx,0=bad order\n\xff\xfe not utf-8\nqm,1=\nline a\nline b\nkeep,3=kept";
    write(path_, mine);
    ::chmod(path_.c_str(), 0600);
    ASSERT_TRUE(phrases::add_custom_phrase(path_, "dz", 2, "two\nlines").ok());
    // The missing final line end is supplied before the new line, and a phrase holding a newline
    // is written quoted with the newline escaped, so it stays on one line.
    EXPECT_EQ(slurp(path_), mine + "\ndz,2=\"two\\nlines\"\n");
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A phrase of lines is removed as a unit: the qm line and both of its continuation lines go
    // together.
    auto removed = phrases::remove_custom_phrase(path_, "qm", "line a\nline b");
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(*removed, 1u);
    removed = phrases::remove_custom_phrase(path_, "dz", "two\nlines");
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(*removed, 1u);
    // The CR, the bad order and the bytes that are not UTF-8 remain as they were; only the file's
    // end gains a line end.
    EXPECT_EQ(slurp(path_), "; mine\r\nyx,0=bad order\n\xff\xfe not utf-8\nkeep,3=kept\n");

    // No match returns 0 and leaves every byte as it was.
    removed = phrases::remove_custom_phrase(path_, "keep", "other");
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(*removed, 0u);
    EXPECT_EQ(slurp(path_), "; mine\r\nyx,0=bad order\n\xff\xfe not utf-8\nkeep,3=kept\n");
    // Only the phrase file is in the folder afterwards, so the edits leave no other files behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(path_.parent_path()), fs::directory_iterator()), 1);
}

// Adding through a symlink writes into its target and leaves the link in place, rather than
// putting a regular file where the link was.
TEST_F(CustomPhraseEdits, AFileKeptElsewhereBehindALinkStaysThere) {
    const fs::path target = dir_ / "dotfiles" / "customphrase";
    fs::create_directories(target.parent_path());
    fs::create_directories(path_.parent_path());
    write(target, "ab,1=x\n");
    fs::create_symlink(target, path_);
    ASSERT_TRUE(phrases::add_custom_phrase(path_, "cd", 1, "y").ok());
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(slurp(target), "ab,1=x\ncd,1=y\n");
}

// Each refused case breaks a rule the reader holds: keys of letters a-z only, orders 1 to 100, a
// phrase that is non-empty, UTF-8 and free of NUL.
TEST_F(CustomPhraseEdits, WhatWouldNotReadBackIsRefusedAndTheFileLeftAlone) {
    ASSERT_TRUE(phrases::add_custom_phrase(path_, "ab", 1, "x").ok());
    const struct {
        const char *key;
        int order;
        std::string phrase;
    } cases[] = {
        {"", 1, "x"}, {"a1", 1, "x"}, {"a b", 1, "x"}, {"好", 1, "x"}, {"ab", 0, "x"},
        {"ab", 101, "x"}, {"ab", -1, "x"}, {"ab", 1, ""}, {"ab", 1, "\xff"}, {"ab", 1, std::string("a\0b", 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.order));
        EXPECT_FALSE(phrases::add_custom_phrase(path_, c.key, c.order, c.phrase).ok());
    }
    // After all ten refusals the file still holds only its first line.
    EXPECT_EQ(slurp(path_), "ab,1=x\n");
    // A phrase that looks quoted is written so that it reads back as it is.
    ASSERT_TRUE(phrases::add_custom_phrase(path_, "q", 1, "\"quoted\"").ok());
    // The quotes are escaped on write, so reading gives the text back with its quotes instead of
    // unquoting it.
    EXPECT_EQ(phrases_of(*phrases::read_custom_phrases(path_)), "ab,1=x@1-1|q,1=\"quoted\"@2-2|");
}

TEST_F(CustomPhraseEdits, AFileThatCannotBeWrittenIsAFailureAndStaysWhole) {
    // Returns early unless in_unprivileged_process() holds, as the permission bits below only bind
    // a process without elevated rights.
    if (!in_unprivileged_process()) {
        return;
    }
    ASSERT_TRUE(phrases::add_custom_phrase(path_, "ab", 1, "x").ok());
    // Only the folder loses write permission; the file's own bits stay as they were, yet both
    // edits must fail.
    fs::permissions(path_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(phrases::add_custom_phrase(path_, "cd", 1, "y").ok());
    EXPECT_FALSE(phrases::remove_custom_phrase(path_, "ab", "x").ok());
    // Write permission returns before the check so the temporary directory can be cleaned up
    // afterwards.
    fs::permissions(path_.parent_path(), fs::perms::owner_all);
    EXPECT_EQ(slurp(path_), "ab,1=x\n");
}

TEST(EmojiTable, ReadsWordsAndTheirSymbols) {
    // Lines with an empty word, no tab or no symbols are dropped, and a run of spaces between
    // symbols yields no empty symbol, so 2 of the 5 lines remain.
    const auto table = phrases::EmojiTable::parse("笑脸\t😀 😃\n\tnoword\nnotab\n空\t\n猫\t🐱  🐈\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("笑脸"), (std::vector<std::string>{"😀", "😃"}));
    EXPECT_EQ(table.at("猫"), (std::vector<std::string>{"🐱", "🐈"}));
}

class PhraseExports : public LoadedFixture {};

// The table is read on load from emoji.tsv beside the dictionary, so it counts only after reload;
// lookup takes whole words, and a null handle or word gives null rather than "[]".
TEST_F(PhraseExports, EmojiComeFromTheTableBesideTheDictionary) {
    EXPECT_EQ(take(mirvek_ime_emoji(handle_, "笑脸")), "[]");
    write(dict_dir() / "emoji.tsv", "笑脸\t😀 😃\n");
    reload();
    EXPECT_EQ(take(mirvek_ime_emoji(handle_, "笑脸")), R"(["😀","😃"])");
    EXPECT_EQ(take(mirvek_ime_emoji(handle_, "笑")), "[]");
    EXPECT_EQ(take(mirvek_ime_emoji(handle_, nullptr)), std::nullopt);
    EXPECT_EQ(take(mirvek_ime_emoji(nullptr, "笑脸")), std::nullopt);
}

TEST_F(PhraseExports, CustomPhrasesOfTheFollowedFileAndItsEdits) {
    const std::string path = (dir_ / "customphrase").string();
    EXPECT_EQ(mirvek_ime_set_custom_phrases(handle_, path.c_str()), 0);
    EXPECT_EQ(take(mirvek_ime_custom_phrases(handle_, "yx")), "[]");
    EXPECT_EQ(take(mirvek_ime_custom_phrase_list(handle_, path.c_str())), "[]");

    // Add answers 1 on success and 0 on refusal, with the reason left for mirvek_ime_last_error.
    EXPECT_EQ(mirvek_ime_custom_phrase_add(handle_, path.c_str(), "yx", 2, "mail"), 1);
    EXPECT_EQ(mirvek_ime_custom_phrase_add(handle_, path.c_str(), "yx", 0, "bad"), 0);
    EXPECT_NE(take(mirvek_ime_last_error(handle_))->find("order"), std::string::npos);
    // The damaged line is appended past the exports, so what follows checks that the followed file
    // is read again and its problems reported.
    write(path, slurp(path) + "broken line\n");
    // The followed file is read again once it changed.
    EXPECT_EQ(take(mirvek_ime_custom_phrases(handle_, "yx")), R"([{"order":2,"word":"mail"}])");
    EXPECT_EQ(take(mirvek_ime_custom_phrase_list(handle_, path.c_str())),
              R"([{"key":"yx","line":1,"order":2,"phrase":"mail"}])");
    EXPECT_EQ(take(mirvek_ime_custom_phrase_problems(handle_, path.c_str())),
              R"([{"line":2,"problem":"expected key,order=phrase with a key of letters a-z"}])");

    // Remove answers how many phrases it took out: 1, then 0 once the phrase is gone, and -1 for a
    // null handle below.
    EXPECT_EQ(mirvek_ime_custom_phrase_remove(handle_, path.c_str(), "yx", "mail"), 1);
    EXPECT_EQ(mirvek_ime_custom_phrase_remove(handle_, path.c_str(), "yx", "mail"), 0);
    EXPECT_EQ(slurp(path), "broken line\n");
    EXPECT_EQ(take(mirvek_ime_custom_phrases(handle_, "yx")), "[]");

    EXPECT_EQ(mirvek_ime_set_custom_phrases(handle_, nullptr), 0);
    EXPECT_EQ(take(mirvek_ime_custom_phrases(handle_, nullptr)), std::nullopt);
    EXPECT_EQ(mirvek_ime_custom_phrase_remove(nullptr, path.c_str(), "yx", "mail"), -1);
    // Unlike the missing file at the start, which listed as "[]", this path gives null.
    EXPECT_EQ(take(mirvek_ime_custom_phrase_list(handle_, (dir_ / "user").c_str())), std::nullopt);
}

TEST(PhraseExportsWithoutHandle, TheDefaultFileFollowsTheConfigurationFolder) {
    {
        // The inner block restores the variable before the next case; an absolute XDG_CONFIG_HOME
        // is used as it is.
        ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(take(mirvek_ime_custom_phrase_path()), "/cfg/mirvek/customphrase");
    }
    // A relative XDG_CONFIG_HOME is passed over for HOME's .config folder, and with no HOME there
    // is no path at all.
    ScopedEnv config("XDG_CONFIG_HOME", "relative");
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(take(mirvek_ime_custom_phrase_path()), "/home/u/.config/mirvek/customphrase");
    ScopedEnv no_home("HOME", std::nullopt);
    EXPECT_EQ(take(mirvek_ime_custom_phrase_path()), std::nullopt);
}

} // namespace
} // namespace mirvek::test
