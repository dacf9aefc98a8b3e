"""Checks of the built main dictionary: CIKU_DB=<build>/dict/ciku.db python3 -m unittest test_ciku_db

Each group guards against a fault a build can really make: a source whose format or readings
changed, broken ü/lve handling, a misread language model (weights off the scale), an index whose
expression no longer matches the engine's SQL (a silent table scan), a layout the engine's edits
cannot write to."""
import math
import os
import re
import shutil
import sqlite3
import tempfile
import unittest

import build_dict as bd

DB = os.environ.get('CIKU_DB', '')
GAP = ' ' * 14  # the engine's statements carry these blanks verbatim


def connect(path=None):
    return sqlite3.connect('file:%s?mode=ro' % (path or DB), uri=True)


def placeholders(sql):
    return max([int(n) for n in re.findall(r'\?(\d+)', sql)] or [0])


@unittest.skipUnless(os.path.isfile(DB), 'set CIKU_DB to a built ciku.db')
class DictTest(unittest.TestCase):
    def setUp(self):
        self.db = connect()

    def tearDown(self):
        self.db.close()


class Readings(DictTest):
    """Polyphones and ü words carry the reading a user types, heaviest first."""
    WORDS = [  # value, key, jp
        ('长城', 'changcheng', 'cc'), ('银行', 'yinhang', 'yh'), ('重庆', 'chongqing', 'cq'),
        ('音乐', 'yinyue', 'yy'), ('绿色', 'lvse', 'ls'), ('女儿', 'nver', 'ne'), ('策略', 'celve', 'cl'),
        ('中华人民共和国', 'zhonghuarenmingongheguo', 'zhrmghg'), ('行长', 'hangzhang', 'hz'),
        ('长大', 'zhangda', 'zd'), ('快乐', 'kuaile', 'kl'), ('西安', 'xian', 'xa'),
    ]
    CHARS = [  # character, its commonest reading, other readings it must have
        ('的', 'de', ['di']), ('了', 'le', ['liao']), ('行', 'xing', ['hang']), ('长', 'chang', ['zhang']),
        ('乐', 'le', ['yue']), ('绿', 'lv', []), ('女', 'nv', []), ('略', 'lve', ['lue']),
    ]

    def test_words(self):
        for value, key, jp in self.WORDS:
            with self.subTest(value=value):
                rows = self.db.execute('SELECT key, jp FROM phrase WHERE value=? ORDER BY weight DESC',
                                       (value,)).fetchall()
                self.assertEqual(rows[:1], [(key, jp)])

    def test_characters(self):
        for ch, top, others in self.CHARS:
            with self.subTest(char=ch):
                keys = [r[0] for r in self.db.execute(
                    'SELECT key FROM pinyin WHERE value=?1 ORDER BY weight DESC', (ch,))]
                self.assertEqual(keys[:1], [top])
                for other in others:
                    self.assertIn(other, keys)

    def test_words_only_jieba_holds_carry_derived_readings(self):
        info = dict(self.db.execute('SELECT key, value FROM build_info'))
        if 'package:python3-jieba' not in info:
            self.skipTest('built without python3-jieba')
        for value, key in [('第三个', 'disange'), ('银行行长', 'yinhanghangzhang'),
                           ('的确如此', 'diqueruci'), ('调用函数', 'diaoyonghanshu')]:
            with self.subTest(value=value):
                self.assertEqual(self.db.execute('SELECT key FROM phrase WHERE value=?', (value,)).fetchall(),
                                 [(key,)])

    def test_lue_nue_find_the_same_words_as_lve_nve(self):
        for key, alias, value in [('hulve', 'hulue', '忽略'), ('nvedai', 'nuedai', '虐待'), ('lve', 'lue', '略')]:
            with self.subTest(value=value):
                table = 'pinyin' if len(value) == 1 else 'phrase'
                weight = dict(self.db.execute('SELECT key, weight FROM %s WHERE value=?1' % table, (value,)))
                self.assertLess(weight[alias], weight[key])
        # the engine reads a character's reading from its heaviest row: the v spelling
        self.assertEqual(self.db.execute('SELECT key FROM pinyin WHERE value=?1 ORDER BY weight DESC LIMIT 1',
                                         ('略',)).fetchone(), ('lve',))


