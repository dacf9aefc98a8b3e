// The addon's reader of query results, on arbitrary bytes; and on the JSON the
// library writes for candidates made of the input's lines, which it must read
// back word for word (control characters aside: the reader takes the byte
// after a backslash literally, so "\t" comes back as "t").
#include <algorithm>

#include "common.h"
#include "ffi/boundary.h"
#include "mirvekengine.h"

using namespace mirvek;
using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    (void)extractWords(bytes);

    std::vector<Candidate> candidates;
    std::vector<std::string> expected;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        const std::string word = bytes.substr(start, end - start);
        const bool plain = std::none_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (!word.empty() && plain && valid_utf8(word)) {
            candidates.push_back({word, static_cast<std::int64_t>(start)});
            expected.push_back(word);
        }
        start = end + 1;
    }
    char *json = ffi::json_result(ffi::candidates_json(candidates));
    if (json == nullptr) {
        fail("candidate JSON", bytes);
    }
    const std::vector<std::string> words = extractWords(json);
    mirvek_ime_free_string(json);
    if (words != expected) {
        fail("extractWords lost or changed a word", bytes);
    }
    return 0;
}
