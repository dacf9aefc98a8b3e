// Script conversion in every mode through the exports, and the converter
// itself on raw bytes (NUL bytes and broken sequences included). A leading
// 32-bit mode is given to set_script as is.
#include "common.h"
#include "s2t/s2t.h"

using namespace mirvek;
using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input in(data, size);
    const std::int32_t any_mode = in.int32();
    const std::string raw = in.rest();
    // raw keeps embedded NULs for the converter below; text stops at the first NUL, which is all a
    // C-string export can see.
    const std::string text = raw.c_str();
    const bool valid = valid_utf8(text);
    mirvek_ime *h = handle();

    mirvek_ime_set_script(h, any_mode);
    const int mode = mirvek_ime_script(h);
    // The mode read back must be 0, 1 or 2, and nonzero only when it is the asked value: asking
    // for 7 must read 0.
    if (mode < 0 || mode > 2 || (mode != 0 && mode != any_mode)) {
        fail("set_script", std::to_string(any_mode) + " -> " + std::to_string(mode));
    }
    for (int m = 0; m < 3; ++m) {
        mirvek_ime_set_script(h, m);
        std::string out;
        check_text(mirvek_ime_to_script(h, text.c_str()), false, "to_script", &out);
        if (!valid && !out.empty()) {
            fail("to_script of text that is not UTF-8", out);
        }
        // Mode 0 converts nothing, so valid text must come back byte for byte; text that is not
        // UTF-8 must give an empty result in every mode.
        if (m == 0 && valid && out != text) {
            fail("to_script in mode 0 changed the text", out);
        }
        check_text(mirvek_ime_to_trad(h, text.c_str()), false, "to_trad");
    }
    // The loop leaves mode 2, so one cycle must wrap it to 0.
    if (mirvek_ime_cycle_script(h) != 0) {
        fail("cycle_script from 2", "");
    }

    for (const s2t::Table *table : {&s2t::s2t_table(), &s2t::t2s_table()}) {
        const std::string converted = s2t::convert(*table, raw);
        if (valid_utf8(raw) && !valid_utf8(converted)) {
            fail("convert broke UTF-8", converted);
        }
        if (!s2t::may_change(*table, raw) && converted != raw) {
            fail("may_change said no but the text changed", raw);
        }
    }
    return 0;
}
