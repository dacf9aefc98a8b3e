#pragma once
// Raw key input and a two-line display on a terminal, with termios and ANSI
// escape sequences.
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "composer.h"

namespace mirvek::cli {

// Puts a terminal in raw mode (no echo, no line editing, no signal keys) for
// its lifetime; the saved settings also come back on SIGTERM and SIGHUP.
class RawMode {
public:
    explicit RawMode(int fd);
    ~RawMode();
    RawMode(const RawMode &) = delete;
    RawMode &operator=(const RawMode &) = delete;
    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = false;
};

// The next key typed on fd; nullopt when the input ends.
std::optional<Key> read_key(int fd);

void write_all(int fd, std::string_view text);

// Two lines at the cursor, each cut to the terminal's width so that a redraw
// knows how far up to go.
class Screen {
public:
    explicit Screen(int fd) : fd_(fd) {}
    void draw(const std::string &top, const std::string &bottom);
    void erase();

private:
    int fd_;
    bool drawn_ = false;
};

} // namespace mirvek::cli
