// Prediction after a commit: the lists built beside the model, and the words
// a composition offers after its committed words.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "predict_fixture.h"

namespace mirvek::test {
namespace {

std::vector<std::string> words_of(const std::optional<std::string> &json) {
    std::vector<std::string> words;
    for (const auto &entry : nlohmann::json::parse(json.value())) {
        words.push_back(entry.at("word").get<std::string>());
    }
    return words;
}

std::vector<std::string> first(std::vector<std::string> words, std::size_t n) {
    words.resize(std::min(n, words.size()));
    return words;
}

std::vector<std::string> texts(const lm::Model &model, std::span<const lm::WordId> ids) {
    std::vector<std::string> out;
    for (const lm::WordId id : ids) {
        out.emplace_back(model.word(id));
    }
    return out;
}

TEST(Successors, ListsAreBestFirstDeterministicSmallAndBoundToTheirModel) {
    const lm::Model model = model_of(context_model());
    const std::string bytes = predict::Successors::build(model, {.followers = 2, .common = 3, .extensions = 1});
    EXPECT_EQ(bytes, predict::Successors::build(model, {.followers = 2, .common = 3, .extensions = 1}));
    const auto lists = predict::Successors::from_bytes(bytes, model);
    ASSERT_TRUE(lists) << lists.error();
    const lm::WordId china = *model.find("中国");
    EXPECT_EQ(texts(model, lists->followers(china)), (std::vector<std::string>{"人民", "的"}));
    EXPECT_EQ(texts(model, lists->common()), (std::vector<std::string>{"的", "中国", "中国人"}));
    EXPECT_EQ(texts(model, lists->extensions(china)), (std::vector<std::string>{"中国人"}));
    EXPECT_TRUE(lists->followers(*model.find("你好")).empty());
    EXPECT_TRUE(lists->followers(lm::kNoWord).empty());
    // Header, 2 * words + 2 row starts, and the ids kept: the followers of
    // 中国 (2), 我们 and 中国人 (1 each), 3 common words, 1 longer word.
    EXPECT_EQ(bytes.size(), sizeof(predict::Successors::Header) + 4 * (2 * model.words() + 2) + 4 * (4 + 3 + 1));

    // Words of the same lengths: only the words themselves tell the models apart.
    lm::NGrams other = context_model();
    other.words[6] = "你们";
    const lm::Model other_model = model_of(other);
    const struct {
        const char *what;
        std::string bytes;
        const lm::Model &model;
    } refused[] = {
        {"a model of other words", bytes, other_model},
        {"cut short", bytes.substr(0, bytes.size() - 4), model},
        {"only a header", bytes.substr(0, sizeof(predict::Successors::Header)), model},
        {"empty", "", model},
        {"rows out of order", std::string(bytes).replace(sizeof(predict::Successors::Header) + 4, 4, "\xff\xff\0\0", 4),
         model},
    };
    for (const auto &r : refused) {
        EXPECT_FALSE(predict::Successors::from_bytes(r.bytes, r.model)) << r.what;
    }
}

class Prediction : public PredictionFixture {
protected:
    void SetUp() override {
        PredictionFixture::SetUp();
        composition_ = mirvek_ime_composition_new(handle_);
    }

    std::vector<std::string> predict(std::int32_t count = 5) {
        return words_of(take(mirvek_ime_composition_predict(composition_, count)));
    }

