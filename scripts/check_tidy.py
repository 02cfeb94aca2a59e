#!/usr/bin/env python3
"""Runs clang-tidy with .clang-tidy over every source file of the project in the release build's
compile_commands.json, several at once, and fails on any finding (the findings of the project's
headers included). Without clang-tidy it says so and passes.

The release build must be configured and built first (`cmake --preset release`, then a build:
the window's generated headers come from it). A file passed once is not checked again while its
preprocessed text, its compile command, .clang-tidy and clang-tidy stay the same: the stamps are
in build/release/clang-tidy-passed/, so that a run after a small change checks only what the
change reaches.

  scripts/check_tidy.py [-j N]    N files at once (default: the number of cores)
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import pathlib
import shlex
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "release"
STAMPS = BUILD / "clang-tidy-passed"


def project_entries(database):
    """The database's entries for the project's own sources (not the build's generated files)."""
    entries = []
    for entry in json.loads(database.read_text()):
        path = pathlib.Path(entry["directory"], entry["file"]).resolve()
        if path.is_relative_to(ROOT) and not path.is_relative_to(ROOT / "build"):
            entries.append(entry)
    return entries


def arguments_of(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def preprocessed(entry):
    """The file's text after the preprocessor, with the compiler of its own command."""
    args = arguments_of(entry)
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg != "-c":
            kept.append(arg)
    return subprocess.run(kept + ["-E", "-P"], cwd=entry["directory"], capture_output=True, check=True).stdout


def stamp_of(entry, context):
    digest = hashlib.sha256(context)
    digest.update(json.dumps(arguments_of(entry)).encode())
    digest.update(preprocessed(entry))
    return STAMPS / digest.hexdigest()


def check(entry, context, header_filter):
    """None when the file passes (now or before), else clang-tidy's report."""
    stamp = stamp_of(entry, context)
    if stamp.exists():
        return None
    result = subprocess.run(
        ["clang-tidy", "--quiet", "-p", str(BUILD), f"--header-filter={header_filter}", entry["file"]],
        cwd=entry["directory"], capture_output=True, text=True)
    if result.returncode != 0:
        return result.stdout + result.stderr
    stamp.touch()
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-j", type=int, default=os.cpu_count(), help="files checked at once")
    options = parser.parse_args()
    if shutil.which("clang-tidy") is None:
        print("clang-tidy not found: the clang-tidy checks did not run")
        return 0
    database = BUILD / "compile_commands.json"
    if not database.exists():
        print(f"no {database}: configure and build the release preset first", file=sys.stderr)
        return 1
    STAMPS.mkdir(exist_ok=True)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True).stdout
    context = version + (ROOT / ".clang-tidy").read_bytes()
    folders = sorted(p.name for p in ROOT.iterdir() if p.is_dir() and not p.name.startswith(".") and p.name != "build")
    header_filter = "^" + str(ROOT) + "/(" + "|".join(folders) + ")/"

    entries = project_entries(database)
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.j)) as pool:
        for report in pool.map(lambda entry: check(entry, context, header_filter), entries):
            if report is not None:
                failures += 1
                print(report, end="")
    if failures:
        print(f"clang-tidy: findings in {failures} of {len(entries)} files (see above)", file=sys.stderr)
        return 1
    print(f"clang-tidy: {len(entries)} files clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
