/*
 * Reads, parses and edits the user's custom phrase file, and serves its phrases by key to the
 * typing thread. Reading goes read_bytes, then parse_custom_phrases, which splits lines with their
 * line ends, parses each `key,order=value` line and gathers the continuation lines of an empty
 * value into one phrase. CustomPhrases keeps the parsed phrases grouped by key and rebuilds them
 * whenever a stat of the file differs from the stamp it stored; lookup expands '#' variables at
 * each call. Both edits reread the whole file and write it back through replace_file, so a crash
 * leaves either the old or the new file.
 */
#include "phrases/custom_phrases.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "util/utf8.h"

namespace mirvek::phrases {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The file's lines with their line ends, so that an edit can put back every
// line it does not touch exactly as it was.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // The last line keeps its full length when it lacks a '\n', so "a\nb" gives "a\n" and "b",
        // and joining the pieces gives back the text exactly.
        const auto length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// Strips one '\n' and then one '\r', so "x\r\n" and "x\n" both give "x"; a '\r' elsewhere in the
// line stays.
std::string_view content(std::string_view line) {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

struct PhraseLine {
    std::string_view key;
    int order = 0;
    std::string_view value;
};

// `key,order=value`; nullopt with `why` set when the line is none, and
// `shaped` when it is one but for its order.
std::optional<PhraseLine> parse_line(std::string_view line, std::string &why, bool &shaped) {
    shaped = false;
    std::size_t i = 0;
    while (i < line.size() && is_letter(line[i])) {
        ++i;
    }
    // The key needs at least one letter and a comma right after it: "ab=x" and "ab" both fail
    // here, and `shaped` stays false.
    if (i == 0 || i == line.size() || line[i] != ',') {
        why = "expected key,order=phrase with a key of letters a-z";
        return std::nullopt;
    }
    PhraseLine parsed{line.substr(0, i), 0, {}};
    // A leading '-' is taken so that negative orders, kept but not offered, parse; "ab,-3=x" gives
    // order -3.
    const std::size_t order_start = ++i;
    if (i < line.size() && line[i] == '-') {
        ++i;
    }
    while (i < line.size() && is_digit(line[i])) {
        ++i;
    }
    if (i == order_start || i == line.size() || line[i] != '=') {
        why = "expected key,order=phrase with a number for the order";
        return std::nullopt;
    }
    shaped = true;
    // from_chars reports a number too large for int, such as 99999999999, as an error, which is
    // then reported as out of range.
    const auto [end, error] = std::from_chars(line.data() + order_start, line.data() + i, parsed.order);
    if (error != std::errc() || end != line.data() + i) {
        why = "the order is out of range (1 to " + std::to_string(kMaxOrder) + ")";
        return std::nullopt;
    }
    if (parsed.order == 0 || parsed.order > kMaxOrder) {
        why = "the order " + std::to_string(parsed.order) + " is out of range (1 to " + std::to_string(kMaxOrder) +
              ")";
        return std::nullopt;
    }
    // The value is everything after the first '=', further '=' included; an empty value is how the
    // caller recognises the start of a phrase of several lines.
    parsed.value = line.substr(i + 1);
    return parsed;
}

// A value in double quotes is written with escapes (\n, \", \\), as Fcitx5
// saves a phrase holding a line break or a quote; nullopt when it is none.
std::optional<std::string> unquote(std::string_view value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] != '\\') {
            text += value[i];
            continue;
        }
        // A backslash right before the closing quote fails the whole value: for `"a\"` (four
        // bytes), i moves to 3 and 3 + 1 >= 4.
        if (++i + 1 >= value.size()) {
            return std::nullopt;
        }
        switch (value[i]) {
        case 'n': text += '\n'; break;
        case '"': text += '"'; break;
        case '\\': text += '\\'; break;
        // Any other escape also gives nullopt, and the caller then keeps the value as written,
        // quotes included.
        default: return std::nullopt;
        }
    }
    return text;
}