class Ranking(DictTest):
    """The first candidate for common input, through the engine's own statements."""
    CASES = [
        ('SELECT value, weight FROM phrase WHERE key=?1 ORDER BY weight DESC LIMIT ?2', 'zhongguo', '中国'),
        ('SELECT value, weight FROM phrase WHERE key=?1 ORDER BY weight DESC LIMIT ?2', 'yinhang', '银行'),
        ('SELECT value, weight FROM phrase WHERE key=?1 ORDER BY weight DESC LIMIT ?2', 'women', '我们'),
        ('SELECT value, weight FROM phrase WHERE key=?1 ORDER BY weight DESC LIMIT ?2', 'wenjian', '文件'),
        ('SELECT value, weight FROM phrase WHERE jp=?1 ORDER BY weight DESC LIMIT ?2', 'zhrmghg', '中华人民共和国'),
        ('SELECT value, weight FROM pinyin WHERE key=?1 AND LENGTH(value)=1 ORDER BY weight DESC LIMIT ?2', 'de', '的'),
        ('SELECT value, weight FROM pinyin WHERE key=?1 AND LENGTH(value)=1 ORDER BY weight DESC LIMIT ?2', 'shi', '是'),
        ('SELECT value, weight FROM pinyin WHERE jp=?1 AND LENGTH(value)=1 ORDER BY weight DESC LIMIT ?2', 'w', '我'),
        ('SELECT value, weight FROM wubi86 WHERE key=?1 ORDER BY weight DESC LIMIT ?2', 'khlg', '中国'),
        ('SELECT value, weight FROM wubi86 WHERE key=?1 ORDER BY weight DESC LIMIT ?2', 'r', '的'),
        ('SELECT value, weight FROM t9 WHERE t9=?1 ORDER BY weight DESC LIMIT ?2', '64426', '你好'),
    ]

    def test_first_candidate(self):
        for sql, param, expected in self.CASES:
            with self.subTest(param=param):
                self.assertEqual(self.db.execute(sql, (param, 5)).fetchone()[0], expected)


class Invariants(DictTest):
    """Whole-table properties; each query returns offending rows, which must be none."""
    BAD_ROWS = {
        'phrase key/jp not lower-case letters':
            "SELECT * FROM phrase WHERE key GLOB '*[^a-z]*' OR jp GLOB '*[^a-z]*' OR key = ''",
        'phrase jp not one letter per character':  # lue/nue aliases: the engine splits lue as lu + e
            "SELECT * FROM phrase WHERE length(jp) <> length(value) AND key NOT GLOB '*[ln]ue*'",
        'alias row doubles its word in an abbreviation list':
            "SELECT a.* FROM phrase a JOIN phrase b ON a.value = b.value AND a.jp = b.jp AND a.key <> b.key"
            " WHERE a.key GLOB '*[ln]ue*'",
        'phrase holds a single character': 'SELECT * FROM phrase WHERE length(value) < 2',
        'phrase jp and key start differently': 'SELECT * FROM phrase WHERE substr(jp,1,1) <> substr(key,1,1)',
        'phrase (key, value) twice': 'SELECT key, value FROM phrase GROUP BY key, value HAVING count(*) > 1',
        'pinyin value not one character': 'SELECT * FROM pinyin WHERE length(value) <> 1',
        'pinyin jp not the first letter': "SELECT * FROM pinyin WHERE jp <> substr(key,1,1) AND key NOT IN ('lue', 'nue')",
        'wubi86 code not 1-4 letters a-z':
            "SELECT * FROM wubi86 WHERE key GLOB '*[^a-z]*' OR length(key) NOT BETWEEN 1 AND 4",
        't9 not digits 2-9': "SELECT * FROM t9 WHERE t9 GLOB '*[^2-9]*' OR t9 = ''",
        'weight not an integer of at least 1': ' UNION ALL '.join(
            "SELECT weight FROM %s WHERE typeof(weight) <> 'integer' OR weight < 1" % t
            for t in ('phrase', 'pinyin', 'wubi86', 't9')),
        'traditional-only character': "SELECT value FROM phrase WHERE value GLOB '*[們國說這個]*'"
                                      " UNION ALL SELECT value FROM pinyin WHERE value IN ('們','國','說')",
    }

    def test_no_bad_rows(self):
        for name, sql in self.BAD_ROWS.items():
            with self.subTest(name):
                self.assertEqual(self.db.execute(sql + ' LIMIT 5').fetchall(), [])

    def test_keys_are_syllables_of_the_inventory(self):
        for table in ('phrase', 'pinyin'):
            # lue/nue appear only in the alias rows that sit beside each lve/nve row
            bad = [(k, v) for k, v in self.db.execute('SELECT key, value FROM %s' % table)
                   if not (splits_into(k, len(v))
                           or splits_into(k.replace('lue', 'lve').replace('nue', 'nve'), len(v)))]
            self.assertEqual(bad[:5], [], table)

    def test_t9_covers_every_pinyin_and_phrase_row(self):
        t9 = set(self.db.execute('SELECT t9, value FROM t9'))
        for table in ('phrase', 'pinyin'):
            missing = [(k, v) for k, v in self.db.execute('SELECT key, value FROM %s' % table)
                       if (bd.t9_code(k), v) not in t9]
            self.assertEqual(missing[:5], [], table)

    def test_records_what_it_was_built_from(self):
        info = dict(self.db.execute('SELECT key, value FROM build_info'))
        self.assertEqual(self.db.execute('PRAGMA user_version').fetchone()[0], bd.FORMAT_VERSION)
        for package in ('libime-data', 'libime-data-language-model', 'rime-data-pinyin-simp', 'rime-data-wubi'):
            self.assertNotIn(info.get('package:' + package, 'unknown'), ('', 'unknown'), package)


