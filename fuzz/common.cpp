/*
 * Provides the setup and checks that the fuzz targets share. `make_deployment` creates a temporary
 * directory and writes dict/ciku.db into it with the schema and the fixture rows. It points
 * MIRVEK_IME_DATA at user/ and registers `remove_deployment` to run at exit. `dictionary_path` and
 * `handle` hold function-local statics, so the deployment is built once and then loaded once, in
 * that order. `Input` hands out the fuzz bytes front first, and the check functions copy and free
 * each result string before they validate the UTF-8 and the JSON form.
 */
#include "common.h"

#include <sqlite3.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "db/unkeyed_tables_sql.h"

namespace mirvek::fuzz {
namespace fs = std::filesystem;
namespace {

// Enough of every table for each lookup to find something, with the texts a
// JSON writer must escape and rows stored with the wrong classes, which the
// readers must skip.
constexpr const char *kDictionaryRowsSql = R"sql(
INSERT INTO phrase VALUES
  ('nh','nihao','你好',50000), ('nh','nihao','拟好',300), ('nhm','nihaoma','你好吗',2000),
  ('zg','zhongguo','中国',90000), ('zg','zhonggong','中共',800), ('zgr','zhongguoren','中国人',7000),
  ('zg','zhege','这个',60000), ('zg','zige','资格',4000), ('xa','xian','西安',3000),
  ('wm','women','我们',80000), ('sh','shanghai','上海',20000), ('bj','beijing','北京',30000),
  ('a','a','啊',100), ('hl','hello','哈喽',10), ('hl','hello','"引号"\',5),
  ('ws','women','我们'||char(9)||'说',-7), ('dx','daxue','大学',9223372036854775807),
  ('dx','daxue','大雪',-9223372036854775808), ('nh','nihao','空',NULL), ('nh','nihao','文','12x'),
  ('nh','nihao',X'e4bda0',400), ('nh','nihao','实',1.5), (NULL,NULL,NULL,NULL);
INSERT INTO pinyin VALUES
  ('ni','你',80000,'n'), ('ni','尼',5000,'n'), ('hao','好',90000,'h'), ('hao','号',20000,'h'),
  ('zhong','中',95000,'z'), ('guo','国',85000,'g'), ('zhang','张',40000,'z'), ('xian','先',50000,'x'),
  ('xi','西',40000,'x'), ('an','安',30000,'a'), ('a','啊',20000,'a'), ('wo','我',99000,'w'),
  ('men','们',70000,'m'), ('de','的',200000,'d'), ('ma','吗',30000,'m'), ('shi','是',150000,'s'),
  ('da','大',60000,'d'), ('xue','学',40000,'x'), ('ni','你们',10,'n'), ('lv','绿',100,'l'),
  ('nve','虐',100,'n'), ('ren','人',70000,'r'), ('ni',NULL,1,'n'), ('ni','泥','heavy','n');
INSERT INTO wubi86 VALUES ('wqiy','你',500), ('wqvb','你好',300), ('khlg','中国',900), ('k','中',1000),
  ('k','口',NULL);
INSERT INTO t9 VALUES ('64426','你好',50000), ('64','你',80000), ('64','尼',5000), ('646','你们',2000),
  ('94664486','中国',90000), ('6','x', 'y');
)sql";

// A plain global, because a function registered with atexit cannot capture a path.
std::string g_dictionary;

void remove_deployment() {
    std::error_code ec;
    // The dictionary is dir/dict/ciku.db, so two parent_path steps reach the temporary directory;
    // the error_code overload reports failures there instead of throwing.
    fs::remove_all(fs::path(g_dictionary).parent_path().parent_path(), ec);
}

std::string make_deployment() {
    const char *tmp = std::getenv("TMPDIR");
    // A non-empty TMPDIR wins; otherwise /dev/shm, and then the system temp directory when the
    // chosen base is not a directory.
    fs::path base = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path("/dev/shm");
    if (!fs::is_directory(base)) {
        base = fs::temp_directory_path();
    }
    std::string tmpl = (base / "mirvek-fuzz-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs the string's writable buffer.
    if (mkdtemp(tmpl.data()) == nullptr) {
        fail("mkdtemp", tmpl);
    }
    const fs::path dir(tmpl);
    fs::create_directories(dir / "dict");
    const fs::path dict = dir / "dict" / "ciku.db";
    sqlite3 *db = nullptr;
    char *error = nullptr;
    // The steps short-circuit, so the schema must succeed before the rows are inserted, and the
    // message comes from whichever step failed.
    if (sqlite3_open(dict.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, mirvek::db::kUnkeyedTablesSql, nullptr, nullptr, &error) != SQLITE_OK ||
        sqlite3_exec(db, kDictionaryRowsSql, nullptr, nullptr, &error) != SQLITE_OK) {
        fail("fixture dictionary", error != nullptr ? error : sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    // This is set before handle() calls mirvek_ime_load, because handle() reaches the load only
    // through dictionary_path().
    setenv("MIRVEK_IME_DATA", (dir / "user").c_str(), 1);
    g_dictionary = dict.string();
    std::atexit(remove_deployment);
    return g_dictionary;
}

} // namespace

const std::string &dictionary_path() {
    static const std::string path = make_deployment();
    return path;
}

mirvek_ime *handle() {
    static mirvek_ime *const h = [] {
        mirvek_ime *loaded = mirvek_ime_load(dictionary_path().c_str(), 0);
        if (loaded == nullptr) {
            fail("mirvek_ime_load", dictionary_path());
        }
        return loaded;
    }();
    return h;
}

std::uint8_t Input::byte() {
    // An exhausted input reads as zero bytes, so the numbers below still fill all their bytes.
    if (size_ == 0) {
        return 0;
    }
    --size_;
    return *data_++;
}

std::int32_t Input::int32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        // The bytes are big-endian; if only 01 02 are left, int32 gives 0x01020000.
        v = v << 8 | byte();
    }
    // A set top bit gives a negative value, so targets can receive negative limits and offsets.
    return static_cast<std::int32_t>(v);
}

std::int64_t Input::int64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v = v << 8 | byte();
    }
    return static_cast<std::int64_t>(v);
}

