/*
 * Reads the whole file in binary mode in 16 KiB chunks and keeps the text only when no read error
 * occurred and the text is valid UTF-8.
 */
#include "util/text_file.h"

#include <cstdio>
#include <memory>

#include "util/utf8.h"

namespace mirvek {

std::optional<std::string> read_text_file(const std::filesystem::path &path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        return std::nullopt;
    }
    std::string text;
    char chunk[1 << 14];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        text.append(chunk, n);
    }
    if (std::ferror(file.get()) || !utf8::is_valid(text)) {
        return std::nullopt;
    }
    return text;
}

} // namespace mirvek
