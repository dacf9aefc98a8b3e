#!/usr/bin/env python3
"""Makes the heavy-user setting for mirvek_bench_query: a copy of the main
dictionary grown to a million phrases, and a user database with 100,000
learned words and 10,000 words on each of the blacklist and whitelist.

    scale_data.py ciku.db OUT_DIR [PHRASES]

writes OUT_DIR/ciku.db and OUT_DIR/ciku.user.db. The learned and listed words
are real dictionary words, so the typed letters meet them.
"""
import os
import random
import shutil
import sqlite3
import sys

USER_SCHEMA = """
CREATE TABLE user_word(key TEXT NOT NULL, value TEXT NOT NULL, weight INTEGER NOT NULL DEFAULT 0,
                       seq INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(key, value));
CREATE TABLE word_blacklist (value TEXT PRIMARY KEY, reason TEXT, added_at TEXT DEFAULT (datetime('now')));
CREATE TABLE word_whitelist (value TEXT PRIMARY KEY, reason TEXT, added_at TEXT DEFAULT (datetime('now')));
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);
"""


def grow(main_path, phrases):
    db = sqlite3.connect(main_path)
    have = db.execute("SELECT COUNT(*) FROM phrase").fetchone()[0]
    # New words under existing readings: the same words with a suffix, a
    # little lighter, so every key holds more rows than before.
    suffix = 0
    while have < phrases:
        suffix += 1
        db.execute(
            "INSERT OR IGNORE INTO phrase (jp, key, value, weight) "
            "SELECT jp, key, value || char(0x4E00 + ?1), weight - ?1 FROM phrase LIMIT ?2",
            (suffix, phrases - have),
        )
        have = db.execute("SELECT COUNT(*) FROM phrase").fetchone()[0]
    db.commit()
    db.close()
    return have


def main():
    source, out = sys.argv[1], sys.argv[2]
    phrases = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000
    os.makedirs(out, exist_ok=True)
    main_path = os.path.join(out, "ciku.db")
    shutil.copyfile(source, main_path)
    total = grow(main_path, phrases)

    rng = random.Random(15)
    db = sqlite3.connect(source)
    rows = db.execute("SELECT key, value FROM phrase").fetchall()
    chars = [r[0] for r in db.execute("SELECT value FROM pinyin")]
    db.close()
    learned = rng.sample(rows, 100_000)
    listed = rng.sample([v for _, v in rows] + chars, 20_000)

    user_path = os.path.join(out, "ciku.user.db")
    if os.path.exists(user_path):
        os.remove(user_path)
    user = sqlite3.connect(user_path)
    user.executescript(USER_SCHEMA)
    user.executemany("INSERT OR IGNORE INTO user_word VALUES (?, ?, 100000, ?)",
                     ((k, v, i + 1) for i, (k, v) in enumerate(learned)))
    user.executemany("INSERT OR IGNORE INTO word_blacklist (value, reason) VALUES (?, 'bench')",
                     ((v,) for v in listed[:10_000]))
    user.executemany("INSERT OR IGNORE INTO word_whitelist (value, reason) VALUES (?, 'bench')",
                     ((v,) for v in listed[10_000:]))
    user.commit()
    user.close()
    print(f"{main_path}: {total} phrases; {user_path}: 100000 learned, 10000 + 10000 listed")


if __name__ == "__main__":
    main()
