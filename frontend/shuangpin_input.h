// Shuangpin in the shared core: the keys typed are kept as keys, and the
// engine's reading of them as full pinyin is what is composed, so every
// candidate's length in that pinyin is turned back into keys.
#ifndef MIRVEK_FRONTEND_SHUANGPIN_INPUT_H
#define MIRVEK_FRONTEND_SHUANGPIN_INPUT_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "frontend/engine.h"

namespace mirvek::frontend {

// The scheme the engine reads keys in.
struct ShuangpinSchemeInfo {
    std::string id;   // a built-in id or the file it came from
    std::string name; // its own name, for the status area
    std::string keys; // every key it reads
};

// Nullopt while the engine reads full pinyin, or cannot say.
std::optional<ShuangpinSchemeInfo> shuangpinInEffect(const Engine &engine);

// Typed keys and the pinyin the engine composes for them, "zhong'guo'z" for
// "vsgoz" in Ziranma.
class ShuangpinReading {
public:
    ShuangpinReading() = default;
    // Keys the engine does not read (or all of them, without an answer) stay
    // letters, composed as typed.
    static ShuangpinReading read(const Engine &engine, const std::string &keys);

    const std::string &pinyin() const { return pinyin_; }
    // The keys a candidate for the first `pinyinLength` bytes of the pinyin
    // consumes: whole pairs, as a syllable cannot be half picked.
    std::size_t keysFor(std::size_t pinyinLength) const;
    // The bytes of the pinyin the first `keyLength` keys stand for, with the
    // apostrophe after them.
    std::size_t pinyinFor(std::size_t keyLength) const;

private:
    struct Piece {
        std::size_t keyBegin = 0;
        std::size_t keyEnd = 0;
        std::size_t pinyinBegin = 0;
        std::size_t pinyinEnd = 0;
        bool letters = false; // keys composed as typed, one byte for one
    };
    void add(std::size_t keyCount, const std::string &pinyin, bool letters);

    std::string pinyin_;
    std::vector<Piece> pieces_;
};

} // namespace mirvek::frontend

#endif
