"""The dictionary builder's own logic on tiny inputs; none of the data packages is needed.

Run: PYTHONPATH=tools python3 -m unittest -v test_build_dict   (from tests/dict)"""
import hashlib
import math
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

import build_dict as bd

BUILDER = bd.__file__


class Keys(unittest.TestCase):
    def test_keypad_digits(self):
        for key, digits in [('nihao', '64426'), ('zhongguo', '94664486'), ('lve', '583'),
                            ('abcdefghijklmnopqrstuvwxyz', '22233344455566677778889999'), ('', '')]:
            with self.subTest(key=key):
                self.assertEqual(bd.t9_code(key), digits)

    def test_abbreviation_takes_one_letter_per_syllable(self):
        for syllables, jp in [(('zhong', 'guo'), 'zg'), (('xi', 'an'), 'xa'), (('chang', 'an'), 'ca'),
                              (('a',), 'a'), ((), '')]:
            with self.subTest(syllables=syllables):
                self.assertEqual(bd.jianpin(syllables), jp)

    def test_syllable_normalisation(self):
        for raw, expected in [('ni', 'ni'), ('NI', 'ni'), ('lü', 'lv'), ('LÜE', 'lve'), ('nu:e', 'nve'),
                              ('lue', 'lve'), ('nue', 'nve'), ('lv', 'lv'),
                              # not in the engine's inventory: never typeable, so never stored
                              ('r', None), ('ng', None), ('m', None), ('lo', None), ('rua', None),
                              ('ni3', None), ('', None)]:
            with self.subTest(raw=raw):
                self.assertEqual(bd.normalise_syllable(raw), expected)

    def test_alias_key_spells_lve_nve_with_u(self):
        self.assertEqual(bd.alias_key(('hu', 'lve')), ('hulue', 'hle'))
        self.assertEqual(bd.alias_key(('nve', 'dai')), ('nuedai', 'ned'))
        self.assertIsNone(bd.alias_key(('lv', 'se')))
        self.assertIsNone(bd.alias_key(('ni', 'hao')))


class Readers(unittest.TestCase):
    """Malformed lines are skipped and counted; unusable ones are counted by reason."""

    def test_libime_dump(self):
        lines = ['中国 zhong\'guo 0\n', '行 xing -0.04\n', '行 hang -1.1\n',
                 'bad line\n', '长城 chang\'cheng x\n', '长 chang nan\n', '\n',   # malformed
                 'ABC a\'b\'c 0\n', '儿 r 0\n', '中国 zhong 0\n']                  # filtered
        counts = bd.Counts('sc.dict')
        readings = bd.read_libime(lines, counts)
        self.assertEqual(dict(readings), {'中国': {('zhong', 'guo'): 0.0},
                                          '行': {('xing',): -0.04, ('hang',): -1.1}})
        self.assertEqual((counts.read, counts.malformed), (10, 4))
        self.assertEqual(dict(counts.filtered), {'not Han': 1, 'not a syllable': 1,
                                                 'syllables != characters': 1})

    def test_pinyin_simp_body_after_header(self):
        text = ('# comment\n---\nname: pinyin_simp\n...\n\n'
                '的\tde\t100\n的\tdi\t2\n略\tlue\t7\n策略\tce lue\t3\n的\tde\t5\n'
                '坏\thuai\n坏\thuai\tmany\n\thuai\t3\n')
        counts = bd.Counts('pinyin_simp')
        ps = bd.read_pinyin_simp(text.splitlines(keepends=True), counts)
        self.assertEqual(dict(ps), {('的', ('de',)): 105, ('的', ('di',)): 2,
                                    ('略', ('lve',)): 7, ('策略', ('ce', 'lve')): 3})
        self.assertEqual((counts.read, counts.malformed), (8, 3))

    def test_wubi_keeps_codes_and_counts_bad_rows(self):
        text = '...\n的\tr\t4220000000\n工\ta\t\n中国\tkhlg\t450.5\n中国\tkhlg\t3\nX\tAB\t1\n坏\tabcde\t1\n坏\tab\t-1\n'
        counts = bd.Counts('wubi86')
        wubi = bd.read_wubi(text.splitlines(keepends=True), counts)
        self.assertEqual(wubi, {('r', '的'): 4220000000.0, ('a', '工'): 0.0, ('khlg', '中国'): 450.5})
        self.assertEqual((counts.read, counts.malformed), (7, 3))

    def test_jieba_words_of_two_or_more_han_characters(self):
        lines = ['第一个 4092 m\n', '的 318825 uj\n', 'AT&T 3 nz\n', '中国 100\n', '中国 7 ns\n',
                 '磁盘 x n\n', '坏\n', '\n', '零次 0 m\n']
        counts = bd.Counts('jieba')
        self.assertEqual(bd.read_jieba(lines, counts), {'第一个': 4092, '中国': 100})
        self.assertEqual((counts.read, counts.malformed), (9, 3))
        self.assertEqual(dict(counts.filtered), {'not Han': 1, 'single character': 1})

    def test_missing_or_empty_jieba_only_warns(self):
        with tempfile.TemporaryDirectory() as d:
            empty = os.path.join(d, 'dict.txt')
            open(empty, 'w').close()
            for path, says in [(os.path.join(d, 'absent.txt'), 'python3-jieba'), (empty, 'no usable rows')]:
                with self.subTest(path=path), mock.patch.object(bd, 'log') as log:
                    counts = {}
                    self.assertEqual(bd.load_jieba(path, counts), {})
                    self.assertIn(says, log.call_args[0][0])
                    self.assertNotIn('jieba', counts)
        with mock.patch.object(bd, 'log') as log:
            self.assertEqual(bd.load_jieba('', {}), {})   # left out on purpose: no warning
            log.assert_not_called()

    def test_language_model_rejects_other_files(self):
        with tempfile.NamedTemporaryFile(suffix='.lm') as f:
            f.write(b'not a language model' * 10)
            f.flush()
            with self.assertRaises(ValueError):
                bd.read_lm_unigrams(f.name)


