#include "s2t/s2t.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "util/utf8.h"

namespace mirvek::s2t {
namespace {

constexpr char32_t kCodePoints = 0x110000;
constexpr std::size_t kPageCount = kCodePoints >> 8;
constexpr unsigned kLongBit = 31;

std::uint32_t length_bit(std::size_t chars) {
    return std::uint32_t{1} << std::min<std::size_t>(chars, kLongBit);
}

// The longest phrase, in characters, that `lengths` allows.
std::size_t longest_in(std::uint32_t lengths, std::size_t table_longest) {
    if (lengths & length_bit(kLongBit)) {
        return table_longest;
    }
    return static_cast<std::size_t>(std::bit_width(lengths)) - 1;
}

struct PhraseMatch {
    std::string_view target;
    std::size_t end;
};

// The longest phrase at byte `pos`, whose first character ends at `next`.
// `ends` is scratch space of at least longest_phrase() + 1 entries.
std::optional<PhraseMatch> match_phrase(const Table &table, std::string_view text, std::size_t pos,
                                        std::size_t next, std::uint32_t lengths, std::vector<std::size_t> &ends) {
    const std::size_t want = longest_in(lengths, table.longest_phrase());
    std::size_t have = 1;
    ends[1] = next;
    while (have < want && next < text.size() && utf8::next(text, next)) {
        ends[++have] = next;
    }
    for (std::size_t len = have; len >= 2; --len) {
        if ((lengths & length_bit(len)) == 0) {
            continue;
        }
        if (const std::string_view *target = table.phrase(text.substr(pos, ends[len] - pos))) {
            return PhraseMatch{*target, ends[len]};
        }
    }
    return std::nullopt;
}

} // namespace

const CharInfo &Table::info(char32_t c) const {
    const std::size_t page = c >> 8;
    return pages_[page < page_of_.size() ? page_of_[page] : 0][c & 0xFF];
}

const std::string_view *Table::phrase(std::string_view source) const {
    const auto it = phrases_.find(source);
    return it == phrases_.end() ? nullptr : &it->second;
}

CharInfo &Table::slot(char32_t c) {
    std::uint16_t &page = page_of_[c >> 8];
    if (page == 0) {
        pages_.emplace_back();
        page = static_cast<std::uint16_t>(pages_.size() - 1);
    }
    return pages_[page][c & 0xFF];
}

Table build(std::string_view source_text) {
    Table table;
    table.text_ = std::make_unique<const std::string>(source_text);
    table.page_of_.assign(kPageCount, 0);
    table.pages_.emplace_back();
    const std::string_view text = *table.text_;
    table.phrases_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            continue;
        }
        const std::string_view source = line.substr(0, tab);
        std::string_view target = line.substr(tab + 1);
        target = target.substr(0, target.find('\t'));
        if (source.empty() || !utf8::is_valid(source) || !utf8::is_valid(target)) {
            continue;
        }
        std::size_t pos = 0;
        const char32_t first = *utf8::next(source, pos);
        if (pos == source.size()) {
            std::size_t target_pos = 0;
            if (target.empty()) {
                continue;
            }
            CharInfo &info = table.slot(first);
            table.single_count_ += info.single == 0;
            info.single = *utf8::next(target, target_pos);
            continue;
        }
        const std::size_t chars = utf8::char_count(source);
        table.phrases_[source] = target;
        table.slot(first).phrase_lengths |= length_bit(chars);
        table.longest_phrase_ = std::max(table.longest_phrase_, chars);
    }
    return table;
}

std::string convert(const Table &table, std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    std::vector<std::size_t> ends(table.longest_phrase() + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const auto c = utf8::next(text, next);
        if (!c) {
            out.push_back(text[pos++]);
            continue;
        }
        const CharInfo &info = table.info(*c);
        if (info.phrase_lengths != 0) {
            if (const auto match = match_phrase(table, text, pos, next, info.phrase_lengths, ends)) {
                out.append(match->target);
                pos = match->end;
                continue;
            }
        }
        if (info.single != 0) {
            utf8::append(out, info.single);
        } else {
            out.append(text.substr(pos, next - pos));
        }
        pos = next;
    }
    return out;
}

bool may_change(const Table &table, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto c = utf8::next(text, pos);
        if (!c) {
            ++pos;
            continue;
        }
        const CharInfo &info = table.info(*c);
        if (info.single != 0 || info.phrase_lengths != 0) {
            return true;
        }
    }
    return false;
}

// The tables are leaked on purpose: a thread still converting while the
// process exits must never meet a destroyed table.
const Table &s2t_table() {
    static const Table *const table = new Table(build(s2t_source_text()));
    return *table;
}

const Table &t2s_table() {
    static const Table *const table = new Table(build(t2s_source_text()));
    return *table;
}

bool s2t_may_change(std::string_view text) { return may_change(s2t_table(), text); }
bool t2s_may_change(std::string_view text) { return may_change(t2s_table(), text); }

} // namespace mirvek::s2t
