#!/usr/bin/env bash
# Builds every fuzz target with clang in build-fuzz/: libFuzzer programs whose
# libraries are all instrumented for coverage and checked by AddressSanitizer
# and UndefinedBehaviorSanitizer.
#
# With a number of seconds it then runs each target (only those whose name
# matches REGEX, when given) that long from its kept corpus, at most four at a
# time, and merges the kept and the new inputs into a fresh, minimised corpus
# in build-fuzz/runs/<target>/merged/ (at most a few hundred inputs). With
# --keep that corpus replaces the kept one in the tree (ctest replays it in
# every build). An input that makes a target fail is left in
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

# Leaks are not looked for: Qt keeps caches that outlive one input.
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1

fuzz_one() { # target, kept corpus
  local name=$1 corpus=$2 work="build-fuzz/runs/$1" status=ok
  rm -rf "$work"
  mkdir -p "$work/grown" "$work/found" "$work/merged"
  "build-fuzz/bin/$name" "$work/grown" "$corpus" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$work/found/" -print_final_stats=1 >"$work/fuzz.log" 2>&1 || status=FAILED
  "build-fuzz/bin/$name" -merge=1 "$work/merged" "$corpus" "$work/grown" >"$work/merge.log" 2>&1 || status=FAILED
  # Too many inputs to keep in the tree: keep those that reach every edge,
  # without the ones that only reach an edge more often.
  if [ "$(find "$work/merged" -type f | wc -l)" -gt "$max_kept" ]; then
    rm -rf "$work/merged" && mkdir "$work/merged"
    "build-fuzz/bin/$name" -merge=1 -use_counters=0 "$work/merged" "$corpus" "$work/grown" \
      >>"$work/merge.log" 2>&1 || status=FAILED
  fi
  local last
  last=$(grep -E '^#[0-9]+' "$work/fuzz.log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  printf '%-28s %-8s %-22s %4d kept inputs  (%s)\n' "$name" "$status" "$last" \
    "$(find "$work/merged" -type f | wc -l)" "$work"
  if [ "$status" = ok ] && [ "$keep" = 1 ] && [ -n "$(ls -A "$work/merged")" ]; then
    find "$corpus" -maxdepth 1 -type f -delete
    cp "$work/merged"/* "$corpus"/
  fi
}

parallel=$((jobs < 4 ? jobs : 4))
max_kept=300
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
