-- The word blacklist and whitelist. The engine adds them to a main dictionary
-- it can write and to every user database; the dictionary builder writes them
-- into ciku.db, so that opening an installed dictionary never changes it.
CREATE TABLE IF NOT EXISTS word_blacklist (value TEXT PRIMARY KEY, reason TEXT, added_at TEXT DEFAULT (datetime('now')));
CREATE TABLE IF NOT EXISTS word_whitelist (value TEXT PRIMARY KEY, reason TEXT, added_at TEXT DEFAULT (datetime('now')));
