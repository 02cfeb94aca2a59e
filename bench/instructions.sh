#!/bin/bash
# Instructions each program spends beyond the SHA-1, counted by valgrind's callgrind, which a busy
# machine does not blur: the floor, btmagnet-cli --jobs 1 (links, --full and JSON) and
# torrent_dump, over every tenth file of a corpus (hard links in a folder of their own).
#
#     bench/instructions.sh BUILD CORPUS [OTHER_BUILD]
#
# CORPUS is a folder of .torrent files, such as the one bench/cli_bench.py makes. OTHER_BUILD adds
# the same programs of another build (e.g. one of an older commit) beside each. Under valgrind our
# SHA-1 runs its portable compression and the floor's is OpenSSL's: the digests' own functions are
# left out of each count, so what remains is the work beyond the digest.
set -euo pipefail
build=${1:?usage: bench/instructions.sh BUILD CORPUS [OTHER_BUILD]}
corpus=${2:?usage: bench/instructions.sh BUILD CORPUS [OTHER_BUILD]}
other=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tree"
find "$corpus/" -name '*.torrent' | sort | awk 'NR % 10 == 1' | while read -r file; do
    ln "$file" "$work/tree/$(basename "$file")" 2>/dev/null || cp "$file" "$work/tree/"
done
export BTMAGNET_CLI_NOW=4102444800

# Prints the name, the total and the instructions beyond the digest of one run of "$@".
count() {
    local name=$1 out="$work/$1.out"
    shift
    (cd "$work/tree" && valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1)
    local total digest
    total=$(grep -m1 '^summary:' "$out" | awk '{print $2}')
    digest=$(callgrind_annotate --threshold=100 --auto=no "$out" 2>/dev/null |
        grep -E '^ *[0-9,]+ \(.*(ProcessBlock|CompressBlocks|libcrypto)' |
        awk '{gsub(",", "", $1); s += $1} END {printf "%.0f", s}')
    printf '%-22s %14d %14d\n' "$name" "$total" $((total - digest))
}

printf '%-22s %14s %14s\n' program instructions 'beyond SHA-1'
files=$(cd "$work/tree" && ls)
# shellcheck disable=SC2086  # the file names are the corpus maker's, without spaces
count floor "$(realpath "$build")/bench/floor_dump" $files
for variant in "$build" $other; do
    root=$(realpath "$variant")
    tag=$([ "$variant" = "$build" ] && echo "" || echo "other ")
    count "${tag}links" "$root/cli/btmagnet-cli" --jobs 1 .
    count "${tag}--full" "$root/cli/btmagnet-cli" --jobs 1 --full .
    count "${tag}json" "$root/cli/btmagnet-cli" --jobs 1 --format=json .
    # shellcheck disable=SC2086
    count "${tag}torrent_dump" "$root/tools/torrent_dump" $files
done
