"""The emoji table builder on tiny annotation files; unicode-cldr-core is not needed.

Run: PYTHONPATH=tools python3 -m unittest -v test_build_emoji   (from tests/dict)"""
import os
import subprocess
import sys
import tempfile
import unittest

import build_emoji as be

ANNOTATIONS = '''<?xml version="1.0" encoding="UTF-8" ?>
<ldml><annotations>
    <annotation cp="😀">嘿嘿 | 笑脸 | 脸</annotation>
    <annotation cp="😀" type="tts">嘿嘿</annotation>
    <annotation cp="😃">哈哈 | 笑脸 | 脸 | smile</annotation>
    <annotation cp="🏻">肤色 | 较浅-肤色</annotation>
    <annotation cp="">空</annotation>
    <annotation cp="a b">空格</annotation>
</annotations></ldml>
'''


class Table(unittest.TestCase):
    def test_words_in_chinese_characters_name_their_symbols_in_file_order(self):
        words = be.symbols_by_word(ANNOTATIONS)
        self.assertEqual(words['笑脸'], ['😀', '😃'])
        self.assertEqual(words['嘿嘿'], ['😀'])  # a spoken name repeating a keyword counts once
        self.assertEqual(words['肤色'], ['🏻'])
        for word in ('smile', '较浅-肤色', '空', '空格'):
            self.assertNotIn(word, words)

    def test_a_generic_word_keeps_only_the_first_symbols(self):
        xml = '<ldml><annotations>%s</annotations></ldml>' % ''.join(
            '<annotation cp="%s">脸</annotation>' % chr(0x1F600 + i) for i in range(20))
        self.assertEqual(be.symbols_by_word(xml)['脸'], [chr(0x1F600 + i) for i in range(be.MAX_SYMBOLS)])

    def test_lines_are_sorted_and_the_same_input_gives_the_same_bytes(self):
        text = be.table_text(be.symbols_by_word(ANNOTATIONS))
        lines = text.splitlines()
        self.assertEqual(lines, sorted(lines))
        self.assertIn('笑脸\t😀 😃', lines)
        self.assertEqual(text, be.table_text(be.symbols_by_word(ANNOTATIONS)))


class Build(unittest.TestCase):
    def run_builder(self, *args):
        return subprocess.run([sys.executable, '-B', be.__file__, *args], capture_output=True, text=True)

    def test_missing_annotations_name_the_package_and_leave_no_file(self):
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, 'emoji.tsv')
            result = self.run_builder('-o', out, '--annotations', os.path.join(d, 'zh.xml'))
            self.assertEqual(result.returncode, 1)
            self.assertIn('install the Debian package unicode-cldr-core', result.stderr)
            self.assertEqual(os.listdir(d), [])

    def test_damaged_annotations_are_reported_and_the_old_table_stays(self):
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, 'emoji.tsv')
            source = os.path.join(d, 'zh.xml')
            with open(source, 'w', encoding='utf-8') as f:
                f.write(ANNOTATIONS)
            self.assertEqual(self.run_builder('-o', out, '--annotations', source).returncode, 0)
            with open(out, encoding='utf-8') as f:
                built = f.read()
            with open(source, 'w', encoding='utf-8') as f:
                f.write(ANNOTATIONS[:120])
            result = self.run_builder('-o', out, '--annotations', source)
            self.assertEqual(result.returncode, 1)
            self.assertIn('XML', result.stderr)
            with open(out, encoding='utf-8') as f:
                self.assertEqual(f.read(), built)
            self.assertEqual(sorted(os.listdir(d)), ['emoji.tsv', 'zh.xml'])


if __name__ == '__main__':
    unittest.main()
