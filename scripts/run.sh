#!/usr/bin/env bash
# Sets everything up, builds the tool and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The release preset, as the tests use it, so that running one after the other builds nothing twice.
cmake --preset release >/dev/null
cmake --build --preset release --target btmagnet -j "$(nproc)"
exec build/release/app/btmagnet "$@"
