#!/usr/bin/env bash
# Installs what building and running the programs needs, builds the two programs alone and
# starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
# The package preset: the programs without tests, benchmarks or developer tools, so that none of
# their packages is needed.
cmake --preset package >/dev/null
cmake --build --preset package --target btmagnet btmagnet-cli -j "$(nproc)"
exec build/package/app/btmagnet "$@"
