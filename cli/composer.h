#pragma once
// The typing session's composition: the shared composer, fed with terminal
// keys, and a committed text that stands in for the application receiving
// what the input method commits.
#include <string>
#include <utility>

#include "frontend/composer.h"

namespace mirvek::cli {

// A key typed on the terminal: what the composer sees, the text the
// application receives when the composer lets the key through, and the two
// keys that end the session.
struct Key {
    using Kind = frontend::Key::Kind;
    enum class Session { Typing, End, Interrupt };

    static Key of(Kind kind) { return {{kind, 0}, {}, Session::Typing}; }
    // Text of more than one byte is no key the composer knows.
    static Key typed(std::string text) {
        const frontend::Key key = text.size() == 1
                                      ? frontend::Key{Kind::Character, static_cast<unsigned char>(text[0])}
                                      : frontend::Key{Kind::Other, 0};
        return {key, std::move(text), Session::Typing};
    }
    // Ctrl+D: ends the composition as any shortcut does, then the session.
    static Key end() { return {{Kind::Command, 0}, {}, Session::End}; }
    // Ctrl+C: the session is abandoned, never composed.
    static Key interrupt() { return {{Kind::Other, 0}, {}, Session::Interrupt}; }

    frontend::Key key;
    std::string text;
    Session session = Session::Typing;
};

class Composer {
public:
    Composer(const frontend::Engine &engine, const frontend::Options &options,
             frontend::Method method = frontend::Method::Pinyin)
        : core_(engine, options) {
        core_.setMethod(method);
    }

    void press(const Key &key);

    void setLearning(bool learning) { core_.setLearning(learning); }
    bool ended() const { return ended_; }
    const std::string &text() const { return text_; }
    const frontend::Composer &core() const { return core_; }

private:
    void pass_through(const Key &key);

    frontend::Composer core_;
    std::string text_;
    bool ended_ = false;
};

} // namespace mirvek::cli
