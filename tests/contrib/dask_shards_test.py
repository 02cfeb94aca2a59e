#!/usr/bin/env python3
"""contrib/dask/btmagnet_dask.py on a LocalCluster of 2 worker processes, over the public corpus
and a tree of its own: its output, sorted, is one `btmagnet-cli --format=json` run's, sorted;
and again when the worker running the first shard is killed mid-run (Dask runs the shard again
on a new worker, and the output is the same).

    dask_shards_test.py BTMAGNET_CLI DASK_SCRIPT FIXTURE_FOLDER [PUBLIC_CORPUS]

Exit status 77 (skipped) without Dask (Debian: python3-dask, python3-distributed)."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import distributed  # noqa: F401  pylint: disable=unused-import
except ImportError:
    print("Dask is not installed (Debian: python3-dask python3-distributed)")
    sys.exit(77)

# Runs the command line, but the first time any shard runs it kills the worker it runs on (its
# parent), as a machine that fails mid-run would; the mark folder makes it happen once.
KILLING_WRAPPER = """#!/bin/sh
if mkdir "$BTMAGNET_KILL_MARK" 2>/dev/null; then
    kill -9 "$PPID"
    sleep 30
fi
exec "$BTMAGNET_REAL_CLI" "$@"
"""


def make_tree(root, fixtures):
    """Every fixture torrent in three folders under names of several kinds (spaces, upper case,
    bytes that are not UTF-8), a file that is no torrent, and an empty folder."""
    sources = [os.path.join(folder, name)
               for folder in (os.path.join(fixtures, "data"), os.path.join(fixtures, "links"))
               for name in sorted(os.listdir(folder)) if name.endswith(".torrent")]
    for copy in ("a", "b/deeper", "c"):
        os.makedirs(os.path.join(root, copy))
        for number, source in enumerate(sources):
            name = f"{number} {os.path.basename(source)}"
            if number % 5 == 0:
                name = name.upper()
            shutil.copyfile(source, os.path.join(root, copy, name))
    with open(os.path.join(root.encode(), b"c", b"\xd6\xd0\xce\xc4.torrent"), "wb") as gbk:
        gbk.write(b"not bencode")
    os.makedirs(os.path.join(root, "empty"))


def path_bytes(record):
    return bytes.fromhex(record["pathBytes"]) if "pathBytes" in record else record["path"].encode()


def sorted_lines(data):
    return sorted(data.splitlines(keepends=True))


def run_dask(script, cli, inputs, extra_env=None):
    env = dict(os.environ, **(extra_env or {}))
    command = [sys.executable, script, "--local-workers", "2", "--shards", "8", "--cli", cli, *inputs]
    done = subprocess.run(command, capture_output=True, env=env, check=False, timeout=300)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {done.returncode}:\n{done.stderr.decode(errors='replace')}")
    return done.stdout


def main():
    cli, script, fixtures = sys.argv[1:4]
    corpus = sys.argv[4] if len(sys.argv) > 4 and os.path.isdir(sys.argv[4]) else None
    # The tree is made a moment before the runs: a settled clock (2100-01-01) keeps the warning of
    # a file changed a moment ago out of them, so that runs seconds apart give the same lines.
    os.environ["BTMAGNET_CLI_NOW"] = "4102444800"
    with tempfile.TemporaryDirectory() as work:
        tree = os.path.join(work, "tree")
        make_tree(tree, fixtures)
        inputs = [tree] + ([corpus] if corpus else [])
        one_run = subprocess.run([cli, "--format=json", "--no-summary", *inputs], capture_output=True, check=False)
        expected = sorted_lines(one_run.stdout)
        failures = 0
        output = run_dask(script, cli, inputs)
        if sorted_lines(output) != expected:
            print("the Dask run's lines differ from one run's")
            failures += 1
        paths = [path_bytes(json.loads(line)) for line in output.splitlines()]
        if paths != sorted(paths):
            print("the Dask run's lines are not sorted by path")
            failures += 1
        wrapper = os.path.join(work, "killing-cli")
        with open(wrapper, "w", encoding="utf-8") as script_file:
            script_file.write(KILLING_WRAPPER)
        os.chmod(wrapper, 0o755)
        mark = os.path.join(work, "killed")
        killed = run_dask(script, wrapper, inputs, {"BTMAGNET_KILL_MARK": mark, "BTMAGNET_REAL_CLI": cli})
        if not os.path.isdir(mark):
            print("no worker was killed")
            failures += 1
        if killed != output:
            print("the run with a worker killed differs from the run without")
            failures += 1
        print(f"{len(expected)} lines over {len(inputs)} inputs; {'FAILED' if failures else 'same'}")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