def splits_into(key, n):
    """Whether key is exactly n syllables of the engine's inventory."""
    reach = {0: {0}}
    for i in range(len(key)):
        for count in reach.get(i, ()):
            for j in range(i + 1, min(len(key), i + 6) + 1):
                if key[i:j] in bd.SYLLABLES:
                    reach.setdefault(j, set()).add(count + 1)
    return n in reach.get(len(key), ())


class WeightScale(DictTest):
    """Weights are p(word) * e^18, so the decoder's ln(w) - 18 is ln p(word)."""

    def test_probabilities_add_up_to_about_one(self):
        total = self.db.execute('SELECT (SELECT sum(weight) FROM phrase) + (SELECT sum(weight) FROM pinyin)').fetchone()[0]
        self.assertTrue(0.5 < total / math.exp(18) < 1.5, total / math.exp(18))

    def test_no_word_scores_above_zero_for_abbreviations(self):
        top = max(self.db.execute('SELECT max(weight) FROM %s' % t).fetchone()[0] for t in ('phrase', 'pinyin'))
        self.assertLess(math.log(top), 15)

    def test_language_model_was_read(self):
        # pinyin_simp has no words of five or more characters: their weights come from the LM
        row = self.db.execute('SELECT count(*), sum(weight > 1) FROM phrase WHERE length(value) >= 5').fetchone()
        self.assertGreater(row[1], row[0] / 3, row)

    def test_taught_words_outrank_nearly_every_dictionary_word(self):
        # the engine shows taught words at 100000: only the handful of commonest words reach it
        n = self.db.execute('SELECT count(*) FROM phrase WHERE weight >= 100000').fetchone()[0]
        self.assertLess(n, 20)


