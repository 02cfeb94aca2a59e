#!/usr/bin/env python3
"""The command line's JSON beside libtorrent's reading of every file libtorrent loads.

    python3 tests/corpus/compare_libtorrent.py BTMAGNET_CLI FOLDER

For each *.torrent of FOLDER that python3-libtorrent's torrent_info accepts, compares: the
version (v1, v2, hybrid), the v2 info hash, the piece count, the files without padding (their
lengths, and their paths where libtorrent keeps them as the torrent has them: it rewrites
names its file system would not take), the content length and the full link's xl, and
storedInfoHash with libtorrent's v1 info hash (the SHA-1 of the info bytes as they stand). Prints every disagreement and exits 1
when there is one; 77 (skipped) when libtorrent or the folder is not there.
"""
import glob
import json
import os
import re
import subprocess
import sys

try:
    import libtorrent as lt
except ImportError:
    print("python3-libtorrent is not installed: skipped")
    sys.exit(77)


def libtorrent_view(path):
    try:
        ti = lt.torrent_info(path)
    except RuntimeError:
        return None
    hashes = ti.info_hashes()
    version = "hybrid" if hashes.has_v1() and hashes.has_v2() else ("v2" if hashes.has_v2() else "v1")
    storage = ti.files()
    files = []
    for i in range(storage.num_files()):
        if storage.file_flags(i) & lt.file_storage.flag_pad_file:
            continue
        name = storage.file_path(i)
        # Multi-file paths start with the torrent's name, which the report keeps apart.
        prefix = ti.name() + os.sep
        files.append([name[len(prefix):] if name.startswith(prefix) else name, storage.file_size(i)])
    return {
        "version": version,
        "infoHashV2": str(hashes.v2) if hashes.has_v2() else None,
        "storedInfoHash": str(hashes.v1) if hashes.has_v1() else None,
        "pieceCount": ti.num_pieces(),
        "files": files,
        "totalLength": sum(length for _, length in files),
    }


def plain(path_parts):
    """A path libtorrent keeps as it is: it rewrites names for its file system (separators,
    "." and "..", empty and overlong names, bytes that are not UTF-8, repeated paths)."""
    return all(part and part not in (".", "..") and "/" not in part and "\\" not in part
               and "\ufffd" not in part and len(part.encode()) < 240 for part in path_parts)


def comparable_files(ours, theirs):
    """Both lists, paths blanked where libtorrent rewrote ours, lengths always kept."""
    paths = ["/".join(parts) for parts, _ in ours]
    rewritten = len(set(paths)) != len(paths)
    ours_out, theirs_out = [], []
    for (parts, length), (their_path, their_length) in zip(ours, theirs):
        keep = not rewritten and plain(parts)
        ours_out.append(["/".join(parts) if keep else "*", length])
        theirs_out.append([their_path if keep else "*", their_length])
    return ours_out, theirs_out


def main():
    cli, folder = sys.argv[1], sys.argv[2]
    paths = sorted(glob.glob(os.path.join(folder, "*.torrent")))
    if not paths:
        print(f"no corpus in {folder}: skipped")
        return 77
    out = subprocess.run([cli, "--format=json"] + paths, capture_output=True, text=True,
                         env=dict(os.environ, TZ="UTC")).stdout.splitlines()
    reports = [json.loads(line) for line in out]
    compared = disagreements = 0
    for path, report in zip(paths, reports):
        theirs = libtorrent_view(path)
        if theirs is None or report["failure"] is not None:
            continue
        compared += 1
        ours = {key: report[key] for key in ("version", "infoHashV2", "storedInfoHash", "pieceCount", "totalLength")}
        ours["files"] = [[f["path"], f["length"]] for f in report["files"]]
        if len(ours["files"]) == len(theirs["files"]):
            ours["files"], theirs["files"] = comparable_files(ours["files"], theirs["files"])
        xl = re.search(r"&xl=(\d+)", report["fullLink"])
        ours_xl = int(xl.group(1)) if xl else 0
        problems = [f"{key}: ours {ours[key]!r}, libtorrent {theirs[key]!r}"
                    for key in theirs if ours[key] != theirs[key]]
        if ours_xl != report["totalLength"]:
            problems.append(f"xl {ours_xl} is not totalLength {report['totalLength']}")
        if problems:
            disagreements += 1
            print(os.path.basename(path))
            for problem in problems:
                print("   ", problem[:300])
    print(f"{compared} files that both load, {disagreements} disagree")
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
