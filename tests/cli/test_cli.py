"""The mirvek executable, run for real: subcommands against a small dictionary
written here, the pipe mode, the interactive session on a pseudo-terminal, and
the installed copy."""

import fcntl
import json
import os
import pty
import select
import shutil
import sqlite3
import struct
import subprocess
import tempfile
import termios
import time
import unittest

MIRVEK = os.environ.get("MIRVEK_CLI", "mirvek")
BUILD_DIR = os.environ.get("MIRVEK_BUILD_DIR")
# Runs a program of the build as nobody, from copies nobody can reach; 77: it cannot.
AS_NOBODY = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "helper", "as_nobody.sh")

# The main dictionary's tables as the build derives them for fixtures: without keys.
with open(os.environ["MIRVEK_UNKEYED_TABLES_SQL"], encoding="utf-8") as tables:
    FIXTURE_SQL = tables.read() + """
INSERT INTO phrase VALUES
  ('nh','nihao','你好',50000), ('nh','nihao','拟好',300), ('nhm','nihaoma','你好吗',2000),
  ('zg','zhongguo','中国',90000), ('zg','zhonggong','中共',800), ('zgr','zhongguoren','中国人',7000),
  ('wm','women','我们',80000), ('tf','toufa','头发',6000), ('bj','beijing','北京',30000);
INSERT INTO pinyin VALUES
  ('ni','你',80000,'n'), ('ni','尼',5000,'n'), ('ni','泥',3000,'n'), ('ni','逆',2500,'n'),
  ('ni','腻',2000,'n'), ('ni','拟',1500,'n'), ('ni','妮',1200,'n'), ('ni','倪',1000,'n'),
  ('ni','匿',800,'n'), ('ni','溺',600,'n'), ('ni','霓',400,'n'),
  ('hao','好',90000,'h'), ('hao','号',20000,'h'), ('zhong','中',95000,'z'), ('guo','国',85000,'g'),
  ('wo','我',99000,'w'), ('men','们',70000,'m'), ('ma','吗',30000,'m');
INSERT INTO wubi86 VALUES ('wqiy','你',500), ('wqvb','你好',300), ('khlg','中国',900);
INSERT INTO t9 VALUES ('64426','你好',50000), ('64','你',80000), ('94664486','中国',90000);
"""


class Fixture(unittest.TestCase):
    """A fresh dictionary and user data directory per test."""

    _composes = None

    def composes(self):
        """Whether the engine composes whole inputs (an optional export): the
        typing session then shows syllables, picks parts and pairs quotes
        across compositions."""
        if Fixture._composes is None:
            Fixture._composes = self.run_cli("compose", "ni").returncode == 0
        return Fixture._composes

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mirvek-cli-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        os.mkdir(os.path.join(self.dir, "dict"))
        self.db = os.path.join(self.dir, "dict", "ciku.db")
        with sqlite3.connect(self.db) as con:
            con.executescript(FIXTURE_SQL)
        con.close()
        # The settings file is looked up where Fcitx5 keeps it: here, a fresh one.
        self.config_file = os.path.join(self.dir, "config", "fcitx5", "conf", "mirvek.conf")
        self.env = dict(os.environ, MIRVEK_IME_DATA=os.path.join(self.dir, "user"),
                        XDG_CONFIG_HOME=os.path.join(self.dir, "config"))
        for inherited in ("FCITX_CONFIG_HOME", "SKIP_FCITX_USER_PATH"):
            self.env.pop(inherited, None)

    def run_cli(self, *args, stdin=b"", exe=MIRVEK):
        argv = [exe, "--db", self.db, *args]
        return subprocess.run(argv, input=stdin, capture_output=True, env=self.env, timeout=60)

    def ok(self, *args):
        """Stdout of a run that must succeed."""
        r = self.run_cli(*args)
        self.assertEqual(r.returncode, 0, f"{args}: {r.stderr.decode()}")
        return r.stdout.decode()

    def fails(self, *args, status=1):
        """Stderr of a run that must fail with `status`."""
        r = self.run_cli(*args)
        self.assertEqual(r.returncode, status, f"{args}: {r.stdout.decode()}")
        self.assertEqual(r.stdout, b"", args)
        return r.stderr.decode()

    def words(self, *args):
        return [line.split("\t")[0] for line in self.ok(*args).splitlines()]


