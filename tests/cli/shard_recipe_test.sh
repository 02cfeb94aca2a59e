#!/usr/bin/env bash
# The README's GNU parallel recipe, run as written: 8 shards of one tree at once, and again
# through an ssh login file that names this machine (":"), give JSON Lines files that share
# no line and together hold exactly the lines of one run.
#   shard_recipe_test.sh BTMAGNET_CLI FIXTURE_FOLDER
set -euo pipefail
cli=$1
fixtures=$2
command -v parallel >/dev/null || { echo "GNU parallel is not installed (Debian: parallel)"; exit 77; }
PATH="$(dirname "$cli"):$PATH"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Every fixture three times, in four folders: copies, and names of every kind.
i=0
for file in "$fixtures"/data/*.torrent "$fixtures"/links/*.torrent; do
  for copy in a b c; do
    mkdir -p "torrents/$copy$((i % 4))"
    cp "$file" "torrents/$copy$((i % 4))/$i $(basename "$file")"
  done
  i=$((i + 1))
done

check() {  # $1: what ran
  local parts=(part*.jsonl)
  [ ${#parts[@]} -eq 8 ] || { echo "$1: ${#parts[@]} parts, not 8"; exit 1; }
  for part in "${parts[@]}"; do
    [ -s "$part" ] || { echo "$1: $part is empty"; exit 1; }
  done
  if [ -n "$(sort part*.jsonl | uniq -d)" ]; then
    echo "$1: a line is in two shards"; exit 1
  fi
  if ! cmp -s <(sort part*.jsonl) <(sort whole.jsonl); then
    echo "$1: the shards together are not the whole run"
    diff <(sort part*.jsonl) <(sort whole.jsonl) | head
    exit 1
  fi
  rm part*.jsonl
}

btmagnet-cli --format=json torrents > whole.jsonl
[ "$(wc -l < whole.jsonl)" -gt 30 ] || { echo "too few files for the test"; exit 1; }

parallel --will-cite 'btmagnet-cli --format=json --shard {}/8 torrents > part{}.jsonl' ::: {1..8}
check "parallel on this machine"

echo : > hosts.txt  # ":" is the machine parallel runs on, reached without ssh
parallel --will-cite --sshloginfile hosts.txt --workdir . \
  'btmagnet-cli --format=json --shard {}/8 torrents > part{}.jsonl' ::: {1..8}
check "parallel --sshloginfile"
echo "8 shards: disjoint, and together the whole run of $(wc -l < whole.jsonl) files"
