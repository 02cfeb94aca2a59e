#!/usr/bin/env python3
"""Writes the kinds of torrent files that need more than a link, and EXPECTED.tsv.

    python3 tests/report/kinds/make_kind_fixtures.py

Every file is written byte by byte here, and every expected value in EXPECTED.tsv is worked out
here, apart from the code under test: the info hash is hashlib's SHA-1 of the info dictionary's
canonical bencoding (this script's encoder sorts keys), names are decoded with python's codecs,
the full link is composed with urllib.parse.quote(safe="~") (which keeps A-Z a-z 0-9 - . _ ~).
The same bytes come out on every run.

EXPECTED.tsv columns: file, failure code ("-" for none), warning codes (comma-separated, "-" for
none), version, private, name, link, full link, files (as the command line's JSON writes them).
"""
import hashlib
import json
import os
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))


def bencode(value):
    if isinstance(value, int):
        return b"i%de" % value
    if isinstance(value, (bytes, str)):
        data = value.encode() if isinstance(value, str) else value
        return b"%d:%s" % (len(data), data)
    if isinstance(value, list):
        return b"l" + b"".join(bencode(v) for v in value) + b"e"
    if isinstance(value, dict):
        items = sorted((k.encode() if isinstance(k, str) else k, v) for k, v in value.items())
        return b"d" + b"".join(bencode(k) + bencode(v) for k, v in items) + b"e"
    raise TypeError(value)


def quote(text):
    return urllib.parse.quote(text, safe="~")


def full_link(xt, name, length, trackers=(), seeds=()):
    parts = [xt]
    if name:
        parts.append("dn=" + quote(name))
    if length > 0:
        parts.append("xl=%d" % length)
    parts += ["tr=" + quote(t) for t in trackers]
    parts += ["ws=" + quote(s) for s in seeds]
    return "magnet:?" + "&".join(parts)


def files_json(files):
    return json.dumps([{"path": p, "length": n} for p, n in files], ensure_ascii=False, separators=(",", ":"))


PIECES = b"\x01" * 20
rows = []


def torrent(file, root, info, *, name, trackers=(), seeds=(), files, warnings="-", private="false",
            version="v1"):
    """Writes a torrent; `files` are the content files (path parts, length) the report lists."""
    document = dict(root)
    document["info"] = info
    with open(os.path.join(HERE, file), "wb") as out:
        out.write(bencode(document))
    btih = hashlib.sha1(bencode(info)).hexdigest()
    xt = "xt=urn:btih:" + btih
    if version == "hybrid":  # a hybrid's full link names its v2 swarm too
        xt += "&xt=urn:btmh:1220" + hashlib.sha256(bencode(info)).hexdigest()
    length = sum(n for _, n in files)
    rows.append([file, "-", warnings, version, private, name, "magnet:?xt=urn:btih:" + btih,
                 full_link(xt, name, length, trackers, seeds), files_json(files)])


def raw(file, data, failure):
    with open(os.path.join(HERE, file), "wb") as out:
        out.write(data)
    rows.append([file, failure, "-", "", "false", "", "", "", "[]"])


# Names and paths in legacy code pages, with the top-level "encoding" that names them.
big5_name, big5_file = "中文資料", "說明.txt"
torrent("big5.torrent", {"encoding": "BIG5"},
        {"name": big5_name.encode("big5"), "piece length": 16384, "pieces": PIECES,
         "files": [{"length": 3, "path": [big5_file.encode("big5")]},
                   {"length": 4, "path": ["子目錄".encode("big5"), "圖.png".encode("big5")]}]},
        name=big5_name, files=[([big5_file], 3), (["子目錄", "圖.png"], 4)])
sjis_name = "日本語のファイル.txt"
torrent("shift_jis.torrent", {"encoding": "Shift_JIS"},
        {"name": sjis_name.encode("shift_jis"), "length": 5, "piece length": 16384, "pieces": PIECES},
        name=sjis_name, files=[([sjis_name], 5)])

# A private torrent whose tracker URL carries a personal key.
passkey_tracker = "http://tracker.example.org/announce?passkey=0123456789abcdef0123456789abcdef"
torrent("private_passkey.torrent", {"announce": passkey_tracker},
        {"name": "secret.bin", "length": 7, "private": 1, "piece length": 16384, "pieces": PIECES},
        name="secret.bin", trackers=[passkey_tracker], files=[(["secret.bin"], 7)],
        warnings="tracker-credentials", private="true")
