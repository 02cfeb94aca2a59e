#!/usr/bin/env bash
# torrent_dump beside the floor and the peer library, as whole processes over a corpus of 10,000
# generated torrents, warm cache, several rounds interleaved; prints the median CPU time
# (user + sys) and wall time of each and their ratios.
#   bench/compare_dump.sh [BUILD_DIR] [ROUNDS] [MAKER]     (defaults build/release, 5, bench)
#   OTHER_DUMP=/path/to/torrent_dump bench/compare_dump.sh   adds a second torrent_dump (e.g.
#                                                           one built from another commit)
# MAKER chooses the corpus: "bench" for bench/make_corpus.py's (fewer file entries per byte;
# written to build/bench-corpus), or the path of a make_corpus.py that takes
# "OUT --count N --seed S" (such as the shared one beside the repository, whose corpus is
# shaped like real collections: three quarters small torrents, 5% with hundreds of files),
# run with --count 10000 --seed 1 into build/bench-corpus-<the folder above its own>.
# Needs floor_dump, libtorrent_dump (skipped when not built) and torrent_dump in BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
rounds=${2:-5}
maker=${3:-bench}
if [ "$maker" = bench ]; then
  corpus=$root/build/bench-corpus
  python3 "$root/bench/make_corpus.py" "$corpus" 10000
else
  maker=$(cd "$(dirname "$maker")" && pwd)/$(basename "$maker")
  corpus=$root/build/bench-corpus-$(basename "$(dirname "$(dirname "$maker")")")
  [ -d "$corpus" ] || python3 "$maker" "$corpus" --count 10000 --seed 1 >/dev/null
fi
mapfile -t files < <(find "$corpus/" -name '*.torrent' | sort)
echo "corpus: $corpus (${#files[@]} files, $(du -sm "$corpus" | cut -f1) MB)"

names=(floor)
commands=("$build/bench/floor_dump")
if [ -x "$build/bench/libtorrent_dump" ]; then
  names+=(libtorrent); commands+=("$build/bench/libtorrent_dump")
fi
names+=(torrent_dump); commands+=("$build/tools/torrent_dump")
if [ -n "${OTHER_DUMP:-}" ]; then
  names+=(other_dump); commands+=("$OTHER_DUMP")
fi

cat "${files[@]}" >/dev/null  # warm the page cache
times=$(mktemp)
trap 'rm -f "$times"' EXIT
for ((r = 0; r < rounds; r++)); do
  for i in "${!names[@]}"; do
    /usr/bin/time -f "${names[$i]} %e %U %S" -a -o "$times" "${commands[$i]}" "${files[@]}" >/dev/null
  done
done

python3 - "$times" "${names[@]}" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, wall, user, system = line.split()
    rows.setdefault(name, []).append((float(user) + float(system), float(wall)))
names = sys.argv[2:]
cpu = {n: statistics.median(c for c, _ in rows[n]) for n in names}
wall = {n: statistics.median(w for _, w in rows[n]) for n in names}
print(f"{len(rows[names[0]])} rounds, median seconds")
print(f"{'program':<14}{'cpu':>8}{'wall':>8}{'cpu/floor':>11}{'libtorrent/cpu':>16}")
for n in names:
    peer = f"{cpu['libtorrent'] / cpu[n]:.2f}x" if 'libtorrent' in cpu else "-"
    print(f"{n:<14}{cpu[n]:>8.2f}{wall[n]:>8.2f}{cpu[n] / cpu['floor']:>10.2f}x{peer:>16}")
PY
