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
    bench/window_vs_cli.py --xvfb [BUILD] [ROUNDS] [FILES] [SOURCES]
        the window as a user runs it instead: `btmagnet TREE` on an Xvfb server of its own, from
        its start to its last CPU tick (the process is watched until it has used no CPU for two
        seconds, then ended), its CPU, its main thread's and the server's apart, its resident
        memory then; without the cache, and with it (the second batch over the tree, the first
        having filled a cache in a folder of its own), beside `btmagnet-cli --jobs 2`.
        OTHER_WINDOW then names another btmagnet.

The tree (BUILD/../link-tree-FILES) is bench/make_link_tree.py's: FILES hard links, round robin,
to copies of five torrents of SOURCES, 1,000 to a folder; it is made once. Prints the median and the best wall
time of each, the CPU time, each median as a ratio of `btmagnet-cli --jobs 2`'s median, the
window's resident memory after its last row, the load average before the rounds and how much
of the machine other processes used during them (the machine is shared).
"""
import os
import resource
import signal
import statistics
import subprocess
import sys
import tempfile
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


def cpu_seconds(pid, thread=None):
    """User + system seconds of a running process, all its threads, or of one of them."""
    with open(f"/proc/{pid}/task/{thread}/stat" if thread else f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:")) / 1024


def run_until_idle(command, env, server, quiet=2.0):
    """Wall seconds from the start to the last CPU tick, CPU seconds, the server's CPU seconds
    over the same time, the resident MB and its main thread's CPU seconds, of a process that does
    not end by itself: it is watched until it has used no CPU for `quiet` seconds, then ended."""
    server_before = cpu_seconds(server)
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    last_cpu, last_tick = 0.0, start
    while True:
        time.sleep(0.01)
        now = time.perf_counter()
        if process.poll() is not None:
            sys.exit(f"{command[0]} ended by itself with {process.returncode}")
        cpu = cpu_seconds(process.pid)
        if cpu != last_cpu:
            last_cpu, last_tick = cpu, now
        elif now - last_tick > quiet:
            break
    resident = resident_mb(process.pid)
    main_thread = cpu_seconds(process.pid, process.pid)
    server_cpu = cpu_seconds(server) - server_before
    process.send_signal(signal.SIGKILL)
    process.wait()
    return last_tick - start, last_cpu, server_cpu, resident, main_thread


def start_xvfb():
    """An Xvfb server on a free display, ready; its process and display name."""
    for number in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            break
    server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(500):
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            return server, f":{number}"
        time.sleep(0.01)
    server.kill()
    sys.exit("Xvfb did not start")


def main_xvfb(build, rounds, files, tree):
    cli = os.path.join(build, "cli", "btmagnet-cli")
    server, display = start_xvfb()
    cache_home = tempfile.mkdtemp(prefix="btmagnet-cache-")
    try:
        base = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        base.pop("BTMAGNET_NO_CACHE", None)
        no_cache = dict(base, BTMAGNET_NO_CACHE="1")
        cached = dict(base, XDG_CACHE_HOME=cache_home)
        windows = [("window, no cache", os.path.join(build, "app", "btmagnet"), no_cache)]
        if os.environ.get("OTHER_WINDOW"):
            windows.append(("OTHER_WINDOW, no cache", os.environ["OTHER_WINDOW"], no_cache))
        windows.append(("window, cache, 2nd batch", os.path.join(build, "app", "btmagnet"), cached))
        programs = [(name, [path, tree], env, True) for name, path, env in windows]
        programs.append(("btmagnet-cli --jobs 2", [cli, "--jobs", "2", tree], None, False))
        for _, command, env, window in programs:  # warm the page cache, fill the cache
            run_until_idle(command, env, server.pid) if window else run(command)
        load = open("/proc/loadavg").read().split()[:3]
        print(f"{files} files, {rounds} rounds, {os.cpu_count()} cores, load average before: {' '.join(load)}")
        figures = {name: [] for name, _, _, _ in programs}
        busy_before, start = busy_seconds(), time.perf_counter()
        for r in range(rounds):
            for name, command, env, window in programs[r % len(programs):] + programs[:r % len(programs)]:
                if window:
                    figures[name].append(run_until_idle(command, env, server.pid))
                else:
                    wall, cpu, _ = run(command)
                    figures[name].append((wall, cpu, 0.0, 0.0, 0.0))
        used = sum(f[1] + f[2] for values in figures.values() for f in values)
        others = busy_seconds() - busy_before - used
        print(f"other processes used {max(others, 0) / (time.perf_counter() - start):.2f} of the "
              f"{os.cpu_count()} cores during the rounds")
    finally:
        server.terminate()  # it takes its socket and lock file away
        server.wait()
        subprocess.run(["rm", "-rf", cache_home])
    base_wall = statistics.median(f[0] for f in figures["btmagnet-cli --jobs 2"])
    base_cpu = statistics.median(f[1] for f in figures["btmagnet-cli --jobs 2"])
    print(f"{'program':<26}{'median s':>9}{'best s':>8}{'CPU s':>7}{'main s':>8}{'Xvfb s':>8}{'RSS MB':>8}"
          f"{'wall ÷ -j2':>12}{'CPU ÷ -j2':>11}")
    for name, _, _, window in programs:
        values = figures[name]
        wall, cpu = statistics.median(f[0] for f in values), statistics.median(f[1] for f in values)
        extra = (f"{statistics.median(f[4] for f in values):>8.2f}{statistics.median(f[2] for f in values):>8.2f}"
                 f"{statistics.median(f[3] for f in values):>8.0f}" if window else f"{'':>24}")
        print(f"{name:<26}{wall:>9.2f}{min(f[0] for f in values):>8.2f}{cpu:>7.2f}{extra}"
              f"{wall / base_wall:>12.2f}{cpu / base_cpu:>11.2f}")


def busy_seconds():
    fields = [int(x) for x in open("/proc/stat").readline().split()[1:]]
    return (sum(fields[:8]) - fields[3] - fields[4]) / os.sysconf("SC_CLK_TCK")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    xvfb = "--xvfb" in sys.argv[1:]
    argv = [sys.argv[0]] + [a for a in sys.argv[1:] if a != "--xvfb"]
    build = argv[1] if len(argv) > 1 else "build/release"
    rounds = int(argv[2]) if len(argv) > 2 else 3
    files = int(argv[3]) if len(argv) > 3 else 300000
    sources = argv[4] if len(argv) > 4 else next(
        (p for p in (os.path.join(here, "..", "..", "shared", "corpus", "public"),
                     os.path.join(here, "..", "..", "..", "shared", "corpus", "public")) if os.path.isdir(p)), None)
    if sources is None:
        sys.exit("no folder of real torrents: give SOURCES")
    tree = os.path.join(os.path.dirname(os.path.abspath(build)), f"link-tree-{files}")
    make_tree(tree, files, sources)
    if xvfb:
        main_xvfb(build, rounds, files, tree)
        return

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
