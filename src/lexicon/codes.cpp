// Keypad digit codes and Wubi 86 codes: one lookup each.
#include <locale.h>
#include <wctype.h>

#include "lexicon/lexicon.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

constexpr std::int64_t kT9Limit = 50;
constexpr std::int64_t kWubiLimit = 50;

// Unicode lower-case mapping from the C.UTF-8 character tables; the process
// locale is left alone. Without those tables only A to Z are mapped.
char32_t to_lower(char32_t cp) {
    // Freed when the library is unloaded, like every other static of ours.
    struct Utf8Ctype {
        locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        ~Utf8Ctype() {
            if (locale != locale_t{}) {
                freelocale(locale);
            }
        }
    };
    static const Utf8Ctype utf8_ctype;
    if (utf8_ctype.locale != locale_t{}) {
        return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8_ctype.locale));
    }
    return cp >= U'A' && cp <= U'Z' ? cp - U'A' + U'a' : cp;
}

std::string lower_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t cp : utf8::decode(text)) {
        utf8::append(out, to_lower(cp));
    }
    return out;
}

} // namespace

std::vector<Candidate> Lexicon::query_t9(std::string_view digits) const {
    if (digits.empty()) {
        return {};
    }
    CandidateMap found;
    for (const Candidate &c : db.query_t9(digits, kT9Limit)) {
        found.insert_or_assign(c.text, c.weight);
    }
    std::vector<Candidate> out = sorted_by_weight(apply_blacklist_whitelist(std::move(found)));
    if (out.size() > static_cast<std::size_t>(kT9Limit)) {
        out.resize(static_cast<std::size_t>(kT9Limit));
    }
    return out;
}

std::vector<Candidate> Lexicon::query_wubi(std::string_view code) const {
    const std::string normalised = lower_case(utf8::trim(code));
    if (normalised.empty()) {
        return {};
    }
    auto found = db.query_wubi(normalised, kWubiLimit);
    if (!found) {
        return {};
    }
    return std::move(found.value());
}

} // namespace mirvek
