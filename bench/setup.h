#pragma once
// What every benchmark does before it measures.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "mirvek_ime.h"

namespace mirvek::bench {

// A fresh user data folder for one run, handed to the engine through
// MIRVEK_IME_DATA: no learned word or list entry of the user's or of an earlier
// run plays a part, whatever the dictionary is called. Removed at the end.
class ScratchDataDir {
public:
    ScratchDataDir() {
        std::error_code ec;
        std::string tmpl = (std::filesystem::temp_directory_path(ec) / "mirvek-bench-XXXXXX").string();
        if (!ec && mkdtemp(tmpl.data()) != nullptr) {
            path_ = tmpl;
            setenv("MIRVEK_IME_DATA", path_.c_str(), 1);
        }
    }
    ~ScratchDataDir() {
        if (!path_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
        }
    }
    ScratchDataDir(const ScratchDataDir &) = delete;
    ScratchDataDir &operator=(const ScratchDataDir &) = delete;

    // False when no folder could be made; the run must not go on then.
    bool ok() const { return !path_.empty(); }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// The engine on `dict`, or null after saying why: a file that is not a usable
// dictionary would load and measure nothing.
inline mirvek_ime *load_dictionary(const char *dict) {
    if (const int verdict = mirvek_ime_check_dict(dict); verdict != 0) {
        std::fprintf(stderr, "%s is not a usable dictionary (mirvek_ime_check_dict: %d); build the dictionary target "
                     "or pass its path\n", dict, verdict);
        return nullptr;
    }
    mirvek_ime *h = mirvek_ime_load(dict, 0);
    if (h == nullptr) {
        std::fprintf(stderr, "cannot load %s\n", dict);
    }
    return h;
}

// The value below which a share `p` (0 to 1) of the measurements fall.
inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

} // namespace mirvek::bench
