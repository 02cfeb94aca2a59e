#!/usr/bin/env bash
# The GNU parallel recipes of docs/usage.md on a tree of their own: 8 shards at once, each into a file,
# and again through an ssh login file that names this machine (":"), gathered into one file,
# give lines that no two shards share and that together are exactly one run's lines.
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

same_lines() {  # $1: what ran; $2...: the files its shards wrote
  local what=$1
  shift
  if [ -n "$(sort "$@" | uniq -d)" ]; then
    echo "$what: a line is in two shards"; exit 1
  fi
  if ! cmp -s <(sort "$@") <(sort whole.jsonl); then
    echo "$what: the shards together are not the whole run"
    diff <(sort "$@") <(sort whole.jsonl) | head
    exit 1
  fi
}

btmagnet-cli --format=json torrents > whole.jsonl
[ "$(wc -l < whole.jsonl)" -gt 30 ] || { echo "too few files for the test"; exit 1; }

parallel --will-cite 'btmagnet-cli --format=json --shard {}/8 torrents > part{}.jsonl' ::: {1..8}
for k in {1..8}; do
  [ -s "part$k.jsonl" ] || { echo "shard $k/8 is empty"; exit 1; }
done
same_lines "parallel on this machine" part*.jsonl

echo : > hosts.txt  # ":" is the machine parallel runs on, reached without ssh
parallel --will-cite --sshloginfile hosts.txt 'btmagnet-cli --format=json --shard {}/8 torrents' ::: {1..8} > all.jsonl
same_lines "parallel --sshloginfile" all.jsonl
echo "8 shards: disjoint, and together the whole run of $(wc -l < whole.jsonl) files"
