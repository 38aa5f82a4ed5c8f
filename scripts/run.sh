#!/usr/bin/env bash
# Installs what is missing, builds, starts the controller emulator on
# 127.0.0.1:30100 and the terminal. On a first start the terminal's link is
# set to the emulator; link settings the user has saved are kept.
#
#   Z740_EMULATOR_PORT=PORT     the emulator's port (30100)
#   Z740_EMULATOR_CONTROL=FIFO  the emulator reads its control input from this
#                               named pipe (made when missing, removed at exit
#                               if made here), so that knobs can be set while it
#                               runs: echo 'set delay 300' > FIFO
set -euo pipefail
control="${Z740_EMULATOR_CONTROL:-}"
cd "$(dirname "$0")/.."
# A relative pipe path is taken from where the command was given.
case "$control" in "" | /*) ;; *) control="$OLDPWD/$control" ;; esac
bash scripts/packages.sh run
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/z740-ccache}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
# Its own build folder, and only the two programs it starts: the tests and
# benchmarks are built by scripts/test.sh in build/.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 >/dev/null
cmake --build build-run -j "$(nproc)" --target z740 z740-emulator

settings="${XDG_CONFIG_HOME:-$HOME/.config}/z740/tz740-1z10/tz740-1z10.ini"
emulator=""
made_fifo=""
trap '[ -z "$emulator" ] || kill "$emulator" 2>/dev/null || true; [ -z "$made_fifo" ] || rm -f "$control"' EXIT
if [ -z "$control" ]; then
    exec 3</dev/null
else
    if [ ! -e "$control" ]; then
        mkfifo -m 600 "$control"
        made_fifo=1
    elif [ ! -p "$control" ] || [ ! -O "$control" ]; then
        echo "$control is not a named pipe of yours" >&2
        exit 1
    fi
    # Opened for reading and writing: the open does not wait for a writer, and
    # a writer that closes does not end the emulator's input.
    exec 3<>"$control"
fi
build-run/bin/z740-emulator --address 127.0.0.1 --port "${Z740_EMULATOR_PORT:-30100}" \
    --seed-terminal-link "$settings" <&3 &
emulator=$!
exec 3<&-
sleep 1
kill -0 "$emulator" 2>/dev/null || { echo "The emulator did not start (is the port in use?)" >&2; exit 1; }
build-run/bin/z740
