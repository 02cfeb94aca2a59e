#!/usr/bin/env bash
# Fails on any tracked C++ file that .clang-format would change, and shows where.
# `clang-format -i FILE...` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else  # an unpacked source archive
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "Not formatted as .clang-format says: run clang-format -i on the files above." >&2
  exit 1
fi
