#pragma once
// Whether a file is a main dictionary the engine can use, found without
// changing the file. Loading a writable file adds the word-list tables to it,
// so a program that takes the path from a person asks first.
#include <string>

namespace mirvek::db {

enum class DictionaryCheck {
    Usable = 0,
    Unreadable = 1, // missing, not a regular file, or not readable
    NotSqlite = 2,  // empty, or not an SQLite database at all
    Damaged = 3,    // cut short, or its pages cannot be read
    NoTables = 4,   // an SQLite database without any of the dictionary's tables
    BadTable = 5,   // a dictionary table without the columns the lookups read
};

DictionaryCheck check_main_dictionary(const std::string &path);

} // namespace mirvek::db
