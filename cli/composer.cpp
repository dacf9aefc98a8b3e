#include "composer.h"

#include "engine.h"
#include "utf8.h"

namespace mirvek::cli {

void Composer::press(const Key &key) {
    notice_.clear();
    if (!handle(key)) {
        pass_through(key);
    }
}

// The input method's key rules, in its order; true when the key is consumed.
bool Composer::handle(const Key &key) {
    using Kind = Key::Kind;
    const bool composing = !buffer_.empty();
    const char c = key.kind == Kind::Character && key.text.size() == 1 ? key.text[0] : '\0';

    if (key.kind == Kind::CycleScript) {
        switch (mirvek_ime_cycle_script(engine_)) {
        case 1:
            notice_ = "简→繁";
            break;
        case 2:
            notice_ = "繁→简";
            break;
        default:
            notice_ = "不转换";
        }
        return true;
    }
    if (key.kind == Kind::Command || key.kind == Kind::End) {
        if (composing) {
            select_index(0);
        }
        return false;
    }
    if (!composing && c >= 'A' && c <= 'Z') {
        commit(key.text);
        return true;
    }
    if (c >= 'a' && c <= 'z') {
        buffer_ += c;
        update();
        return true;
    }
    if (key.kind == Kind::BackSpace) {
        if (!composing) {
            return false;
        }
        buffer_.pop_back();
        update();
        return true;
    }
    if (c >= '1' && c <= '9' && composing && select_index(static_cast<std::size_t>(c - '1'))) {
        return true;
    }
    if (key.kind == Kind::Space) {
        return composing && select_index(0);
    }
    if (key.kind == Kind::Return) {
        if (!composing) {
            return false;
        }
        commit_letters();
        return true;
    }
    if (!composing && c != '\0') {
        const auto punct = take(mirvek_ime_punct(engine_, static_cast<unsigned char>(c), 0));
        if (punct && !punct->empty()) {
            commit(*punct);
            return true;
        }
    }
    if (composing && (c == '=' || c == '.' || key.kind == Kind::PageDown)) {
        turn_page(1);
        return true;
    }
    if (composing && (c == '-' || c == ',' || key.kind == Kind::PageUp)) {
        turn_page(-1);
        return true;
    }
    if (key.kind == Kind::Escape) {
        if (!composing) {
            return false;
        }
        reset_buffer();
        return true;
    }
    if (composing) {
        select_index(0);
    }
    return false;
}

void Composer::update() {
    if (buffer_.empty()) {
        reset_buffer();
        return;
    }
    page_ = 0;
    candidates_.clear();
    if (const auto answer = take(mirvek_ime_query(engine_, buffer_.c_str()))) {
        candidates_ = candidate_words(*answer, kMaxCandidates);
    }
    english_ = mirvek_ime_classify_with(engine_, buffer_.c_str(), -1) == 2;
    if (english_) {
        candidates_ = {buffer_};
    }
}

bool Composer::select_index(std::size_t index) {
    if (candidates_.empty()) {
        if (!buffer_.empty()) {
            commit_letters();
        }
        return true;
    }
    const std::size_t position = page_ * kPageSize + index;
    if (position >= candidates_.size()) {
        return false;
    }
    commit_candidate(candidates_[position], buffer_);
    return true;
}

void Composer::turn_page(int direction) {
    if (direction > 0 && page_ + 1 < page_count()) {
        ++page_;
    } else if (direction < 0 && page_ > 0) {
        --page_;
    }
}

void Composer::commit_candidate(std::string word, std::string key) {
    // The raw letters of an English word are not worth learning.
    const bool learn = !(english_ && word == key);
    commit_in_script(word);
    if (learn) {
        mirvek_ime_learn(engine_, key.c_str(), word.c_str());
    }
    reset_buffer();
}

void Composer::commit_letters() {
    commit_in_script(buffer_);
    reset_buffer();
}

void Composer::reset_buffer() {
    buffer_.clear();
    english_ = false;
    candidates_.clear();
    page_ = 0;
    mirvek_ime_punct_reset(engine_);
}

void Composer::commit(const std::string &text) { text_ += text; }

void Composer::commit_in_script(const std::string &text) {
    commit(take(mirvek_ime_to_script(engine_, text.c_str())).value_or(text));
}

// What an application does with a key the input method lets through.
void Composer::pass_through(const Key &key) {
    switch (key.kind) {
    case Key::Kind::Character:
        text_ += key.text;
        break;
    case Key::Kind::Space:
        text_ += ' ';
        break;
    case Key::Kind::Return:
        text_ += '\n';
        break;
    case Key::Kind::BackSpace:
        pop_character(text_);
        break;
    case Key::Kind::End:
        ended_ = true;
        break;
    default:
        break;
    }
}

} // namespace mirvek::cli
