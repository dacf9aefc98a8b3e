#!/usr/bin/python3
"""Build emoji.tsv, the emoji and symbols offered after Chinese words, from the Chinese
annotations of Unicode CLDR that Debian ships (unicode-cldr-core, Unicode licence).

    build_emoji.py -o emoji.tsv [--annotations zh.xml]

Each line is a word, a tab and its symbols separated by spaces, in CLDR's order: every keyword
and spoken name of a symbol that is written in Chinese characters alone names it.  Lines are
sorted by word, so the same annotations always give the same bytes; the file is written beside
the target and renamed into place.
"""
import argparse
import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

ANNOTATIONS = '/usr/share/unicode/cldr/common/annotations/zh.xml'
PACKAGE = 'unicode-cldr-core'
HAN = re.compile('^[\u3007\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\U00020000-\U0003134f]+$')
# A generic word (脸, 动物) names dozens of symbols; a few after it help, a page of them buries
# the candidates that follow.
MAX_SYMBOLS = 8


class BuildError(Exception):
    pass


def symbols_by_word(xml_text):
    """{word: [symbol, ...]} from the text of a CLDR annotations file, in the file's order."""
    try:
        root = ElementTree.fromstring(xml_text)
    except ElementTree.ParseError as e:
        raise BuildError('the annotations do not read as XML: %s' % e)
    words = {}
    for annotation in root.iter('annotation'):
        symbol = annotation.get('cp')
        if not symbol or not annotation.text or any(c.isspace() for c in symbol):
            continue
        for word in annotation.text.split('|'):
            word = word.strip()
            if not HAN.match(word):
                continue
            symbols = words.setdefault(word, [])
            if symbol not in symbols and len(symbols) < MAX_SYMBOLS:
                symbols.append(symbol)
    return words


def table_text(words):
    return ''.join('%s\t%s\n' % (word, ' '.join(words[word])) for word in sorted(words))


def build(annotations, output):
    try:
        with open(annotations, encoding='utf-8') as f:
            xml_text = f.read()
    except FileNotFoundError:
        raise BuildError('%s not found: install the Debian package %s (apt-get install %s)'
                         % (annotations, PACKAGE, PACKAGE))
    except (OSError, UnicodeDecodeError) as e:
        raise BuildError('%s cannot be read: %s' % (annotations, e))
    words = symbols_by_word(xml_text)
    if not words:
        raise BuildError('%s names no symbol in Chinese: is it the zh annotations file?' % annotations)
    directory = os.path.dirname(os.path.abspath(output))
    fd, temp = tempfile.mkstemp(dir=directory, prefix='.emoji.')
    try:
        with os.fdopen(fd, 'w', encoding='utf-8', newline='\n') as f:
            f.write(table_text(words))
        os.chmod(temp, 0o644)
        os.replace(temp, output)
    except BaseException:
        os.unlink(temp)
        raise
    return len(words)


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('-o', '--output', required=True)
    p.add_argument('--annotations', default=ANNOTATIONS)
    args = p.parse_args(argv)
    try:
        count = build(args.annotations, args.output)
    except BuildError as e:
        print('build_emoji: %s' % e, file=sys.stderr)
        return 1
    print('build_emoji: %d words with symbols -> %s' % (count, args.output))
    return 0


if __name__ == '__main__':
    sys.exit(main())
