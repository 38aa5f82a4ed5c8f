#!/usr/bin/env bash
# Builds every fuzz target with clang in build-fuzz/: libFuzzer programs whose
# libraries are all instrumented for coverage and checked by AddressSanitizer
# and UndefinedBehaviorSanitizer.
#
# With a number of seconds it then runs each target (only those whose name
# matches REGEX, when given) that long from its kept corpus, at most four at a
# time, and merges the kept and the new inputs into a fresh, minimised corpus
# in build-fuzz/runs/<target>/merged/: the hand-made inputs and at most a few
# hundred of those the fuzzer found. With --keep that corpus replaces the
# kept one in the tree (ctest replays it in every build). An input that makes a target fail is left in
# build-fuzz/runs/<target>/found/.
#
# Usage: scripts/fuzz.sh [SECONDS [REGEX]] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."

keep=0
args=()
for a in "$@"; do
  if [ "$a" = --keep ]; then keep=1; else args+=("$a"); fi
done
seconds=${args[0]:-0}
filter=${args[1]:-.}

bash scripts/packages.sh test
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/z740-ccache}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" -DZ740_FUZZ=ON -DZ740_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target z740_fuzzers
[ "$seconds" -gt 0 ] || exit 0

export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1

# Inputs the fuzzer added are named by their SHA-1; any other name is a
# hand-made input, which stays as it is.
grown_input() { [[ "$(basename "$1")" =~ ^[0-9a-f]{40}$ ]]; }

fuzz_one() { # target, kept corpus
  local name=$1 corpus=$2 work="build-fuzz/runs/$1" status=ok f
  rm -rf "$work"
  mkdir -p "$work/grown" "$work/found" "$work/kept" "$work/merged"
  "build-fuzz/bin/$name" "$work/grown" "$corpus" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$work/found/" -print_final_stats=1 >"$work/fuzz.log" 2>&1 || status=FAILED
  # The hand-made inputs, and of the kept and the new inputs the fuzzer found
  # the fewest that reach what they reach beyond them; with too many of those
  # to keep in the tree, only the ones that reach a new edge (not an edge
  # more often).
  for f in "$corpus"/*; do
    [ -f "$f" ] || continue
    if grown_input "$f"; then cp "$f" "$work/kept/"; else cp "$f" "$work/merged/"; fi
  done
  local seeds
  seeds=$(find "$work/merged" -type f | wc -l)
  "build-fuzz/bin/$name" -merge=1 -artifact_prefix="$work/found/" "$work/merged" "$work/kept" "$work/grown" \
    >"$work/merge.log" 2>&1 || status=FAILED
  if [ "$(find "$work/merged" -type f | wc -l)" -gt "$((seeds + max_grown))" ]; then
    find "$work/merged" -type f -regextype egrep -regex '.*/[0-9a-f]{40}' -delete
    "build-fuzz/bin/$name" -merge=1 -use_counters=0 -artifact_prefix="$work/found/" \
      "$work/merged" "$work/kept" "$work/grown" \
      >>"$work/merge.log" 2>&1 || status=FAILED
  fi
  local last
  last=$(grep -E '^#[0-9]+' "$work/fuzz.log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  printf '%-28s %-8s %-22s %4d kept inputs  (%s)\n' "$name" "$status" "$last" \
    "$(find "$work/merged" -type f | wc -l)" "$work"
  if [ "$status" = ok ] && [ "$keep" = 1 ]; then
    for f in "$corpus"/*; do
      if [ -f "$f" ] && grown_input "$f"; then rm "$f"; fi
    done
    for f in "$work/merged"/*; do
      if [ -f "$f" ] && grown_input "$f"; then cp "$f" "$corpus/"; fi
    done
  fi
}

parallel=$((jobs < 4 ? jobs : 4))
max_grown=250
running=0
while read -r name corpus; do
  [[ "$name" =~ $filter ]] || continue
  mkdir -p "$corpus"
  fuzz_one "$name" "$corpus" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done <build-fuzz/fuzzers.txt
wait
