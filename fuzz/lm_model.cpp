// The language model reader on damaged files. The first byte chooses between
// the input as a whole file (header checks) and a valid small model whose
// sections are overwritten by the input with the header left intact, so that
// every lookup runs on garbage offsets, ranges and ids.
#include <cstring>
#include <string>

#include "common.h"
#include "lm/build.h"
#include "lm/model.h"

using namespace mirvek;

namespace {

const std::string &valid_image() {
    static const std::string image = [] {
        lm::NGrams m;
        m.words = {"<unk>", "<s>", "</s>", "我", "想", "回家"};
        m.unigrams = {{-1, 0}, {-99, -0.5f}, {-1.2f, 0}, {-1.5f, -0.3f}, {-2, -0.4f}, {-2.5f, 0}};
        m.bigrams = {{1, 3, -0.8f, -0.1f}, {3, 4, -0.9f, -0.2f}, {4, 5, -1.1f, 0}};
        m.trigrams = {{1, 3, 4, -0.3f}, {3, 4, 5, -0.4f}};
        return lm::serialise(m).value();
    }();
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    if (data[0] & 1) {
        std::string image = valid_image();
        const std::size_t body = sizeof(lm::format::Header);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            image[body + i % (image.size() - body)] ^= bytes[i];
        }
        bytes = std::move(image);
    }
    auto model = lm::Model::from_bytes(bytes);
    if (!model) {
        return 0;
    }
    (void)model->find(std::string_view(reinterpret_cast<const char *>(data), size));
    (void)model->find("回家");
    lm::State state = model->sentence_begin();
    for (std::size_t i = 0; i < size; ++i) {
        const lm::WordId word = data[i] % (model->words() + 2);
        const float score = model->score(state, word, state);
        if (!(score <= 0.0f || score > 0.0f)) {
            mirvek::fuzz::fail("a score is not a number", std::to_string(word));
        }
        (void)model->word(word);
    }
    return 0;
}
