#!/usr/bin/env bash
# The batch's figures side by side in one run: the window batch beside the library alone
# (10,000 files), the gaps between repaints during a 100,000-file batch and the idle memory
# after a 100 MB info dictionary, the delay from the window system's close to the tool's end, and
# the find bar on a million rows (keystroke to filtered lists, the filter's memory).
#   bench/batch_figures.sh [build-folder]
set -euo pipefail
build="${1:-build/release}"
cmake --build "$build" --target bench_workflow bench_live_window bench_close bench_find -j2 >/dev/null
export QT_QPA_PLATFORM=offscreen
"$build/bench/bench_workflow" 10000 7 2>/dev/null
"$build/bench/bench_live_window" 100000 100 2>/dev/null
"$build/bench/bench_close" 5 2>/dev/null
"$build/bench/bench_close" 3 33000000 2>/dev/null  # a 100 MB info dictionary in hand
"$build/bench/bench_find" 1000000 5 2>/dev/null
