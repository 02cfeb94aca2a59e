#!/usr/bin/env bash
# The MD5 of each program's output over a corpus, in UTC: torrent_dump (both layouts) and
# btmagnet-cli in every output format. A change that must not change output leaves all seven
# lines as they were; run it before and after, and compare.
#   scripts/output_checksums.sh [BUILD_DIR] [CORPUS]   (defaults build/release, ../shared/corpus/public)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
corpus=$(cd "${2:-$root/../shared/corpus/public}" && pwd -P)  # one spelling in every checkout
export TZ=UTC
files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$corpus" -type f -name '*.torrent' -print0 | LC_ALL=C sort -z)
dump=$build/tools/torrent_dump
cli=$build/cli/btmagnet-cli
line() { printf '%-28s %s\n' "$1" "$("${@:2}" 2>&1 | md5sum | cut -d' ' -f1)"; }
line "torrent_dump --json" "$dump" --json "${files[@]}"
line "torrent_dump" "$dump" "${files[@]}"
line "btmagnet-cli" "$cli" --jobs 1 --no-summary "${files[@]}"
line "btmagnet-cli --full" "$cli" --jobs 1 --no-summary --full "${files[@]}"
line "btmagnet-cli tsv" "$cli" --jobs 1 --no-summary --format=tsv "${files[@]}"
line "btmagnet-cli tsv --full" "$cli" --jobs 1 --no-summary --format=tsv --full "${files[@]}"
line "btmagnet-cli json" "$cli" --jobs 1 --no-summary --format=json "${files[@]}"
