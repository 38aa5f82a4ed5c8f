#!/usr/bin/env bash
# Installs what is missing, builds, and starts the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh run
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/z740-ccache}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
exec build/bin/z740
