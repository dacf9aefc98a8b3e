-- The main dictionary's tables, as the dictionary builder creates them; test
-- fixtures create the same tables without their keys (the build derives that
-- form by dropping every PRIMARY KEY and WITHOUT ROWID).
-- Tables are clustered on their lookup key with the weight descending, so an
-- equality lookup reads its rows already in ORDER BY weight DESC order and a
-- LIMIT stops early; every secondary index then carries (key, weight, value)
-- and covers its queries. The engine's edits of phrase never insert NULLs and
-- check for an existing (key, value) first, so the primary key never rejects
-- one of them.
CREATE TABLE phrase(jp TEXT, key TEXT, value TEXT, weight INTEGER, PRIMARY KEY(key, weight DESC, value)) WITHOUT ROWID;
CREATE TABLE pinyin(key TEXT, value TEXT, weight INTEGER, jp TEXT, PRIMARY KEY(key, weight DESC, value)) WITHOUT ROWID;
CREATE TABLE wubi86(key TEXT, value TEXT, weight INTEGER, PRIMARY KEY(key, weight DESC, value)) WITHOUT ROWID;
CREATE TABLE t9(t9 TEXT, value TEXT, weight INTEGER, PRIMARY KEY(t9, weight DESC, value)) WITHOUT ROWID;
CREATE TABLE build_info(key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;
CREATE TABLE english_word(word TEXT PRIMARY KEY) WITHOUT ROWID;
