// The built-in schemes, written in the scheme file format so they are read
// by the same parser as users' files.
#include "shuangpin/shuangpin.h"

namespace mirvek {
namespace {

// Pairs a scheme id, the name that builtin_scheme looks up and builtin_scheme_ids lists, with the
// scheme's text.
struct BuiltinScheme {
    std::string_view id;
    // The text is in the scheme file format, one "kind what = keys" line each, split the same way
    // parse_scheme splits a user's file.
    std::string_view text;
};

// Each text goes through parse_scheme, so it must pass the same checks as a user's file: a name
// line, exactly one zero line, and every syllable reachable. Finals may share a key, as iong and
// ong do here; only initials and zero-initial keys are checked for clashes. Single-letter initials
// and finals are left out and get their own letter when the scheme is finished. A key may be ';',
// as in the ing lines.
constexpr BuiltinScheme kBuiltinSchemes[] = {
    {"ziranma", R"(name = 自然码
zero = spelt
initial zh = v
initial ch = i
initial sh = u
final ai = l
final an = j
final ang = h
final ao = k
final ei = z
final en = f
final eng = g
final er = r
final ia = w
final ian = m
final iang = d
final iao = c
final ie = x
final in = n
final ing = y
final iong = s
final iu = q
final ong = s
final ou = b
final ua = w
final uai = y
final uan = r
final uang = d
final ue = t
final ui = v
final un = p
final uo = o
final ve = t
final v = v
)"},
    {"xiaohe", R"(name = 小鹤
zero = spelt
initial zh = v
initial ch = i
initial sh = u
final ai = d
final an = j
final ang = h
final ao = c
final ei = w
final en = f
final eng = g
final ia = x
final ian = m
final iang = l
final iao = n
final ie = p
final in = b
final ing = k
final iong = s
final iu = q
final ong = s
final ou = z
final ua = x
final uai = k
final uan = r
final uang = l
final ue = t
final ui = v
final un = y
final uo = o
final ve = t
final v = v
)"},
    {"microsoft", R"(name = 微软
zero = key o
initial zh = v
initial ch = i
initial sh = u
final ai = l
final an = j
final ang = h
final ao = k
final ei = z
final en = f
final eng = g
final er = r
final ia = w
final ian = m
final iang = d
final iao = c
final ie = x
final in = n
final ing = ;
final iong = s
final iu = q
final ong = s
final ou = b
final ua = w
final uai = y
final uan = r
final uang = d
final ue = t
final ui = v
final un = p
final uo = o
final ve = v
final v = y
)"},
    {"sogou", R"(name = 搜狗
zero = key o
initial zh = v
initial ch = i
initial sh = u
final ai = l
final an = j
final ang = h
final ao = k
final ei = z
final en = f
final eng = g
final er = r
final ia = w
final ian = m
final iang = d
final iao = c
final ie = x
final in = n
final ing = ;
final iong = s
final iu = q
final ong = s
final ou = b
final ua = w
final uai = y
final uan = r
final uang = d
final ue = t
final ui = v
final un = p
final uo = o
final ve = t
final v = y
)"},
    {"abc", R"(name = 智能ABC
zero = key o
initial zh = a
initial ch = e
initial sh = v
final ai = l
final an = j
final ang = h
final ao = k
final ei = q
final en = f
final eng = g
final er = r
final ia = d
final ian = w
final iang = t
final iao = z
final ie = x
final in = c
final ing = y
final iong = s
final iu = r
final ong = s
final ou = b
final ua = d
final uai = c
final uan = p
final uang = t
final ue = m
final ui = m
final un = n
final uo = o
final ve = m
final v = v
)"},
    {"jiajia", R"(name = 拼音加加
zero = first-letter
initial zh = v
initial ch = u
initial sh = i
final ai = s
final an = f
final ang = g
final ao = d
final ei = w
final en = r
final eng = t
final er = q
final ia = b
final ian = j
final iang = h
final iao = k
final ie = m
final in = l
final ing = q
final iong = y
final iu = n
final ong = y
final ou = p
final ua = b
final uai = x
final uan = c
final uang = h
final ue = x
final ui = v
final un = z
final uo = o
final ve = x
final v = v
)"},
    {"ziguang", R"(name = 紫光
zero = key o
initial zh = u
initial ch = a
initial sh = i
final ai = p
final an = r
final ang = s
final ao = q
final ei = k
final en = w
final eng = t
final er = j
final ia = x
final ian = f
final iang = g
final iao = b
final ie = d
final in = y
final ing = ;
final iong = h
final iu = j
final ong = h
final ou = z
final ua = x
final uai = y
final uan = l
final uang = g
final ue = n
final ui = n
final un = m
final uo = o
final ve = n
final v = v
)"},
    {"gbt34947", R"(name = GB/T 34947-2017
zero = key a
initial zh = v
initial ch = i
initial sh = u
final ai = k
final an = f
final ang = g
final ao = c
final ei = b
final en = r
final eng = h
final er = l
final ia = q
final ian = d
final iang = n
final iao = m
final ie = t
final in = l
final ing = j
final iong = s
final iu = y
final ong = s
final ou = p
final ua = q
final uai = y
final uan = w
final uang = n
final ue = x
final ui = v
final un = z
final uo = o
final ve = x
final v = v
)"},
};

} // namespace

// Lists the ids in table order. The vector is built once, on the first call, into a static, so the
// returned reference stays valid for the rest of the program; C++ runs that initialiser only once
// even when first calls come at the same time.
const std::vector<std::string_view> &builtin_scheme_ids() {
    static const std::vector<std::string_view> ids = [] {
        std::vector<std::string_view> all;
        // The views point at string literals held in a static array, so they never dangle.
        for (const BuiltinScheme &scheme : kBuiltinSchemes) {
            all.push_back(scheme.id);
        }
        return all;
    }();
    return ids;
}

// Finds the id by linear search and parses its text anew on every call, so each caller gets its
// own scheme. Returns nullopt for an unknown id and for a text that fails to parse. Ids compare
// exactly, with no case folding.
std::optional<ShuangpinScheme> builtin_scheme(std::string_view id) {
    for (const BuiltinScheme &scheme : kBuiltinSchemes) {
        if (scheme.id == id) {
            Result<ShuangpinScheme> parsed = parse_scheme(scheme.text);
            return parsed ? std::optional<ShuangpinScheme>(std::move(parsed).value()) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace mirvek
