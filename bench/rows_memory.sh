#!/usr/bin/env bash
# The window's resident memory after a batch of many rows, beside its memory at start:
# `btmagnet TREE` offscreen on a tree of hard links to a few real torrents
# (bench/make_link_tree.py), read with ps once the batch is over (the tool has used no CPU for
# two seconds), for one or more builds in one run.
#
#   bench/rows_memory.sh [FILES] [BUILD...]
#
# FILES: links in the tree (default 300000). BUILD: a build folder with app/btmagnet (default
# build/release), or rev:COMMIT to build that commit's btmagnet in a worktree under /tmp (kept
# for the next run). Prints, per build: memory at start, after the batch, and per row beyond
# the start; the time from start to the end of the batch.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-300000}
shift || true
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("$root/build/release")

work=$(mktemp -d /tmp/btmagnet-rows-XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_link_tree.py" "$work/tree" --files "$files" >/dev/null

# A build folder for rev:COMMIT: that commit's btmagnet, built once.
executable_of() {
  case $1 in
  rev:*)
    local commit tree
    commit=$(git -C "$root" rev-parse --short "${1#rev:}")
    tree=/tmp/btmagnet-rev-$commit
    if [ ! -x "$tree/build/app/btmagnet" ]; then
      [ -d "$tree" ] || git -C "$root" worktree add --detach "$tree" "$commit" >/dev/null 2>&1
      cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBTMAGNET_BUILD_TESTS=OFF \
        -DBTMAGNET_BUILD_BENCH=OFF >/dev/null
      nice -n 10 cmake --build "$tree/build" --target btmagnet -j2 >/dev/null
    fi
    echo "$tree/build/app/btmagnet"
    ;;
  *) echo "$1/app/btmagnet" ;;
  esac
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Runs the tool with the given paths until it has used no CPU for two seconds; prints its
# resident kilobytes and the seconds it ran.
measure() {
  local tool=$1
  shift
  BTMAGNET_NO_CACHE=1 QT_QPA_PLATFORM=offscreen "$tool" "$@" >/dev/null 2>&1 &
  local pid=$! last=-1 still=0 start now
  start=$(date +%s.%N)
  while [ $still -lt 8 ]; do
    sleep 0.25
    now=$(cpu_ticks $pid)
    if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0; last=$now; fi
  done
  local rss seconds
  rss=$(ps -o rss= -p $pid)
  seconds=$(echo "$(date +%s.%N) - $start - 2" | bc)
  kill $pid
  wait $pid 2>/dev/null || true
  echo "$rss $seconds"
}

printf '%s rows (hard links to 5 torrents)\n' "$files"
printf '%-44s %10s %12s %10s %10s\n' build "start MB" "after MB" "B/row" "seconds"
for build in "${builds[@]}"; do
  tool=$(executable_of "$build")
  read -r idle _ < <(measure "$tool")
  read -r after seconds < <(measure "$tool" "$work/tree")
  printf '%-44s %10.1f %12.1f %10.0f %10.1f\n' "$build" "$(echo "$idle / 1024" | bc -l)" \
    "$(echo "$after / 1024" | bc -l)" "$(echo "($after - $idle) * 1024 / $files" | bc -l)" "$seconds"
done
