#!/usr/bin/env python3
"""Writes the heavy and hostile metainfo files that the decoder's bounds are measured on.

    bench/make_hostile.py [FOLDER]      (default build/hostile)

Three hostile shapes make a decoder that follows canonical sizes read the same bytes again
at every level of nesting (a repeated key makes a dictionary's canonical size smaller than its
bytes, so its parent resumes inside it); the decoder must refuse them at once. Two heavy files
lie inside every bound and must convert in bounded time and memory. Existing files are kept.
"""
import os
import sys


def nested_repeated_keys():
    # l D(25) e with D(0) = "0:", D(k) = "d1:al0:" D(k-1) "e1:a0:e": 354 bytes.
    d = b"0:"
    for _ in range(25):
        d = b"d1:al0:" + d + b"e1:a0:e"
    return b"l" + d + b"e"


def nested_empty_keys():
    # The same doubling with empty keys inside "info": 199 bytes.
    return b"d4:info" + b"d0:1:a0:" * 21 + b"le" + b"e" * 22


def reread_big_string():
    # A 2 MB string that each of 20 levels reads again: 2 MB of file, terabytes of copies.
    return (b"d4:infol" + b"d0:l1:b" * 20 + b"2000000:" + b"x" * 2_000_000 +
            b"e0:i00e1:a" * 20 + b"ee")


def many_keys():
    # An info dictionary of 4,990,000 sorted 16-byte keys, each with an empty string: 100 MB.
    count = 4_990_000
    parts = [b"d4:infod"]
    parts.extend(b"16:%016x0:" % n for n in range(count))
    parts.append(b"ee")
    return b"".join(parts)


def many_values():
    # Ten million values in all, all but five of them integers in one list inside "info".
    count = 10_000_000 - 5
    return b"d4:infod4:listl" + b"i0e" * count + b"eee"


FILES = {
    "hostile_nested_keys.torrent": nested_repeated_keys,
    "hostile_empty_keys.torrent": nested_empty_keys,
    "hostile_reread_string.torrent": reread_big_string,
    "heavy_many_keys.torrent": many_keys,
    "heavy_many_values.torrent": many_values,
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/hostile"
    os.makedirs(folder, exist_ok=True)
    for name, make in FILES.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            with open(path, "wb") as out:
                out.write(make())
        print(f"{os.path.getsize(path):>11} bytes  {path}")


if __name__ == "__main__":
    main()