def factors(ps=2.0, lm=1e6, jieba=0.0):
    return {'ps': ps, 'lm': lm, 'jieba': jieba}


class Weights(unittest.TestCase):
    def test_pinyin_simp_shares_split_a_word_over_its_readings(self):
        readings = {'的': {('de',): 0.0, ('di',): -3.0}, '行': {('xing',): -0.04, ('hang',): -1.1},
                    '罕': {('han',): 0.0}}
        ps = {('的', ('de',)): 900.0, ('的', ('di',)): 100.0}
        ps_word = {'的': 1000.0}
        lm = {'行': math.log10(0.001), '的': math.log10(0.5)}  # a character keeps pinyin_simp's count
        rows, decided = bd.word_rows(readings, ps, lm, factors(), ps_word)
        self.assertEqual(rows['的', ('de',)], 1800)
        self.assertEqual(rows['的', ('di',)], 200)
        # no per-reading counts: libime's preference splits the LM weight (1000)
        xing, hang = 10 ** -0.04, 10 ** -1.1
        self.assertEqual(rows['行', ('xing',)], round(1000 * xing / (xing + hang)))
        self.assertEqual(rows['行', ('hang',)], round(1000 * hang / (xing + hang)))
        self.assertEqual(rows['罕', ('han',)], bd.FLOOR_WEIGHT)
        self.assertEqual(decided, {('characters', 'pinyin_simp'): 1, ('characters', 'language model'): 1,
                                   ('characters', 'floor'): 1})

    def test_weights_are_integers_between_floor_and_ceiling(self):
        readings = {'大': {('da',): 0.0}, '小': {('xiao',): 0.0}}
        ps = {('大', ('da',)): 1e12, ('小', ('xiao',)): 1e-9}
        rows, _ = bd.word_rows(readings, ps, {}, factors(ps=1.0, lm=0.0), {'大': 1e12, '小': 1e-9})
        self.assertEqual(rows['大', ('da',)], bd.MAX_WEIGHT)
        self.assertEqual(rows['小', ('xiao',)], bd.FLOOR_WEIGHT)
        self.assertLess(math.log(bd.MAX_WEIGHT), 15)

    def test_each_source_weighs_the_words_before_the_next(self):
        readings = {'中国': {('zhong', 'guo'): 0.0}, '长城': {('chang', 'cheng'): 0.0},
                    '银行': {('yin', 'hang'): 0.0}, '第一个': {('di', 'yi', 'ge'): 0.0},
                    '罕见词': {('han', 'jian', 'ci'): 0.0}}
        ps = {('中国', ('zhong', 'guo')): 10.0, ('银行', ('yin', 'hang')): 50.0}
        lm = {'长城': -3.0, '银行': -3.0}
        jieba = {'中国': 1000, '长城': 1000, '第一个': 400}
        k = factors(ps=2.0, lm=1e6, jieba=0.5)
        rows, decided = bd.word_rows(readings, ps, lm, k, {'中国': 10.0, '银行': 50.0}, jieba, {'银行': 1e4})
        for word, weight in [('中国', 20),      # pinyin_simp alone
                             ('银行', 1000),    # pinyin_simp 100 and the LM's 1e4: their geometric mean
                             ('长城', 1000),    # the LM alone, with its own factor
                             ('第一个', 200),   # jieba
                             ('罕见词', bd.FLOOR_WEIGHT)]:
            with self.subTest(word=word):
                self.assertEqual(rows[word, next(iter(readings[word]))], weight)
        self.assertEqual(decided[('words', 'pinyin_simp and language model')], 1)

    def test_calibration_without_jieba(self):
        ps = {('中国', ('zhong', 'guo')): 60.0, ('人', ('ren',)): 40.0}
        k, lm_on_ps, per_word = bd.calibrate(ps, {'中国': math.log10(0.5)}, ['中国', '人'])
        self.assertAlmostEqual(k['ps'] * 100, bd.SCALE_SHARE * math.exp(bd.SCALE_LOG))
        # 中国: count 60 against p = 0.5, so the LM's p maps to 120 counts
        self.assertAlmostEqual(k['lm'], k['ps'] * 120)
        self.assertEqual(k['jieba'], 0.0)  # no jieba, no factor
        self.assertEqual(list(lm_on_ps), ['中国'])  # the only shared word keeps its weight
        self.assertAlmostEqual(lm_on_ps['中国'], k['ps'] * 60)
        self.assertEqual(per_word, {'中国': 60.0, '人': 40.0})

    def test_calibration_with_jieba(self):
        ps = {('中国', ('zhong', 'guo')): 60.0, ('银行', ('yin', 'hang')): 30.0, ('人', ('ren',)): 10.0}
        r = bd.JIEBA_RELIABLE
        # 中国 and 银行 say one jieba count is worth half a pinyin_simp count; 人 is a single
        # character and 中华 a placeholder count, neither of which may move the factor
        jieba = {'中国': 120 * r, '银行': 60 * r, '人': r, '中华': r - 1, '长城': 8, '罕见': 2}
        # the LM-only words (长城, 罕见) take their factor from jieba: p 1e-5 stands for 8 and 2
        # counts, a median log ratio of 4 counts; 中国 and 银行 give the factor of the LM's half of their weight
        lm = {'中国': math.log10(0.5), '银行': math.log10(0.5), '长城': -5.0, '罕见': -5.0}
        k, lm_on_ps, _ = bd.calibrate(ps, lm, list(jieba), jieba)
        k_ps = bd.SCALE_SHARE * math.exp(bd.SCALE_LOG) / 100
        self.assertAlmostEqual(k['jieba'], k_ps / (2 * r))
        self.assertAlmostEqual(k['lm'] / (4 * k['jieba'] * 1e5), 1.0)
        # 中国 and 银行 tie in the LM: both get the geometric mean of their pinyin_simp weights
        self.assertEqual(set(lm_on_ps), {'中国', '银行'})
        for word in ('中国', '银行'):
            self.assertAlmostEqual(lm_on_ps[word], k_ps * math.sqrt(60 * 30))

    def test_quantile_map_gives_each_rank_its_value(self):
        # the LM ranks 甲 > 乙 > 丙 = 丁; the values, in any order, are handed out by rank
        scored = [(-3.0, '乙'), (-1.0, '甲'), (-5.0, '丁'), (-5.0, '丙')]
        mapped = bd.quantile_map(scored, [2.0, 800.0, 8.0, 50.0])
        self.assertEqual(mapped['甲'], 800.0)
        self.assertEqual(mapped['乙'], 50.0)
        self.assertAlmostEqual(mapped['丙'], 4.0)   # ties share the geometric mean of 2 and 8
        self.assertEqual(mapped['丙'], mapped['丁'])
        self.assertEqual(bd.quantile_map([], []), {})


