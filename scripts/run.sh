#!/usr/bin/env bash
# Installs what is missing, builds, starts the controller emulator on
# 127.0.0.1:30100 and the terminal. On a first start the terminal's link is
# set to the emulator; link settings the user has saved are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh run
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/z740-ccache}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
# Its own build folder, and only the two programs it starts: the tests and
# benchmarks are built by scripts/test.sh in build/.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 >/dev/null
cmake --build build-run -j "$(nproc)" --target z740 z740-emulator

settings="${XDG_CONFIG_HOME:-$HOME/.config}/z740/tz740-1z10/tz740-1z10.ini"
build-run/bin/z740-emulator --address 127.0.0.1 --port "${Z740_EMULATOR_PORT:-30100}" \
    --seed-terminal-link "$settings" &
emulator=$!
trap 'kill "$emulator" 2>/dev/null || true' EXIT
sleep 1
kill -0 "$emulator" 2>/dev/null || { echo "The emulator did not start (is the port in use?)" >&2; exit 1; }
build-run/bin/z740
