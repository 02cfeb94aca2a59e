#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when all are present it only
# checks. Works as root, and through sudo otherwise.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  clang-format                      # the test command fails on sources it would change
  clang-tidy                        # ... and on any finding of .clang-tidy
  clang libclang-rt-14-dev          # libFuzzer and the sanitizer runtimes for clang
  libgtest-dev libgmock-dev         # tests
  libcli11-dev                      # btmagnet-cli's argument parsing
  parallel                          # tests: the shard recipe of docs/usage.md with GNU parallel
  desktop-file-utils groff-base     # tests: desktop-file-validate, and groff reading the man pages
  dpkg-dev file                     # the Debian package: dpkg-shlibdeps for its Depends; its tests
  appstream lintian                 # tests of the package: its AppStream metadata, lintian
  libssl-dev                        # libcrypto: SHA-256 of v2 links; the benchmarks' SHA-1 reference
  libbenchmark-dev                  # benchmarks
  time                              # bench/input_bench.py: GNU time, the peak memory of a process
  libtorrent-rasterbar-dev          # the peer library beside torrent_dump in bench/compare_dump.sh
  python3-libtorrent                # tests/corpus: the command line's JSON beside libtorrent's reading
  tzdata                            # the zones the local-time tests run under
  qt6-base-dev qt6-qpa-plugins      # the window
  qt6-translations-l10n             # Qt's Chinese texts (qtbase_zh_CN) for the standard dialogs
  libqrencode-dev                   # the window's QR code of a link
  zbar-tools                        # tests: zbarimg reads the QR code back
  fonts-wqy-microhei                # a CJK font, so the Chinese texts render
  xvfb xauth                        # screenshots and the close test under a virtual X server
  libxcb1-dev                       # the close test sends the window system's close request
)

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
