#pragma once
// The typing session's composition, keyed the way the input method is: a
// buffer of letters, five candidates per page, and a committed text that
// stands in for the application receiving what the input method commits.
#include <mirvek_ime.h>

#include <cstddef>
#include <string>
#include <vector>

namespace mirvek::cli {

struct Key {
    enum class Kind {
        Character,  // printable text, in `text`
        Space,
        Return,
        BackSpace,
        Escape,
        PageUp,
        PageDown,
        CycleScript,
        Command,    // Ctrl or Alt with some key
        End,        // Ctrl+D
        Interrupt,  // Ctrl+C: the session is abandoned, never composed
        Other,      // any other key the terminal reports (arrows, Tab, F-keys)
    };
    Kind kind = Kind::Other;
    std::string text;
};

class Composer {
public:
    static constexpr std::size_t kPageSize = 5;
    static constexpr std::size_t kMaxCandidates = 50;

    explicit Composer(mirvek_ime *engine) : engine_(engine) {}

    void press(const Key &key);

    bool ended() const { return ended_; }
    const std::string &text() const { return text_; }
    const std::string &buffer() const { return buffer_; }
    // The script mode's label after a mode change, until the next key.
    const std::string &notice() const { return notice_; }
    const std::vector<std::string> &candidates() const { return candidates_; }
    std::size_t page() const { return page_; }
    std::size_t page_count() const { return (candidates_.size() + kPageSize - 1) / kPageSize; }

private:
    bool handle(const Key &key);
    void update();
    bool select_index(std::size_t index);
    void turn_page(int direction);
    // By value: committing clears the buffer and the candidates they come from.
    void commit_candidate(std::string word, std::string key);
    void commit_letters();
    void reset_buffer();
    void commit(const std::string &text);
    void commit_in_script(const std::string &text);
    void pass_through(const Key &key);

    mirvek_ime *engine_;
    std::string buffer_;
    bool english_ = false;
    std::vector<std::string> candidates_;
    std::size_t page_ = 0;
    std::string text_;
    std::string notice_;
    bool ended_ = false;
};

} // namespace mirvek::cli
