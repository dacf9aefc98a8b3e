/*
 * Calls the engine's optional shuangpin entry points and turns what it answers into the frontend's
 * own data. Each `Engine` wrapper first checks that the handle and the function pointer both
 * exist. `shuangpinInEffect` reads the scheme from the JSON text that `shuangpin()` returns.
 * `ShuangpinReading::read` lays the engine's JSON pieces end to end over the typed keys through
 * `add`, which records matching key and pinyin ranges in `pieces_`. `keysFor` and `pinyinFor` walk
 * that one table to convert a length in one direction or the other.
 */
#include "frontend/shuangpin_input.h"

#include <nlohmann/json.hpp>

namespace mirvek::frontend {

namespace {

std::string stringField(const nlohmann::json &object, const char *name) {
    const auto field = object.find(name);
    return field != object.end() && field->is_string() ? field->get<std::string>() : std::string();
}

} // namespace

// A nonzero return from the engine means it accepted the scheme, and that gives nullopt; any other
// outcome gives error text to show.
std::optional<std::string> Engine::setShuangpin(const std::string &scheme) const {
    if (!handle_ || !api_.setShuangpin) {
        return std::string("this engine has no shuangpin");
    }
    if (api_.setShuangpin(handle_, scheme.c_str()) != 0) {
        return std::nullopt;
    }
    return api_.lastError ? take(api_.lastError(handle_)) : std::string("the scheme was refused");
}

std::string Engine::shuangpin() const {
    return handle_ && api_.shuangpin ? take(api_.shuangpin(handle_)) : std::string();
}

std::string Engine::shuangpinToPinyin(const std::string &keys) const {
    return handle_ && api_.shuangpinToPinyin ? take(api_.shuangpinToPinyin(handle_, keys.c_str())) : std::string();
}

std::optional<ShuangpinSchemeInfo> shuangpinInEffect(const Engine &engine) {
    // Parsing runs with exceptions off, so empty or malformed text becomes a discarded value and
    // fails the array check.
    const auto answer = nlohmann::json::parse(engine.shuangpin(), nullptr, false);
    if (!answer.is_array() || answer.empty() || !answer[0].is_object()) {
        return std::nullopt;
    }
    return ShuangpinSchemeInfo{stringField(answer[0], "id"), stringField(answer[0], "name"),
                               stringField(answer[0], "keys")};
}

ShuangpinReading ShuangpinReading::read(const Engine &engine, const std::string &keys) {
    ShuangpinReading reading;
    std::size_t read = 0;
    const auto pieces = nlohmann::json::parse(engine.shuangpinToPinyin(keys), nullptr, false);
    // A non-array answer loops over nothing, so every key falls through to the one letters piece
    // added after the loop.
    for (const auto &piece : pieces.is_array() ? pieces : nlohmann::json::array()) {
        const std::string pieceKeys = piece.is_object() ? stringField(piece, "keys") : std::string();
        // Pieces must tile the keys; anything else ends the reading there.
        if (pieceKeys.empty() || keys.compare(read, pieceKeys.size(), pieceKeys) != 0) {
            break;
        }
        // Only the kind "letters" marks keys as composed as typed, one pinyin byte per key; pieces
        // of any other kind map whole.
        reading.add(pieceKeys.size(), stringField(piece, "pinyin"), stringField(piece, "kind") == "letters");
        read += pieceKeys.size();
    }
    // For example, if the pieces cover "vsgo" of "vsgoz", then read is 4 and "z" is appended as a
    // letters piece.
    if (read < keys.size()) {
        reading.add(keys.size() - read, keys.substr(read), true);
    }
    return reading;
}

void ShuangpinReading::add(std::size_t keyCount, const std::string &pinyin, bool letters) {
    // The apostrophe goes only between two non-empty pinyin parts, and it is appended before the
    // sizes are taken, so each piece's pinyin range starts after it.
    if (!pinyin_.empty() && !pinyin.empty()) {
        pinyin_ += '\'';
    }
    // Key ranges follow one another with no gap, so the pieces always tile the keys from zero.
    const std::size_t keyBegin = pieces_.empty() ? 0 : pieces_.back().keyEnd;
    pieces_.push_back({keyBegin, keyBegin + keyCount, pinyin_.size(), pinyin_.size() + pinyin.size(), letters});
    pinyin_ += pinyin;
}

// For "zhong'guo'z" the ranges are vs keys [0,2) pinyin [0,5), go [2,4) [6,9), z [4,5) [10,11);
// keysFor(3) lands inside vs and gives 2, keysFor(5) reaches go's begin and also gives 2, and a
// length past the end gives 5.
std::size_t ShuangpinReading::keysFor(std::size_t pinyinLength) const {
    for (const Piece &piece : pieces_) {
        if (pinyinLength <= piece.pinyinBegin) {
            return piece.keyBegin;
        }
        if (pinyinLength < piece.pinyinEnd) {
            return piece.letters ? piece.keyBegin + (pinyinLength - piece.pinyinBegin) : piece.keyEnd;
        }
    }
    return pieces_.empty() ? 0 : pieces_.back().keyEnd;
}

// On the same table, pinyinFor(1) is inside vs and gives 5, while pinyinFor(2) stops at go's
// begin, 6, past the apostrophe.
std::size_t ShuangpinReading::pinyinFor(std::size_t keyLength) const {
    for (const Piece &piece : pieces_) {
        if (keyLength <= piece.keyBegin) {
            return piece.pinyinBegin;
        }
        if (keyLength < piece.keyEnd) {
            return piece.letters ? piece.pinyinBegin + (keyLength - piece.keyBegin) : piece.pinyinEnd;
        }
    }
    return pinyin_.size();
}

} // namespace mirvek::frontend
