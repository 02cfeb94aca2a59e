#!/usr/bin/env bash
# Time and peak memory of torrent_dump on each heavy or hostile file, one process per file.
#   bench/measure_hostile.sh [TORRENT_DUMP] [FOLDER]
#     (defaults build/release/tools/torrent_dump, build/hostile; the files are made if missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dump=${1:-$root/build/release/tools/torrent_dump}
folder=${2:-$root/build/hostile}
python3 "$root/bench/make_hostile.py" "$folder" >/dev/null
printf '%-32s %10s %12s  %s\n' file seconds "peak KB" "failure"
for f in "$folder"/*.torrent; do
  out=$( { /usr/bin/time -f "%e %M" "$dump" --json "$f" | sed -n 2p | grep -o '"failure":[^,}]*' || true; } 2>&1)
  failure=$(printf '%s\n' "$out" | grep '"failure"' || true)
  read -r seconds peak < <(printf '%s\n' "$out" | grep -v '"failure"' | tail -n 1)
  printf '%-32s %10s %12s  %s\n' "$(basename "$f")" "$seconds" "$peak" "${failure#\"failure\":}"
done
