// The front ends' reader of the engine's answers, on arbitrary bytes; and on
// the JSON the library writes for candidates made of the input's lines, which
// it must read back word for word, control characters included.
#include <algorithm>

#include "common.h"
#include "ffi/boundary.h"
#include "frontend/answers.h"

using namespace mirvek;
using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    (void)frontend::readCandidates(bytes, size);

    std::vector<Candidate> candidates;
    std::vector<std::string> expected;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        const std::string word = bytes.substr(start, end - start);
        // The library answers null for text holding a NUL byte.
        if (!word.empty() && word.find('\0') == std::string::npos && valid_utf8(word)) {
            candidates.push_back({word, static_cast<std::int64_t>(start)});
            expected.push_back(word);
        }
        start = end + 1;
    }
    char *json = ffi::json_result(ffi::candidates_json(candidates));
    if (json == nullptr) {
        fail("candidate JSON", bytes);
    }
    std::vector<std::string> words;
    for (const frontend::Candidate &c : frontend::readCandidates(json, size)) {
        words.push_back(c.word);
    }
    mirvek_ime_free_string(json);
    if (words != expected) {
        fail("the answer reader lost or changed a word", bytes);
    }
    return 0;
}
