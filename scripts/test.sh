#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once in the normal
# build, once under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# link tests once more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh test
jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/z740-ccache}"
# Share the cache between checkouts in different folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
export QT_QPA_PLATFORM=offscreen

build() { # dir, target, extra cmake args...
  local dir=$1 target=$2; shift 2
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target "$target"
}

echo "== normal build"
# Optimised, but only at -O1 (about a tenth less compile time than -O2), and
# no debug information: the tests do not need it and it costs build time.
build build all -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1
ctest --test-dir build -j "$jobs" --output-on-failure --no-tests=error

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
# At -O1, as AddressSanitizer's documentation advises for reasonable speed:
# unoptimised, the window walks take several times as long and come near
# their timeouts on a loaded machine. No debug information: the reports name
# the functions from the symbols; for file and line, build again with
# -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1". Line tables cost a tenth or more of the
# compile time of these builds.
sanitized="-O1 -g0"
build build-asan all -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=$sanitized" -DZ740_SANITIZE=address,undefined -DZ740_BUILD_BENCH=OFF
ctest --test-dir build-asan -j "$jobs" --output-on-failure --no-tests=error

echo "== ThreadSanitizer (link tests)"
build build-tsan z740_link_tests -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=$sanitized" -DZ740_SANITIZE=thread -DZ740_BUILD_UI=OFF -DZ740_BUILD_BENCH=OFF
ctest --test-dir build-tsan -j "$jobs" -L link --output-on-failure --no-tests=ignore