// What add writes for a phrase: as it is when it reads back the same.
std::string written_value(std::string_view text) {
    // Text with a line break, or wrapped in quotes, is written quoted: `"hi"` becomes `"\"hi\""`,
    // which unquote turns back into `"hi"`; `say "hi"` stays plain, since only a value wrapped in
    // quotes is unquoted.
    const bool plain = text.find('\n') == std::string_view::npos && text.find('\r') == std::string_view::npos &&
                       !(text.size() >= 2 && text.front() == '"' && text.back() == '"');
    if (plain) {
        return std::string(text);
    }
    std::string value = "\"";
    for (const char c : text) {
        switch (c) {
        case '\n': value += "\\n"; break;
        case '"': value += "\\\""; break;
        case '\\': value += "\\\\"; break;
        default: value += c;
        }
    }
    return value + '"';
}

Result<std::string> read_bytes(const std::filesystem::path &path, std::size_t limit, bool &cut) {
    cut = false;
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        // A missing file reads as empty, so add creates it and parsing finds no phrases.
        if (errno == ENOENT) {
            return std::string();
        }
        return Failure{path.string() + ": " + std::strerror(errno)};
    }
    std::string bytes;
    char chunk[1 << 14];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // Keeps exactly `limit` bytes and sets `cut`; add and remove pass max_size, so they read
        // the whole file.
        if (bytes.size() + n > limit) {
            bytes.append(chunk, limit - bytes.size());
            cut = true;
            break;
        }
        bytes.append(chunk, n);
    }
    // The loop ends on end of file and on an error alike; ferror tells the two apart.
    if (std::ferror(file.get())) {
        return Failure{path.string() + ": cannot be read"};
    }
    return bytes;
}

// Writes a temporary file beside `path` and renames it over, so that a crash
// or a full disk leaves the old file whole. The file keeps its permissions,
// and a link to it (a dotfile manager's) stays a link: its target is replaced.
Status replace_file(const std::filesystem::path &link, std::string_view bytes) {
    std::error_code ec;
    // A file not there yet is no link: its status is "not found", not an error.
    const bool linked = std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec));
    ec.clear();
    // canonical resolves the link to its target, so the rename replaces the target and the link
    // itself stays; a link to a missing target fails here.
    const auto path = linked ? std::filesystem::canonical(link, ec) : link;
    if (!ec) {
        // Creates the folder, for the first add.
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    if (ec) {
        return Failure{link.string() + ": " + ec.message()};
    }
    // The temporary file sits in the same folder as its target, so the rename stays within one
    // file system; mkstemp fills in the XXXXXX in place, which is why `temp` is a writable string.
    std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return Failure{path.parent_path().string() + ": " + std::strerror(errno)};
    }
    struct stat old {};
    // Copies only the permission bits of the file being replaced; a new file gets 0644 rather than
    // mkstemp's own mode.
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool written = ::fchmod(fd, mode) == 0;
    // Repeats write until every byte is out, since one call may write only part; a result of zero
    // or less stops the loop with `written` false.
    for (std::size_t done = 0; written && done < bytes.size();) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    // fsync before the rename, so the name never points at data not yet on disk.
    written = written && ::fsync(fd) == 0;
    // errno is saved now, before close can change it.
    int why = written ? 0 : errno;
    // A close error counts only when nothing failed before, so the first error is the one
    // reported.
    if (::close(fd) != 0 && written) {
        written = false;
        why = errno;
    }
    if (written && std::rename(temp.c_str(), path.c_str()) != 0) {
        written = false;
        why = errno;
    }
    // The temporary file is removed on any failure.
    if (!written) {
        ::unlink(temp.c_str());
        return Failure{path.string() + ": not written (" + std::strerror(why) + ")"};
    }
    return success();
}

