#!/usr/bin/env bash
# Writes refused_v2_only.tsv: the public corpus files whose info dictionary has the integer
# "meta version" 2 and no "pieces" (so they get a btmh link) but that libtorrent refuses for
# other faults, so that REFERENCE.tsv has no v2 hash for them. The hash given is
# sha256(lt.bencode(lt.bdecode(file)[b"info"])) from python3-libtorrent and hashlib. A file is
# listed only when the SHA-1 of those same bytes is its expected_btih, that is when python reads
# the tree the library reads (arvidn_v2_overlong_integer is read otherwise: the library's tree
# has no "meta version" 2, and its link stays btih).
#   bash tests/corpus/make_refused_v2_only.sh [CORPUS]
set -euo pipefail
corpus=${1:-$(cd "$(dirname "$0")/../../.." && pwd)/shared/corpus/public}
out=$(cd "$(dirname "$0")" && pwd)/refused_v2_only.tsv
/usr/bin/python3 - "$corpus" >"$out" <<'PY'
import hashlib, os, sys
import libtorrent as lt

corpus = sys.argv[1]
print("# file\tsha256 of the canonical info dictionary")
print("# written by make_refused_v2_only.sh; see there how")
for line in open(os.path.join(corpus, "REFERENCE.tsv"), encoding="utf-8"):
    if line.startswith("#") or line.startswith("file\t"):
        continue
    name, expected_btih, v1, v2 = line.rstrip("\n").split("\t")[:4]
    if v2 != "error":
        continue
    try:
        root = lt.bdecode(open(os.path.join(corpus, name), "rb").read())
        info = root[b"info"]
    except Exception:
        continue
    if not isinstance(info, dict) or info.get(b"meta version") != 2 or b"pieces" in info:
        continue
    encoded = lt.bencode(info)
    if hashlib.sha1(encoded).hexdigest() == expected_btih:
        print(f"{name}\t{hashlib.sha256(encoded).hexdigest()}")
PY