    mirvek_ime_composition *composition_ = nullptr;
};

TEST_F(Prediction, TheModelsLikelyNextWordLeadsInTheCommittedContext) {
    mirvek_ime_composition_commit(composition_, "zhongguo", "中国", 0);
    // The rest of 中国人, ten times less likely than 中国人 is once 中国 is
    // written.
    EXPECT_EQ(predict(), (std::vector<std::string>{"人民", "的", "发展", "人", "中国"}));
    EXPECT_EQ(predict(2), (std::vector<std::string>{"人民", "的"}));
    // The word before counts too, in the same commit or the one before.
    mirvek_ime_composition_commit(composition_, "womenzhongguo", "我们中国", 0);
    EXPECT_EQ(first(predict(), 3), (std::vector<std::string>{"发展", "人民", "的"}));
    mirvek_ime_composition_commit(composition_, "women", "我们", 0);
    mirvek_ime_composition_commit(composition_, "zhongguo", "中国", 0);
    EXPECT_EQ(first(predict(), 3), (std::vector<std::string>{"发展", "人民", "的"}));
    // A text that was written predicts the same from its last words.
    EXPECT_EQ(first(words_of(take(mirvek_ime_predict(handle_, "我们中国", 5))), 3),
              (std::vector<std::string>{"发展", "人民", "的"}));
}

TEST_F(Prediction, APickedPredictionIsFollowed) {
    mirvek_ime_composition_commit(composition_, "zhongguo", "中国", 0);
    // The rest of a longer word makes the longer word the context.
    mirvek_ime_composition_follow(composition_, "人", 0);
    EXPECT_EQ(first(predict(), 1), (std::vector<std::string>{"北京"}));
    mirvek_ime_composition_follow(composition_, "北京", 0);
    EXPECT_EQ(first(predict(), 1), (std::vector<std::string>{"的"}));
    // Letters committed as typed, or a reset, end the text a prediction follows.
    mirvek_ime_composition_commit(composition_, "abc", nullptr, 0);
    EXPECT_EQ(predict(), std::vector<std::string>{});
    mirvek_ime_composition_commit(composition_, "zhongguo", "中国", 0);
    mirvek_ime_composition_reset(composition_);
    EXPECT_EQ(predict(), std::vector<std::string>{});
}

TEST_F(Prediction, BlacklistedWordsAndTheRestOfABlacklistedWordAreLeftOut) {
    ASSERT_EQ(mirvek_ime_add_blacklist(handle_, "人民", ""), 1);
    ASSERT_EQ(mirvek_ime_add_blacklist(handle_, "中国人", ""), 1);
    mirvek_ime_composition_commit(composition_, "zhongguo", "中国", 0);
    EXPECT_EQ(predict(), (std::vector<std::string>{"的", "发展", "中国", "我们", "北京"}));
}

TEST_F(Prediction, WhatTheUserSaidAfterTheLastWordIsOfferedAsReadingsWeighIt) {
    // 北京 the model knows but not after 中国; 上海 it does not know at all.
    mirvek_ime_composition_commit(composition_, "zhongguobeijing", "中国北京", 1);
    mirvek_ime_composition_commit(composition_, "womenshanghai", "我们上海", 1);
    mirvek_ime_composition_commit(composition_, "zhongguo", "中国", 0);
    EXPECT_EQ(predict(), (std::vector<std::string>{"人民", "的", "北京", "发展", "人"}));
    mirvek_ime_composition_commit(composition_, "women", "我们", 0);
    EXPECT_EQ(first(predict(), 2), (std::vector<std::string>{"中国", "上海"}));
    // The handle predicts after a text from the same history.
    EXPECT_EQ(first(words_of(take(mirvek_ime_predict(handle_, "我们", 5))), 2),
              (std::vector<std::string>{"中国", "上海"}));
}

// Removing a word (Ctrl+Delete) or blacklisting it forgets the sentences
// holding it: it is no prediction any more, not even one ranked last.
TEST_F(Prediction, AForgottenWordIsNoPredictionAnyMore) {
    const struct {
        const char *what;
        std::function<void(mirvek_ime *)> forget;
    } ways[] = {
        {"removed", [](mirvek_ime *h) { mirvek_ime_user_remove(h, "shanghai", "上海"); }},
        {"blacklisted", [](mirvek_ime *h) { mirvek_ime_add_blacklist(h, "上海", ""); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_EQ(mirvek_ime_user_clear(handle_), 1);
        mirvek_ime_composition *c = mirvek_ime_composition_new(handle_);
        mirvek_ime_composition_commit(c, "womenshanghai", "我们上海", 1);
        mirvek_ime_composition_commit(c, "women", "我们", 0);
        ASSERT_EQ(first(words_of(take(mirvek_ime_composition_predict(c, 2))), 2), (std::vector<std::string>{"中国", "上海"}));
        way.forget(handle_);
        const auto words = words_of(take(mirvek_ime_composition_predict(c, 64)));
        EXPECT_EQ(std::ranges::find(words, "上海"), words.end());
        EXPECT_FALSE(words.empty());
        mirvek_ime_composition_free(handle_, c);
    }
}

// A picked prediction is learned after the word before it, and only in the
// history: no word is taught under letters that were never typed for it.
TEST_F(Prediction, APickedPredictionIsLearnedAfterTheWordBeforeIt) {
    for (const int learn : {0, 1}) {
        SCOPED_TRACE(learn);
        ASSERT_EQ(mirvek_ime_user_clear(handle_), 1);
        mirvek_ime_composition *c = mirvek_ime_composition_new(handle_);
        for (int i = 0; i < 3; ++i) {
            mirvek_ime_composition_commit(c, "zhongguo", "中国", 0);
            mirvek_ime_composition_follow(c, "北京", learn);
        }
        mirvek_ime_composition_commit(c, "zhongguo", "中国", 0);
        // 北京 after 中国 only as often as the model has it after anything.
        const auto expected = learn ? std::vector<std::string>{"人民", "的", "北京", "发展"}
                                    : std::vector<std::string>{"人民", "的", "发展", "人"};
        EXPECT_EQ(first(words_of(take(mirvek_ime_composition_predict(c, 5))), 4), expected);
        EXPECT_EQ(take(mirvek_ime_user_list(handle_)), "[]");
        mirvek_ime_composition_free(handle_, c);
    }
}

// Not UTF-8: refused as a missing argument; empty: nothing to follow.
TEST_F(Prediction, BadContextsPredictNothingAndTeachNothing) {
    mirvek_ime_composition_commit(composition_, "zhongguo", "中国", 1);
    for (const char *bad : {"\xff\xfe", "中\xe4", ""}) {
        SCOPED_TRACE(bad);
        mirvek_ime_composition_follow(composition_, bad, 1);
        EXPECT_EQ(take(mirvek_ime_predict(handle_, bad, 5)), *bad ? std::nullopt : std::optional<std::string>("[]"));
    }
    EXPECT_EQ(predict(), (std::vector<std::string>{"人民", "的", "发展", "人", "中国"}));
}

TEST_F(Prediction, NothingToFollowOrNothingToPredictWithAnswersEmpty) {
    EXPECT_EQ(take(mirvek_ime_composition_predict(composition_, 5)), "[]");
    EXPECT_EQ(take(mirvek_ime_predict(handle_, "", 5)), "[]");
    mirvek_ime_composition_commit(composition_, "zhongguo", "中国", 0);
    EXPECT_EQ(take(mirvek_ime_composition_predict(composition_, 0)), "[]");
    EXPECT_EQ(take(mirvek_ime_composition_predict(composition_, -3)), "[]");
    EXPECT_EQ(take(mirvek_ime_composition_predict(nullptr, 5)), std::nullopt);
    EXPECT_EQ(take(mirvek_ime_predict(nullptr, "中国", 5)), std::nullopt);
    EXPECT_EQ(take(mirvek_ime_predict(handle_, nullptr, 5)), std::nullopt);
    mirvek_ime_composition_follow(composition_, nullptr, 1);
    mirvek_ime_composition_follow(nullptr, "人民", 1);
    // Lists made from a model of other words, or none at all, predict nothing.
    lm::NGrams other = context_model();
    other.words[6] = "你们";
    std::ofstream(dict_dir() / "ciku.predict", std::ios::binary | std::ios::trunc)
        << predict::Successors::build(model_of(other));
    for (const bool present : {true, false}) {
        if (!present) {
            fs::remove(dict_dir() / "ciku.predict");
        }
        mirvek_ime *fresh = mirvek_ime_load(dict_path().c_str(), 0);
        mirvek_ime_composition *c = mirvek_ime_composition_new(fresh);
        mirvek_ime_composition_commit(c, "zhongguo", "中国", 0);
        EXPECT_EQ(take(mirvek_ime_composition_predict(c, 5)), "[]") << present;
        mirvek_ime_free(fresh);
    }
}

} // namespace
} // namespace mirvek::test