std::string two_digits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// 2026 → 二〇二六, digit by digit, as years are read.
std::string chinese_digits(std::string_view digits) {
    static constexpr const char *kDigits[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string text;
    for (const char c : digits) {
        text += kDigits[c - '0'];
    }
    return text;
}

// 12 → 十二, 5 → 五 (零五 with `leading_zero`, as minutes are read), 0 → 零.
std::string chinese_number(int n, bool leading_zero) {
    static constexpr const char *kDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (n == 0) {
        return kDigits[0];
    }
    const int tens = n / 10;
    const int ones = n % 10;
    // Handles 0 to 99: 12 gives "" + 十 + 二, 20 gives 二十, 45 gives 四十五, and 5 with `leading_zero`
    // gives 零五.
    std::string text = tens == 0 ? (leading_zero ? kDigits[0] : "") : (tens == 1 ? "" : kDigits[tens]);
    if (tens > 0) {
        text += "十";
    }
    return ones == 0 ? text : text + kDigits[ones];
}

std::optional<std::string> variable(std::string_view name, const std::tm &now) {
    const int year = now.tm_year + 1900;
    // A 12-hour clock: hours 0 and 12 give 12, 13 gives 1.
    const int half_hour = now.tm_hour % 12 == 0 ? 12 : now.tm_hour % 12;
    static constexpr const char *kWeekdays[] = {"日", "一", "二", "三", "四", "五", "六"};
    // Clamping keeps the index into kWeekdays in range whatever tm_wday holds.
    const int weekday = std::clamp(now.tm_wday, 0, 6);
    const struct {
        std::string_view name;
        std::string value;
    } variables[] = {
        {"year", std::to_string(year)},
        {"year_yy", two_digits(year % 100)},
        {"month", std::to_string(now.tm_mon + 1)},
        {"month_mm", two_digits(now.tm_mon + 1)},
        {"day", std::to_string(now.tm_mday)},
        {"day_dd", two_digits(now.tm_mday)},
        {"weekday", std::to_string(weekday)},
        {"fullhour", two_digits(now.tm_hour)},
        {"halfhour", two_digits(half_hour)},
        {"ampm", now.tm_hour < 12 ? "AM" : "PM"},
        {"minute", two_digits(now.tm_min)},
        {"second", two_digits(now.tm_sec)},
        {"year_cn", chinese_digits(std::to_string(year))},
        {"year_yy_cn", chinese_digits(two_digits(year % 100))},
        {"month_cn", chinese_number(now.tm_mon + 1, false)},
        {"month_mm_cn", chinese_number(now.tm_mon + 1, false)},
        {"day_cn", chinese_number(now.tm_mday, false)},
        {"day_dd_cn", chinese_number(now.tm_mday, false)},
        {"weekday_cn", kWeekdays[weekday]},
        {"fullhour_cn", chinese_number(now.tm_hour, false)},
        {"halfhour_cn", chinese_number(half_hour, false)},
        {"ampm_cn", now.tm_hour < 12 ? "上午" : "下午"},
        {"minute_cn", chinese_number(now.tm_min, true)},
        {"second_cn", chinese_number(now.tm_sec, true)},
    };
    // A linear search over the names; an unknown name gives nullopt, and expand then copies it as
    // written.
    for (const auto &v : variables) {
        if (v.name == name) {
            return v.value;
        }
    }
    return std::nullopt;
}

// Ends an unbraced variable name, so "$year年" reads the name "year" and stops at the first byte of
// 年.
bool is_name_character(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

} // namespace

CustomPhraseFile parse_custom_phrases(std::string_view text) {
    CustomPhraseFile file;
    // The phrase whose lines are being gathered, and whether a line was added.
    std::optional<CustomPhrase> gathering;
    // Drops the one '\n' appended after the last gathered line; a phrase that gathered no lines
    // becomes a problem at its first line.
    const auto finish = [&] {
        if (!gathering) {
            return;
        }
        if (!gathering->text.empty() && gathering->text.back() == '\n') {
            gathering->text.pop_back();
        }
        if (gathering->text.empty()) {
            file.problems.push_back({gathering->first_line, "no phrase after '='"});
        } else {
            file.phrases.push_back(std::move(*gathering));
        }
        gathering.reset();
    };
    const auto lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t number = i + 1;
        const std::string_view line = content(lines[i]);
        // A line that is not UTF-8 is reported and skipped before the gathering check, so it
        // neither joins nor ends a phrase being gathered.
        if (!utf8::is_valid(line)) {
            file.problems.push_back({number, "not UTF-8"});
            continue;
        }
        std::string why;
        bool shaped = false;
        const auto parsed = parse_line(line, why, shaped);
        // A phrase line with a wrong order still ends a phrase of several
        // lines: it was meant as a phrase, not as one of its lines.
        if (!parsed && !shaped && gathering) {
            gathering->text.append(line).append("\n");
            gathering->last_line = number;
            continue;
        }
        // Every other line ends the phrase being gathered first, so a new phrase line starts
        // cleanly.
        finish();
        if (utf8::trim(line).empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (!parsed) {
            file.problems.push_back({number, why});
            continue;
        }
        // first_line and last_line both start at this line; continuation lines move last_line on.
        CustomPhrase phrase{std::string(parsed->key), parsed->order, std::string(parsed->value), number, number};
        if (parsed->value.empty()) {
            gathering = std::move(phrase);
            continue;
        }
        // A value that unquotes is stored unescaped; one that does not, even a badly quoted one,
        // stays as written.
        if (auto unquoted = unquote(parsed->value)) {
            phrase.text = std::move(*unquoted);
        }
        file.phrases.push_back(std::move(phrase));
    }
    finish();
    return file;
}

Result<CustomPhraseFile> read_custom_phrases(const std::filesystem::path &path) {
    bool cut = false;
    auto bytes = read_bytes(path, kMaxFileBytes, cut);
    if (!bytes) {
        return bytes.failure();
    }
    std::string_view text = *bytes;
    if (cut) {
        // The line cut in two is not read at all.
        text = text.substr(0, text.rfind('\n') + 1);
    }
    CustomPhraseFile file = parse_custom_phrases(text);
    if (cut) {
        const auto unread = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        file.problems.push_back({unread, "the file is larger than " + std::to_string(kMaxFileBytes >> 20) +
                                             " MiB: this line and the rest are not read"});
    }
    return file;
}

std::string expand(std::string_view text, const std::tm &now) {
    // Only a leading '#' starts expansion, and the '#' is dropped from the result.
    if (text.empty() || text.front() != '#') {
        return std::string(text);
    }
    text.remove_prefix(1);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // A '$' that is the last character is copied as it is.
        if (text[i] != '$' || i + 1 == text.size()) {
            out += text[i++];
            continue;
        }
        if (text[i + 1] == '$') {
            out += '$';
            i += 2;
            continue;
        }
        std::string_view name;
        std::size_t end = i + 1;
        if (text[i + 1] == '{') {
            const auto close = text.find('}', i + 2);
            // An unclosed brace copies the rest of the text as written and ends expansion.
            if (close == std::string_view::npos) {
                out += text.substr(i);
                break;
            }
            name = text.substr(i + 2, close - i - 2);
            end = close + 1;
        } else {
            while (end < text.size() && is_name_character(text[end])) {
                ++end;
            }
            name = text.substr(i + 1, end - i - 1);
        }
        const auto value = variable(name, now);
        // An unknown name copies its whole span, "$" and braces included, so "${nope}" stays
        // "${nope}".
        out += value ? *value : std::string(text.substr(i, end - i));
        // For "$-" the name is empty and unknown, so only "$" is copied and the loop goes on at
        // '-'.
        i = std::max(end, i + 1);
    }
    return out;
}

