#include "engine/ime_engine.h"
#include "s2t/s2t.h"

namespace mirvek {

void ImeEngine::set_script(int mode) { script_mode = mode == 1 || mode == 2 ? static_cast<std::uint8_t>(mode) : 0; }

std::uint8_t ImeEngine::cycle_script() {
    script_mode = static_cast<std::uint8_t>((script_mode + 1) % 3);
    return script_mode;
}

std::string ImeEngine::to_script(std::string_view text) const {
    // The empty text needs no table, so none is built for it.
    if (text.empty()) {
        return {};
    }
    if (script_mode == 1 && s2t::s2t_may_change(text)) {
        return s2t::convert(s2t::s2t_table(), text);
    }
    if (script_mode == 2 && s2t::t2s_may_change(text)) {
        return s2t::convert(s2t::t2s_table(), text);
    }
    return std::string(text);
}

} // namespace mirvek
