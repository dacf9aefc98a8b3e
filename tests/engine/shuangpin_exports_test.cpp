// Shuangpin through the exports: choosing a scheme, and keys read as the
// pinyin a composition reads.
#include <nlohmann/json.hpp>

#include <fstream>

#include "fixture.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

using nlohmann::json;

// Each helper passes an export's result through `take` and then `.value()`, so an export that
// returns no string throws and ends the test instead of parsing nothing.
class ShuangpinExports : public LoadedFixture {
protected:
    // Parses the handle's current scheme. The tests expect an empty array when none is set, and
    // otherwise a one-element array holding id, keys and name.
    json scheme() { return json::parse(take(mirvek_ime_shuangpin(handle_)).value()); }
    // Holds meaning only right after an export has reported failure on this handle.
    std::string error() { return take(mirvek_ime_last_error(handle_)).value(); }
    // The pieces as "keys=kind:pinyin", space separated.
    std::string pieces(const char *keys) {
        std::string shown;
        for (const json &piece : json::parse(take(mirvek_ime_shuangpin_to_pinyin(handle_, keys)).value())) {
            // The separator is added only once something has been shown, so an empty piece list
            // gives an empty string, which the case with empty keys relies on.
            shown += (shown.empty() ? "" : " ") + piece["keys"].get<std::string>() + "=" +
                     piece["kind"].get<std::string>() + ":" + piece["pinyin"].get<std::string>();
        }
        return shown;
    }
    // Binary mode writes the bytes exactly as given, keeping the non-UTF-8 test bytes intact. The
    // temporary stream is closed at the end of the statement, before the path is returned, so the
    // export reads the whole file.
    fs::path write_file(const std::string &name, const std::string &text) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// The list is fixed at eight entries in a fixed order, ziranma first and gbt34947 last. The
// whole-object comparison shows each entry carries only id and name, with no keys field.
TEST_F(ShuangpinExports, ListsTheBuiltinSchemesWithTheirNames) {
    const json schemes = json::parse(take(mirvek_ime_shuangpin_schemes()).value());
    ASSERT_EQ(schemes.size(), 8u);
    EXPECT_EQ(schemes[0], (json{{"id", "ziranma"}, {"name", "自然码"}}));
    EXPECT_EQ(schemes[7]["id"], "gbt34947");
}

// A fresh handle reports an empty array. Each successful set replaces the scheme before it.
TEST_F(ShuangpinExports, SchemeIsSetPerHandleAndUnsetByNothing) {
    EXPECT_EQ(scheme(), json::array());
    ASSERT_EQ(mirvek_ime_set_shuangpin(handle_, "ziranma"), 1);
    EXPECT_EQ(scheme(), json::parse(R"([{"id":"ziranma","keys":"abcdefghijklmnopqrstuvwxyz","name":"自然码"}])"));
    ASSERT_EQ(mirvek_ime_set_shuangpin(handle_, "microsoft"), 1);
    // keys lists every character the scheme uses: ';' comes ahead of the letters here, while
    // ziranma uses only the 26 letters.
    EXPECT_EQ(scheme()[0]["keys"], ";abcdefghijklmnopqrstuvwxyz");
    // Each pass sets a scheme first, so clearing has something to clear. Both "" and null clear it
    // and still return 1.
    for (const char *none : {"", static_cast<const char *>(nullptr)}) {
        ASSERT_EQ(mirvek_ime_set_shuangpin(handle_, "xiaohe"), 1);
        EXPECT_EQ(mirvek_ime_set_shuangpin(handle_, none), 1);
        EXPECT_EQ(scheme(), json::array());
    }
    // A null handle fails every export: the setter returns 0 and the getters return no string.
    EXPECT_EQ(mirvek_ime_set_shuangpin(nullptr, "ziranma"), 0);
    EXPECT_EQ(take(mirvek_ime_shuangpin(nullptr)), std::nullopt);
    EXPECT_EQ(take(mirvek_ime_shuangpin_to_pinyin(nullptr, "vs")), std::nullopt);
}

// A scheme that cannot be used says why and leaves the one in effect alone.
TEST_F(ShuangpinExports, BadSchemesAreRefusedWithTheReasonAndChangeNothing) {
    // This text is well formed but types almost no syllables, so it is refused by the reachability
    // check rather than for its syntax.
    const fs::path ours = write_file("ours.txt", "name = 我的\nzero = spelt\ninitial zh = v\n");
    // Errors are matched as substrings, because a file's error starts with its full path and ends
    // with the name shown here. Ids are case sensitive, so "Ziranma" is unknown.
    const struct {
        std::string scheme;
        std::string error;
    } cases[] = {
        {"nosuch", "unknown shuangpin scheme \"nosuch\""},
        {"Ziranma", "unknown shuangpin scheme \"Ziranma\""},
        {write_file("empty.txt", "").string(), "empty.txt: the file is empty"},
        {ours.string(), "ours.txt: no key pair types the syllables"},
        {write_file("gbk.txt", "name = \xD7\xD4\xC8\xBB\n").string(), "gbk.txt: line 1: not UTF-8 text"},
        {write_file("twice.txt", "name = t\nzero = key o\nfinal ai = l\nfinal ai = l\n").string(),
         "twice.txt: line 4: duplicate key l for final ai (line 3)"},
        {(dir_ / "absent.txt").string(), "absent.txt: cannot be read"},
        {"\xff", "scheme is null or not valid UTF-8"},
    };
    // Setting xiaohe first lets every refused case check that the scheme in effect survives the
    // failure.
    ASSERT_EQ(mirvek_ime_set_shuangpin(handle_, "xiaohe"), 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scheme);
        EXPECT_EQ(mirvek_ime_set_shuangpin(handle_, c.scheme.c_str()), 0);
        // Streaming the actual error text shows what came back when the substring is missing.
        EXPECT_NE(error().find(c.error), std::string::npos) << error();
        EXPECT_EQ(scheme()[0]["id"], "xiaohe");
    }
}