Status add_custom_phrase(const std::filesystem::path &path, std::string_view key, int order, std::string_view text) {
    if (key.empty() || !std::all_of(key.begin(), key.end(), is_letter)) {
        return Failure{"the key must be letters a-z"};
    }
    if (order < 1 || order > kMaxOrder) {
        return Failure{"the order must be 1 to " + std::to_string(kMaxOrder)};
    }
    // Every check runs before the file is read, so bad input leaves the file untouched.
    if (text.empty() || !utf8::is_valid(text) || text.find('\0') != std::string_view::npos) {
        return Failure{"the phrase must be UTF-8 text, not empty"};
    }
    // Lines already there are copied whole, whatever they hold.
    bool cut = false;
    // Reads the whole file, unlike the 4 MiB cap when reading phrases, so lines past the cap are
    // copied too.
    auto bytes = read_bytes(path, std::string().max_size(), cut);
    if (!bytes) {
        return bytes.failure();
    }
    // Adds a missing final line end so that the new phrase starts on a line of its own.
    if (!bytes->empty() && bytes->back() != '\n') {
        *bytes += '\n';
    }
    bytes->append(key).append(",").append(std::to_string(order)).append("=").append(written_value(text)).append("\n");
    return replace_file(path, *bytes);
}

Result<std::size_t> remove_custom_phrase(const std::filesystem::path &path, std::string_view key,
                                         std::string_view text) {
    bool cut = false;
    const auto bytes = read_bytes(path, std::string().max_size(), cut);
    if (!bytes) {
        return bytes.failure();
    }
    const auto lines = split_lines(*bytes);
    // Indexed by 1-based line number, hence one more slot than there are lines; slot 0 is never
    // set.
    std::vector<bool> removed(lines.size() + 1, false);
    std::size_t count = 0;
    // Parsing the same bytes that were split gives line numbers that match the split lines. The
    // text compared is the parsed one: a quoted value in its unescaped form, a '#' phrase
    // unexpanded; any order matches, negative ones included.
    for (const auto &phrase : parse_custom_phrases(*bytes).phrases) {
        if (phrase.key == key && phrase.text == text) {
            std::fill(removed.begin() + static_cast<std::ptrdiff_t>(phrase.first_line),
                      removed.begin() + static_cast<std::ptrdiff_t>(phrase.last_line) + 1, true);
            ++count;
        }
    }
    // With nothing matched the file is not rewritten.
    if (count == 0) {
        return count;
    }
    std::string kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!removed[i + 1]) {
            kept.append(lines[i]);
        }
    }
    if (auto written = replace_file(path, kept); !written) {
        return written.failure();
    }
    return count;
}

