#include "s2t/s2t.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "util/utf8.h"

namespace mirvek::s2t {
namespace {

constexpr std::size_t kPageCount = 0x110000 >> 8;

// Decodes the character at `pos` into `c`, advancing `pos`; false, with `pos`
// unchanged, on a byte that does not start a valid UTF-8 sequence.
inline bool next_char(std::string_view text, std::size_t &pos, char32_t &c) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        c = lead;
        ++pos;
        return true;
    }
    const auto decoded = utf8::next(text, pos);
    c = decoded.value_or(0);
    return decoded.has_value();
}

// The end of the run of ASCII bytes starting at `pos`, 32 and then 8 bytes
// at a time, so text with nothing to convert is scanned about as fast as it
// is copied.
std::size_t ascii_run_end(std::string_view text, std::size_t pos) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::uint64_t words[4];
    while (pos + sizeof words <= text.size()) {
        std::memcpy(words, text.data() + pos, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & kHighBits) {
            break;
        }
        pos += sizeof words;
    }
    while (pos + 8 <= text.size()) {
        std::memcpy(words, text.data() + pos, 8);
        if (words[0] & kHighBits) {
            break;
        }
        pos += 8;
    }
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) {
        ++pos;
    }
    return pos;
}

struct PhraseMatch {
    std::string_view target;
    std::size_t end;
};

// The longest phrase at byte `pos`, whose first character ends at `next`:
// extends one character at a time while the text read so far is a prefix of
// some phrase, remembering the last full phrase met.
std::optional<PhraseMatch> longest_phrase_at(const Table &table, std::string_view text, std::size_t pos,
                                             std::size_t next) {
    std::optional<PhraseMatch> best;
    char32_t c;
    while (next < text.size() && next_char(text, next, c)) {
        const PhraseNode *node = table.node(text.substr(pos, next - pos));
        if (node == nullptr) {
            break;
        }
        if (node->is_phrase) {
            best = PhraseMatch{node->target, next};
        }
        if (!node->is_prefix) {
            break;
        }
    }
    return best;
}

std::uint64_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

} // namespace

const PhraseNode *Table::node(std::string_view key) const {
    const std::uint64_t hash = hash_of(key);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot slot = slots_[i];
        if (slot.index == 0) {
            return nullptr;
        }
        if (slot.tag == tag && nodes_[slot.index - 1].key == key) {
            return &nodes_[slot.index - 1].value;
        }
    }
}

PhraseNode &Table::insert(std::string_view key) {
    if (2 * (nodes_.size() + 1) > slots_.size()) {
        rehash(2 * slots_.size());
    }
    const std::uint64_t hash = hash_of(key);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = slots_[i];
        if (slot.index == 0) {
            nodes_.push_back(Node{key, {}});
            slot = Slot{tag, static_cast<std::uint32_t>(nodes_.size())};
            return nodes_.back().value;
        }
        if (slot.tag == tag && nodes_[slot.index - 1].key == key) {
            return nodes_[slot.index - 1].value;
        }
    }
}

// Grows the slot array to `capacity` (a power of two) and re-places every node.
void Table::rehash(std::size_t capacity) {
    slots_.assign(capacity, Slot{});
    const std::size_t mask = capacity - 1;
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
        const std::uint64_t hash = hash_of(nodes_[n].key);
        std::size_t i = hash & mask;
        while (slots_[i].index != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = Slot{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(n + 1)};
    }
}

CharInfo &Table::slot(char32_t c) {
    std::uint16_t &page = page_of_[c >> 8];
    if (page == 0) {
        pages_.emplace_back();
        page = static_cast<std::uint16_t>(pages_.size() - 1);
    }
    if (c < 0x80) {
        ascii_unmapped_ = false;
    }
    return pages_[page][c & 0xFF];
}

Table build(std::string_view source_text) {
    Table table;
    table.text_ = std::make_unique<const std::string>(source_text);
    table.page_of_.assign(kPageCount, 0);
    table.pages_.emplace_back();
    const std::string_view text = *table.text_;
    // Room for about two keys per line (a phrase and its prefixes) at half load.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    table.nodes_.reserve(2 * lines);
    table.rehash(std::bit_ceil(4 * lines + 4));

    std::vector<std::size_t> ends;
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
        // Where each character of the source ends; a source that is not
        // UTF-8 could never match valid text.
        ends.clear();
        std::size_t pos = 0;
        char32_t first = 0, c;
        while (pos < source.size() && next_char(source, pos, c)) {
            if (ends.empty()) {
                first = c;
            }
            ends.push_back(pos);
        }
        if (source.empty() || pos < source.size() || !utf8::is_valid(target)) {
            continue;
        }
        if (ends.size() == 1) {
            if (target.empty()) {
                continue;
            }
            CharInfo &info = table.slot(first);
            table.single_count_ += info.single_len == 0;
            info.single_len = static_cast<std::uint8_t>(utf8::prefix_bytes(target, 1));
            std::memcpy(info.single, target.data(), info.single_len);
            continue;
        }
        table.slot(first).phrase_start = true;
        for (std::size_t n = 1; n + 1 < ends.size(); ++n) {
            table.insert(source.substr(0, ends[n])).is_prefix = true;
        }
        PhraseNode &node = table.insert(source);
        table.phrase_count_ += !node.is_phrase;
        node.is_phrase = true;
        node.target = target;
        table.longest_phrase_ = std::max(table.longest_phrase_, ends.size());
    }
    return table;
}

std::string convert(const Table &table, std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (table.ascii_unmapped() && static_cast<unsigned char>(text[pos]) < 0x80) {
            const std::size_t run_end = ascii_run_end(text, pos);
            out.append(text.substr(pos, run_end - pos));
            pos = run_end;
            if (pos == text.size()) {
                break;
            }
        }
        std::size_t next = pos;
        char32_t c;
        if (!next_char(text, next, c)) {
            out.push_back(text[pos++]);
            continue;
        }
        const CharInfo &info = table.info(c);
        if (info.phrase_start) {
            if (const auto match = longest_phrase_at(table, text, pos, next)) {
                out.append(match->target);
                pos = match->end;
                continue;
            }
        }
        if (info.single_len != 0) {
            out.append(info.single, info.single_len);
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
        if (table.ascii_unmapped() && static_cast<unsigned char>(text[pos]) < 0x80) {
            pos = ascii_run_end(text, pos);
            if (pos == text.size()) {
                break;
            }
        }
        char32_t c;
        if (!next_char(text, pos, c)) {
            ++pos;
            continue;
        }
        const CharInfo &info = table.info(c);
        if (info.single_len != 0 || info.phrase_start) {
            return true;
        }
    }
    return false;
}

// Built on first use, once even when several threads ask together. They are
// objects rather than leaked pointers because the input method unloads the
// library: a leak would stay behind in the input daemon on every reload.
const Table &s2t_table() {
    static const Table table = build(s2t_source_text());
    return table;
}

const Table &t2s_table() {
    static const Table table = build(t2s_source_text());
    return table;
}

bool s2t_may_change(std::string_view text) { return may_change(s2t_table(), text); }
bool t2s_may_change(std::string_view text) { return may_change(t2s_table(), text); }

} // namespace mirvek::s2t
