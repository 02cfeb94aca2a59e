#!/usr/bin/env bash
# Sets everything up and runs every test: the formatting of the C++ sources, the includes against
# the layers of docs/architecture.md and the documentation's links, the release build
# with its tests and clang-tidy's checks, the same tests under AddressSanitizer and UBSan, and a
# time-boxed libFuzzer run of every fuzz target. The builds are the presets of CMakePresets.json.
#   FUZZ_SECONDS=600 scripts/test.sh    runs each fuzzer longer (default 60 s)
#   SKIP_FUZZ=1 / SKIP_SANITIZE=1       leave a stage out while developing
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

echo "== formatting (.clang-format)"
bash scripts/check_format.sh

echo "== layers (docs/architecture.md) and the documentation's links"
python3 scripts/check_layers.py
python3 scripts/check_doc_links.py

# Every preset spells out every option, so that a folder configured otherwise before is set
# right again.
echo "== release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

echo "== clang-tidy (.clang-tidy) over the release build's sources"
python3 scripts/check_tidy.py -j "$jobs"

if [ -z "${SKIP_SANITIZE:-}" ]; then
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize -j "$jobs"
  ctest --preset sanitize -j "$jobs"
fi

if [ -z "${SKIP_FUZZ:-}" ]; then
  echo "== fuzzing, ${FUZZ_SECONDS:-60} s per target"
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
fi
echo "== all tests passed"
