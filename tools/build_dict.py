#!/usr/bin/python3
"""Build Mirvek's main dictionary, ciku.db, from data that Debian ships.

    build_dict.py -o ciku.db [--eval-words dev_words.tsv]

Sources (Debian paths by default; each one names the package to install):
  libime-data                 sc.dict        words and their readings (dumped with libime-bin's
                                             libime_pinyindict)
  rime-data-pinyin-simp       pinyin_simp    per-reading corpus counts, first choice for weights
  libime-data-language-model  zh_CN.lm       unigram probabilities, for words pinyin_simp lacks
  rime-data-wubi              wubi86         Wubi 86 codes and their order
  opencc                      opencc t2s     drops traditional-only characters
  python3-jieba (optional)    dict.txt       more words with corpus counts; their readings are
                                             derived from the words and characters above
  wamerican-small (optional)  american-english-small
                                             common English words: letters that spell one but
                                             are no pinyin are offered as typed

Pinyin-side weights estimate p(word) * e^18 (see docs/dictionary.md for why).  The output is
written to a temporary file beside the target and renamed into place, so an interrupted build
never leaves a damaged dictionary.  The same inputs always give the same bytes.
"""
import argparse
import collections
import glob
import math
import os
import re
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

FORMAT_VERSION = 1  # PRAGMA user_version of the file; bump when the layout changes


def engine_file(*path):
    """The text of a file of the engine's sources that the builder shares."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, 'src', *path),
              encoding='utf-8') as f:
        return f.read()


# The engine's syllable inventory, ü written v.  Readings outside it could never be typed.
SYLLABLES = frozenset(engine_file('syllable', 'syllables.txt').split())

# People type 略/虐 as lue/nue although the syllable is lüe; keys spell it lve/nve, and alias rows
# under the u spelling let both find the word.
ALIAS_SYLLABLES = {'lve': 'lue', 'nve': 'nue'}

KEYPAD = str.maketrans('abcdefghijklmnopqrstuvwxyz', '22233344455566677778889999')
HAN = re.compile('^[\u3007\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\U00020000-\U0003134f]+$')
WUBI_CODE = re.compile('^[a-z]{1,4}$')

SCALE_LOG = 18.0               # weights are p(word) * e^18: the decoder's ln(w) - 18 is ln p
SCALE_SHARE = 0.67             # share of e^18 that pinyin_simp's counts stand for (docs/dictionary.md)
MAX_WEIGHT = int(math.exp(15))  # below e^15: no word scores above zero even with penalty 15
FLOOR_WEIGHT = 1

# A character's reading inside a word it is not listed with is taken only when that reading has at
# least this share of the character's readings in the listed words (还 hai/huan, 行 xing/hang stay
# undecided).  On sc.dict's own words, derived as if unknown, 0.9 keeps 96 % of them and gets
# 99.5 % of those right.
DERIVE_SHARE = 0.9
DERIVE_MAX_PIECE = 8           # longest known word tried as a piece of a new one
JIEBA_DICT = '/usr/lib/python3/dist-packages/jieba/dict.txt'
ENGLISH_WORDS = '/usr/share/dict/american-english-small'
ENGLISH_WORD = re.compile('^[a-z]{2,}$')  # lower case only: no names, no possessives
JIEBA_RELIABLE = 100           # jieba counts from here on are corpus counts, not placeholders


class BuildError(Exception):
    """A problem that stops the build; the message says what to do."""


def missing_package(path, package):
    return BuildError('%s not found: install the Debian package %s (apt-get install %s)'
                      % (path, package, package))


# ------------------------------------------------------------------ pure helpers

def t9_code(key):
    """Keypad digits of a lower-case pinyin key: nihao -> 64426."""
    return key.translate(KEYPAD)


def jianpin(syllables):
    """Abbreviation key: the first letter of each syllable (zh, ch, sh give z, c, s)."""
    return ''.join(s[0] for s in syllables if s)


def normalise_syllable(s):
    """Lower-case toneless syllable with ü as v and lue/nue as lve/nve; None if not a syllable."""
    s = s.strip().lower().replace('ü', 'v').replace('u:', 'v')
    if s in ('lue', 'nue'):
        s = s[0] + 've'
    return s if s in SYLLABLES else None


def alias_key(syllables):
    """(key, jp) with every lve/nve spelt lue/nue, or None when the reading has neither.

    The engine splits lue as lu + e, so the alias's abbreviation is the one the engine computes
    for that key (hulue -> hle); abbreviation lists then hold each word once."""
    if not any(s in ALIAS_SYLLABLES for s in syllables):
        return None
    split = [part for s in syllables for part in ((s[0] + 'u', 'e') if s in ALIAS_SYLLABLES else (s,))]
    return ''.join(split), jianpin(split)


class Counts:
    """Per-source tally of lines read, malformed (skipped) and unusable (filtered)."""

    def __init__(self, name):
        self.name, self.read, self.malformed, self.filtered = name, 0, 0, collections.Counter()

    def __str__(self):
        extra = ''.join(', %s %d' % kv for kv in sorted(self.filtered.items()))
        return '%s: %d lines, %d malformed%s' % (self.name, self.read, self.malformed, extra)


def parse_libime_line(line):
    """(word, syllables, log10 preference) from a line of libime_pinyindict's dump, or None.

    Syllables come back as written; a reading with a non-syllable is the caller's filter."""
    parts = line.rstrip('\n').split(' ')
    if len(parts) != 3 or not parts[0] or not parts[1]:
        return None
    try:
        pref = float(parts[2])
    except ValueError:
        return None
    if not math.isfinite(pref):
        return None
    return parts[0], parts[1].split("'"), pref


