#!/usr/bin/env python3
"""Runs out of memory on purpose: a folder of 6 good and 5 heavy metainfo files (each heavy one
inside every bound of the library) converted under address-space limits (ulimit -v) from 96 MB
to 1.5 GB, by btmagnet-cli with 1, 2 and 4 jobs and by torrent_dump. Prints, for each limit and
program, the good links printed (of 6), the heavy files reported out of memory, and how the
process ended; and how many heavy files convert when each is given alone, one process each.

    bench/oom_table.py [BUILD] [FOLDER]      (default build/release, build/oom-folder)

A good link is one whose info hash Python's hashlib gives for the good file's info dictionary.
Every good link must be printed at every limit where at least one heavy file converts alone.
The folder is written once (about 390 MB); a limit or program can be left out by editing LIMITS
and the program list below.
"""
import hashlib
import os
import subprocess
import sys

LIMITS_MB = [96, 128, 192, 256, 384, 512, 768, 1024, 1536]


def s(data):
    return str(len(data)).encode() + b":" + data


def single_file_info(name, pieces=b"x" * 20, length=1):
    return b"d6:lengthi%de" % length + b"4:name" + s(name) + b"12:piece lengthi16384e6:pieces" + s(pieces) + b"e"


def torrent(info):
    return b"d8:announce" + s(b"http://tracker.example.org/announce") + b"4:info" + info + b"e"


def heavy_name():
    # A name of 100,000,000 bytes: the record, the text as UTF-8 and the full link's escaped
    # name each hold a copy of it or more.
    return torrent(single_file_info(b"n" * 100_000_000))


def heavy_file_list():
    # 1.6 million file entries, each with its own path.
    parts = [b"d4:infod5:filesl"]
    parts.extend(b"d6:lengthi1e4:pathl" + s(b"f%07d" % n) + b"ee" for n in range(1_600_000))
    parts.append(b"e4:name5:heavy12:piece lengthi16384e6:pieces20:" + b"x" * 20 + b"ee")
    return b"".join(parts)


def heavy_pieces():
    # A valid torrent of 100 MiB: its piece hashes fill it.
    budget = 100 * 1024 * 1024 - 200
    count = budget // 20
    return torrent(single_file_info(b"pieces.bin", b"p" * (count * 20), count * 16384))


def heavy_keys():
    # 4,990,000 sorted 16-byte keys in "info", each with an empty string: 100 MB.
    parts = [b"d4:infod"]
    parts.extend(b"16:%016x0:" % n for n in range(4_990_000))
    parts.append(b"ee")
    return b"".join(parts)


def heavy_values():
    # Ten million values, nearly all integers in one list inside "info".
    return b"d4:infod4:listl" + b"i0e" * (10_000_000 - 5) + b"eee"


GOOD = ["a1", "c2", "e3", "g4", "i5", "k6"]
HEAVY = {
    "b-heavy-name": heavy_name,
    "d-heavy-files": heavy_file_list,
    "f-heavy-pieces": heavy_pieces,
    "h-heavy-keys": heavy_keys,
    "j-heavy-values": heavy_values,
}


def write_folder(folder):
    """Writes the files once; gives the good files' links, in name order."""
    os.makedirs(folder, exist_ok=True)
    links = []
    for name in GOOD:
        info = single_file_info(b"good " + name.encode())
        path = os.path.join(folder, name + "-good.torrent")
        if not os.path.exists(path):
            with open(path, "wb") as out:
                out.write(torrent(info))
        links.append("magnet:?xt=urn:btih:" + hashlib.sha1(info).hexdigest())
    for name, make in HEAVY.items():
        path = os.path.join(folder, name + ".torrent")
        if not os.path.exists(path):
            with open(path + ".part", "wb") as out:
                out.write(make())
            os.rename(path + ".part", path)
    return links


def run_limited(limit_mb, command):
    """(status, stdout, stderr) of `command` under ulimit -v; a negative status is a signal."""
    script = f"ulimit -v {limit_mb * 1024} && exec \"$@\""
    run = subprocess.run(["bash", "-c", script, "bash"] + command, capture_output=True)
    return run.returncode, run.stdout.decode(errors="replace"), run.stderr.decode(errors="replace")


def ending(status, stderr):
    if status < 0:
        return f"signal {-status}"
    if "out of memory (" in stderr:
        return f"exit {status}, heap"  # the host heap's message, then the end of the process
    return f"exit {status}"


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    folder = sys.argv[2] if len(sys.argv) > 2 else "build/oom-folder"
    links = write_folder(folder)
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".torrent"))
    heavy = [f for f in files if "heavy" in f]
    cli = os.path.join(build, "cli", "btmagnet-cli")
    dump = os.path.join(build, "tools", "torrent_dump")
    programs = [
        ("cli --jobs 1", [cli, "--jobs", "1", folder]),
        ("cli --jobs 2", [cli, "--jobs", "2", folder]),
        ("cli --jobs 4", [cli, "--jobs", "4", folder]),
        ("torrent_dump --json", [dump, "--json"] + files),
    ]
    print("each cell: good links printed of 6 / heavy files said to be out of memory / how it ended")
    print(f"{'limit':>8}  {'alone':>5}  " + "  ".join(f"{name:<26}" for name, _ in programs))
    failures = 0
    for limit in LIMITS_MB:
        alone = sum(1 for path in heavy if run_limited(limit, [cli, "--jobs", "1", path])[0] == 0)
        cells = []
        for name, command in programs:
            status, out, err = run_limited(limit, command)
            good = sum(1 for link in links if link in out.splitlines())
            oom = err.count(": out of memory\n") + out.count('"out-of-memory"')
            cells.append(f"{good}/6 {oom} oom {ending(status, err)}")
            if alone > 0 and good < 6:
                failures += 1
        print(f"{limit:>6}MB  {alone:>5}  " + "  ".join(f"{cell:<26}" for cell in cells))
    print("every good link at every limit where a heavy file fits alone" if failures == 0 else
          f"{failures} runs lost good links where a heavy file fits alone")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
