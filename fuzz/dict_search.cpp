// Searching and counting the main dictionary: a 32-bit limit and offset, then
// the query.
#include <algorithm>

#include "common.h"

using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input in(data, size);
    const std::int32_t limit = in.int32();
    const std::int32_t offset = in.int32();
    const std::string query = in.rest();
    mirvek_ime *h = handle();
    // The count must never be negative.
    const std::int64_t count = mirvek_ime_dict_count(h, query.c_str());
    if (count < 0) {
        fail("dict_count", std::to_string(count));
    }
    const std::size_t first = check_json_array(mirvek_ime_dict_search(h, query.c_str()), false, "dict_search");
    // The unpaged search must not exceed the count or 200 rows.
    if (first > static_cast<std::size_t>(std::min<std::int64_t>(count, 200))) {
        fail("dict_search returned more rows than counted", query);
    }
    // A limit below 1 is checked against 200, which is the bound these checks assume the library
    // falls back to.
    const std::size_t page_limit = limit < 1 ? 200 : static_cast<std::size_t>(limit);
    const std::size_t page =
        check_json_array(mirvek_ime_dict_search_page(h, query.c_str(), limit, offset), false, "dict_search_page");
    // The page must fit within both the limit and the total count.
    if (page > page_limit || page > static_cast<std::size_t>(count)) {
        fail("dict_search_page returned too many rows", query);
    }
    (void)mirvek_ime_main_max_weight(h, query.c_str());
    return 0;
}