class Commands(Fixture):
    def test_candidate_queries_print_word_and_weight_or_the_engines_json(self):
        cases = [
            (("query", "nihao"), "你好\t50000"),
            (("t9", "64426"), "你好\t50000"),
            (("wubi", "wqvb"), "你好\t300"),
            (("decode", "nihao", "-n", "1"), "你好\t"),
        ]
        for args, first_line in cases:
            with self.subTest(args=args):
                out = self.ok(*args)
                self.assertTrue(out.startswith(first_line), out)
                raw = self.ok("--json", *args)
                self.assertEqual(raw, self.ok(*args, "--json"))
                self.assertEqual(raw.count("\n"), 1)
                parsed = json.loads(raw)
                self.assertEqual(len(parsed), len(out.splitlines()))
        self.assertTrue(self.ok("--json", "query", "nihao").startswith('[{"weight":50000,"word":"你好"},'))
        sentence, score, words = self.ok("decode", "nihao", "-n", "1").rstrip("\n").split("\t")
        self.assertEqual((sentence, words), ("你好", "1"))
        self.assertEqual(float(score), json.loads(self.ok("--json", "decode", "nihao", "-n", "1"))[0]["score"])

    def test_compose_reads_the_whole_input_then_its_leading_parts(self):
        if not self.composes():
            self.assertEqual(self.fails("compose", "ni"), "mirvek: this engine does not compose whole inputs\n")
            return
        rows = [line.split("\t") for line in self.ok("compose", "nihaowomen").splitlines()]
        self.assertEqual(rows[0], ["你好我们", "10", "sentence"])
        self.assertIn(["你好", "5", "prefix"], rows)
        self.assertEqual(json.loads(self.ok("--json", "compose", "nihaowomen"))[0],
                         {"kind": "sentence", "len": 10, "word": "你好我们"})
        self.assertEqual(self.ok("compose", "qqqq"), "")

    def test_nothing_found_succeeds_with_no_rows(self):
        self.assertEqual(self.ok("query", "qqqq"), "")
        self.assertEqual(self.ok("--json", "query", "qqqq"), "[]\n")
        self.assertEqual(self.ok("dict", "count", "qqqq"), "0\n")

    def test_lookups(self):
        cases = [
            (("classify", "nihao"), "pinyin\n"),
            (("classify", "x"), "letter\n"),
            (("classify", ""), "empty\n"),
            (("--json", "classify", "nihao"), "1\n"),
            (("pinyin", "中国"), "zhongguo\n"),
            (("--json", "pinyin", "中国"), '"zhongguo"\n'),
            (("convert", "--s2t", "中国头发"), "中國頭髮\n"),
            (("convert", "--t2s", "中國頭髮"), "中国头发\n"),
            (("--json", "convert", "--s2t", "中国"), '"中國"\n'),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(self.ok(*args), expected)
        self.assertEqual(self.fails("pinyin", "無此詞").strip(), "mirvek: no reading known for 無此詞")

    def test_dictionary_editing(self):
        self.assertIn("saved", self.ok("dict", "add", "ceshi", "测试", "700"))
        self.assertEqual(self.ok("dict", "search", "ceshi"), "ceshi\t测试\t700\n")
        self.assertEqual(self.ok("dict", "count", "ceshi"), "1\n")
        self.assertEqual(self.ok("dict", "max-weight", "ceshi"), "700\n")
        self.assertEqual(self.words("query", "ceshi"), ["测试"])
        self.assertEqual(self.ok("--json", "dict", "add", "ceshi", "测试", "900"), "1\n")
        with sqlite3.connect(self.db) as con:
            self.assertEqual(con.execute("SELECT weight FROM phrase WHERE value='测试'").fetchall(), [(900,)])
        con.close()
        self.assertEqual(self.ok("dict", "delete", "ceshi", "测试"), "deleted 1 entry\n")
        err = self.fails("dict", "delete", "ceshi", "测试")
        self.assertEqual(err, "mirvek: nothing deleted: 测试 (ceshi) is not in the dictionary\n")
        self.assertEqual(self.ok("dict", "count", "ceshi"), "0\n")
        self.assertEqual(self.ok("dict", "max-weight", "ceshi"), "0\n")

    def test_dictionary_search_pages(self):
        everything = self.ok("dict", "search").splitlines()
        self.assertEqual(len(everything), int(self.ok("dict", "count")))
        self.assertEqual(self.ok("dict", "search", "--limit", "2", "--offset", "1").splitlines(), everything[1:3])
        self.assertEqual(self.ok("dict", "search", "中国"), "zhongguo\t中国\t90000\nzhongguoren\t中国人\t7000\n")
        rows = json.loads(self.ok("--json", "dict", "search", "nihao"))
        self.assertEqual([r["value"] for r in rows], ["你好", "你好吗", "拟好"])
        self.assertTrue(all(r["source"] == "phrase" for r in rows))

    def test_learned_words(self):
        self.assertEqual(self.ok("user", "list"), "")
        self.assertEqual(self.ok("user", "add", "nihao", "拟好"), "learned 拟好 (nihao)\n")
        self.assertEqual(self.words("query", "nihao")[0], "拟好")
        self.ok("user", "add", "women", "我们")
        self.assertEqual([line.split("\t")[:2] for line in self.ok("user", "list").splitlines()],
                         [["nihao", "拟好"], ["women", "我们"]])
        self.assertEqual([r["value"] for r in json.loads(self.ok("--json", "user", "list"))], ["拟好", "我们"])
        self.assertEqual(self.ok("user", "remove", "nihao", "拟好"), "removed 1 entry\n")
        self.assertEqual(self.fails("user", "remove", "nihao", "拟好"), "mirvek: nothing removed for 拟好 (nihao)\n")
        self.assertEqual(self.words("query", "nihao")[0], "你好")
        self.ok("user", "clear")
        self.assertEqual(self.ok("--json", "user", "list"), "[]\n")

    def test_word_lists(self):
        for name in ("blacklist", "whitelist"):
            with self.subTest(name):
                self.assertEqual(self.ok(name, "list"), "")
                self.assertEqual(self.ok(name, "add", "你好", "test"), f"added 你好 to the {name}\n")
                self.ok(name, "add", "中国")
                self.assertEqual(self.ok(name, "list").splitlines(), ["你好\ttest", "中国\t"])
                self.assertEqual(json.loads(self.ok("--json", name, "list"))[0], {"reason": "test", "value": "你好"})
                self.assertEqual(self.ok(name, "remove", "中国"), f"removed 中国 from the {name}\n")
                self.assertEqual(self.fails(name, "remove", "中国"), f"mirvek: 中国 is not on the {name}\n")
        self.assertNotIn("你好", self.words("query", "nihao"))
        self.ok("blacklist", "remove", "你好")
        self.assertIn("你好", self.words("query", "nihao"))

    def test_a_missing_dictionary_fails_with_one_line(self):
        self.db = os.path.join(self.dir, "absent.db")
        for args in (("query", "nihao"), ("user", "list"), ()):
            with self.subTest(args=args):
                err = self.fails(*args)
                self.assertEqual(err, f"mirvek: cannot read the dictionary '{self.db}': missing, not a file, or not "
                                      "readable\n")

    def test_the_engines_load_notes_show_only_when_verbose(self):
        self.assertEqual(self.run_cli("query", "nihao").stderr, b"")
        self.assertIn(b"[mirvek_ime] ", self.run_cli("-v", "query", "nihao").stderr)

    def test_usage_errors_exit_2(self):
        cases = [
            ("bogus",),
            ("query",),
            ("query", "a", "b"),
            ("decode", "nihao", "-n", "many"),
            ("convert", "中国"),
            ("convert", "--s2t", "--t2s", "中国"),
            ("dict",),
            ("dict", "add", "ceshi", "测试", "heavy"),
            ("user", "add", "nihao"),
            ("blacklist",),
            ("whitelist", "drop", "你好"),
            ("--no-such-option",),
        ]
        for args in cases:
            with self.subTest(args=args):
                self.assertNotEqual(self.fails(*args, status=2), "")
        self.assertEqual(self.ok("dict", "count"), str(9) + "\n", "usage errors must not touch the dictionary")

    def test_help_on_every_level(self):
        for path in ((), ("query",), ("convert",), ("dict",), ("dict", "search"), ("dict", "max-weight"),
                     ("user",), ("user", "clear"), ("blacklist", "add"), ("whitelist",)):
            with self.subTest(path=path):
                out = self.ok(*path, "--help")
                self.assertIn("Usage: " + " ".join(("mirvek",) + path), out)


class Config(Fixture):
    def settings(self):
        lines = self.ok("config").splitlines()
        self.assertEqual(lines[0], "# " + self.config_file)
        return dict(line.split("=", 1) for line in lines[1:])

    def test_defaults_follow_the_files_beside_the_dictionary(self):
        shown = self.settings()
        expected = {"PageSize": "5", "SentenceFirst": "True", "Sentences": "2", "ChinesePunctuation": "True",
                    "PunctuationHotkey": "Control+period", "ScriptHotkey": "Control+Shift+F",
                    "ScriptMode": "None", "RemoveCandidateHotkey": "Control+Delete",
                    "Prediction": "False", "PredictionSize": "10",
                    "Fuzzy/z_zh": "True", "Fuzzy/s_sh": "True", "Fuzzy/l_n": "False", "Fuzzy/k_g": "False"}
        self.assertEqual({name: shown[name] for name in expected}, expected)
        self.assertEqual(len([name for name in shown if name.startswith("Fuzzy/")]), 14)
        self.assertFalse(os.path.exists(self.config_file), "showing the settings wrote the file")

        dict_dir = os.path.dirname(self.db)
        with open(os.path.join(dict_dir, "fuzzy.txt"), "w") as f:
            f.write("l_n\nbogus\n")
        with open(os.path.join(dict_dir, "traditional.txt"), "w") as f:
            f.write("t2s\n")
        shown = self.settings()
        self.assertEqual([shown["Fuzzy/l_n"], shown["Fuzzy/z_zh"], shown["ScriptMode"]], ["True", "False", "Simplified"])
        self.assertEqual(json.loads(self.ok("config", "--json"))["Fuzzy/l_n"], "True")

    def test_set_validates_and_keeps_the_other_settings(self):
        self.assertEqual(self.ok("config", "set", "PageSize", "7"), "PageSize=7\n")
        self.assertEqual(self.ok("config", "set", "Fuzzy/l_n", "on"), "Fuzzy/l_n=True\n")
        self.assertEqual(self.ok("config", "set", "ScriptHotkey", "Ctrl+Alt+t Control+F12"),
                         "ScriptHotkey=Control+Alt+T Control+F12\n")
        self.assertEqual(self.ok("config", "set", "PunctuationHotkey", ""), "PunctuationHotkey=\n")
        with open(self.config_file) as f:
            saved = f.read()
        rejected = [("PageSize", "11"), ("PageSize", "2"), ("PageSize", "5x"), ("SentenceFirst", "maybe"), ("Sentences", "4"),
                    ("ScriptHotkey", "Control+Nonsense"), ("ScriptMode", "traditional"), ("Fuzzy/zz_z", "True"),
                    ("PredictionSize", "0"), ("PredictionSize", "21"), ("Nothing", "1")]
        for name, value in rejected:
            with self.subTest(name=name, value=value):
                self.assertIn(name, self.fails("config", "set", name, value))
        with open(self.config_file) as f:
            self.assertEqual(f.read(), saved)
        shown = self.settings()
        self.assertEqual([shown["PageSize"], shown["Fuzzy/l_n"], shown["ScriptHotkey"], shown["PunctuationHotkey"]],
                         ["7", "True", "Control+Alt+T Control+F12", ""])

    def test_commands_use_the_users_rules_and_script_mode(self):
        self.assertEqual(self.words("query", "li"), [])
        self.ok("config", "set", "Fuzzy/l_n", "true")
        self.ok("config", "set", "ScriptMode", "Traditional")
        self.assertEqual(self.words("query", "li")[0], "你")
        s = Session(self)
        s.type("zhongguo")
        s.key(b" ")
        self.assertEqual(s.end(), (0, "中國\n"))
        # The pipe mode types as the session does.
        r = self.run_cli(stdin=b"zhongguo\nli\n")
        self.assertEqual((r.returncode, r.stdout.decode()), (0, "中國\n你\n"))

    def test_a_damaged_file_gives_defaults_for_what_it_spoils(self):
        os.makedirs(os.path.dirname(self.config_file))
        with open(self.config_file, "wb") as f:
            f.write(b"\xff\xfe junk without equals\nPageSize=42\nSentenceFirst=maybe\nUnknown=1\n"
                    b"ChinesePunctuation=False\n[Fuzzy]\nl_n=True\nz_zh=perhaps\n[ScriptHotkey]\n0=Control+Alt+x\n")
        shown = self.settings()
        self.assertEqual([shown[n] for n in ("PageSize", "SentenceFirst", "ChinesePunctuation", "Fuzzy/l_n",
                                             "Fuzzy/z_zh", "ScriptHotkey")],
                         ["5", "True", "False", "True", "True", "Control+Alt+x"])

    def test_an_unwritable_configuration_directory_is_reported(self):
        # A file where the directory should be stops even root from writing.
        os.makedirs(os.path.dirname(os.path.dirname(self.config_file)))
        open(os.path.dirname(self.config_file), "w").close()
        self.assertIn("cannot write", self.fails("config", "set", "PageSize", "6"))
        self.assertEqual(self.settings()["PageSize"], "5")

NOT_UTF8 = os.fsdecode(b"\xff\xfe")


class Refusals(Fixture):
    """What the command refuses: its exit status and the gist of its message, with nothing written."""

    def test_a_file_that_is_no_dictionary_is_refused_and_left_as_it_was(self):
        with open(self.db, "rb") as f:
            dictionary = f.read()
        not_sqlite = "is not a Mirvek dictionary (not an SQLite database)"
        cases = [
            ("text.db", b"hello\n", not_sqlite),
            ("empty.db", b"", not_sqlite),
            ("cut.db", dictionary[:5000], "is damaged (cut short or unreadable)"),
            ("other.db", "CREATE TABLE notes(text TEXT);", "is not a Mirvek dictionary (none of the tables"),
            ("odd.db", "CREATE TABLE phrase(key TEXT, word TEXT);", "has a table without the columns"),
        ]
        for name, content, gist in cases:
            with self.subTest(name):
                self.db = os.path.join(self.dir, name)
                if isinstance(content, bytes):
                    with open(self.db, "wb") as f:
                        f.write(content)
                else:
                    with sqlite3.connect(self.db) as con:
                        con.executescript(content)
                    con.close()
                with open(self.db, "rb") as f:
                    before = f.read()
                for args in (("dict", "count"), ("dict", "add", "ceshi", "测试", "1")):
                    self.assertIn(gist, self.fails(*args))
                with open(self.db, "rb") as f:
                    self.assertEqual(f.read(), before)
        self.db = ""
        self.assertIn("cannot read the dictionary ''", self.fails("dict", "count"))

    def test_bad_edits_text_and_values(self):
        not_pinyin = "is not full pinyin"
        out_of_range = "is out of range (allowed: "
        cases = [
            (("dict", "add", "nihao", "", "5"), 1, "the word is empty"),
            (("dict", "add", "", "你好", "5"), 1, not_pinyin),
            (("dict", "add", "NIHAO", "你好", "5"), 1, not_pinyin),
            (("dict", "add", "xyzq", "你好", "5"), 1, not_pinyin),
            (("dict", "add", "n", "嗯", "5"), 1, not_pinyin),
            (("dict", "add", "nihao", "你\n好", "999999"), 1, "the word holds a control character (U+000A)"),
            (("user", "add", "nihao", ""), 1, "the word is empty"),
            (("user", "add", "ni hao", "你好"), 1, "is not typed pinyin"),
            (("blacklist", "add", ""), 1, "the word is empty"),
            (("whitelist", "add", "你好", "a\tb"), 1, "the reason holds a control character (U+0009)"),
            (("decode", NOT_UTF8), 1, "the text is not valid UTF-8"),
            (("t9", NOT_UTF8), 1, "the text is not valid UTF-8"),
            (("dict", "search", NOT_UTF8), 1, "the text is not valid UTF-8"),
            (("convert", "--s2t", "汉" + NOT_UTF8 + "字"), 1, "the text is not valid UTF-8"),
            (("dict", "serch"), 2, "'serch' is not a command of mirvek dict; did you mean 'search'?"),
            (("user", "serch"), 2, "'serch' is not a command of mirvek user; see mirvek user --help"),
            (("decode", "nihao", "-n", "0"), 2, "0 " + out_of_range + "1 or more)"),
            (("decode", "nihao", "-n", "-1"), 2, "-1 " + out_of_range + "1 or more)"),
            (("dict", "search", "--limit", "0"), 2, "0 " + out_of_range + "1 or more)"),
            (("dict", "search", "--offset", "-1"), 2, "-1 " + out_of_range + "0 or more)"),
            # Lighter than 1 a word would outrank everything; heavier than e^15 it breaks abbreviations.
            (("dict", "add", "ceshi", "测试", "-5"), 2, "-5 " + out_of_range + "1 to 3269017)"),
            (("dict", "add", "ceshi", "测试", "0"), 2, "0 " + out_of_range + "1 to 3269017)"),
            (("dict", "add", "ceshi", "测试", "3269018"), 2, "3269018 " + out_of_range + "1 to 3269017)"),
            (("dict", "add", "ceshi", "测试", "99999999999"), 2, "99999999999 " + out_of_range + "1 to 3269017)"),
        ]
        for args, status, gist in cases:
            with self.subTest(args=args):
                self.assertIn(gist, self.fails(*args, status=status))
        self.assertEqual(self.ok("dict", "count"), "9\n")
        self.assertEqual((self.ok("user", "list"), self.ok("blacklist", "list"), self.ok("whitelist", "list")),
                         ("", "", ""))
        # A learned word's key is what was typed: abbreviations and apostrophes are fine.
        for key, word in (("zg", "中国"), ("xi'an", "西安"), ("a", "啊")):
            self.assertEqual(self.ok("user", "add", key, word), f"learned {word} ({key})\n")
        self.assertEqual(self.ok("dict", "add", "a", "啊", "5"), "saved 啊 (a) with weight 5\n")
        for weight in ("1", "3269017"):
            self.assertIn(f"with weight {weight}", self.ok("dict", "add", "ceshi", "测试", weight))

    def test_a_read_only_dictionary_says_what_was_done_instead(self):
        # Root ignores permission bits: the runs go through the unprivileged user nobody.
        as_nobody = ["sh", AS_NOBODY] if os.geteuid() == 0 else []
        os.chmod(self.dir, 0o755)
        os.mkdir(os.path.join(self.dir, "user"), 0o777)
        os.chmod(os.path.join(self.dir, "user"), 0o777)
        os.chmod(self.db, 0o444)
        os.chmod(os.path.dirname(self.db), 0o555)
        with open(self.db, "rb") as f:
            before = f.read()

        def run(*args):
            r = subprocess.run(as_nobody + [MIRVEK, "--db", self.db, *args], capture_output=True, env=self.env,
                               timeout=60)
            if as_nobody and r.returncode == 77:
                self.skipTest(r.stderr.decode())
            self.assertEqual(r.returncode, 0, r.stderr)
            return r.stdout.decode()

        self.assertEqual(run("dict", "delete", "nihao", "不存在的词"), "the dictionary is read-only: blacklisted 不存在的词\n")
        self.assertEqual(run("dict", "add", "ceshi", "测试", "50"),
                         "the dictionary is read-only: learned 测试 (ceshi) as your word\n")
        self.assertEqual(run("blacklist", "list"), "不存在的词\t用户删除\n")
        self.assertEqual([line.split("\t")[:3] for line in run("user", "list").splitlines()],
                         [["ceshi", "测试", "100000"]])
        with open(self.db, "rb") as f:
            self.assertEqual(f.read(), before)

    def test_a_user_database_that_cannot_be_changed_is_named_with_what_is_wrong(self):
        # Root ignores permission bits: those runs go through the unprivileged user nobody.
        as_nobody = ["sh", AS_NOBODY] if os.geteuid() == 0 else []
        os.chmod(self.dir, 0o755)
        user_dir = os.path.join(self.dir, "user")
        user_db = os.path.join(user_dir, "ciku.user.db")
        named = f"the user database '{user_db}'"

        def run(*args):
            r = subprocess.run(as_nobody + [MIRVEK, "--db", self.db, *args], capture_output=True, env=self.env,
                               timeout=60)
            if as_nobody and r.returncode == 77:
                self.skipTest(r.stderr.decode())
            return r

        def learn():
            r = run("user", "add", "nihao", "拟好")
            self.assertEqual((r.returncode, r.stdout), (1, b""))
            return r.stderr.decode()

        def garbage():
            os.mkdir(user_dir)
            with open(user_db, "wb") as f:
                f.write(b"not a database\n" * 300)

        def read_only():
            os.mkdir(user_dir, 0o777)
            os.chmod(user_dir, 0o777)
            self.assertEqual(run("user", "add", "women", "我们").returncode, 0)
            os.chmod(user_db, 0o444)

        cases = [
            ("not SQLite", garbage, named + " is not an SQLite database; move it aside"),
            ("a directory in its place", lambda: os.makedirs(user_db), named + " is not a file"),
            ("read-only", read_only, f"cannot write {named}: Permission denied; make it writable"),
            ("directory closed", lambda: os.mkdir(user_dir, 0o555),
             f"cannot create {named} in its directory: Permission denied"),
        ]
        for name, spoil, gist in cases:
            with self.subTest(name):
                shutil.rmtree(user_dir, ignore_errors=True)
                spoil()
                err = learn()
                self.assertTrue(err.startswith(f"mirvek: could not learn 拟好 (nihao): {gist}"), err)
                self.assertEqual(err.count("\n"), 1, err)
        # Asked for the engine's notes, the user hears of it before any edit.
        shutil.rmtree(user_dir)
        garbage()
        self.assertIn(named + " is not an SQLite database", self.run_cli("-v", "user", "list").stderr.decode())
        # A healthy database that lacks the word says no more than that.
        shutil.rmtree(user_dir)
        self.assertEqual(self.fails("user", "remove", "nihao", "拟好"), "mirvek: nothing removed for 拟好 (nihao)\n")


class Pipe(Fixture):
    def test_one_best_candidate_per_line(self):
        r = self.run_cli(stdin="nihao\nzhongguo\n\n  women \t\r\nqqqq\nwo".encode())
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode(), "你好\n中国\n\n我们\nqqqq\n我\n")
        self.assertEqual(self.ok("user", "list"), "", "the pipe mode learns nothing")

    def test_the_whole_input_is_read_at_once(self):
        if not self.composes():
            self.skipTest("the engine does not compose whole inputs")
        r = self.run_cli(stdin="nihaowomen\nwomen'nihao\n".encode())
        self.assertEqual((r.returncode, r.stdout.decode()), (0, "你好我们\n我们你好\n"))

    def test_json_gives_the_candidate_array_per_line(self):
        r = self.run_cli("--json", stdin=b"nihao\nqqqq\n\xff\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.decode().splitlines()
        self.assertEqual(json.loads(lines[0])[0], {"weight": 50000, "word": "你好"})
        self.assertEqual(lines[1:], ["[]", "null"])

    def test_wubi_lines_are_typed_key_by_key(self):
        # wqiy has one candidate and commits it; wq shows two and the end of
        # the line takes the first; z looks up pinyin.
        r = self.run_cli("--wubi", stdin="wqiykhlg\nwq2\nwq\nzni \nqqqq \n".encode())
        self.assertEqual((r.returncode, r.stdout.decode()), (0, "你中国\n你好\n你\n你\nqqqq\n"))
        self.assertEqual(self.ok("user", "list"), "", "the pipe mode learns nothing")
        r = self.run_cli("--wubi", "--json", stdin=b"wq\nz\n")
        self.assertEqual(r.stdout.decode(),
                         '[{"code":"wqiy","word":"你"},{"code":"wqvb","word":"你好"}]\n[]\n')

    def test_text_that_is_not_utf8_comes_back_unchanged(self):
        r = self.run_cli(stdin=b"\xffni\nnihao\n")
        self.assertEqual((r.returncode, r.stdout), (0, b"\xffni\n" + "你好\n".encode()))

    def test_shuangpin_lines_are_keys_of_the_scheme(self):
        for scheme, keys in (("ziranma", "vsgo\nnihk\n"), ("xiaohe", "vsgo\nnihc\n"), ("abc", "asgo\nnihk\n")):
            r = self.run_cli("--shuangpin", scheme, stdin=keys.encode())
            self.assertEqual((r.returncode, r.stdout.decode()), (0, "中国\n你好\n"), (scheme, r.stderr))

    def test_shuangpin_schemes_that_cannot_be_used(self):
        err = self.fails("--shuangpin", "nosuch")
        self.assertIn('unknown shuangpin scheme "nosuch"', err)
        # A broken file, given or chosen in the settings, is named and Ziranma typed.
        broken = os.path.join(self.dir, "config", "mirvek", "shuangpin.txt")
        os.makedirs(os.path.dirname(broken))
        with open(broken, "w", encoding="utf-8") as f:
            f.write("name = mine\nzero = spelt\nfinal ai = l\nfinal ai = l\n")
        self.ok("config", "set", "ShuangpinScheme", "Custom")
        for scheme in (broken, "settings"):
            r = self.run_cli("--shuangpin", scheme, stdin=b"vsgo\n")
            self.assertEqual((r.returncode, r.stdout.decode()), (0, "中国\n"), scheme)
            self.assertIn("shuangpin.txt: line 4: duplicate key l for final ai (line 3); typing Ziranma instead",
                          r.stderr.decode())


class Session:
    """mirvek on a pseudo-terminal: keys go in, the drawn lines come back."""

    REDRAW = b"\x1b[J"

    def __init__(self, fixture, *args):
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 120, 0, 0))
        self.proc = subprocess.Popen([MIRVEK, "--db", fixture.db, *args], stdin=self.slave, stdout=subprocess.PIPE,
                                     stderr=self.slave, env=fixture.env, start_new_session=True)
        self.seen = b""
        fixture.addCleanup(self.close)
        self._wait_for(1)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()
        os.close(self.master)
        os.close(self.slave)

    def _wait_for(self, redraws):
        while self.seen.count(self.REDRAW) < redraws:
            ready, _, _ = select.select([self.master], [], [], 10)
            if not ready:
                raise AssertionError(f"no redraw; screen so far: {self.seen!r}")
            self.seen += os.read(self.master, 4096)

    def key(self, data):
        """Sends one key and waits until the session has redrawn."""
        count = self.seen.count(self.REDRAW)
        os.write(self.master, data)
        self._wait_for(count + 1)

    def type(self, text):
        for ch in text:
            self.key(ch.encode())

    def lines(self):
        """The committed-text line and the panel line, as last drawn."""
        top, bottom = self.seen.rsplit(self.REDRAW, 1)[1].decode().split("\r\n")
        return top, bottom

    def end(self, key=b"\x04"):
        """Ends the session with `key`; returns its exit status and standard output."""
        os.write(self.master, key)
        out = self.proc.stdout.read().decode()
        return self.proc.wait(timeout=10), out


