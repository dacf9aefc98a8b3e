#pragma once
// Whose data may live here: a file or directory is the user's own only when
// its owner is the process's user. Shared or foreign places never receive,
// and never give up, a user's learned words.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace mirvek {

inline bool owned_by_me(const std::filesystem::path &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

} // namespace mirvek
