#!/usr/bin/env python3
"""btmagnet-cli's inputs at scale: the memory of --files-from over a list of a million paths
beside a list of ten, and the time --shard adds.

    bench/input_bench.py [BUILD] [ROUNDS] [PART]    (default build/release, 7 rounds, both parts;
                                                    PART memory or time runs one of them)

Memory: ten real torrents of bench/make_corpus.py's corpus, and lists of their paths repeated
to 10 and to 1,000,000 entries, each converted once by one process (--jobs 2, output to
/dev/null): by line from a file, and by zero byte (-0) from standard input. The peak resident
memory of each process, as GNU time (Debian `time`) reads it from wait4, shows whether memory
grows with the list. (A child's own ru_maxrss would not do: Linux counts in it the memory of
the Python process it was forked from.)

Time: the 10,000-file corpus converted with --jobs 1, without --shard and with --shard 1/1
(which hashes every path and keeps every file), in interleaved rounds with the order rotated,
so that a load on the shared machine falls on both alike; the medians' ratio, the best times'
ratio and the median of each round's own ratio say what hashing the paths costs. The 8 shards of the same corpus run one after another are shown beside:
each walks the whole tree and converts an eighth of it.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(command, stdin=None):
    """Wall seconds of one run of `command`."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        status = subprocess.run(command, stdout=null, stderr=null, stdin=stdin).returncode
    if status not in (0, 1):
        sys.exit(f"{' '.join(command)} exited with {status}")
    return time.perf_counter() - start


def peak(command, stdin=None):
    """Wall seconds and peak resident KiB of one run of `command`, through GNU time."""
    with tempfile.NamedTemporaryFile("r") as report:
        wall = run(["/usr/bin/time", "-q", "-f", "%M", "-o", report.name] + command, stdin)
        return wall, int(report.read().split()[-1])


def write_list(path, entries, count, separator):
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    with open(path, "wb") as out:
        block = separator.join(entries) + separator
        whole, rest = divmod(count, len(entries))
        out.write(block * whole)
        out.write(separator.join(entries[:rest]) + (separator if rest else b""))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    part = sys.argv[3] if len(sys.argv) > 3 else "all"
    cli = os.path.join(build, "cli", "btmagnet-cli")
    work = os.path.join(os.path.dirname(os.path.abspath(build)), "bench-input")
    corpus = os.path.join(os.path.dirname(os.path.abspath(build)), "bench-corpus")
    subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"), corpus, "10000"], check=True)
    os.makedirs(work, exist_ok=True)

    if part in ("all", "memory"):
        memory(cli, corpus, work)
    if part == "all":
        print()
    if part in ("all", "time"):
        shard_time(cli, corpus, rounds)


def memory(cli, corpus, work):
    ten = [os.path.join(corpus, name).encode() for name in sorted(os.listdir(corpus))[:10]]
    lists = {}
    for count in (10, 1_000_000):
        for name, separator in (("lines", b"\n"), ("nul", b"\0")):
            path = os.path.join(work, f"{name}-{count}")
            write_list(path, ten, count, separator)
            lists[(count, name)] = path

    print(f"Memory: peak resident KiB of one process, --jobs 2 ({os.cpu_count()} cores)")
    print(f"{'input':<52}{'peak KiB':>10}{'wall s':>10}{'files/s':>10}")
    peaks = {}
    for count in (10, 1_000_000):
        for name in ("lines", "nul"):
            with open(lists[(count, name)], "rb") as entries:
                if name == "lines":
                    shown = f"--files-from FILE, {count:,} lines"
                    wall, peaks[(count, name)] = peak([cli, "--jobs", "2", "--files-from", lists[(count, name)]])
                else:
                    shown = f"-0 --files-from - (standard input), {count:,} entries"
                    wall, peaks[(count, name)] = peak([cli, "--jobs", "2", "-0", "--files-from", "-"], entries)
            print(f"{shown:<52}{peaks[(count, name)]:>10}{wall:>10.2f}{count / wall:>10.0f}")
    for name in ("lines", "nul"):
        print(f"{name}: a million entries take {peaks[(1_000_000, name)] - peaks[(10, name)]} KiB more than ten")



def shard_time(cli, corpus, rounds):
    programs = [
        ("--jobs 1", [cli, "--jobs", "1", corpus]),
        ("--jobs 1 --shard 1/1", [cli, "--jobs", "1", "--shard", "1/1", corpus]),
    ]
    for _, command in programs:  # warm the page cache
        run(command)
    load = open("/proc/loadavg").read().split()[:3]
    print(f"Time: 10,000 files, {rounds} interleaved rounds, load average before: {' '.join(load)}")
    walls = {name: [] for name, _ in programs}
    for r in range(rounds):
        for name, command in programs[r % 2:] + programs[:r % 2]:
            walls[name].append(run(command))
    base = statistics.median(walls[programs[0][0]])
    best_base = min(walls[programs[0][0]])
    print(f"{'run':<28}{'median s':>10}{'best s':>10}{'ratio':>8}{'best ratio':>12}{'round ratio':>13}")
    for name, _ in programs:
        median = statistics.median(walls[name])
        rounds_ratio = statistics.median(w / b for w, b in zip(walls[name], walls[programs[0][0]]))
        print(f"{name:<28}{median:>10.3f}{min(walls[name]):>10.3f}{median / base:>8.3f}"
              f"{min(walls[name]) / best_base:>12.3f}{rounds_ratio:>13.3f}")
    shards = sum(run([cli, "--jobs", "1", "--shard", f"{k}/8", corpus]) for k in range(1, 9))
    print(f"{'8 shards one after another':<28}{shards:>10.3f}{'':>10}{shards / base:>8.3f}")


if __name__ == "__main__":
    main()