key_segment = "http://tracker.example.org/0123456789abcdef0123456789abcdef/announce"
torrent("key_in_path.torrent", {"announce": key_segment},
        {"name": "k.bin", "length": 1, "piece length": 16384, "pieces": PIECES},
        name="k.bin", trackers=[key_segment], files=[(["k.bin"], 1)], warnings="tracker-credentials")

# Trackers and web seeds with blanks around them: trimmed, and the blank one dropped.
torrent("spaced_trackers.torrent",
        {"announce-list": [[" \thttp://t1.example.org/announce \r\n", "   "], ["\nudp://t2.example.org:6969\t"]],
         "url-list": [" http://seed.example.org/f/ ", "\t"]},
        {"name": "spaced.bin", "length": 2, "piece length": 16384, "pieces": PIECES},
        name="spaced.bin", trackers=["http://t1.example.org/announce", "udp://t2.example.org:6969"],
        seeds=["http://seed.example.org/f/"], files=[(["spaced.bin"], 2)])

# A negative length: no content length, and a warning.
torrent("negative_length.torrent", {},
        {"name": "minus.bin", "length": -5, "piece length": 16384, "pieces": PIECES},
        name="minus.bin", files=[], warnings="negative-length")

# No name at all.
torrent("no_name.torrent", {}, {"length": 3, "piece length": 16384, "pieces": PIECES},
        name="", files=[([], 3)], warnings="no-name")

# A v1 torrent with a padding file (BEP 47 "attr" p): not content.
torrent("padded.torrent", {},
        {"name": "padded", "piece length": 16384, "pieces": PIECES,
         "files": [{"length": 5, "path": ["a.bin"]}, {"length": 16379, "path": [".pad", "16379"], "attr": "p"},
                   {"length": 6, "path": ["b.bin"]}]},
        name="padded", files=[(["a.bin"], 5), (["b.bin"], 6)])

# A hybrid whose halves disagree: the v1 list names b.bin with 6 bytes, the tree 7.
tree = {"a.bin": {"": {"length": 5, "pieces root": b"\x02" * 32}},
        "b.bin": {"": {"length": 7, "pieces root": b"\x03" * 32}}}
torrent("hybrid_mismatch.torrent", {},
        {"name": "hybrid", "meta version": 2, "file tree": tree, "piece length": 16384, "pieces": PIECES,
         "files": [{"length": 5, "path": ["a.bin"]}, {"length": 16379, "path": [".pad", "16379"], "attr": "p"},
                   {"length": 6, "path": ["b.bin"]}]},
        name="hybrid", files=[(["a.bin"], 5), (["b.bin"], 6)], warnings="v1-v2-mismatch", version="hybrid")

# Not torrents at all: what people find named ".torrent".
raw("html_page.torrent", b"\xef\xbb\xbf\r\n<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head></html>\n",
    "html-page")
raw("appledouble.torrent", b"\x00\x05\x16\x07\x00\x02\x00\x00Mac OS X        \x00\x02", "appledouble")
raw("empty.torrent", b"", "empty-file")

# A client's stub for a torrent added by magnet link before its metadata came: no "info".
stub_hash = hashlib.sha1(b"the torrent this stub stands for").digest()
stub = {"magnet-info": {"info_hash": stub_hash, "display-name": "stub name.iso"},
        "announce-list": [["udp://t3.example.org:1337/announce"]]}
with open(os.path.join(HERE, "magnet_stub.torrent"), "wb") as out:
    out.write(bencode(stub))
stub_xt = "xt=urn:btih:" + stub_hash.hex()
rows.append(["magnet_stub.torrent", "-", "magnet-stub", "v1", "false", "stub name.iso", "magnet:?" + stub_xt,
             full_link(stub_xt, "stub name.iso", 0, ["udp://t3.example.org:1337/announce"]), "[]"])

with open(os.path.join(HERE, "EXPECTED.tsv"), "w", encoding="utf-8") as out:
    out.write("# Written by make_kind_fixtures.py; every value worked out there, outside the library.\n")
    out.write("file\tfailure\twarnings\tversion\tprivate\tname\tlink\tfullLink\tfiles\n")
    for row in rows:
        out.write("\t".join(row) + "\n")
