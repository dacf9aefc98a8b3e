"""mirvek phrase and the custom phrases, emoji and shown pinyin of the typing
session, run for real against the small dictionary of test_cli."""

import os
import unittest

from test_cli import Fixture, Session


class Phrases(Fixture):
    def setUp(self):
        super().setUp()
        self.file = os.path.join(self.dir, "config", "mirvek", "customphrase")

    def write(self, data):
        os.makedirs(os.path.dirname(self.file), exist_ok=True)
        with open(self.file, "wb") as f:
            f.write(data)

    def read(self):
        with open(self.file, "rb") as f:
            return f.read()

    def test_add_and_remove_keep_every_other_line_byte_for_byte(self):
        self.assertEqual(self.ok("phrase", "add", "yx", "1", "mail@example.com"), "added yx,1=mail@example.com\n")
        self.assertEqual(self.read(), b"yx,1=mail@example.com\n")
        mine = b"; mine\r\nyx,0=bad order\n\xff not utf-8\nqm,1=\nline a\nline b\nkeep,3=kept"
        self.write(mine)
        self.ok("phrase", "add", "rq", "2", "#$year-$month_mm-$day_dd")
        self.assertEqual(self.read(), mine + b"\nrq,2=#$year-$month_mm-$day_dd\n")
        self.assertEqual(self.ok("phrase", "remove", "qm", "line a\nline b"), "removed 1\n")
        self.assertEqual(self.ok("phrase", "remove", "rq", "#$year-$month_mm-$day_dd"), "removed 1\n")
        self.assertEqual(self.read(), b"; mine\r\nyx,0=bad order\n\xff not utf-8\nkeep,3=kept\n")
        self.assertIn("no phrase other under keep", self.fails("phrase", "remove", "keep", "other"))
        self.assertEqual(self.read(), b"; mine\r\nyx,0=bad order\n\xff not utf-8\nkeep,3=kept\n")

    def test_list_names_damaged_lines_and_keeps_the_rest(self):
        self.write(b"yx,1=mail\nbroken\nqm,2=\nline a\nline b\nzz,101=far\n\xe4\xbd\n")
        r = self.run_cli("phrase", "list")
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        self.assertEqual(r.stdout.decode(), "yx\t1\tmail\nqm\t2\tline a\\nline b\n")
        problems = r.stderr.decode().splitlines()
        self.assertEqual([p.split(": ", 2)[1].rsplit(":", 1)[1] for p in problems], ["2", "6", "7"])
        self.assertIn("order 101 is out of range", problems[1])
        self.assertIn("not UTF-8", problems[2])

    def test_refused_additions_change_nothing(self):
        self.write(b"yx,1=mail\n")
        for args in (["1a", "1", "x"], ["yx", "0", "x"], ["yx", "101", "x"], ["yx", "1", ""]):
            with self.subTest(args=args):
                self.assertNotEqual(self.run_cli("phrase", "add", *args).returncode, 0)
        self.assertEqual(self.read(), b"yx,1=mail\n")

    def test_the_session_offers_phrases_at_their_places_unless_turned_off(self):
        if not self.composes():
            self.skipTest("the engine does not compose whole inputs")
        self.ok("phrase", "add", "nihao", "2", "你好呀")
        s = Session(self)
        s.type("nihao")
        self.assertTrue(s.lines()[1].startswith("ni'hao  1.你好 2.你好呀 3.拟好"), s.lines())
        s.key(b"2")
        self.assertEqual(s.lines(), ("> 你好呀", ""))
        self.assertEqual(s.end(), (0, "你好呀\n"))
        # Nothing learned from the phrase.
        self.assertEqual(self.ok("user", "list"), "")

        self.ok("config", "set", "CustomPhrase", "false")
        s = Session(self)
        s.type("nihao")
        self.assertNotIn("你好呀", s.lines()[1])

    def test_brackets_commit_one_character_and_shown_pinyin_follows_words(self):
        if not self.composes():
            self.skipTest("the engine does not compose whole inputs")
        self.ok("config", "set", "ShowPinyin", "true")
        s = Session(self)
        s.type("women")
        self.assertTrue(s.lines()[1].startswith("wo'men  1.我们(wo men)"), s.lines())
        s.key(b"]")
        self.assertEqual(s.lines(), ("> 们", ""))
        s.type("women[")
        self.assertEqual(s.end(), (0, "们我\n"))
        self.assertEqual(self.ok("user", "list"), "")


if __name__ == "__main__":
    unittest.main()
