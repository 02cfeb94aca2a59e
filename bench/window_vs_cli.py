#!/usr/bin/env python3
"""The window's batch beside the command line's over one tree of hard links to a few real
torrents: `bench_window_tree TREE` (the window as `btmagnet TREE` runs it, offscreen, ending at
its last row), `btmagnet-cli --jobs 2 TREE` and `btmagnet-cli --jobs 1 TREE`, as whole
processes, warm cache, in interleaved rounds (each round runs all three, in a rotated order).

    bench/window_vs_cli.py [BUILD] [ROUNDS] [FILES] [SOURCES]
        (default build/release, 3 rounds, 300000 files, ../shared/corpus/public beside the
         repository, or beside its main checkout)
    OTHER_WINDOW=path bench/window_vs_cli.py ...
        adds another bench_window_tree (e.g. one built from an older commit) to the rounds

The tree (BUILD/../link-tree-FILES) is bench/make_link_tree.py's: FILES hard links, round robin,
to copies of five torrents of SOURCES, 1,000 to a folder; it is made once. Prints the median and the best wall
time of each, the CPU time, each median as a ratio of `btmagnet-cli --jobs 2`'s median, the
window's resident memory after its last row, the load average before the rounds and how much
of the machine other processes used during them (the machine is shared).
"""
import os
import resource
import statistics
import subprocess
import sys
import time


def make_tree(tree, files, sources):
    """The tree of bench/make_link_tree.py, made once."""
    if os.path.isdir(os.path.join(tree, "d%04d" % ((files - 1) // 1000))):
        return
    here = os.path.dirname(os.path.abspath(__file__))
    subprocess.run([sys.executable, os.path.join(here, "make_link_tree.py"), tree, "--files", str(files),
                    "--per-folder", "1000", "--sources", sources], check=True, stdout=subprocess.DEVNULL)


def run(command, env=None):
    """Wall seconds, CPU seconds (user + system) and standard output of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode not in (0, 1):
        sys.exit(f"{command[0]} exited with {done.returncode}")
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), done.stdout


def busy_seconds():
    fields = [int(x) for x in open("/proc/stat").readline().split()[1:]]
    return (sum(fields[:8]) - fields[3] - fields[4]) / os.sysconf("SC_CLK_TCK")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    files = int(sys.argv[3]) if len(sys.argv) > 3 else 300000
    sources = sys.argv[4] if len(sys.argv) > 4 else next(
        (p for p in (os.path.join(here, "..", "..", "shared", "corpus", "public"),
                     os.path.join(here, "..", "..", "..", "shared", "corpus", "public")) if os.path.isdir(p)), None)
    if sources is None:
        sys.exit("no folder of real torrents: give SOURCES")
    tree = os.path.join(os.path.dirname(os.path.abspath(build)), f"link-tree-{files}")
    make_tree(tree, files, sources)

    cli = os.path.join(build, "cli", "btmagnet-cli")
    window = os.path.join(build, "bench", "bench_window_tree")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", BTMAGNET_NO_CACHE="1")  # every file read, each round
    programs = [
        ("window (btmagnet TREE)", [window, tree], env),
        ("btmagnet-cli --jobs 2", [cli, "--jobs", "2", tree], None),
        ("btmagnet-cli --jobs 1", [cli, "--jobs", "1", tree], None),
    ]
    other_window = os.environ.get("OTHER_WINDOW")
    if other_window:
        programs.append(("window, OTHER_WINDOW", [other_window, tree], env))
    windows = {window, other_window}
    for _, command, environment in programs:  # warm the page cache and check each one runs
        run(command, environment)
    load = open("/proc/loadavg").read().split()[:3]
    print(f"{files} files, {rounds} rounds, {os.cpu_count()} cores, load average before: {' '.join(load)}")
    walls = {name: [] for name, _, _ in programs}
    cpus = {name: [] for name, _, _ in programs}
    resident = {name: [] for name, _, _ in programs}
    busy_before, start = busy_seconds(), time.perf_counter()
    for r in range(rounds):
        order = programs[r % len(programs):] + programs[:r % len(programs)]
        for name, command, environment in order:
            wall, cpu, out = run(command, environment)
            walls[name].append(wall)
            cpus[name].append(cpu)
            if command[0] in windows:
                text = out.decode().split()
                resident[name].append(int(text[text.index("KB") - 1]) / 1024)
                if int(text[0]) != files:
                    sys.exit(f"the window shows {text[0]} rows, not {files}")
    others = busy_seconds() - busy_before - sum(sum(v) for v in cpus.values())
    print(f"other processes used {max(others, 0) / (time.perf_counter() - start):.2f} of the "
          f"{os.cpu_count()} cores during the rounds")
    base = statistics.median(walls[programs[1][0]])
    print(f"{'program':<26}{'median s':>10}{'best s':>9}{'CPU s':>9}{'ratio to --jobs 2':>19}")
    for name, _, _ in programs:
        median = statistics.median(walls[name])
        print(f"{name:<26}{median:>10.2f}{min(walls[name]):>9.2f}{statistics.median(cpus[name]):>9.2f}"
              f"{median / base:>19.2f}")
    for name, values in resident.items():
        if values:
            print(f"{name}: resident after its last row: {statistics.median(values):.0f} MB (median)")


if __name__ == "__main__":
    main()
