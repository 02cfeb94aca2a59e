#!/usr/bin/env bash
# Time and peak memory of torrent_dump on each heavy or hostile file, one process per file:
# wall milliseconds of the whole process (the best of 5 runs), the same for an 8-byte file
# (the start-up every process pays), peak resident memory (/usr/bin/time's %M) and the
# "failure" code it reports.
#   bench/measure_hostile.sh [TORRENT_DUMP] [FOLDER]
#     (defaults build/release/tools/torrent_dump, build/hostile; the files are made if missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dump=${1:-$root/build/release/tools/torrent_dump}
folder=${2:-$root/build/hostile}
python3 "$root/bench/make_hostile.py" "$folder" >/dev/null
printf 'd1:ai1ee' >"$folder/tiny.torrent.txt"
python3 - "$dump" "$folder" <<'PY'
import glob, os, re, subprocess, sys, time
dump, folder = sys.argv[1], sys.argv[2]

def best_ms(path):
    best = None
    for _ in range(5):
        start = time.perf_counter()
        subprocess.run([dump, "--json", path], stdout=subprocess.DEVNULL, check=True)
        elapsed = (time.perf_counter() - start) * 1000
        best = elapsed if best is None else min(best, elapsed)
    return best

print(f"{'file':<32}{'bytes':>12}{'ms':>10}{'peak KB':>10}  failure")
for path in sorted(glob.glob(os.path.join(folder, "*.torrent"))) + [os.path.join(folder, "tiny.torrent.txt")]:
    run = subprocess.run(["/usr/bin/time", "-f", "%M", dump, "--json", path], capture_output=True, text=True, check=True)
    peak = run.stderr.strip().splitlines()[-1]
    failure = re.search(r'"failure":("[^"]*"|null)', run.stdout).group(1)
    print(f"{os.path.basename(path):<32}{os.path.getsize(path):>12}{best_ms(path):>10.1f}{peak:>10}  {failure}")
PY
