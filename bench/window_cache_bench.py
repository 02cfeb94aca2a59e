#!/usr/bin/env python3
"""The window's second batch over a tree it has seen, through its cache, side by side with a
stat-only find, in one run of this script:

    bench/window_cache_bench.py [BUILD] [COUNT] [ROUNDS]   (default build/release, 300000, 3)

The tree is ../shared/bench/make_corpus.py's (MAKER=path for another) with --count COUNT --seed 1,
in BUILD/../catalog-corpus-COUNT (bench/catalog_bench.py's), written once. The window is
`bench_window_tree TREE` (the tool's window, commands and cache, offscreen, ending at its last
row), with XDG_CACHE_HOME in a scratch folder. First one batch without the cache
(BTMAGNET_NO_CACHE=1) and one that fills the cache; then each round runs, in a rotated order:
  find      find TREE -name '*.torrent' -printf '%i %s %T@ %C@ %p\\n' (a stat per file)
  window    the second batch through the cache
The rows of every batch must be those of the batch without the cache (an MD5 of every cell, full
link and the summary line). After the rounds, one second batch under
`strace -f -c -e trace=openat` and one under `strace -f -e trace=openat` count the openat calls
and the torrent files opened (0 is the goal). The table gives the median and best wall time of
each (the window's as a whole process, and the batch's own from its start to its last row) and
the median CPU time; the goal: window / find <= 1.5 in wall time.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from window_vs_cli import run  # one process timed, as the window's other benchmark times it

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command, env=None):
    """Wall seconds, CPU seconds (user + system) and standard output of one run."""
    wall, cpu, out = run(command, env)
    return wall, cpu, out.decode()


def window_figures(out):
    """Rows, the batch's seconds and the rows' MD5 from bench_window_tree's output."""
    words = out.split()
    return int(words[0]), float(words[2]), words[words.index("md5") + 1]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    maker = os.environ.get("MAKER", os.path.join(HERE, "..", "..", "shared", "bench", "make_corpus.py"))
    tree = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(build)), f"catalog-corpus-{count}"))
    if not os.path.isdir(tree):
        print(f"writing {count} files into {tree} ...", flush=True)
        subprocess.run([sys.executable, maker, tree, "--count", str(count), "--seed", "1"], check=True,
                       stdout=subprocess.DEVNULL)
    window = os.path.join(build, "bench", "bench_window_tree")
    scratch = tempfile.mkdtemp(prefix="window-cache-bench-")
    base = dict(os.environ, QT_QPA_PLATFORM="offscreen", BENCH_ROWS_DIGEST="1", XDG_CACHE_HOME=scratch)
    find = ["find", tree, "-name", "*.torrent", "-printf", "%i %s %T@ %C@ %p\\n"]

    timed(find)  # the page cache warm for the folders
    # Files written less than 2 s before the cache stores them are read again next time.
    time.sleep(max(0.0, 2.1 - (time.time() - os.stat(tree).st_mtime)))
    timed([window, tree], dict(base, BTMAGNET_NO_CACHE="1"))  # the page cache warm for the files
    plain_wall, plain_cpu, out = timed([window, tree], dict(base, BTMAGNET_NO_CACHE="1"))
    rows, plain_batch, plain_rows = window_figures(out)
    first_wall, first_cpu, out = timed([window, tree], base)
    _, first_batch, first_rows = window_figures(out)
    same = first_rows == plain_rows

    walls = {"find": [], "window": []}
    cpus = {"find": [], "window": []}
    batches = []
    load = open("/proc/loadavg").read().split()[:3]
    for r in range(rounds):
        for name in (["find", "window"] if r % 2 == 0 else ["window", "find"]):
            wall, cpu, out = timed(find) if name == "find" else timed([window, tree], base)
            walls[name].append(wall)
            cpus[name].append(cpu)
            if name == "window":
                shown, seconds, digest = window_figures(out)
                batches.append(seconds)
                same &= digest == plain_rows and shown == rows

    summary = subprocess.run(["strace", "-f", "-c", "-e", "trace=openat", window, tree], env=base,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).stderr.decode()
    calls = next((line.split()[3] for line in summary.splitlines() if line.rstrip().endswith("openat")), "?")
    trace = os.path.join(scratch, "trace")
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat", "-o", trace, window, tree], env=base,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    opened = sum(1 for line in open(trace, errors="replace") if '.torrent"' in line)
    cache = os.path.join(scratch, "btmagnet", "catalog.sqlite")

    print(f"\n{rows} files in {tree}, {rounds} rounds, {os.cpu_count()} cores, load average before the "
          f"rounds: {' '.join(load)}; cache {os.path.getsize(cache) / 1e6:.0f} MB")
    print(f"{'run':<34}{'median s':>10}{'best s':>10}{'CPU s':>10}")
    print(f"{'window, no cache (once)':<34}{plain_wall:>10.3f}{plain_wall:>10.3f}{plain_cpu:>10.3f}"
          f"   batch {plain_batch:.3f} s")
    print(f"{'window, filling the cache (once)':<34}{first_wall:>10.3f}{first_wall:>10.3f}{first_cpu:>10.3f}"
          f"   batch {first_batch:.3f} s")
    for name, label in (("find", "find (a stat per file)"), ("window", "window, second batch")):
        print(f"{label:<34}{statistics.median(walls[name]):>10.3f}{min(walls[name]):>10.3f}"
              f"{statistics.median(cpus[name]):>10.3f}")
    print(f"second batch alone (start to last row): median {statistics.median(batches):.3f} s, "
          f"best {min(batches):.3f} s")
    median = {name: statistics.median(values) for name, values in walls.items()}
    print(f"window / find: {median['window'] / median['find']:.2f} wall (process), "
          f"{statistics.median(batches) / median['find']:.2f} wall (batch alone), "
          f"{statistics.median(cpus['window']) / statistics.median(cpus['find']):.2f} CPU  (goal <= 1.5 wall)")
    print(f"rows the same as without the cache, every batch: {'yes' if same else 'NO'}")
    print(f"second batch under strace -f -c -e trace=openat: {calls} openat calls; "
          f"torrent files opened: {opened}  (goal: 0)")


if __name__ == "__main__":
    main()
