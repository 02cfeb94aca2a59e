#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent: when all are present it only
# checks. Works as root, and through sudo otherwise.
#   setup.sh run    what building and running the two programs needs (scripts/run.sh)
#   setup.sh        all of it: the programs, their tests, the checks and the benchmarks
set -euo pipefail

# Building and running btmagnet and btmagnet-cli.
run_packages=(
  cmake make g++ pkg-config
  libcli11-dev                      # btmagnet-cli's argument parsing
  libssl-dev                        # libcrypto: SHA-256 of v2 links; the benchmarks' SHA-1 reference
  libarchive-dev                    # btmagnet-cli --archives: tar, zip, 7z... read member by member (archive/)
  libsqlite3-dev                    # the catalog (--catalog) keeps each file's facts in SQLite
  qt6-base-dev qt6-qpa-plugins      # the window
  qt6-translations-l10n             # Qt's Chinese texts (qtbase_zh_CN) for the standard dialogs
  libqrencode-dev                   # the window's QR code of a link
  fonts-wqy-microhei                # a CJK font, so the Chinese texts render
)

# Testing, checking, packaging and measuring.
test_packages=(
  clang-format                      # the test command fails on sources it would change
  clang-tidy                        # ... and on any finding of .clang-tidy
  clang libclang-rt-14-dev          # libFuzzer and the sanitizer runtimes for clang
  libgtest-dev libgmock-dev         # tests
  python3-dask python3-distributed  # contrib/dask: the shards on a Dask cluster, and its test on a local one
  sqlite3 strace                    # the catalogs' merge recipe; tests: strace counts the files a run opens
  parallel                          # tests: the shard recipe of docs/usage.md with GNU parallel
  desktop-file-utils groff-base     # tests: desktop-file-validate, and groff reading the man pages
  dpkg-dev file                     # the Debian package: dpkg-shlibdeps for its Depends; its tests
  appstream lintian                 # tests of the package: its AppStream metadata, lintian
  libbenchmark-dev                  # benchmarks
  time                              # bench/input_bench.py: GNU time, the peak memory of a process
  valgrind                          # bench/instructions.sh: instructions counted by callgrind
  libtorrent-rasterbar-dev          # the peer library beside torrent_dump in bench/compare_dump.sh
  python3-libtorrent                # tests/corpus: the command line's JSON beside libtorrent's reading
  tzdata                            # the zones the local-time tests run under
  zbar-tools                        # tests: zbarimg reads the QR code back
  xvfb xauth                        # screenshots and the window tests under a virtual X server
  libxcb1-dev                       # the close test sends the window system's close request
)

case "${1:-all}" in
run) packages=("${run_packages[@]}") ;;
all) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*) echo "usage: setup.sh [run|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