# Every statement the engine runs on the main dictionary, the plan step that must serve it, and
# whether it may sort: a range lookup has to sort its range, an equality lookup must not.
QUERIES = [
    ('query_phrase', 'SELECT value, weight FROM phrase WHERE key=?1 ORDER BY weight DESC LIMIT ?2',
     'PRIMARY KEY (key=?)', False),
    ('query_pinyin', 'SELECT value, weight FROM pinyin WHERE key=?1 AND LENGTH(value)=1 ORDER BY weight DESC LIMIT ?2',
     'PRIMARY KEY (key=?)', False),
    ('query_pinyin_jp', 'SELECT value, weight FROM pinyin WHERE jp=?1 AND LENGTH(value)=1 ORDER BY weight DESC LIMIT ?2',
     'INDEX pinyin_jp_w (jp=?)', False),
    ('query_phrase_by_jp', 'SELECT value, weight FROM phrase WHERE jp=?1 ORDER BY weight DESC LIMIT ?2',
     'INDEX phrase_jp_w (jp=?)', False),
    ('query_pinyin_prefix_top',
     'SELECT value, weight FROM pinyin WHERE key >= ?1 AND key < ?2 AND LENGTH(value)=1 ORDER BY weight DESC LIMIT ?3',
     'PRIMARY KEY (key>? AND key<?)', True),
    ('query_phrase_by_key_prefix',
     'SELECT value, weight FROM phrase WHERE key >= ?1 AND key < ?2 ORDER BY weight DESC LIMIT ?3',
     'PRIMARY KEY (key>? AND key<?)', True),
    ('query_phrase_reverse_mixed, tail of 3+',
     'SELECT value, key, weight FROM phrase' + GAP + 'WHERE substr(key,-3) = ?1 AND jp >= ?2 AND jp < ?3 '
     'AND length(jp) = ?4' + GAP + 'ORDER BY weight DESC LIMIT ?5',
     'INDEX phrase_tail_jp (<expr>=? AND <expr>=? AND jp>? AND jp<?)', True),
    ('query_phrase_reverse_mixed, short tail',
     'SELECT value, key, weight FROM phrase' + GAP + 'WHERE jp >= ?1 AND jp < ?2 AND length(jp) = ?3'
     + GAP + 'ORDER BY weight DESC LIMIT ?4',
     'INDEX phrase_len_jp (<expr>=? AND jp>? AND jp<?)', True),
    ('query_wubi', 'SELECT value, weight FROM wubi86 WHERE key=?1 ORDER BY weight DESC LIMIT ?2',
     'PRIMARY KEY (key=?)', False),
    ('query_t9 exact', 'SELECT value, weight FROM t9 WHERE t9=?1 ORDER BY weight DESC LIMIT ?2',
     'PRIMARY KEY (t9=?)', False),
    ('query_t9 range', 'SELECT value, weight FROM t9 WHERE t9 >= ?1 AND t9 < ?2 ORDER BY weight DESC LIMIT ?3',
     'PRIMARY KEY (t9>? AND t9<?)', True),
    ('pinyin_for_word', 'SELECT key FROM pinyin WHERE value=?1 ORDER BY weight DESC LIMIT 1',
     'INDEX pinyin_value_w (value=?)', False),
    ('upsert: exists', 'SELECT 1 FROM phrase WHERE key=?1 AND value=?2', 'key=?', False),
    ('upsert: update', 'UPDATE phrase SET weight=?1, jp=?2 WHERE key=?3 AND value=?4', 'key=?', False),
    ('delete', 'DELETE FROM phrase WHERE key=?1 AND value=?2', 'key=?', False),
    ('search page, all', 'SELECT key, value, weight FROM phrase ORDER BY weight DESC LIMIT ?1 OFFSET ?2',
     'SCAN phrase USING COVERING INDEX phrase_w', False),
    ('search page, by key', 'SELECT key, value, weight FROM phrase WHERE key >= ?1 AND key < ?2'
     + GAP + 'ORDER BY weight DESC LIMIT ?3 OFFSET ?4', 'PRIMARY KEY (key>? AND key<?)', True),
    ('search page, by word', 'SELECT key, value, weight FROM phrase WHERE value >= ?1 AND value < ?2'
     + GAP + 'ORDER BY weight DESC LIMIT ?3 OFFSET ?4', 'INDEX phrase_value (value>? AND value<?)', True),
    ('search count, all', 'SELECT COUNT(*) FROM phrase', 'USING COVERING INDEX', False),
    ('search count, by key', 'SELECT COUNT(*) FROM phrase WHERE key >= ?1 AND key < ?2',
     'PRIMARY KEY (key>? AND key<?)', False),
    ('search count, by word', 'SELECT COUNT(*) FROM phrase WHERE value >= ?1 AND value < ?2',
     'INDEX phrase_value (value>? AND value<?)', False),
    ('dict_max_weight', 'SELECT MAX(weight) FROM phrase WHERE key=?1', 'PRIMARY KEY (key=?)', False),
]