std::string Input::piece() {
    // The NUL is consumed but left out of the piece; with no NUL the rest of the input is taken.
    const auto *end = static_cast<const std::uint8_t *>(std::memchr(data_, 0, size_));
    const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - data_) : size_;
    std::string out(reinterpret_cast<const char *>(data_), n);
    const std::size_t used = end != nullptr ? n + 1 : n;
    data_ += used;
    size_ -= used;
    return out;
}

std::string Input::rest() {
    std::string out(reinterpret_cast<const char *>(data_), size_);
    data_ += size_;
    size_ = 0;
    return out;
}

void fail(const char *what, std::string_view detail) {
    // The precision bound prints the view without needing a terminating NUL.
    std::fprintf(stderr, "fuzz check failed: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

bool valid_utf8(std::string_view s) {
    // Independent of the library's own decoder: scalar values only, shortest
    // forms, no surrogates.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, cp = b & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            cp = cp << 6 | (c & 0x3F);
        }
        // Indexed by length; for example C0 80 decodes to 0, which is below 0x80, so this overlong
        // form is rejected.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

std::size_t check_json_array(char *result, bool null_allowed, const char *what) {
    if (result == nullptr) {
        if (!null_allowed) {
            fail(what, "null result");
        }
        return 0;
    }
    const std::string text(result);
    // The result is freed as soon as it is copied, so every check and failure below works on the
    // copy.
    mirvek_ime_free_string(result);
    if (!valid_utf8(text)) {
        fail(what, "result is not UTF-8");
    }
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_array()) {
        fail(what, text);
    }
    // The library's form is canonical: compact, keys in byte order, raw UTF-8,
    // minimal escapes, shortest doubles. Writing the value back must give the
    // same bytes.
    if (value.dump() != text) {
        fail(what, text);
    }
    // Returns the element count, which the callers compare against their limits.
    return value.size();
}

bool check_text(char *result, bool null_allowed, const char *what, std::string *out) {
    if (result == nullptr) {
        if (!null_allowed) {
            fail(what, "null result");
        }
        return false;
    }
    const std::string text(result);
    mirvek_ime_free_string(result);
    if (!valid_utf8(text)) {
        fail(what, text);
    }
    // Written only on success; a null result leaves out untouched.
    if (out != nullptr) {
        *out = text;
    }
    return true;
}

} // namespace mirvek::fuzz
