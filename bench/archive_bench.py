#!/usr/bin/env python3
"""btmagnet-cli --archives: a tar of N torrents read from one file beside the same N torrents
unpacked in a folder tree, both from a warm page cache, in files per second.

    bench/archive_bench.py [BUILD] [COUNT] [ROUNDS]    (default build/release, 3000, 7)

The N torrents are bench/make_corpus.py's corpus (its size mix: a few KB to 2 MB each), made
once in a temporary folder; the tar holds them in the order the folder's walk takes them, so
that both runs print the same lines in the same order (checked, paths aside). Each round runs
the folder and the tar once, for --jobs 1 and for --jobs 2, in an order that turns from round
to round, so that a load on the shared machine falls on both alike; the median of each
round's own ratio (tar over folder, in files per second) is the figure, beside the medians of
each side; and the same in files per CPU second (user and system time of all threads), which a
busy shared machine disturbs far less than the wall clock.
"""
import os
import statistics
import subprocess
import sys
import tempfile

from window_vs_cli import run  # wall seconds, CPU seconds and the output of one run

HERE = os.path.dirname(os.path.abspath(__file__))


def without_paths(tsv):
    return [line.split(b"\t", 1)[1] for line in tsv.splitlines()]


def warm(path):
    for folder, _, names in os.walk(path):
        for name in names:
            with open(os.path.join(folder, name), "rb") as file:
                while file.read(1 << 20):
                    pass


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    cli = os.path.join(build, "cli", "btmagnet-cli")
    # A settled clock: files made a moment ago would be "recently modified" in the folder (and
    # not in the tar, whose members are not judged by their age) until two seconds have passed.
    os.environ["BTMAGNET_CLI_NOW"] = "4102444800"
    with tempfile.TemporaryDirectory() as work:
        tree = os.path.join(work, "tree")
        subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"), tree, str(count)],
                       check=True, stdout=subprocess.DEVNULL)
        _, _, folder_lines = run([cli, "--format=tsv", "--jobs", "1", tree])
        # The tar's members in the walk's order, named below the tree's root.
        members = [line.split(b"\t", 1)[0][len(tree) + 1:] for line in folder_lines.splitlines()]
        listing = os.path.join(work, "members")
        with open(listing, "wb") as file:
            file.write(b"\0".join(members) + b"\0")
        archive = os.path.join(work, "tree.tar")
        subprocess.run(["tar", "-cf", archive, "-C", tree, "--no-recursion", "--null", "-T", listing], check=True)
        _, _, tar_lines = run([cli, "--format=tsv", "--jobs", "1", "--archives", archive])
        if without_paths(tar_lines) != without_paths(folder_lines):
            sys.exit("the tar's lines differ from the folder's (paths aside)")
        warm(tree)
        warm(archive)
        print(f"{len(members)} torrents, {os.path.getsize(archive) / 1e6:.0f} MB in the tar; "
              f"{rounds} rounds, files per second (median)")
        for jobs in ("1", "2"):
            sides = {
                "folder": [cli, "--jobs", jobs, tree],
                "tar": [cli, "--jobs", jobs, "--archives", archive],
            }
            rates = {name: [] for name in sides}
            cpu_rates = {name: [] for name in sides}
            ratios = []
            cpu_ratios = []
            for round_number in range(rounds):
                names = list(sides) if round_number % 2 == 0 else list(reversed(sides))
                measured = {name: run(sides[name])[:2] for name in names}
                for name in names:
                    rates[name].append(len(members) / measured[name][0])
                    cpu_rates[name].append(len(members) / measured[name][1])
                ratios.append(measured["folder"][0] / measured["tar"][0])
                cpu_ratios.append(measured["folder"][1] / measured["tar"][1])
            print(f"--jobs {jobs}: folder {statistics.median(rates['folder']):6.0f}/s   "
                  f"tar {statistics.median(rates['tar']):6.0f}/s   "
                  f"tar/folder {statistics.median(ratios):.2f}x  |  per CPU second: "
                  f"folder {statistics.median(cpu_rates['folder']):6.0f}   "
                  f"tar {statistics.median(cpu_rates['tar']):6.0f}   "
                  f"tar/folder {statistics.median(cpu_ratios):.2f}x")


if __name__ == "__main__":
    main()
