/*
 * Feeds each terminal key to the shared composer and appends whatever it commits. When the
 * composer does not consume a key, the key is applied as an application would apply it.
 */
#include "composer.h"

#include "utf8.h"

namespace mirvek::cli {

void Composer::press(const Key &key) {
    const auto outcome = core_.press(key.key);
    text_ += outcome.commit;
    if (!outcome.consumed) {
        pass_through(key);
    }
}

// What an application does with a key the input method lets through.
void Composer::pass_through(const Key &key) {
    // The end key only marks the session as ended and adds no text.
    if (key.session == Key::Session::End) {
        ended_ = true;
        return;
    }
    switch (key.key.kind) {
    case Key::Kind::Character:
    case Key::Kind::Other:
        text_ += key.text;
        break;
    case Key::Kind::Space:
        text_ += ' ';
        break;
    case Key::Kind::Return:
        text_ += '\n';
        break;
    case Key::Kind::BackSpace:
        // Backspace takes the last character off the committed text; kinds not listed are ignored.
        pop_character(text_);
        break;
    default:
        break;
    }
}

} // namespace mirvek::cli
