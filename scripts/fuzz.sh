#!/usr/bin/env bash
# Builds every libFuzzer target (the fuzz preset, build/fuzz) and runs each for a bounded time;
# fails on any finding.
#   scripts/fuzz.sh SECONDS
# New inputs go to build/fuzz-corpus/<target>; the committed seeds are only read.
# The per-input timeout is far above what any input takes (the decoder's work budget refuses
# the slow shapes within milliseconds), so that a loaded CI machine never reports a timeout.
set -euo pipefail
seconds=$1
cd "$(dirname "$0")/.."
root=$PWD
build=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz"; exit 1; }
for t in "${targets[@]}"; do
  work="$build/../fuzz-corpus/$t"
  mkdir -p "$work" "$build/../fuzz-findings"
  echo "-- $t for $seconds s"
  log="$build/../fuzz-findings/$t.log"
  if ! "$build/fuzz/$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$build/../fuzz-findings/$t-" "$work" "$root/fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$t found a failure; the input is in $build/../fuzz-findings"
    exit 1
  fi
  tail -n 12 "$log"
done
