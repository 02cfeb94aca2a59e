#!/usr/bin/env python3
"""Compares torrent_dump's info hashes with a REFERENCE.tsv of expected hashes.

    bench/check_reference.py TORRENT_DUMP FOLDER
FOLDER holds the .torrent files and REFERENCE.tsv (columns file, expected_btih, ...;
"no-load": the file must not load; "open": either answer is accepted). Prints every
disagreement and exits 1 when there is one.
"""
import os
import subprocess
import sys


def main():
    dump, folder = sys.argv[1], sys.argv[2]
    expected = {}
    with open(os.path.join(folder, "REFERENCE.tsv"), encoding="utf-8") as table:
        for line in table:
            if line.startswith("#") or line.startswith("file\t"):
                continue
            cells = line.rstrip("\n").split("\t")
            expected[cells[0]] = cells[1]
    names = sorted(expected)
    out = subprocess.run([dump, "--json"] + [os.path.join(folder, n) for n in names],
                         check=True, capture_output=True, text=True,
                         env=dict(os.environ, TZ="UTC")).stdout.splitlines()
    links = out[0::2]
    wrong = 0
    for name, link in zip(names, links):
        got = link[len("magnet:?xt=urn:btih:"):] or "no-load"
        want = expected[name]
        if want != "open" and got != want:
            wrong += 1
            print(f"{name}: expected {want}, got {got}")
    print(f"{len(names)} files, {wrong} disagree")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
