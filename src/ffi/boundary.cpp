#include "ffi/boundary.h"

#include <cstdlib>
#include <cstring>

#include "util/utf8.h"

namespace mirvek::ffi {

std::optional<std::string_view> arg(const char *s) {
    if (s == nullptr) {
        return std::nullopt;
    }
    const std::string_view text(s);
    if (!utf8::is_valid(text)) {
        return std::nullopt;
    }
    return text;
}

void record_failure(mirvek_ime *handle, std::string_view why) noexcept {
    if (handle == nullptr) {
        return;
    }
    try {
        handle->last_error.assign(why);
    } catch (...) {
        // Short enough for the string's own buffer: this cannot allocate.
        handle->last_error = "out of memory";
    }
}

std::optional<StringPair> arg_pair(const char *first, const char *second) {
    const auto a = arg(first);
    if (second == nullptr) {
        return std::nullopt;
    }
    const auto b = arg(second);
    if (!a || !b) {
        return std::nullopt;
    }
    return StringPair{*a, *b};
}

char *text_result(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        return nullptr;
    }
    char *out = static_cast<char *>(std::malloc(text.size() + 1));
    if (out == nullptr) {
        std::abort();
    }
    // An empty view may have a null data pointer, which memcpy must not get.
    if (!text.empty()) {
        std::memcpy(out, text.data(), text.size());
    }
    out[text.size()] = '\0';
    return out;
}

char *empty_array() { return text_result("[]"); }

char *json_result(const nlohmann::json &value) {
    std::string text;
    try {
        // Strict UTF-8: a string that is not valid makes the dump fail.
        text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception &) {
        text = "[]";
    }
    return text_result(text);
}

nlohmann::json candidates_json(const std::vector<Candidate> &candidates) {
    nlohmann::json out = nlohmann::json::array();
    for (const Candidate &c : candidates) {
        out.push_back({{"weight", c.weight}, {"word", c.text}});
    }
    return out;
}

char *compose_result(const std::vector<ComposeCandidate> &candidates) {
    std::string out = "[";
    for (const ComposeCandidate &c : candidates) {
        // As the strict dump does: a word that is not UTF-8 spoils the answer.
        if (!utf8::is_valid(c.word)) {
            return empty_array();
        }
        out += out.size() > 1 ? ",{\"kind\":" : "{\"kind\":";
        out += utf8::quoted(kind_name(c.kind));
        out.append(",\"len\":").append(std::to_string(c.len)).append(",\"word\":");
        out += utf8::quoted(c.word);
        out += '}';
    }
    out += ']';
    return text_result(out);
}

} // namespace mirvek::ffi