class GuessedReadings(unittest.TestCase):
    """Readings of words no source spells, from the pieces that are spelt."""
    READINGS = {
        '磁盘': {('ci', 'pan'): 0.0}, '空间': {('kong', 'jian'): 0.0}, '第一': {('di', 'yi'): 0.0},
        '个': {('ge',): 0.0, ('gan',): -3.0}, '数': {('shu',): 0.0, ('shuo',): -0.2},  # even alone, shu inside words
        '数据': {('shu', 'ju'): 0.0}, '数字': {('shu', 'zi'): 0.0}, '据': {('ju',): 0.0},
        # 行 is mostly xing alone, but as often hang as xing inside words
        '行': {('xing',): -0.04, ('hang',): -1.1}, '银行': {('yin', 'hang'): 0.0},
        '行业': {('hang', 'ye'): 0.0}, '行为': {('xing', 'wei'): 0.0}, '进行': {('jin', 'xing'): 0.0},
        # 的: de in 的话, di in 目的 and 的确
        '的': {('de',): 0.0, ('di',): -3.5}, '的话': {('de', 'hua'): 0.0}, '目的': {('mu', 'di'): 0.0},
        '的确': {('di', 'que'): 0.0}, '目': {('mu',): 0.0}, '话': {('hua',): 0.0},
        # a word with two readings of nearly equal weight
        '不了': {('bu', 'liao'): -0.3, ('bu', 'le'): -0.3}, '啦': {('la',): 0.0},
    }

    def setUp(self):
        self.guesser = bd.ReadingGuesser(self.READINGS, {})

    def test_guesses(self):
        for word, expected in [
                ('磁盘空间', ('ci', 'pan', 'kong', 'jian')),  # two known words
                ('第一个', ('di', 'yi', 'ge')),                # a word and a clear character
                ('数据数', ('shu', 'ju', 'shu')),              # 数 is shu inside every word
                ('空间行', None),                              # 行 undecided inside words
                ('目的话', None),                              # 目的+话 and 目+的话 disagree
                ('不了啦', None),                              # a piece with two even readings
                ('磁盘坏', None)]:                             # a character nobody spells
            with self.subTest(word=word):
                self.assertEqual(self.guesser.guess(word), expected)

    def test_added_words_are_counted_and_known_ones_kept(self):
        readings = {k: dict(v) for k, v in self.READINGS.items()}
        counts = bd.Counts('jieba')
        n = bd.add_guessed_words(readings, {}, {'磁盘空间': 5, '目的话': 9, '银行': 50}, counts)
        self.assertEqual(n, 1)
        self.assertEqual(readings['磁盘空间'], {('ci', 'pan', 'kong', 'jian'): 0.0})
        self.assertEqual(readings['银行'], {('yin', 'hang'): 0.0})
        self.assertNotIn('目的话', readings)
        self.assertEqual(dict(counts.filtered), {'added': 1, 'reading undecided': 1})


