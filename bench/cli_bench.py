#!/usr/bin/env python3
"""Whole processes side by side over the generated corpus: btmagnet-cli with one job and with
two, and, where they are built, the floor and libtorrent programs.

    bench/cli_bench.py [BUILD] [ROUNDS]       (default build/release, 5 rounds)

The corpus is bench/make_corpus.py's (10,000 files in BUILD/../bench-corpus, written once).
Each round runs every program once, in a rotated order, so that a load on the shared machine
falls on all of them alike; output goes to /dev/null. The table gives the median and the best
wall time, the CPU time, each median as a ratio of `btmagnet-cli --jobs 1`'s median and each
best time as a ratio of its best. The load
average before the first round and the cores that other processes used during the rounds are
printed too: the machine is shared, and --jobs 2 can only gain from a core nobody else uses.

The comparison programs are given the corpus files as arguments (PATH...); a program that is
not built is left out. OTHER_CLI=path adds a second btmagnet-cli (e.g. one built from an older
commit) with one job and with two, to compare builds in the same rounds.
"""
import os
import resource
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(command):
    """Wall seconds and CPU seconds (user + system) of one run of `command`."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        status = subprocess.run(command, stdout=null, stderr=null).returncode
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if status not in (0, 1):
        sys.exit(f"{command[0]} exited with {status}")
    return wall, cpu


def busy_seconds():
    """CPU seconds all processes of the machine have used so far (from /proc/stat)."""
    fields = [int(x) for x in open("/proc/stat").readline().split()[1:]]
    idle = fields[3] + fields[4]  # idle and iowait
    return (sum(fields[:8]) - idle) / os.sysconf("SC_CLK_TCK")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    corpus = os.path.join(os.path.dirname(os.path.abspath(build)), "bench-corpus")
    subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"), corpus, "10000"], check=True)
    files = sorted(os.path.join(corpus, name) for name in os.listdir(corpus) if name.endswith(".torrent"))

    cli = os.path.join(build, "cli", "btmagnet-cli")
    programs = [
        ("btmagnet-cli --jobs 1", [cli, "--jobs", "1", corpus]),
        ("btmagnet-cli --jobs 2", [cli, "--jobs", "2", corpus]),
    ]
    other = os.environ.get("OTHER_CLI")
    if other:
        programs += [
            ("other --jobs 1", [other, "--jobs", "1", corpus]),
            ("other --jobs 2", [other, "--jobs", "2", corpus]),
        ]
    for name in ("floor_dump", "libtorrent_dump"):
        path = os.path.join(build, "bench", name)
        if os.access(path, os.X_OK):
            programs.append((name, [path] + files))
        else:
            print(f"({name} is not built: left out)")

    for _, command in programs:  # warm the page cache and check that each one runs
        run(command)
    load = open("/proc/loadavg").read().split()[:3]
    print(f"{len(files)} files, {rounds} rounds, {os.cpu_count()} cores, load average before: {' '.join(load)}")
    busy_before = busy_seconds()
    start = time.perf_counter()
    walls = {name: [] for name, _ in programs}
    cpus = {name: [] for name, _ in programs}
    for r in range(rounds):
        order = programs[r % len(programs):] + programs[:r % len(programs)]
        for name, command in order:
            wall, cpu = run(command)
            walls[name].append(wall)
            cpus[name].append(cpu)

    elapsed = time.perf_counter() - start
    others = busy_seconds() - busy_before - sum(sum(v) for v in cpus.values())
    print(f"other processes used {max(others, 0) / elapsed:.2f} of the {os.cpu_count()} cores during the rounds")
    base = statistics.median(walls[programs[0][0]])
    best_base = min(walls[programs[0][0]])
    print(f"{'program':<24}{'median s':>10}{'best s':>10}{'CPU s':>10}{'files/s':>10}{'ratio':>8}{'best ratio':>12}")
    for name, _ in programs:
        median = statistics.median(walls[name])
        best = min(walls[name])
        print(f"{name:<24}{median:>10.3f}{best:>10.3f}{statistics.median(cpus[name]):>10.3f}"
              f"{len(files) / median:>10.0f}{median / base:>8.2f}{best / best_base:>12.2f}")


if __name__ == "__main__":
    main()