std::optional<std::filesystem::path> default_custom_phrase_path() {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path is used; a relative value falls through to HOME.
    if (config != nullptr && config[0] == '/') {
        return std::filesystem::path(config) / "mirvek" / "customphrase";
    }
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".config" / "mirvek" / "customphrase";
    }
    return std::nullopt;
}

std::size_t CustomPhrases::follow(std::filesystem::path path) {
    path_ = std::move(path);
    // Clearing the stamp forces a read of the new path; if that file is missing its stamp equals
    // the cleared one, and by_key_ stays empty.
    stamp_ = {};
    by_key_.clear();
    reload_if_changed();
    std::size_t offered = 0;
    // Counts the offers after reload, so phrases with order 0 or less are not counted.
    for (const auto &entry : by_key_) {
        offered += entry.second.size();
    }
    return offered;
}

std::vector<CustomPhrases::Offer> CustomPhrases::lookup(std::string_view key, const std::tm &now) {
    reload_if_changed();
    const auto found = by_key_.find(std::string(key));
    if (found == by_key_.end()) {
        return {};
    }
    // Copies the offers so that by_key_ keeps the text unexpanded and each lookup expands it at
    // its own time.
    std::vector<Offer> offers = found->second;
    for (auto &offer : offers) {
        offer.text = expand(offer.text, now);
    }
    return offers;
}

void CustomPhrases::reload_if_changed() {
    if (path_.empty()) {
        return;
    }
    struct stat info {};
    Stamp stamp;
    // A failed stat leaves the default stamp, the one of a missing file.
    if (::stat(path_.c_str(), &info) == 0) {
        stamp = {true, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size};
    }
    // Compares existence, modification time to the nanosecond, and size; an edit that changes none
    // of them is not noticed.
    if (stamp == stamp_) {
        return;
    }
    stamp_ = stamp;
    by_key_.clear();
    const auto file = read_custom_phrases(path_);
    // A read failure leaves no phrases, and since the stamp is already stored, the read is not
    // tried again until the file changes.
    if (!file) {
        return;
    }
    for (const auto &phrase : file->phrases) {
        if (phrase.order > 0) {
            by_key_[phrase.key].push_back({phrase.order, phrase.text});
        }
    }
    for (auto &[key, offers] : by_key_) {
        // The sort is stable so that phrases asking for one place stay in file order; the loop
        // then pushes each one below the one before it: orders 1, 1, 2 become 1, 2, 3, and 2, 2, 5
        // become 2, 3, 5.
        std::stable_sort(offers.begin(), offers.end(), [](const Offer &a, const Offer &b) { return a.order < b.order; });
        for (std::size_t i = 1; i < offers.size(); ++i) {
            offers[i].order = std::max(offers[i].order, offers[i - 1].order + 1);
        }
    }
}

} // namespace mirvek::phrases
