// Builds ciku.predict, the prediction lists of a language model file:
//
//     mirvek_build_predict --lm ciku.lm -o ciku.predict
//
// The same model always gives the same bytes. The lists are read back
// through the engine's own reader before the file is renamed into place.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "lm/model.h"
#include "predict/successors.h"

namespace {

using namespace mirvek;
namespace fs = std::filesystem;

// Exit status 2 for a bad command line, apart from the 1 that fail returns.
int usage() {
    std::fprintf(stderr, "usage: mirvek_build_predict --lm ciku.lm -o ciku.predict\n");
    return 2;
}

// Prefixes the tool's name to the message and returns exit status 1 for build to pass on.
int fail(const std::string &why) {
    std::fprintf(stderr, "mirvek_build_predict: error: %s\n", why.c_str());
    return 1;
}

// Opens the model, builds the lists and parses them back with the same model before anything is
// written. Only then are the bytes written to a hidden temporary beside the output and renamed
// over it; the temporary is removed on any failure.
int build(const std::string &lm_path, const std::string &output) {
    const auto started = std::chrono::steady_clock::now();
    auto model = lm::Model::open(lm_path);
    if (!model) {
        return fail(lm_path + ": " + model.error());
    }
    // The lists are built entirely in memory as one string, so the check below sees exactly the
    // bytes that get written.
    const std::string bytes = predict::Successors::build(*model);
    auto read_back = predict::Successors::from_bytes(bytes, *model);
    if (!read_back) {
        return fail("the written lists do not read back: " + read_back.error());
    }
    const fs::path target(output);
    // A temporary in the target's own directory, so the rename replaces the target in one step.
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::error_code ec;
            fs::remove(temporary, ec);
            return fail("cannot write " + temporary.string());
        }
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return fail("cannot rename " + temporary.string() + ": " + ec.message());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("ciku.predict: %s\n", output.c_str());
    std::printf("  words    %8u\n", model->words());
    std::printf("  size     %8.1f MB (%zu bytes)\n", static_cast<double>(bytes.size()) / 1e6, bytes.size());
    std::printf("  time     %8.1f s\n", seconds);
    return 0;
}

} // namespace

// Flags come in pairs, and a later repeat wins; an even argc means a flag without its value and
// prints usage, as does an unknown flag.
int main(int argc, char **argv) {
    std::string lm_path, output;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--lm") {
            lm_path = argv[i + 1];
        } else if (flag == "-o" || flag == "--output") {
            output = argv[i + 1];
        } else {
            return usage();
        }
    }
    if (argc % 2 == 0 || lm_path.empty() || output.empty()) {
        return usage();
    }
    return build(lm_path, output);
}
