#include "engine/engine.h"
#include "s2t/s2t.h"

namespace mirvek {

void Engine::set_script(int mode) { script_mode_ = mode == 1 || mode == 2 ? static_cast<std::uint8_t>(mode) : 0; }

std::uint8_t Engine::cycle_script() {
    script_mode_ = static_cast<std::uint8_t>((script_mode_ + 1) % 3);
    return script_mode_;
}

std::string Engine::to_script(std::string_view text) const {
    // The empty text needs no table, so none is built for it.
    if (text.empty()) {
        return {};
    }
    if (script_mode_ == 1 && s2t::s2t_may_change(text)) {
        return s2t::convert(s2t::s2t_table(), text);
    }
    if (script_mode_ == 2 && s2t::t2s_may_change(text)) {
        return s2t::convert(s2t::t2s_table(), text);
    }
    return std::string(text);
}

} // namespace mirvek