class QueryPlans(DictTest):
    """Every statement the engine runs here is served by an index; none scans a table."""

    def test_plans(self):
        for name, sql, step, may_sort in QUERIES:
            with self.subTest(name):
                plan = [r[3] for r in self.db.execute('EXPLAIN QUERY PLAN ' + sql, ('a',) * placeholders(sql))]
                self.assertTrue(any(step in s for s in plan), plan)
                for s in plan:
                    if re.match(r'(SCAN|SEARCH) ', s):
                        self.assertRegex(s, r'USING (COVERING INDEX|INDEX|PRIMARY KEY)', plan)
                if not may_sort:
                    self.assertFalse(any('TEMP B-TREE' in s for s in plan), plan)


class Edits(DictTest):
    """The engine's editing statements work on the file while a read-only connection stays open
    and sees each edit on its next query (no immutable or exclusive open is needed)."""

    def setUp(self):
        super().setUp()
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, 'ciku.db')
        shutil.copyfile(DB, self.path)
        self.reader = connect(self.path)
        self.writer = sqlite3.connect(self.path, isolation_level=None)

    def tearDown(self):
        self.reader.close()
        self.writer.close()
        self.dir.cleanup()
        super().tearDown()

    def upsert(self, jp, key, value, weight):
        if self.writer.execute('SELECT 1 FROM phrase WHERE key=?1 AND value=?2', (key, value)).fetchone():
            self.writer.execute('UPDATE phrase SET weight=?1, jp=?2 WHERE key=?3 AND value=?4', (weight, jp, key, value))
        else:
            self.writer.execute('INSERT INTO phrase (jp, key, value, weight) VALUES (?1,?2,?3,?4)', (jp, key, value, weight))

    def lookup(self, key):
        return self.reader.execute('SELECT value, weight FROM phrase WHERE key=?1 ORDER BY weight DESC LIMIT ?2',
                                   (key, 3)).fetchall()

    def test_insert_update_delete(self):
        count = lambda: self.reader.execute('SELECT COUNT(*) FROM phrase').fetchone()[0]
        before = count()
        self.upsert('mewk', 'mierweike', '米尔维克', 5_000_000)
        self.assertEqual(self.lookup('mierweike'), [('米尔维克', 5_000_000)])
        self.assertEqual(self.reader.execute('SELECT value FROM phrase WHERE jp=?1 ORDER BY weight DESC LIMIT 1',
                                             ('mewk',)).fetchone(), ('米尔维克',))
        self.upsert('mewk', 'mierweike', '米尔维克', 7)  # re-weighting moves the row within the key
        self.assertEqual(self.lookup('mierweike'), [('米尔维克', 7)])
        self.assertEqual(count(), before + 1)
        self.upsert('zg', 'zhongguo', '中国', 1)  # an existing word loses its place
        self.assertNotEqual(self.lookup('zhongguo')[0][0], '中国')
        self.assertEqual(self.writer.execute('DELETE FROM phrase WHERE key=?1 AND value=?2',
                                             ('mierweike', '米尔维克')).rowcount, 1)
        self.assertEqual(self.writer.execute('DELETE FROM phrase WHERE key=?1 AND value=?2',
                                             ('mierweike', '米尔维克')).rowcount, 0)
        self.assertEqual(count(), before)

    def test_search_count_matches_the_pages(self):
        for column, q in [('key', 'zhongg'), ('value', '中国')]:
            with self.subTest(q=q):
                upper = q[:-1] + chr(ord(q[-1]) + 1)
                n = self.reader.execute('SELECT COUNT(*) FROM phrase WHERE %s >= ?1 AND %s < ?2' % (column, column),
                                        (q, upper)).fetchone()[0]
                rows, offset = [], 0
                while True:
                    page = self.reader.execute(
                        'SELECT key, value, weight FROM phrase WHERE %s >= ?1 AND %s < ?2' % (column, column)
                        + GAP + 'ORDER BY weight DESC LIMIT ?3 OFFSET ?4', (q, upper, 50, offset)).fetchall()
                    if not page:
                        break
                    rows += page
                    offset += 50
                self.assertGreater(n, 10)
                self.assertEqual(len(rows), n)
                self.assertEqual([r[2] for r in rows], sorted((r[2] for r in rows), reverse=True))


if __name__ == '__main__':
    unittest.main()
