#!/usr/bin/env python3
"""Writes a corpus of generated metainfo files shaped like real ones, for bench/compare_dump.sh.

    bench/make_corpus.py [FOLDER] [COUNT]      (default build/bench-corpus, 10000 files)

Fixed seed, so every run writes the same bytes. Most info dictionaries hold 5-50 KB of piece
hashes; one file in ten has hundreds of files, one in twenty 100 KB-2 MB of pieces; keys are
sorted and every value canonical, as real creators write them. An existing folder holding
COUNT files is left as it is.
"""
import os
import random
import sys

WORDS = ["season", "disc", "track", "chapter", "extras", "sample", "cover", "subs", "part",
         "中文", "第一集", "音乐", "readme", "video"]


def s(text):
    data = text.encode() if isinstance(text, str) else text
    return str(len(data)).encode() + b":" + data


def i(value):
    return b"i" + str(value).encode() + b"e"


def document(rng):
    def word():
        return rng.choice(WORDS) + str(rng.randrange(1000))

    kind = rng.randrange(100)
    piece_count = rng.randint(250, 2500)
    file_count = 1
    if kind < 10:
        file_count = rng.randint(100, 800)
    elif kind < 15:
        piece_count = rng.randint(5000, 100000)
        file_count = rng.randint(1, 40)
    elif kind < 40:
        file_count = rng.randint(2, 30)
    piece_length = 1 << rng.randint(16, 24)

    # The content fills its last piece partly, so the piece count fits the length, as clients
    # check; a multi-file torrent cuts it into files at random places.
    total = piece_length * piece_count - rng.randrange(piece_length)
    info = [b"d"]
    if file_count > 1:
        cuts = sorted(rng.randrange(total + 1) for _ in range(file_count - 1))
        info.append(b"5:filesl")
        for start, end in zip([0] + cuts, cuts + [total]):
            path = b"".join(s(word()) for _ in range(rng.randint(1, 3))) + s(word() + ".mkv")
            info.append(b"d6:length" + i(end - start) + b"4:pathl" + path + b"ee")
        info.append(b"e")
    else:
        info.append(b"6:length" + i(total))
    info.append(b"4:name" + s(word() + " " + word()) + b"12:piece length" + i(piece_length) +
                b"6:pieces" + s(rng.randbytes(piece_count * 20)) + b"e")

    doc = [b"d8:announce" + s(f"http://tracker{rng.randint(1, 9)}.example.org:6969/announce"),
           b"13:announce-listl"]
    for tier in range(rng.randint(1, 6), 0, -1):
        doc.append(b"l" + s(f"udp://tracker{tier}.example.net:1337/announce") + b"e")
    doc.append(b"e7:comment" + s("generated " + word()) + b"10:created by" + s("bench 1.0") +
               b"13:creation date" + i(rng.randint(1000000000, 1800000000)) + b"4:info")
    doc.extend(info)
    doc.append(b"8:url-listl" + s("http://seed.example.org/" + word()) + b"ee")
    return b"".join(doc)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/bench-corpus"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    os.makedirs(folder, exist_ok=True)
    if len([n for n in os.listdir(folder) if n.endswith(".torrent")]) == count:
        return
    rng = random.Random(20261211)
    total = 0
    for n in range(count):
        data = document(rng)
        total += len(data)
        with open(os.path.join(folder, f"{n:05d}.torrent"), "wb") as out:
            out.write(data)
    print(f"{count} files, {total / 1e6:.0f} MB in {folder}")


if __name__ == "__main__":
    main()