def parse_rime_line(line, min_fields):
    """Tab-separated fields of a Rime dictionary body line, None for a malformed one."""
    parts = line.rstrip('\n').split('\t')
    if len(parts) < min_fields or not all(parts[:2]):
        return None
    return parts


def parse_weight(text):
    """A non-negative finite number from a Rime weight column (empty means 0), or None."""
    if text == '':
        return 0.0
    try:
        w = float(text)
    except ValueError:
        return None
    return w if math.isfinite(w) and w >= 0 else None


def rime_body(lines):
    """The data lines of a Rime *.dict.yaml: after the '...' that ends the header, no comments."""
    body = False
    for line in lines:
        if not body:
            body = line.rstrip('\n') == '...'
        elif line.strip() and not line.startswith('#'):
            yield line


def reading(raw_syllables, word, counts):
    """Normalised syllables of a word's reading, or None (counted) when it cannot be used."""
    if not HAN.match(word):
        counts.filtered['not Han'] += 1
        return None
    syllables = [normalise_syllable(s) for s in raw_syllables]
    if None in syllables:
        counts.filtered['not a syllable'] += 1
        return None
    if len(syllables) != len(word):
        counts.filtered['syllables != characters'] += 1
        return None
    return tuple(syllables)


# ------------------------------------------------------------------ readers

def read_libime(lines, counts):
    """word -> {syllables: log10 preference} from the sc.dict text dump."""
    readings = collections.defaultdict(dict)
    for line in lines:
        counts.read += 1
        row = parse_libime_line(line)
        if row is None:
            counts.malformed += 1
            continue
        word, raw, pref = row
        syl = reading(raw, word, counts)
        if syl is not None:
            readings[word][syl] = max(pref, readings[word].get(syl, -math.inf))
    return readings


def read_pinyin_simp(lines, counts):
    """(word, syllables) -> corpus count from pinyin_simp.dict.yaml."""
    result = collections.Counter()
    for line in rime_body(lines):
        counts.read += 1
        row = parse_rime_line(line, 3)
        weight = parse_weight(row[2]) if row else None
        if weight is None:
            counts.malformed += 1
            continue
        syl = reading(row[1].split(' '), row[0], counts)
        if syl is not None:
            result[row[0], syl] += weight
    return result


def read_wubi(lines, counts):
    """(code, text) -> weight from wubi86.dict.yaml; the table's own order is kept."""
    result = {}
    for line in rime_body(lines):
        counts.read += 1
        row = parse_rime_line(line, 2)
        weight = parse_weight(row[2]) if row and len(row) > 2 else (0.0 if row else None)
        if weight is None or not WUBI_CODE.match(row[1]):
            counts.malformed += 1
            continue
        k = (row[1], row[0])
        result[k] = max(result.get(k, 0.0), weight)
    return result


def read_jieba(lines, counts):
    """word -> corpus count from jieba's dict.txt (`word count [part of speech]`), words of two or
    more Han characters only."""
    result = {}
    for line in lines:
        counts.read += 1
        parts = line.split()
        if len(parts) not in (2, 3) or not parts[1].isdigit():
            counts.malformed += 1
            continue
        word, count = parts[0], int(parts[1])
        if not HAN.match(word):
            counts.filtered['not Han'] += 1
        elif len(word) < 2:
            counts.filtered['single character'] += 1
        elif count > 0:
            result[word] = max(count, result.get(word, 0))
    return result


