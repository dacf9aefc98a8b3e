#include "engine/ime_engine.h"
#include "s2t/s2t.h"

namespace mirvek {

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
