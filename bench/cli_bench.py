#!/usr/bin/env python3
"""Whole processes side by side over a generated corpus: btmagnet-cli with one job (links, and
JSON) and with two, torrent_dump, and, where they are built, the floor and libtorrent programs.

    bench/cli_bench.py [BUILD] [ROUNDS] [MAKER]      (default build/release, 5 rounds, bench)

The corpus is bench/make_corpus.py's (10,000 files in BUILD/../bench-corpus, written once), or,
with MAKER the path of another make_corpus.py that takes "OUT --count N --seed S" (such as the
shared one beside the repository), that one's with --count 10000 --seed 1 in
BUILD/../bench-corpus-<the folder above its own>, as bench/compare_dump.sh makes it.
Each round runs every program once, in a rotated order, so that a load on the shared machine
falls on all of them alike; output goes to /dev/null. The table gives the median and the best
wall time, the median CPU time, each median as a ratio of `btmagnet-cli --jobs 1`'s median and each
best time as a ratio of its best. The load
average before the first round and the cores that other processes used during the rounds are
printed too: the machine is shared, and --jobs 2 can only gain from a core nobody else uses.

The comparison programs are given the corpus files as arguments (PATH...); a program that is
not built is left out. OTHER_CLI=path adds a second btmagnet-cli (e.g. one built from an older
commit) with one job (links, and JSON), and OTHER_DUMP=path a second torrent_dump, to compare
builds in the same rounds. The CPU column's ratio to the floor and libtorrent's CPU as a multiple
of each program's are printed where those two run, then the best CPU time of the rounds and its
ratio to the floor's best: the least a busy machine added.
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
    maker = sys.argv[3] if len(sys.argv) > 3 else "bench"
    above = os.path.dirname(os.path.abspath(build))
    if maker == "bench":
        corpus = os.path.join(above, "bench-corpus")
        subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"), corpus, "10000"], check=True)
    else:
        maker = os.path.abspath(maker)
        corpus = os.path.join(above, "bench-corpus-" + os.path.basename(os.path.dirname(os.path.dirname(maker))))
        if not os.path.isdir(corpus):
            subprocess.run([sys.executable, maker, corpus, "--count", "10000", "--seed", "1"], check=True,
                           stdout=subprocess.DEVNULL)
    files = sorted(os.path.join(folder, name) for folder, _, names in os.walk(corpus) for name in names
                   if name.endswith(".torrent"))
    print(f"corpus: {corpus}")

    cli = os.path.join(build, "cli", "btmagnet-cli")
    programs = [
        ("btmagnet-cli --jobs 1", [cli, "--jobs", "1", corpus]),
        ("btmagnet-cli --jobs 1 json", [cli, "--jobs", "1", "--format=json", corpus]),
        ("btmagnet-cli --jobs 2", [cli, "--jobs", "2", corpus]),
        ("torrent_dump", [os.path.join(build, "tools", "torrent_dump")] + files),
    ]
    other = os.environ.get("OTHER_CLI")
    if other:
        programs += [
            ("other --jobs 1", [other, "--jobs", "1", corpus]),
            ("other --jobs 1 json", [other, "--jobs", "1", "--format=json", corpus]),
        ]
    other_dump = os.environ.get("OTHER_DUMP")
    if other_dump:
        programs.append(("other torrent_dump", [other_dump] + files))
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
    cpu = {name: statistics.median(cpus[name]) for name, _ in programs}
    best_cpu = {name: min(cpus[name]) for name, _ in programs}
    floor = cpu.get("floor_dump")
    best_floor = best_cpu.get("floor_dump")
    peer = cpu.get("libtorrent_dump")
    print(f"{'program':<28}{'median s':>10}{'best s':>10}{'CPU s':>10}{'files/s':>10}{'ratio':>8}{'best ratio':>12}"
          f"{'CPU/floor':>11}{'lt CPU/CPU':>12}{'best CPU':>10}{'/floor':>8}")
    for name, _ in programs:
        median = statistics.median(walls[name])
        best = min(walls[name])
        to_floor = f"{cpu[name] / floor:.2f}x" if floor else "-"
        to_peer = f"{peer / cpu[name]:.2f}x" if peer else "-"
        best_to_floor = f"{best_cpu[name] / best_floor:.2f}x" if best_floor else "-"
        print(f"{name:<28}{median:>10.3f}{best:>10.3f}{cpu[name]:>10.3f}"
              f"{len(files) / median:>10.0f}{median / base:>8.2f}{best / best_base:>12.2f}{to_floor:>11}{to_peer:>12}"
              f"{best_cpu[name]:>10.3f}{best_to_floor:>8}")


if __name__ == "__main__":
    main()
