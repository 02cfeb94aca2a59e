#!/usr/bin/env python3
"""Compares the info hashes of torrent_dump's records with a REFERENCE.tsv of expected hashes.

    bench/check_reference.py TORRENT_DUMP FOLDER
FOLDER holds the .torrent files and REFERENCE.tsv (columns file, expected_btih, ...;
"no-load": the file must not load; "open": either answer is accepted). Prints every
disagreement and exits 1 when there is one.
"""
import json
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
    # The record's info hash, the SHA-1 that expected_btih names; the link of a v2-only
    # torrent carries its SHA-256 instead.
    records = [json.loads(line) for line in out[1::2]]
    wrong = 0
    for name, record in zip(names, records):
        got = record["infoHash"] or "no-load"
        want = expected[name]
        if want != "open" and got != want:
            wrong += 1
            print(f"{name}: expected {want}, got {got}")
    print(f"{len(names)} files, {wrong} disagree")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