class Tables(unittest.TestCase):
    WEIGHTS = {('中国', ('zhong', 'guo')): 500, ('忽略', ('hu', 'lve')): 40, ('略', ('lve',)): 30,
               ('疟', ('nve',)): 1, ('中', ('zhong',)): 900, ('钟', ('zhong',)): 80,
               ('中过', ('zhong', 'guo')): 7}

    def setUp(self):
        self.tables = bd.make_tables(self.WEIGHTS, {('khlg', '中国'): 1220000000.0, ('a', '工'): 0.0})

    def test_characters_go_to_pinyin_and_words_to_phrase(self):
        self.assertEqual({r[2] for r in self.tables['phrase']}, {'中国', '中过', '忽略'})
        self.assertIn(('zhong', '中', 900, 'z'), self.tables['pinyin'])
        self.assertIn(('zg', 'zhongguo', '中国', 500), self.tables['phrase'])

    def test_alias_rows_lose_ties_and_skip_the_floor(self):
        self.assertIn(('hle', 'hulue', '忽略', 39), self.tables['phrase'])
        self.assertIn(('lue', '略', 29), [r[:3] for r in self.tables['pinyin']])
        self.assertNotIn('nue', [r[0] for r in self.tables['pinyin']])  # 疟 at the floor weight

    def test_t9_holds_each_code_and_text_once_with_the_best_weight(self):
        t9 = self.tables['t9']
        self.assertEqual(len({(c, v) for c, v, _ in t9}), len(t9))
        self.assertIn(('583', '略', 30), t9)  # lve and lue share their digits
        self.assertIn(('94664486', '中国', 500), t9)

    def test_wubi_keeps_the_table_order_off_zero(self):
        self.assertEqual(self.tables['wubi86'], [('a', '工', 1), ('khlg', '中国', 1220000001)])


