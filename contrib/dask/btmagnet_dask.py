#!/usr/bin/env python3
"""btmagnet-cli on a Dask cluster: the inputs split into shards, each shard converted by
`btmagnet-cli --shard K/N --partial-ok --format=json` on a worker, and the JSON Lines of all
shards written as one stream sorted by path.

    btmagnet_dask.py --scheduler tcp://head:8786 /srv/torrents > all.jsonl
    btmagnet_dask.py --local-workers 4 --files-from lists/today.txt -o today.jsonl

Every worker must see the inputs at the same paths (a shared file system) and have the command
line on its PATH (or at the path --cli gives). A shard is one task: when its process exits
non-zero (a failure of the run itself, since --partial-ok records each file that fails as its
line) or its worker dies, Dask runs it again, and the same shard gives the same bytes, so a
retried or duplicated task changes nothing. Files that fail are lines like any other (their
"failure" key); their standard-error lines are passed on to this program's standard error.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile


class ShardFailed(Exception):
    """A shard's process exited non-zero: Dask retries the task."""


def run_shard(cli, shard, shards, inputs, files_from, archives, folder):
    """Runs one shard on a worker, in `folder` (the caller's working folder, on the shared file
    system, so that relative paths name the same files); gives its standard output (bytes) and
    standard error (text)."""
    command = [cli, "--shard", f"{shard}/{shards}", "--partial-ok", "--format=json", "--no-summary"]
    if archives:
        command.append("--archives")
    if files_from is not None:
        command += ["--files-from", files_from]
    command += ["--", *inputs]
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, check=False, cwd=folder)
    if done.returncode != 0:
        raise ShardFailed(f"shard {shard}/{shards} exited with {done.returncode}: "
                          + done.stderr.decode("utf-8", "replace").strip())
    return done.stdout, done.stderr.decode("utf-8", "replace")


def path_key(line):
    """The order of the output: the path's bytes (pathBytes when the path is not UTF-8)."""
    record = json.loads(line)
    if "pathBytes" in record:
        return bytes.fromhex(record["pathBytes"])
    return record["path"].encode("utf-8")


def write_sorted(chunks, output):
    """Writes every line of `chunks`, sorted by path (then by the line itself), to `output`:
    standard output, or a file replaced whole once every line is written."""
    lines = [line for chunk in chunks for line in chunk.splitlines(keepends=True)]
    lines.sort(key=lambda line: (path_key(line), line))
    if output is None:
        sys.stdout.buffer.writelines(lines)
        sys.stdout.buffer.flush()
        return
    folder = os.path.dirname(os.path.abspath(output))
    with tempfile.NamedTemporaryFile("wb", dir=folder, delete=False) as temporary:
        temporary.writelines(lines)
        temporary.flush()
        os.fsync(temporary.fileno())
    os.replace(temporary.name, output)


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("paths", nargs="*", metavar="PATH", help="files and folders to convert")
    parser.add_argument("--files-from", metavar="FILE",
                        help="also the paths FILE lists, one per line (FILE on the shared file system)")
    parser.add_argument("--cli", default="btmagnet-cli", metavar="PROGRAM",
                        help="the command line to run on the workers (default: btmagnet-cli from PATH)")
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--scheduler", metavar="ADDRESS", help="a running Dask scheduler (tcp://host:8786)")
    where.add_argument("--local-workers", type=int, metavar="N",
                       help="a LocalCluster of N worker processes on this machine")
    parser.add_argument("--shards", type=int, metavar="N",
                        help="shards to split into (default: four per worker thread)")
    parser.add_argument("--retries", type=int, default=3, metavar="N",
                        help="runs of a shard that exited non-zero, after the first (default: 3)")
    parser.add_argument("--archives", action="store_true",
                        help="read archives as folders (each archive falls to one shard)")
    parser.add_argument("-o", "--output", metavar="FILE", help="write into FILE instead of standard output")
    arguments = parser.parse_args(argv)
    if not arguments.paths and arguments.files_from is None:
        parser.error("no PATH and no --files-from")
    if "-" in arguments.paths or arguments.files_from == "-":
        parser.error("standard input cannot be shared by workers: give files, folders or a list file")
    if arguments.local_workers is not None and arguments.local_workers < 1:
        parser.error("--local-workers needs at least 1")
    return arguments


def main(argv):
    arguments = parse_arguments(argv)
    # Imported here, so that --help works without Dask.
    from distributed import Client, LocalCluster  # pylint: disable=import-outside-toplevel

    cli = shutil.which(arguments.cli) or arguments.cli
    if arguments.local_workers is not None:
        cluster = LocalCluster(n_workers=arguments.local_workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
    else:
        cluster = None
    with Client(cluster if cluster is not None else arguments.scheduler) as client:
        threads = sum(client.nthreads().values()) or 1
        shards = arguments.shards or 4 * threads
        # The paths as given: each shard runs in this working folder, so that the output names
        # the files as one `btmagnet-cli` run here would.
        folder = os.getcwd()
        futures = [
            client.submit(run_shard, cli, shard, shards, arguments.paths, arguments.files_from,
                          arguments.archives, folder, retries=arguments.retries, pure=False)
            for shard in range(1, shards + 1)
        ]
        results = client.gather(futures)
    if cluster is not None:
        cluster.close()
    for _, errors in results:
        sys.stderr.write(errors)
    write_sorted((output for output, _ in results), arguments.output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
