#!/usr/bin/env python3
"""btmagnet-cli --catalog side by side with a stat-only find and the run without a catalog, over
one generated tree, in one run of this script:

    bench/catalog_bench.py [BUILD] [COUNT] [K] [ROUNDS]   (default build/release, 300000, 100, 3)

The tree is ../shared/bench/make_corpus.py's (MAKER=path for another) with --count COUNT --seed 1,
in BUILD/../catalog-corpus-COUNT, written once. Each round runs, with --jobs 2 (JOBS=n for
another count):
  find        find TREE -name '*.torrent' -printf '%i %s %T@ %C@ %p\\n' (a stat per file)
  plain       btmagnet-cli TREE
  first       btmagnet-cli --catalog NEW TREE (a catalog made from nothing)
  warm        btmagnet-cli --catalog SAME TREE again, nothing changed
  touched     the same after K files got new content of the same size and their modification
              time set back (os.utime, as touch -d does): only the status-change time tells
Output goes to files; the warm and touched runs' output must be the plain run's, byte for byte
(the touched files' lines are compared against a plain run after the touch). After the rounds,
one warm run under `strace -f -e trace=openat` counts the torrent files it opened (0 is the goal),
and the catalog's entries stored by each touched run are counted (K is the goal). The table gives
the median and best wall time of each and the median CPU time (user + system), and the goals'
ratios: warm/find (<= 1.5), first/plain (<= 1.15). The machine may be shared: the wall times of
one round share its load, the CPU times hardly depend on it.
"""
import hashlib
import os
import random
import resource
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


CPU = {}  # CPU seconds (user + system) of each kind of run, as timed() adds them


def timed(command, out_path, name=None):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    with open(out_path, "wb") as out, open(os.devnull, "wb") as null:
        status = subprocess.run(command, stdout=out, stderr=null).returncode
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if name:
        CPU.setdefault(name, []).append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    if status not in (0, 1):
        sys.exit(f"{' '.join(command)} exited with {status}")
    return wall


def digest(path):
    with open(path, "rb") as f:
        return hashlib.md5(f.read()).hexdigest()


def touch_keeping_time(path):
    """New content, same size, the modification time set back: flips a byte of the pieces."""
    status = os.stat(path)
    data = bytearray(open(path, "rb").read())
    at = data.find(b"6:pieces")
    at = data.index(b":", at + 8) + 1 if at >= 0 else len(data) // 2
    data[at] ^= 0xFF
    with open(path, "r+b") as f:
        f.write(data)
    os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns))


def stored_since(catalog, since_ns):
    with sqlite3.connect(catalog) as db:
        return db.execute("SELECT count(*) FROM files WHERE stored_at_ns >= ?", (since_ns,)).fetchone()[0]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300000
    k = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    jobs = os.environ.get("JOBS", "2")
    cli = os.path.join(build, "cli", "btmagnet-cli")
    maker = os.environ.get("MAKER", os.path.join(HERE, "..", "..", "shared", "bench", "make_corpus.py"))
    tree = os.path.join(os.path.dirname(os.path.abspath(build)), f"catalog-corpus-{count}")
    tree = os.path.realpath(tree)  # find does not enter a root that is a link
    if not os.path.isdir(tree):
        print(f"writing {count} files into {tree} ...", flush=True)
        subprocess.run([sys.executable, maker, tree, "--count", str(count), "--seed", "1"], check=True,
                       stdout=subprocess.DEVNULL)
    files = [os.path.join(d, n) for d, _, names in os.walk(tree) for n in names if n.endswith(".torrent")]
    # Every file older than the catalog's 2 s rule by the time the first run stores it.
    time.sleep(max(0.0, 2.1 - (time.time() - max(os.stat(f).st_ctime for f in files[-100:]))))

    scratch = tempfile.mkdtemp(prefix="catalog-bench-")
    catalog = os.path.join(scratch, "bench.catalog")
    out = {name: os.path.join(scratch, name) for name in ("find", "plain", "first", "warm", "touched", "check")}
    walls = {name: [] for name in ("find", "plain", "first", "warm", "touched")}
    reconverted = []
    same = True
    rng = random.Random(1)
    for r in range(rounds):
        walls["find"].append(timed(["find", tree, "-name", "*.torrent", "-printf", "%i %s %T@ %C@ %p\\n"], out["find"], "find"))
        walls["plain"].append(timed([cli, "--jobs", jobs, tree], out["plain"], "plain"))
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(catalog + suffix):
                os.remove(catalog + suffix)
        walls["first"].append(timed([cli, "--jobs", jobs, "--catalog", catalog, tree], out["first"], "first"))
        time.sleep(2.1)  # past the 2 s rule for the entries the first run stored
        walls["warm"].append(timed([cli, "--jobs", jobs, "--catalog", catalog, tree], out["warm"], "warm"))
        same &= digest(out["first"]) == digest(out["plain"]) == digest(out["warm"])
        for path in rng.sample(files, k):
            touch_keeping_time(path)
        since = time.time_ns()
        walls["touched"].append(timed([cli, "--jobs", jobs, "--catalog", catalog, tree], out["touched"], "touched"))
        reconverted.append(stored_since(catalog, since))
        timed([cli, "--jobs", jobs, tree], out["check"])
        same &= digest(out["touched"]) == digest(out["check"])
        print(f"round {r + 1}/{rounds} done", flush=True)

    # The opens of a warm run, once the touched files are past the 2 s rule and stored again.
    time.sleep(2.1)
    timed([cli, "--jobs", jobs, "--catalog", catalog, tree], out["warm"])
    trace = os.path.join(scratch, "trace")
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat", "-o", trace, cli, "--jobs", jobs, "--catalog",
                    catalog, tree], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    opened = sum(1 for line in open(trace, errors="replace") if '.torrent"' in line)

    size = os.path.getsize(catalog)
    print(f"\n{len(files)} files in {tree}, --jobs {jobs}, {rounds} rounds, k = {k}; catalog {size / 1e6:.0f} MB")
    print(f"{'run':<10}{'median s':>10}{'best s':>10}{'CPU s':>10}")
    for name, values in walls.items():
        print(f"{name:<10}{statistics.median(values):>10.3f}{min(values):>10.3f}{statistics.median(CPU[name]):>10.3f}")
    median = {name: statistics.median(values) for name, values in walls.items()}
    cpu = {name: statistics.median(values) for name, values in CPU.items()}
    print(f"warm / find:    {median['warm'] / median['find']:.2f} wall, {cpu['warm'] / cpu['find']:.2f} CPU  (goal <= 1.5)")
    print(f"first / plain:  {median['first'] / median['plain']:.2f} wall, {cpu['first'] / cpu['plain']:.2f} CPU  (goal <= 1.15)")
    print(f"warm / plain:   {median['warm'] / median['plain']:.2f} wall")
    print(f"stored again after touching {k}: {reconverted}  (goal: exactly {k})")
    print(f"torrent files opened by a warm run (strace): {opened}  (goal: 0)")
    print(f"output of first, warm and touched runs the same as without the catalog: {same}")
    subprocess.run(["rm", "-rf", scratch])


if __name__ == "__main__":
    main()