class EnglishWords(unittest.TestCase):
    def test_lower_case_words_only_sorted_once_each(self):
        with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
            f.write('hello\nHello\nLinux\npython\nhello\na\ndon\'t\nwindows\nwindow\'s\ncaf\u00e9\n')
        try:
            self.assertEqual(bd.load_english(f.name), [('hello',), ('python',), ('windows',)])
        finally:
            os.unlink(f.name)

    def test_a_missing_list_leaves_the_table_empty(self):
        with mock.patch.object(bd, 'log') as log:
            self.assertEqual(bd.load_english('/nonexistent/words'), [])
        self.assertIn('wamerican-small', log.call_args[0][0])
        self.assertEqual(bd.load_english(''), [])


class Database(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.out = os.path.join(self.dir.name, 'ciku.db')
        self.tables = bd.make_tables(Tables.WEIGHTS, {('khlg', '中国'): 12.0})

    def tearDown(self):
        self.dir.cleanup()

    def test_written_file_has_the_tables_and_no_leftovers(self):
        bd.write_db(self.out, self.tables, {'format': '1'})
        db = sqlite3.connect(self.out)
        self.assertEqual(db.execute('PRAGMA user_version').fetchone()[0], bd.FORMAT_VERSION)
        for name, rows in self.tables.items():
            self.assertEqual(db.execute('SELECT count(*) FROM ' + name).fetchone()[0], len(rows))
        self.assertEqual(os.listdir(self.dir.name), ['ciku.db'])
        self.assertEqual(os.stat(self.out).st_mode & 0o644, 0o644)

    def test_fixtures_have_the_built_tables_without_keys(self):
        # Test fixtures create the tables from the form the build derives from the builder's SQL:
        # the same tables and columns, and rows in no key's order.
        def columns(db):
            tables = [name for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
            return {t: [(c[1], c[2]) for c in db.execute(f'PRAGMA table_info({t})')] for t in tables}

        def keyed(db):
            return [name for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'index'")]

        built = sqlite3.connect(':memory:')
        built.executescript(bd.SCHEMA)
        with open(os.environ['MIRVEK_UNKEYED_TABLES_SQL'], encoding='utf-8') as f:
            fixture = sqlite3.connect(':memory:')
            fixture.executescript(f.read())
        self.assertEqual(columns(fixture), columns(built))
        self.assertEqual(len(columns(built)), 6)
        self.assertEqual(keyed(fixture), [])
        fixture.executescript("INSERT INTO phrase VALUES (NULL, NULL, NULL, NULL), (NULL, NULL, NULL, NULL)")

    def test_loading_it_writable_changes_nothing(self):
        # The engine runs the word lists' SQL on every dictionary it can write (root's, for an
        # installed one): built in, the tables are there and the file stays as built.
        bd.write_db(self.out, self.tables, {'format': '1'})
        with open(self.out, 'rb') as f:
            built = f.read()
        db = sqlite3.connect(self.out, isolation_level=None)
        db.executescript(bd.WORD_LISTS)
        self.assertEqual(db.execute("SELECT name FROM sqlite_master WHERE name LIKE 'word_%list' ORDER BY name")
                         .fetchall(), [('word_blacklist',), ('word_whitelist',)])
        db.close()
        with open(self.out, 'rb') as f:
            self.assertEqual(f.read(), built)

    def test_failed_build_keeps_the_old_file(self):
        with open(self.out, 'wb') as f:
            f.write(b'previous dictionary')
        broken = dict(self.tables, phrase=[('zg', None, '中国', 5)])  # NULL in the primary key
        with self.assertRaises(sqlite3.IntegrityError):
            bd.write_db(self.out, broken, {})
        with open(self.out, 'rb') as f:
            self.assertEqual(f.read(), b'previous dictionary')
        self.assertEqual(os.listdir(self.dir.name), ['ciku.db'])

    def test_same_input_gives_the_same_bytes_whatever_the_hash_seed(self):
        # assemble() walks dicts and sets; string hashing differs between processes
        script = '''if True:
            import sys, build_dict as bd
            from unittest import mock
            readings = {'行': {('xing',): -0.04, ('hang',): -1.1}, '行长': {('hang', 'zhang'): 0.0},
                        '银行': {('yin', 'hang'): 0.0}, '略': {('lve',): 0.0}, '策略': {('ce', 'lve'): 0.0}}
            ps = {('行', ('xing',)): 90.0, ('行', ('hang',)): 10.0, ('银行', ('yin', 'hang')): 30.0,
                  ('策略', ('ce', 'lve')): 5.0, ('领略', ('ling', 'lve')): 2.0}
            counts = {n: bd.Counts(n) for n in ('sc.dict', 'pinyin_simp', 'wubi86', 'jieba')}
            jieba = {'银行行长': 300, '行长': 200, '策略行': 3}
            with mock.patch.object(bd, 'traditional_only', lambda chars: set()):
                tables, _ = bd.assemble(readings, ps, {'行长': -4.0}, {('tfhh', '行'): 3.0}, counts, jieba)
            bd.write_db(sys.argv[1], tables, {'format': '1'})
        '''
        digests = []
        for seed in ('1', '2', '3'):
            out = os.path.join(self.dir.name, 'seed%s.db' % seed)
            env = dict(os.environ, PYTHONHASHSEED=seed, PYTHONPATH=os.path.dirname(BUILDER))
            subprocess.run([sys.executable, '-B', '-c', script, out], check=True, env=env)
            with open(out, 'rb') as f:
                digests.append(hashlib.sha256(f.read()).hexdigest())
        self.assertEqual(len(set(digests)), 1)


class CommandLine(unittest.TestCase):
    def run_builder(self, *args, path=None):
        env = dict(os.environ)
        if path is not None:
            env['PATH'] = path
        return subprocess.run([sys.executable, '-B', BUILDER, *args], capture_output=True, text=True, env=env)

    def test_missing_source_names_the_package(self):
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, 'ciku.db')
            for option, package in [('--libime-dict', 'libime-data'), ('--pinyin-simp', 'rime-data-pinyin-simp'),
                                    ('--lm', 'libime-data-language-model'), ('--wubi', 'rime-data-wubi')]:
                with self.subTest(package=package):
                    r = self.run_builder('-o', out, option, os.path.join(d, 'absent'))
                    self.assertEqual(r.returncode, 1)
                    self.assertIn('install the Debian package %s' % package, r.stderr)
                    self.assertEqual(os.listdir(d), [])

    def test_missing_program_names_the_package(self):
        with tempfile.TemporaryDirectory() as d:
            sources = []
            for option in ('--libime-dict', '--pinyin-simp', '--lm', '--wubi'):
                path = os.path.join(d, option.strip('-'))
                open(path, 'w').close()
                sources += [option, path]
            r = self.run_builder('-o', os.path.join(d, 'ciku.db'), *sources, path=d)  # nothing on PATH
            self.assertEqual(r.returncode, 1)
            self.assertIn('install the Debian package libime-bin', r.stderr)
            self.assertNotIn('ciku.db', os.listdir(d))

    def test_a_stop_signal_removes_the_temporary_file_and_says_so(self):
        # The write is held open until the signal comes, as in a long build.
        script = '''if True:
            import sqlite3, sys, time, build_dict as bd
            connect = sqlite3.connect
            def held(*args, **kwargs):
                db = connect(*args, **kwargs)
                print('writing', flush=True)
                time.sleep(60)
                return db
            sqlite3.connect = held
            bd.build = lambda args: bd.write_db(args.output, {name: [] for name in bd.INSERTS}, {})
            sys.exit(bd.main(['-o', sys.argv[1]]))
        '''
        env = dict(os.environ, PYTHONPATH=os.path.dirname(BUILDER))
        for signum in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=signum.name), tempfile.TemporaryDirectory() as d:
                out = os.path.join(d, 'ciku.db')
                proc = subprocess.Popen([sys.executable, '-B', '-c', script, out], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, env=env)
                self.assertEqual(proc.stdout.readline(), 'writing\n')
                self.assertEqual(len([f for f in os.listdir(d) if f.endswith('.tmp')]), 1)
                proc.send_signal(signum)
                _, err = proc.communicate(timeout=60)
                self.assertEqual(proc.returncode, 128 + signum)
                self.assertEqual(err, 'build_dict: stopped by %s; %s left as it was\n' % (signum.name, out))
                self.assertEqual(os.listdir(d), [])


if __name__ == '__main__':
    unittest.main()