def dump_libime_dict(path):
    """Lines of `libime_pinyindict -d sc.dict` (package libime-bin)."""
    fd, tmp = tempfile.mkstemp(suffix='.txt')
    os.close(fd)
    try:
        try:
            subprocess.run(['libime_pinyindict', '-d', path, tmp], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        except FileNotFoundError:
            raise missing_package('libime_pinyindict', 'libime-bin') from None
        except subprocess.CalledProcessError as e:
            raise BuildError('libime_pinyindict could not read %s: %s'
                             % (path, e.stderr.decode(errors='replace').strip())) from None
        with open(tmp, encoding='utf-8') as f:
            return f.readlines()
    finally:
        os.unlink(tmp)


def murmur_hash64a(data, seed=0):
    """KenLM's vocabulary hash (MurmurHash64A), to check that the vocabulary was read right."""
    mask, m, r = (1 << 64) - 1, 0xc6a4a7935bd1e995, 47
    h = (seed ^ (len(data) * m)) & mask
    whole = len(data) // 8 * 8
    for (k,) in struct.iter_unpack('<Q', data[:whole]):
        k = (k * m) & mask
        k ^= k >> r
        k = (k * m) & mask
        h = ((h ^ k) * m) & mask
    if len(data) > whole:
        h = ((h ^ int.from_bytes(data[whole:], 'little')) * m) & mask
    h ^= h >> r
    h = (h * m) & mask
    return h ^ (h >> r)


def read_lm_unigrams(path):
    """word -> log10 p(word) from a KenLM format-5 trie binary with its vocabulary appended,
    the layout of libime's zh_CN.lm.  Raises ValueError when the file does not look like that."""
    with open(path, 'rb') as f:
        data = f.read()
    if not data.startswith(b'mmap lm http://kheafield.com/code format version 5\n\0'):
        raise ValueError('not a KenLM format-5 binary')
    order = data[0x58]
    model_type = struct.unpack_from('<i', data, 0x60)[0]
    if model_type not in (2, 3, 4, 5):
        raise ValueError('not a trie model (type %d)' % model_type)
    counts = struct.unpack_from('<%dQ' % order, data, 0x6c)
    off = (0x6c + 8 * order + 7) & ~7
    nvocab = counts[0]
    stored = struct.unpack_from('<Q', data, off)[0]  # sorted vocabulary hashes, <unk> left out
    hashes = struct.unpack_from('<%dQ' % stored, data, off + 8)
    off += (8 * (nvocab + 1) + 7) & ~7
    if model_type in (3, 5):  # quantised: skip the bin tables
        if data[off] != 2:
            raise ValueError('unknown quantiser version %d' % data[off])
        longest = (1 << data[off + 1]) * 4
        off += (order - 2) * ((1 << data[off + 2]) * 4 + longest) + longest + 8
    unigrams = [struct.unpack_from('<ffQ', data, off + 16 * i) for i in range(nvocab)]
    if any(a[2] > b[2] for a, b in zip(unigrams, unigrams[1:])):
        raise ValueError('unigram table misread')
    start = data.find(b'<unk>\0')
    words = data[start:].split(b'\0')[:nvocab] if start >= 0 else []
    if len(words) != nvocab:
        raise ValueError('vocabulary not found')
    for i in range(1, min(nvocab, stored + 1), max(1, nvocab // 1000)):
        if murmur_hash64a(words[i]) != hashes[i - 1]:
            raise ValueError('vocabulary misread')
    return {w.decode('utf-8'): u[0] for w, u in zip(words, unigrams)}


def traditional_only(chars):
    """Characters that OpenCC's t2s changes and that GB2312 lacks (乾 後 於 stay)."""
    chars = sorted(chars)
    try:
        out = subprocess.run(['opencc', '-c', 't2s.json'], input='\n'.join(chars) + '\n',
                             capture_output=True, text=True, check=True).stdout.split('\n')
    except FileNotFoundError:
        raise missing_package('opencc', 'opencc') from None
    except subprocess.CalledProcessError as e:
        raise BuildError('opencc failed: %s' % e.stderr.strip()) from None
    if len(out) < len(chars):
        raise BuildError('opencc returned %d lines for %d characters' % (len(out), len(chars)))
    result = set()
    for c, s in zip(chars, out):
        if s != c:
            try:
                c.encode('gb2312')
            except UnicodeEncodeError:
                result.add(c)
    return result


# ------------------------------------------------------------------ weights and rows

def median(xs):
    xs = sorted(xs)
    n = len(xs)
    return (xs[n // 2] + xs[(n - 1) // 2]) / 2


def calibrate(ps, lm, words, jieba=None):
    """Factors that put pinyin_simp counts, LM probabilities and jieba counts onto p * e^18.

    pinyin_simp's own total makes its counts probabilities; SCALE_SHARE is the share of the word
    mass they stand for.  jieba's counts are corpus counts too, but its smallest ones (2, 3) are
    placeholders for listed words; its factor is the median log ratio to pinyin_simp over the
    words both hold where jieba's count is a real one.

    The LM's Kneser-Ney unigrams sit on another scale, and their ratio to corpus counts grows with
    frequency, so no single factor fits them all.  Each group of words the LM weighs is fitted on
    its own:
    * the multi-character words pinyin_simp also holds: the LM's half of their estimate is the
      pinyin_simp weight of the same rank (quantile mapping: the i-th most probable word in the LM
      gets the i-th largest pinyin_simp weight, ties the geometric mean of theirs), so that the
      LM reorders these words without shrinking the frequent ones;
    * the words pinyin_simp lacks (rarer than any it holds): a factor, the median log ratio to
      jieba over those of them that jieba holds; without jieba, the median ratio to pinyin_simp
      over the rarest quarter of the shared words.

    Returns the factors {'ps', 'lm', 'jieba'}, the LM estimates of the shared words on
    pinyin_simp's scale, and pinyin_simp's count per word."""
    total = sum(ps.values())
    k_ps = SCALE_SHARE * math.exp(SCALE_LOG) / total if total else 0.0
    per_word = collections.Counter()
    for (word, _), w in ps.items():
        per_word[word] += w
    ln10 = math.log(10)
    shared = sorted((per_word[w], w) for w in words
                    if len(w) > 1 and per_word.get(w, 0) > 0 and w in lm)
    lm_on_ps = quantile_map([(lm[w], w) for _, w in shared], [n * k_ps for n, _ in shared])
    jieba = jieba or {}
    ratios = [math.log(per_word[w] / n) for w, n in sorted(jieba.items())
              if n >= JIEBA_RELIABLE and per_word.get(w, 0) > 0]
    k_jb = k_ps * math.exp(median(ratios)) if ratios else 0.0
    ratios = [math.log(jieba[w] * k_jb) - lm[w] * ln10 for w in sorted(words)
              if len(w) > 1 and not per_word.get(w) and w in lm and w in jieba] if k_jb else []
    if ratios:
        k_lm = math.exp(median(ratios))
    else:
        rarest = shared[:(len(shared) + 3) // 4]
        ratios = [math.log(n) - lm[w] * ln10 for n, w in rarest]
        k_lm = k_ps * math.exp(median(ratios)) if ratios else 0.0
    return {'ps': k_ps, 'lm': k_lm, 'jieba': k_jb}, lm_on_ps, per_word


def quantile_map(scored, values):
    """word -> the value of the same rank: `scored` is (score, word) pairs, `values` as many
    numbers > 0; the highest score gets the largest value.  Words of equal score share the
    geometric mean of the values their ranks span, so the result does not depend on word order."""
    scored, values = sorted(scored), sorted(values)
    result, i = {}, 0
    while i < len(scored):
        j = i
        while j < len(scored) and scored[j][0] == scored[i][0]:
            j += 1
        v = values[i] if j == i + 1 else math.exp(sum(math.log(x) for x in values[i:j]) / (j - i))
        for _, word in scored[i:j]:
            result[word] = v
        i = j
    return result


def word_rows(readings, ps, lm, k, ps_word, jieba=None, lm_on_ps=None):
    """(word, syllables) -> weight, with `k` and `lm_on_ps` as calibrate() returns them.

    A word's weight comes from pinyin_simp's count, else the LM's probability, else jieba's count,
    else the floor.  A word of two or more characters that both pinyin_simp and the LM hold takes
    the geometric mean of their two estimates, which evens out the slant of either corpus (forum
    text against the LM's); characters keep pinyin_simp's counts, whose per-reading split the LM
    cannot give.  The weight is split over the readings by pinyin_simp's per-reading counts where
    it has them, else by libime's reading preference."""
    rows, decided = {}, collections.Counter()
    jieba, lm_on_ps = jieba or {}, lm_on_ps or {}
    for word in sorted(readings):
        rd = readings[word]
        kind = 'characters' if len(word) == 1 else 'words'
        if ps_word.get(word, 0) > 0 and len(word) > 1 and word in lm_on_ps:
            total = math.sqrt(ps_word[word] * k['ps'] * lm_on_ps[word])
            source = 'pinyin_simp and language model'
        elif ps_word.get(word, 0) > 0:
            total, source = ps_word[word] * k['ps'], 'pinyin_simp'
        elif word in lm and k['lm']:
            total, source = 10 ** lm[word] * k['lm'], 'language model'
        elif word in jieba and k['jieba']:
            total, source = jieba[word] * k['jieba'], 'jieba'
        else:
            total, source = FLOOR_WEIGHT, 'floor'
        decided[kind, source] += 1
        shares = {}
        for syl, pref in rd.items():
            if ps.get((word, syl), 0) > 0:
                shares[syl] = ps[word, syl] / ps_word[word]
            else:
                shares[syl] = 10 ** pref if pref is not None else 0.0
        norm = sum(shares.values()) or 1.0
        for syl in sorted(rd):
            w = int(round(total * shares[syl] / norm))
            rows[word, syl] = min(MAX_WEIGHT, max(FLOOR_WEIGHT, w))
    return rows, decided


class ReadingGuesser:
    """Readings for words no source spells, from the words and characters that are spelt.

    A new word is cut into the fewest known pieces.  A known word of two or more characters
    stands for its dominant reading; a lone character for the reading it has in most of the
    listed words that hold it (行 is xing alone but often hang inside words, so it is undecided).
    A piece whose best reading has less than DERIVE_SHARE of its weight stands for all of its
    readings.  The word gets a reading only when every fewest-piece cut gives the same one."""

    def __init__(self, readings, ps, share=DERIVE_SHARE):
        self.readings, self.share = readings, share
        ps_word = collections.Counter()
        for (word, _), n in ps.items():
            ps_word[word] += n
        self.ps, self.ps_word = ps, ps_word
        inside = collections.defaultdict(collections.Counter)  # char -> syllable -> words
        for word in sorted(readings):
            rd = readings[word]
            if len(word) > 1:
                for syl in rd:
                    for ch, s in zip(word, syl):
                        inside[ch][s] += 1.0 / len(rd)
        self.inside = inside
        self.cache = {}

    def _shares(self, piece):
        rd = self.readings[piece]
        if len(piece) == 1 and self.inside.get(piece):
            seen = self.inside[piece]
            shares = {syl: seen.get(syl[0], 0.0) for syl in rd}
            if sum(shares.values()) > 0:
                return shares
        if self.ps_word.get(piece, 0) > 0:
            shares = {syl: self.ps.get((piece, syl), 0.0) for syl in rd}
            if sum(shares.values()) > 0:
                return shares
        return {syl: 10 ** pref if pref is not None else 0.0 for syl, pref in rd.items()}

    def piece_readings(self, piece):
        """The readings a known piece may stand for, sorted."""
        if piece not in self.cache:
            shares = self._shares(piece)
            total = sum(shares.values())
            best = max(sorted(shares), key=lambda syl: shares[syl])
            if total > 0 and shares[best] >= self.share * total:
                self.cache[piece] = [best]
            else:
                self.cache[piece] = sorted(shares)
        return self.cache[piece]

    def guess(self, word):
        """The reading of `word` as a tuple of syllables, or None when unknown or undecided."""
        n = len(word)
        # best[i]: (pieces, up to two readings) of the fewest-piece cuts of word[:i]; two are
        # enough to know that the reading is undecided
        best = [None] * (n + 1)
        best[0] = (0, [()])
        for i in range(1, n + 1):
            for j in range(max(0, i - DERIVE_MAX_PIECE), i):
                piece = word[j:i]
                if best[j] is None or piece not in self.readings:
                    continue
                pieces = best[j][0] + 1
                if best[i] is not None and pieces > best[i][0]:
                    continue
                found = [] if best[i] is None or pieces < best[i][0] else best[i][1]
                for head in best[j][1]:
                    for syl in self.piece_readings(piece):
                        if head + syl not in found and len(found) < 2:
                            found.append(head + syl)
                best[i] = (pieces, found)
        if best[n] is None or len(best[n][1]) != 1:
            return None
        return best[n][1][0]


def add_guessed_words(readings, ps, jieba, counts):
    """Give jieba's words that no source spells the reading ReadingGuesser derives; words whose
    reading stays undecided are left out (counted)."""
    guesser = ReadingGuesser(readings, ps)
    added = {}
    for word in sorted(jieba):
        if word in readings:
            continue
        syl = guesser.guess(word)
        if syl is None:
            counts.filtered['reading undecided'] += 1
        else:
            added[word] = {syl: 0.0}
    readings.update(added)
    counts.filtered['added'] += len(added)
    return len(added)


def make_tables(weights, wubi):
    """Rows of the four tables from (word, syllables) -> weight and (code, text) -> weight.

    Characters go to `pinyin` only: the engine asks `pinyin` for them.  Alias rows for lue/nue
    take one less than the lve/nve row, so the canonical spelling wins every tie (the reverse
    lookup reads the heaviest key); they are left out at the floor weight, where no tie could be
    broken."""
    phrase, pinyin = {}, {}
    for (word, syl), w in weights.items():
        key, jp = ''.join(syl), jianpin(syl)
        table = pinyin if len(word) == 1 else phrase
        table[key, word] = (jp, w)
        alias = alias_key(syl)
        if alias and w > FLOOR_WEIGHT:
            table.setdefault((alias[0], word), (alias[1], w - 1))
    t9 = {}
    for table in (phrase, pinyin):
        for (key, value), (_, w) in table.items():
            k = (t9_code(key), value)
            t9[k] = max(t9.get(k, 0), w)
    return {
        'phrase': sorted((jp, k, v, w) for (k, v), (jp, w) in phrase.items()),
        'pinyin': sorted((k, v, w, jp) for (k, v), (jp, w) in pinyin.items()),
        # the Wubi table's own order is what its users learn; keep its counts, shifted off zero
        'wubi86': sorted((code, text, int(w) + 1) for (code, text), w in wubi.items()),
        't9': sorted((k, v, w) for (k, v), w in t9.items()),
    }


def assemble(readings, ps, lm, wubi, counts, jieba=None):
    """The four tables from the sources as read; `readings` and `wubi` lose their traditional
    entries (counted), and `readings` gains jieba's words whose reading can be derived.  Returns
    the tables and the figures the report shows."""
    for word, syl in ps:  # pinyin_simp adds the few (word, reading) pairs sc.dict lacks
        readings.setdefault(word, {}).setdefault(syl, None)
    if jieba:
        add_guessed_words(readings, ps, jieba, counts['jieba'])
    chars = {c for w in readings for c in w} | {c for _, text in wubi for c in text}
    trad = traditional_only(chars)
    for w in [w for w in readings if any(c in trad for c in w)]:
        del readings[w]
        counts['sc.dict'].filtered['traditional'] += 1
    for k in [k for k in wubi if any(c in trad for c in k[1])]:
        del wubi[k]
        counts['wubi86'].filtered['traditional'] += 1
    k, lm_on_ps, ps_word = calibrate(ps, lm, readings, jieba)
    weights, decided = word_rows(readings, ps, lm, k, ps_word, jieba, lm_on_ps)
    return make_tables(weights, wubi), {'k': k, 'decided': decided}


# ------------------------------------------------------------------ database

# The tables, clustered on their lookup keys (the file says why).
SCHEMA = engine_file('db', 'main_tables.sql')

# The word blacklist and whitelist, in the SQL the engine runs to add them to a dictionary it can
# write: built in, an installed dictionary is never changed by the first engine to open it.
WORD_LISTS = engine_file('db', 'word_lists.sql')

INDEXES = '''
CREATE INDEX phrase_jp_w    ON phrase(jp, weight DESC);                  -- jp=? by weight
CREATE INDEX phrase_tail_jp ON phrase(substr(key,-3), length(jp), jp);   -- abbreviated head + full tail
CREATE INDEX phrase_len_jp  ON phrase(length(jp), jp);                   -- abbreviated head, short tail
CREATE INDEX phrase_w       ON phrase(weight DESC);                      -- whole-table paging by weight
CREATE INDEX phrase_value   ON phrase(value);                            -- search and count by word
CREATE INDEX pinyin_jp_w    ON pinyin(jp, weight DESC);
CREATE INDEX pinyin_value_w ON pinyin(value, weight DESC);               -- reading of a character
'''

INSERTS = {
    'phrase': 'INSERT INTO phrase(jp, key, value, weight) VALUES (?,?,?,?)',
    'pinyin': 'INSERT INTO pinyin(key, value, weight, jp) VALUES (?,?,?,?)',
    'wubi86': 'INSERT INTO wubi86(key, value, weight) VALUES (?,?,?)',
    't9': 'INSERT INTO t9(t9, value, weight) VALUES (?,?,?)',
    'english_word': 'INSERT INTO english_word(word) VALUES (?)',
}


def create_schema(db):
    """The tables and indexes of ciku.db, empty."""
    db.executescript(SCHEMA + WORD_LISTS + INDEXES)


def write_db(out, tables, info):
    """Write the tables to a temporary file beside `out`, then rename it into place."""
    directory = os.path.dirname(os.path.abspath(out))
    os.makedirs(directory, exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix='.ciku.', suffix='.tmp', dir=directory)
    os.close(fd)
    try:
        db = sqlite3.connect(tmp, isolation_level=None)
        try:
            db.executescript('PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;'
                             'PRAGMA user_version=%d;' % FORMAT_VERSION)
            db.executescript(SCHEMA + WORD_LISTS)
            db.execute('BEGIN')
            for name, sql in INSERTS.items():
                db.executemany(sql, tables.get(name, []))
            db.executemany('INSERT INTO build_info(key, value) VALUES (?,?)', sorted(info.items()))
            db.execute('COMMIT')
            db.executescript(INDEXES)
            db.execute('ANALYZE')
            db.execute('VACUUM')
        finally:
            db.close()
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(tmp, 0o644 & ~umask)
        os.replace(tmp, out)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


# ------------------------------------------------------------------ report

def eval_words(path):
    """(word, key) pairs of an evaluation list `word<TAB>spaced pinyin[<TAB>count]`."""
    pairs = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            parts = line.rstrip('\n').split('\t')
            if len(parts) >= 2 and parts[0]:
                pairs.append((parts[0], parts[1].replace(' ', '')))
    return pairs


def coverage(db_path, pairs):
    """Shares of the pairs that `phrase` holds under that key, that come first for the key and
    that come in its first five."""
    db = sqlite3.connect('file:%s?mode=ro' % db_path, uri=True)
    try:
        held = first = top5 = 0
        for word, key in pairs:
            ranked = [r[0] for r in db.execute(
                'SELECT value FROM phrase WHERE key=?1 ORDER BY weight DESC LIMIT 5', (key,))]
            held += db.execute('SELECT 1 FROM phrase WHERE key=?1 AND value=?2',
                               (key, word)).fetchone() is not None
            first += ranked[:1] == [word]
            top5 += word in ranked
    finally:
        db.close()
    n = len(pairs) or 1
    return held / n, first / n, top5 / n


def factors(k, fmt):
    """The calibration factors as the report and build_info show them."""
    return ', '.join(('%s x' + fmt) % (name, k[key]) for name, key in (
        ('pinyin_simp', 'ps'), ('language model p (words pinyin_simp lacks)', 'lm'),
        ('jieba', 'jieba'))) + ', language model (words pinyin_simp holds) by rank'


def package_version(package):
    try:
        out = subprocess.run(['dpkg-query', '-W', '-f=${Version}', package],
                             capture_output=True, text=True).stdout
    except OSError:
        out = ''
    return out or 'unknown'


# ------------------------------------------------------------------ main

def default_lm():
    found = sorted(glob.glob('/usr/lib/*/libime/zh_CN.lm'))
    return found[0] if found else '/usr/lib/<multiarch>/libime/zh_CN.lm'


def default_eval_words():
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.join(here, '..', '..', 'shared', 'eval', 'dev_words.tsv')


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('-o', '--output', required=True, help='the ciku.db to write')
    p.add_argument('--libime-dict', default='/usr/share/libime/sc.dict')
    p.add_argument('--pinyin-simp', default='/usr/share/rime-data/pinyin_simp.dict.yaml')
    p.add_argument('--lm', default=default_lm(), help="libime's zh_CN.lm")
    p.add_argument('--wubi', default='/usr/share/rime-data/wubi86.dict.yaml')
    p.add_argument('--jieba', default=JIEBA_DICT,
                   help="python3-jieba's dict.txt (optional: if absent, the build warns and goes "
                        "on without it; '' leaves it out)")
    p.add_argument('--english', default=ENGLISH_WORDS,
                   help="wamerican-small's word list (optional: if absent, the build warns and goes "
                        "on without it; '' leaves it out)")
    p.add_argument('--eval-words', default=default_eval_words(),
                   help='word<TAB>pinyin list whose coverage the report shows (skipped if absent)')
    return p.parse_args(argv)


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


def load_jieba(path, counts):
    """jieba's word counts, or {} with a warning: the dictionary is complete without them, only
    smaller.  An empty path leaves jieba out on purpose."""
    if not path:
        return {}
    if not os.path.isfile(path):
        log('build_dict: warning: %s not found; built without its words (install the Debian '
            'package python3-jieba to add them)' % path)
        return {}
    tally = Counts('jieba')
    with open(path, encoding='utf-8') as f:
        jieba = read_jieba(f, tally)
    if not jieba:
        log('build_dict: warning: %s has no usable rows (%s); built without it' % (path, tally))
        return {}
    counts['jieba'] = tally
    return jieba


def load_english(path):
    """The lower-case words of an English word list, one a line, as sorted rows; [] with a
    warning when the list is missing: only English typed as such is offered later."""
    if not path:
        return []
    if not os.path.isfile(path):
        log('build_dict: warning: %s not found; built without English words (install the Debian '
            'package wamerican-small to add them)' % path)
        return []
    with open(path, encoding='utf-8', errors='replace') as f:
        return [(w,) for w in sorted({line.strip() for line in f if ENGLISH_WORD.match(line.strip())})]


def build(args):
    started = time.monotonic()
    sources = [(args.libime_dict, 'libime-data'), (args.pinyin_simp, 'rime-data-pinyin-simp'),
               (args.lm, 'libime-data-language-model'), (args.wubi, 'rime-data-wubi')]
    for path, package in sources:  # every input checked before any work is done
        if not os.path.isfile(path):
            raise missing_package(path, package)
    for program, package in (('libime_pinyindict', 'libime-bin'), ('opencc', 'opencc')):
        if shutil.which(program) is None:
            raise missing_package(program, package)

    counts = {name: Counts(name) for name in ('sc.dict', 'pinyin_simp', 'wubi86')}
    readings = read_libime(dump_libime_dict(args.libime_dict), counts['sc.dict'])
    with open(args.pinyin_simp, encoding='utf-8') as f:
        ps = read_pinyin_simp(f, counts['pinyin_simp'])
    with open(args.wubi, encoding='utf-8') as f:
        wubi = read_wubi(f, counts['wubi86'])
    for name, rows in (('sc.dict', readings), ('pinyin_simp', ps), ('wubi86', wubi)):
        if not rows:
            raise BuildError('%s: no usable rows (%s); has its format changed?' % (name, counts[name]))
    try:
        lm = read_lm_unigrams(args.lm)
    except (ValueError, struct.error, UnicodeDecodeError) as e:
        # a changed model format costs weights for rare words, not the whole dictionary
        log('build_dict: warning: %s not used (%s); words without pinyin_simp counts get the '
            'floor weight' % (args.lm, e))
        lm = {}

    jieba = load_jieba(args.jieba, counts)
    tables, stats = assemble(readings, ps, lm, wubi, counts, jieba)
    tables['english_word'] = load_english(args.english)
    info = {
        'format': str(FORMAT_VERSION),
        'weights': 'p(word) * e^%g; %s; floor %d, max %d'
                   % (SCALE_LOG, factors(stats['k'], '%.6g'), FLOOR_WEIGHT, MAX_WEIGHT),
        'licence': 'derived from data under LGPL-2.1+ (libime-data, libime-data-language-model), '
                   'Apache-2.0 (rime-data-pinyin-simp), LGPL-3 (rime-data-wubi), Expat '
                   '(python3-jieba, when installed) and SCOWL\'s permissive licence '
                   '(wamerican-small, when installed); see /usr/share/doc/<package>/copyright',
    }
    packages = (['libime-data', 'libime-data-language-model', 'rime-data-pinyin-simp',
                 'rime-data-wubi', 'opencc'] + (['python3-jieba'] if jieba else []) +
                (['wamerican-small'] if tables['english_word'] else []))
    for package in packages:
        info['package:' + package] = package_version(package)
    write_db(args.output, tables, info)
    elapsed = time.monotonic() - started

    print('ciku.db: %s' % args.output)
    for name in ('phrase', 'pinyin', 'wubi86', 't9', 'english_word'):
        print('  %-7s %8d rows' % (name, len(tables[name])))
    print('  size    %8.1f MB (%d bytes)' % (os.path.getsize(args.output) / 1e6,
                                              os.path.getsize(args.output)))
    print('  time    %8.1f s' % elapsed)
    print('  weights p(word) * e^%g: %s' % (SCALE_LOG, factors(stats['k'], '%.4g')))
    print('  weight from: ' + ', '.join('%s %s %d' % (kind, src, n)
                                        for (kind, src), n in sorted(stats['decided'].items())))
    for c in counts.values():
        print('  ' + str(c))
    if args.eval_words and os.path.isfile(args.eval_words):
        pairs = eval_words(args.eval_words)
        held, first, top5 = coverage(args.output, pairs)
        print('  %s: %d words; phrase holds %.1f %% under their reading, first for the key %.1f %%, '
              'in the first five %.1f %%' % (os.path.basename(args.eval_words), len(pairs),
                                             100 * held, 100 * first, 100 * top5))
    else:
        print('  evaluation words: %s not found, coverage not measured' % args.eval_words)


class Stopped(BaseException):
    """Ctrl+C or SIGTERM, raised where the build is, so the temporary file goes on the way out."""


def stop(signum, frame):
    raise Stopped(signum)


def main(argv=None):
    args = parse_args(argv)
    for signum in (signal.SIGINT, signal.SIGTERM):
        signal.signal(signum, stop)
    try:
        build(args)
    except Stopped as e:
        log('build_dict: stopped by %s; %s left as it was' % (signal.Signals(e.args[0]).name, args.output))
        return 128 + e.args[0]
    except BuildError as e:
        log('build_dict: error: %s' % e)
        return 1
    except (OSError, sqlite3.Error) as e:
        log('build_dict: error: %s' % e)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