class Interactive(Fixture):
    def query(self, pinyin):
        return self.words("query", pinyin)

    def test_typing_and_space_commit_the_first_candidate_and_learn_it(self):
        s = Session(self)
        s.type("nihao")
        # Composing, the characters of ni follow the words for all of it.
        shown = "ni'hao  1.你好 2.拟好 3.你好吗 4.你 5.尼  (1/3)" if self.composes() else "nihao  1.你好 2.拟好 3.你好吗"
        self.assertEqual(s.lines(), ("> ", shown))
        s.key(b" ")
        self.assertEqual(s.lines(), ("> 你好", ""))
        s.type("women ")
        self.assertEqual(s.end(), (0, "你好我们\n"))
        self.assertEqual([line.split("\t")[:2] for line in self.ok("user", "list").splitlines()],
                         [["nihao", "你好"], ["women", "我们"]])

    def test_wubi_shows_the_keys_to_type_and_learns_picks(self):
        s = Session(self, "--wubi")
        s.type("wq")
        self.assertEqual(s.lines(), ("> ", "wq  1.你(iy) 2.你好(vb)"))
        s.key(b"2")
        s.type("zni")
        self.assertEqual(s.lines()[1], "zni  1.你(wqiy) 2.尼 3.泥 4.逆 5.腻  (1/3)")
        s.key(b" ")
        self.assertEqual(s.end(), (0, "你好你\n"))
        self.assertEqual([line.split("\t")[:2] for line in self.ok("user", "list").splitlines()],
                         [["wubi86:wq", "你好"], ["ni", "你"]])

    def test_digits_choose_on_the_shown_page(self):
        s = Session(self)
        page_down, page_up = b"\x1b[6~", b"\x1b[5~"
        expected = ""
        # (paging keys, then the digit, and the candidate that digit picks)
        cases = [
            ([b"="], b"1", 5),
            ([b".", b".", b".", b"-"], b"2", 6),  # no page after the third
            ([b","], b"2", 1),  # nor before the first
            ([page_down, page_up, page_down], b"3", 7),
        ]
        for paging, digit, index in cases:
            with self.subTest(paging=paging, digit=digit):
                # The session writes what it learned behind the typing, within
                # half a second; another process reads it from the file.
                time.sleep(1.5)
                candidates = self.query("ni")  # learning reorders them
                self.assertEqual(len(candidates), 11)
                s.type("ni")
                self.assertEqual(s.lines()[1], "ni  " + " ".join(f"{i + 1}.{w}" for i, w in enumerate(candidates[:5]))
                                 + "  (1/3)")
                for key in paging:
                    s.key(key)
                s.key(digit)
                expected += candidates[index]
                self.assertEqual(s.lines(), ("> " + expected, ""))
        s.type("ni=")
        panel = s.lines()[1]
        self.assertIn("(2/3)", panel)
        time.sleep(1.5)  # the last pick written, as above
        sixth = self.query("ni")[5]
        s.key(b"9")  # beyond the page shown: picks nothing, types nothing
        self.assertEqual(s.lines(), ("> " + expected, panel))
        self.assertEqual(s.end(), (0, expected + sixth + "\n"))

    def test_english_is_offered_as_typed_and_not_learned(self):
        s = Session(self)
        s.type("world")
        if self.composes():
            self.assertEqual(s.lines()[1], "wo'r'l'd  1.我 2.world")  # beside the Chinese, one key away
            s.key(b"2")
        else:
            self.assertEqual(s.lines()[1], "world  1.world")
            s.key(b" ")
        self.assertEqual(s.end(), (0, "world\n"))
        self.assertEqual(self.ok("user", "list"), "")

    def test_return_escape_and_backspace(self):
        s = Session(self)
        s.type("nihao")
        s.key(b"\x7f")
        self.assertEqual(s.lines()[1].split()[0], "ni'ha" if self.composes() else "niha")
        s.key(b"\x1b")
        self.assertEqual(s.lines(), ("> ", ""))
        s.type("hao")
        s.key(b"\r")
        self.assertEqual(s.lines(), ("> hao", ""))
        s.key(b"\x7f")  # with nothing composed, BackSpace edits the text
        s.key(b" ")
        s.key(b"\r")
        s.type("x")
        s.key(b"\x7f")
        self.assertEqual(s.lines(), ("> ha ↵", ""))
        self.assertEqual(s.end(), (0, "ha \n\n"))
        self.assertEqual(self.ok("user", "list"), "", "letters typed with Return are not learned")

    def test_punctuation_and_keys_that_end_a_composition(self):
        s = Session(self)
        s.type(',""A')
        self.assertEqual(s.lines()[0], "> ，“”A")
        s.type('"nihao ')
        s.type('"')  # quotes pair across a composition (or start over, without composing)
        s.type("nihao;")  # ends the composition, then arrives as itself
        s.type("ni\t")
        self.assertEqual(s.end(), (0, "，“”A“你好" + ("”" if self.composes() else "“") + "你好;你\n"))

    def test_ctrl_t_cycles_the_script_mode_and_learns_the_unconverted_word(self):
        s = Session(self)
        for label, word in (("简→繁", "中國"), ("繁→简", "中国"), ("不转换", "中国")):
            s.key(b"\x14")
            self.assertEqual(s.lines()[1], label)
            s.type("zhongguo ")
            self.assertTrue(s.lines()[0].endswith(word), s.lines())
        s.type("zhongguo")
        s.key(b"\x14")  # the mode shows in place of the letters, which stay
        self.assertEqual(s.lines()[1], "简→繁  1.中国 2.中国人" + (" 3.中" if self.composes() else ""))
        s.key(b" ")
        self.assertEqual(s.end(), (0, "中國中国中国中國\n"))
        self.assertEqual({line.split("\t")[1] for line in self.ok("user", "list").splitlines()}, {"中国"})

    def test_whole_input_first_and_parts_picked_on_the_way(self):
        if not self.composes():
            self.skipTest("the engine does not compose whole inputs")
        s = Session(self)
        s.type("nihaowomen")
        self.assertTrue(s.lines()[1].startswith("ni'hao'wo'men  1.你好我们 2.你好 "), s.lines())
        s.key(b"2")  # 你好 reads only the first part: it is kept, composing goes on
        self.assertEqual(s.lines()[0], "> ")
        self.assertTrue(s.lines()[1].startswith("你好wo'men  1.我们"), s.lines())
        s.key(b"\x7f")  # takes the part back
        self.assertTrue(s.lines()[1].startswith("ni'hao'wo'men  1.你好我们"), s.lines())
        s.key(b"2")
        s.key(b" ")
        self.assertEqual(s.lines(), ("> 你好我们", ""))
        s.type("womennihao")
        s.key(b"2")
        s.key(b"\r")  # the part and the letters as typed
        self.assertEqual(s.end(), (0, "你好我们我们nihao\n"))
        self.assertEqual(sorted(line.split("\t")[0] + "=" + line.split("\t")[1]
                                for line in self.ok("user", "list").splitlines()),
                         ["nihao=你好", "nihaowomen=你好我们", "women=我们"])

    def test_ending(self):
        for key, status, out in ((b"\x04", 0, "你好\n"), (b"\x03", 130, "")):
            with self.subTest(key=key):
                s = Session(self)
                s.type("nihao")
                self.assertEqual(s.end(key), (status, out))
                attrs = termios.tcgetattr(s.slave)
                self.assertTrue(attrs[3] & termios.ECHO and attrs[3] & termios.ICANON, "terminal left raw")


@unittest.skipUnless(BUILD_DIR, "needs MIRVEK_BUILD_DIR")
class Installed(Fixture):
    def test_the_installed_copy_finds_its_engine(self):
        stage = os.path.join(self.dir, "stage")
        subprocess.run(["cmake", "--install", BUILD_DIR], env=dict(os.environ, DESTDIR=stage), check=True,
                       capture_output=True)
        found = [os.path.join(d, "mirvek") for d, _, files in os.walk(stage) if "mirvek" in files
                 and d.endswith("/bin")]
        self.assertEqual(len(found), 1, found)
        r = self.run_cli("query", "nihao", exe=found[0])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.decode().startswith("你好\t50000\n"))


if __name__ == "__main__":
    unittest.main()