TEST_F(ShuangpinExports, UsersSchemeFileIsReadFromItsPath) {
    // Only a scheme name in the sp.dat layout: because the name is that of a built-in layout, the
    // keys decode as ziranma. The handle reports the file's path as the scheme id.
    const fs::path path = write_file("sp.dat", "[方案]\n方案名称=自然码\n");
    ASSERT_EQ(mirvek_ime_set_shuangpin(handle_, path.c_str()), 1);
    EXPECT_EQ(scheme()[0]["id"], path.string());
    EXPECT_EQ(pieces("vsgo"), "vs=syllable:zhong go=syllable:guo");
}

TEST_F(ShuangpinExports, KeysReadAsSyllablesTheOddKeyAsItsInitialTheRestAsLetters) {
    // Before any scheme is set, the conversion returns no string and leaves this error behind.
    EXPECT_EQ(take(mirvek_ime_shuangpin_to_pinyin(handle_, "vs")), std::nullopt);
    EXPECT_EQ(error(), "no shuangpin scheme is set");
    const struct {
        const char *scheme;
        const char *keys;
        const char *pieces;
    } cases[] = {
        {"ziranma", "vsgo", "vs=syllable:zhong go=syllable:guo"},
        {"ziranma", "vsg", "vs=syllable:zhong g=initial:g"},
        {"ziranma", "vsv", "vs=syllable:zhong v=initial:zh"},
        {"ziranma", "aaa", "aa=syllable:a a=initial:a"},
        {"ziranma", "vs;go", "vs=syllable:zhong ;go=letters:;go"},
        {"ziranma", "vsVS", "vs=syllable:zhong VS=letters:VS"},
        {"ziranma", "kxvs", "kxvs=letters:kxvs"},
        {"ziranma", "", ""},
        {"microsoft", "x;oo", "x;=syllable:xing oo=syllable:o"},
        {"microsoft", "o", "o=initial:o"},
        {"xiaohe", "vs'", "vs=syllable:zhong '=letters:'"},
    };
    // The cases share one handle, so each sets its scheme again before converting. Traces from the
    // table follow. In "vsg" the lone trailing g has no partner and comes back as initial g. In
    // "aaa", aa is the syllable a and the last a starts a zero-initial syllable. In "vs;go", ';'
    // is no ziranma key, so everything from it on is letters. In "kxvs", kx forms no syllable, so
    // even the valid vs after it stays letters.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + " " + c.keys);
        ASSERT_EQ(mirvek_ime_set_shuangpin(handle_, c.scheme), 1);
        EXPECT_EQ(pieces(c.keys), c.pieces);
    }
    // Null keys fail the call, with its own error text.
    EXPECT_EQ(take(mirvek_ime_shuangpin_to_pinyin(handle_, nullptr)), std::nullopt);
    EXPECT_EQ(error(), "keys is null or not valid UTF-8");
}

// The pinyin is what full pinyin composes: the decoder sees the same syllables.
TEST_F(ShuangpinExports, PinyinOfTheKeysComposesAsFullPinyin) {
    // The syllables are joined with apostrophes, as separators for full pinyin. The composer's top
    // candidate for zhong'guo must be the word those syllables spell.
    ASSERT_EQ(mirvek_ime_set_shuangpin(handle_, "ziranma"), 1);
    std::string pinyin;
    for (const json &piece : json::parse(take(mirvek_ime_shuangpin_to_pinyin(handle_, "vsgo")).value())) {
        pinyin += (pinyin.empty() ? "" : "'") + piece["pinyin"].get<std::string>();
    }
    EXPECT_EQ(pinyin, "zhong'guo");
    EXPECT_EQ(json::parse(take(mirvek_ime_compose(handle_, pinyin.c_str())).value())[0]["word"], "中国");
}

} // namespace
} // namespace mirvek::test
