#pragma once
// A bounded memory of lookup answers by text.
#include <cstddef>
#include <string>
#include <unordered_map>

namespace mirvek {

// Answers remembered by text, at most twice `kGeneration` of them: when the
// newer half fills up, it becomes the older half and the older one is
// dropped; an answer used again moves back to the newer half. What the user
// is typing and often types stays, and no keystroke finds everything gone.
// A reference to an answer holds until the next `add`.
template <class Value>
class RecentAnswers {
public:
    static constexpr std::size_t kGeneration = 2048;

    const Value *find(const std::string &key) {
        if (const auto found = newer_.find(key); found != newer_.end()) {
            return &found->second;
        }
        auto node = older_.extract(key);
        if (node.empty()) {
            return nullptr;
        }
        // Nodes move between the halves in place: the answer keeps its address.
        return &newer_.insert(std::move(node)).position->second;
    }
    const Value &add(std::string key, Value value) {
        if (newer_.size() >= kGeneration) {
            older_ = std::move(newer_);
            newer_.clear();
        }
        return newer_.insert_or_assign(std::move(key), std::move(value)).first->second;
    }
    void clear() {
        newer_.clear();
        older_.clear();
    }

private:
    std::unordered_map<std::string, Value> newer_;
    std::unordered_map<std::string, Value> older_;
};

} // namespace mirvek
