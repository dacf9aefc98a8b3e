#pragma once
// A language model and its prediction lists for a test dictionary.
#include <filesystem>
#include <fstream>
#include <string>

#include "fixture.h"
#include "lm/build.h"
#include "lm/model.h"
#include "predict/successors.h"

namespace mirvek::test {

// 人民 follows 中国 best, but after 我们 中国 the triple makes 发展 first;
// 中国人 goes on from 中国 as often as 中国 stands alone, and 北京 follows
// 中国人.
inline lm::NGrams context_model() {
    lm::NGrams m;
    m.words = {"<unk>", "中国", "中国人", "人民", "的", "我们", "你好", "北京", "发展"};
    m.unigrams = {{-6, 0}, {-2, 0}, {-2, 0}, {-2.5f, 0}, {-1.2f, 0}, {-2, 0}, {-3, 0}, {-2.8f, 0}, {-2.6f, 0}};
    m.bigrams = {{1, 3, -0.4f, 0}, {1, 4, -0.6f, 0}, {1, 8, -0.9f, 0}, {5, 1, -0.5f, -0.1f}, {2, 7, -0.2f, 0}};
    m.trigrams = {{5, 1, 8, -0.1f}};
    return m;
}

inline lm::Model model_of(const lm::NGrams &ngrams) {
    return lm::Model::from_bytes(lm::serialise(ngrams).value()).value();
}

// ciku.lm and ciku.predict in `dict_dir`.
inline void write_prediction_model(const std::filesystem::path &dict_dir, const lm::NGrams &ngrams) {
    const std::string bytes = lm::serialise(ngrams).value();
    std::ofstream(dict_dir / "ciku.lm", std::ios::binary) << bytes;
    std::ofstream(dict_dir / "ciku.predict", std::ios::binary)
        << predict::Successors::build(lm::Model::from_bytes(bytes).value());
}

// A handle loaded on the test dictionary with that model and its lists.
class PredictionFixture : public LoadedFixture {
protected:
    void SetUp() override {
        DictFixture::SetUp();
        write_prediction_model(dict_dir(), context_model());
        LoadedFixture::reload();
    }
};

} // namespace mirvek::test
