#!/usr/bin/env python3
"""Writes the two simplified/traditional mapping texts from OpenCC's dictionaries.

    gen_s2t_tables.py [--opencc-dir /usr/share/opencc] [--out-dir data]

Each output line is "source<TAB>target". Single-character rows come first,
then phrases, each group in code point order of the source. Where OpenCC
offers several targets the first is kept; a row whose target differs in
length from its source is skipped, and so is a single character mapped to
itself (it would only make the pre-check say "may change" for nothing).
Phrases mapped to themselves are kept: they shield words such as 皇后 from
the single-character mapping. Rows of gen_s2t_tables.supplement.tsv replace
OpenCC's rows for the same source. Needs opencc_dict (Debian package opencc).
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SUPPLEMENT = os.path.join(HERE, "gen_s2t_tables.supplement.tsv")
DIRECTIONS = {
    "s2t": ("STCharacters", "STPhrases"),
    "t2s": ("TSCharacters", "TSPhrases"),
}


def dump_dict(opencc_dir, name, tmp):
    """Rows (source, first target) of one OpenCC dictionary, in file order."""
    src = os.path.join(opencc_dir, name + ".ocd2")
    out = os.path.join(tmp, name + ".txt")
    subprocess.run(["opencc_dict", "-i", src, "-o", out, "-f", "ocd2", "-t", "text"], check=True)
    rows = []
    with open(out, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 2 or not fields[0] or not fields[1]:
                print(f"{name}:{lineno}: skipped malformed line", file=sys.stderr)
                continue
            rows.append((fields[0], fields[1].split(" ")[0]))
    return rows


def read_supplement(direction):
    rows = []
    with open(SUPPLEMENT, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 3 or fields[0] not in DIRECTIONS:
                sys.exit(f"{SUPPLEMENT}:{lineno}: expected direction, source and target")
            if fields[0] == direction:
                rows.append((fields[1], fields[2]))
    return rows


def build(opencc_dir, direction, tmp):
    table = {}
    skipped = {"length": 0, "identity": 0, "duplicate": 0}
    for name in DIRECTIONS[direction]:
        for source, target in dump_dict(opencc_dir, name, tmp):
            if len(source) != len(target):
                skipped["length"] += 1
            elif len(source) == 1 and source == target:
                skipped["identity"] += 1
            elif source in table:
                skipped["duplicate"] += 1
            else:
                table[source] = target
    for source, target in read_supplement(direction):
        if len(source) != len(target):
            sys.exit(f"{SUPPLEMENT}: {source} and {target} differ in length")
        table[source] = target
    print(f"{direction}: {len(table)} rows; skipped {skipped}", file=sys.stderr)
    return sorted(table.items(), key=lambda row: (len(row[0]) > 1, row[0]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--opencc-dir", default="/usr/share/opencc")
    parser.add_argument("--out-dir", default=os.path.join(HERE, "..", "data"))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        for direction in DIRECTIONS:
            rows = build(args.opencc_dir, direction, tmp)
            path = os.path.join(args.out_dir, direction + ".txt")
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.writelines(f"{source}\t{target}\n" for source, target in rows)


if __name__ == "__main__":
    main()
