/*
 * Switches a terminal to raw mode, turns raw input bytes into Keys, and redraws a two-line panel.
 * read_key blocks for one byte, then follows escape sequences and UTF-8 continuation bytes,
 * waiting at most 50 ms for each. RawMode keeps the saved settings in globals so that a signal
 * handler can restore them. Screen tracks whether it has drawn, so a redraw knows it must move up
 * one row and clear.
 */
#include "terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "utf8.h"

namespace mirvek::cli {
namespace {

// What a signal handler needs to give the terminal back.
int g_raw_fd = -1;
termios g_saved{};

// The handler restores the terminal, then re-raises with the default action so the process still
// dies by the same signal.
extern "C" void restore_and_reraise(int sig) {
    tcsetattr(g_raw_fd, TCSANOW, &g_saved);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Bytes of an escape sequence arrive together; a lone Escape is followed by silence.
constexpr int kEscapeWaitMs = 50;

bool wait_readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    int rc;
    do {
        // A signal interrupting poll is retried; a timeout or an error reads as not readable.
        rc = poll(&p, 1, timeout_ms);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

std::optional<unsigned char> read_byte(int fd) {
    unsigned char byte;
    ssize_t n;
    do {
        n = read(fd, &byte, 1);
    } while (n < 0 && errno == EINTR);
    // Zero bytes (end of input) and errors both give nullopt.
    if (n != 1) {
        return std::nullopt;
    }
    return byte;
}

std::optional<unsigned char> read_byte_soon(int fd) {
    return wait_readable(fd, kEscapeWaitMs) ? read_byte(fd) : std::nullopt;
}

// Called after an Escape byte has been read.
Key escape_sequence(int fd) {
    const auto second = read_byte_soon(fd);
    if (!second) {
        return Key::of(Key::Kind::Escape);
    }
    // Escape followed by any byte other than '[' or 'O' is Alt with that key; that byte has
    // already been consumed.
    if (*second != '[' && *second != 'O') {
        return Key::of(Key::Kind::Command); // Alt with a key
    }
    std::string body;
    for (;;) {
        const auto byte = read_byte_soon(fd);
        // A sequence cut short is dropped as Other, along with the bytes already read.
        if (!byte) {
            return Key::of(Key::Kind::Other);
        }
        body += static_cast<char>(*byte);
        // A sequence ends on a final byte in 0x40 to 0x7e, and at most 17 bytes are read; for
        // example, ESC [ 5 ~ gives body "5~" and PageUp.
        if ((*byte >= 0x40 && *byte <= 0x7e) || body.size() > 16) {
            break;
        }
    }
    if (*second == '[' && body == "5~") {
        return Key::of(Key::Kind::PageUp);
    }
    if (*second == '[' && body == "6~") {
        return Key::of(Key::Kind::PageDown);
    }
    // After '[' in normal cursor mode or 'O' in application mode, the body is the same "A" or "B".
    if (body == "A") { // the arrow keys, in either cursor mode
        return Key::of(Key::Kind::Up);
    }
    if (body == "B") {
        return Key::of(Key::Kind::Down);
    }
    // "3;5~" is Delete with modifier parameter 5, which means Ctrl.
    if (*second == '[' && body == "3;5~") { // Ctrl+Delete
        return Key::of(Key::Kind::RemoveCandidate);
    }
    return Key::of(Key::Kind::Other);
}

std::size_t columns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    // 80 columns when fd is not a terminal or reports no width.
    return 80;
}

} // namespace

RawMode::RawMode(int fd) : fd_(fd) {
    termios saved{};
    // On a non-terminal, ok_ stays false and no handlers are installed.
    if (tcgetattr(fd, &saved) != 0) {
        return;
    }
    termios raw = saved;
    // With ICRNL off, Return arrives as '\r'; with IXON off, Ctrl+S and Ctrl+Q reach the program;
    // with ISTRIP off, the eighth bit that UTF-8 needs is kept.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON | ISTRIP);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // Without ISIG, Ctrl+C arrives as byte 0x03 for read_key instead of raising SIGINT.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    // Each read blocks until at least one byte arrives, with no timer.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // The globals are filled before the handlers go in, so a signal at any later point finds the
    // settings to restore.
    g_raw_fd = fd;
    g_saved = saved;
    std::signal(SIGTERM, restore_and_reraise);
    std::signal(SIGHUP, restore_and_reraise);
    // TCSAFLUSH also discards input typed before the switch.
    ok_ = tcsetattr(fd, TCSAFLUSH, &raw) == 0;
}

RawMode::~RawMode() {
    if (ok_) {
        tcsetattr(fd_, TCSAFLUSH, &g_saved);
    }
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

std::optional<Key> read_key(int fd) {
    const auto byte = read_byte(fd);
    if (!byte) {
        return std::nullopt;
    }
    switch (*byte) {
    // Ctrl+C is reported as an interrupt and Ctrl+D as the end.
    case 0x03:
        return Key::interrupt();
    case 0x04:
        return Key::end();
    case 0x14: // Ctrl+T
        return Key::of(Key::Kind::CycleScript);
    case '\r':
    case '\n':
        return Key::of(Key::Kind::Return);
    case 0x7f:
    case 0x08:
        return Key::of(Key::Kind::BackSpace);
    case ' ':
        return Key::of(Key::Kind::Space);
    case '\t':
        return Key::of(Key::Kind::Other);
    case 0x1b:
        return escape_sequence(fd);
    default:
        break;
    }
    // The remaining control bytes, such as Ctrl with a letter, are commands.
    if (*byte < 0x20) {
        return Key::of(Key::Kind::Command);
    }
    std::string text(1, static_cast<char>(*byte));
    // The rest of a multibyte character is read here; for example, lead byte 0xe4 collects two
    // more bytes, and a missing byte cuts the text short.
    for (std::size_t i = 1; i < sequence_length(*byte); ++i) {
        const auto next = read_byte_soon(fd);
        if (!next) {
            break;
        }
        text += static_cast<char>(*next);
    }
    return Key::typed(std::move(text));
}

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes or a real error gives up silently on the rest.
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Screen::draw(const std::string &top, const std::string &bottom) {
    // One column spare: writing the last column would leave the cursor waiting to wrap.
    const std::size_t width = columns(fd_) - 1;
    // After a draw the cursor is on the bottom line, so the redraw goes to column 0, moves up one
    // row and clears to the end of the screen; the first draw only clears from the current row.
    std::string out = drawn_ ? "\r\x1b[1A\x1b[J" : "\r\x1b[J";
    // The top line keeps its end (the newest text); the bottom keeps its start (the composition
    // and the first candidates).
    out += fit_tail(top, width);
    out += "\r\n";
    out += fit_head(bottom, width);
    write_all(fd_, out);
    drawn_ = true;
}

void Screen::erase() {
    if (drawn_) {
        // This leaves the cursor at the start of the old top row, where the next output begins.
        write_all(fd_, "\r\x1b[1A\x1b[J");
        drawn_ = false;
    }
}

} // namespace mirvek::cli
