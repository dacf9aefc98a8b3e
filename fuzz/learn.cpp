// Teaching, removing and listing learned words, then querying the taught key:
// key and word are the two NUL-separated pieces after an operation byte.
#include "common.h"

using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t op = in.byte();
    const std::string key = in.piece();
    const std::string word = in.rest();
    const bool valid = valid_utf8(key.c_str()) && valid_utf8(word.c_str());
    mirvek_ime *h = handle();
    switch (op % 8) {
    case 0:
    case 1:
    case 2:
        mirvek_ime_learn(h, key.c_str(), word.c_str());
        break;
    case 3:
        // The user database is writable, so a valid pair must be stored.
        if (mirvek_ime_user_add(h, key.c_str(), word.c_str()) != (valid ? 1 : 0)) {
            fail("user_add", key + " / " + word);
        }
        break;
    case 4: {
        const int removed = mirvek_ime_user_remove(h, key.c_str(), word.c_str());
        if (removed < 0 || removed > 1) {
            fail("user_remove", std::to_string(removed));
        }
        break;
    }
    case 5:
        check_json_array(mirvek_ime_user_list(h), false, "user_list");
        break;
    case 6:
        // Keeps the table small over a long run.
        if (op == 6 && mirvek_ime_user_clear(h) != 1) {
            fail("user_clear", "");
        }
        break;
    default:
        mirvek_ime_learn(h, key.c_str(), nullptr);
        mirvek_ime_learn(h, nullptr, word.c_str());
        break;
    }
    check_json_array(mirvek_ime_query(h, key.c_str()), !valid_utf8(key.c_str()), "query after learn");
    return 0;
}
