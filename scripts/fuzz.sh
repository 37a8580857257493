#!/usr/bin/env bash
# Builds every fuzz target (and only what they link) with clang's libFuzzer into
# build-fuzz/ and runs each for SECONDS (default 60), one after the other, starting
# from its seed corpus.
#   scripts/fuzz.sh [SECONDS] [NAME...]     e.g. scripts/fuzz.sh 300 atreply skin
#   scripts/fuzz.sh --check [NAME...]       what ./test.sh runs: each target over its
#                                           corpus, then a fixed number of runs from seed 1
# QM_FUZZ_FLAGS adds libFuzzer options (e.g. QM_FUZZ_FLAGS=-max_len=100000).
# Inputs found on the way are kept in build-fuzz/corpus/NAME/ (the seed corpora stay
# small; a check keeps none); an input that fails is saved as build-fuzz/crashes/NAME-*:
# add it to the target's corpus folder with the fix, so the test run replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clone-folder.sh
qm_check_clone_folder "$PWD" builds
qm_extra_packages=(clang libclang-rt-14-dev)
source scripts/install-deps.sh

# Runs of a check after the corpus, per target: a few seconds each on one core.
declare -A check_runs=([atreply]=1000 [cmdline]=5000 [customskin]=100 [diagframes]=5000 [loaderoutput]=5000
  [nvxml]=500 [settings]=1000 [skin]=150 [sums]=2000 [xmlrows]=1000)
default_check_runs=1000

check=false
seconds=60
if [ "${1:-}" = --check ]; then
  check=true
  shift
elif [ $# -gt 0 ]; then
  seconds=$1
  shift
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQM_FUZZ=ON -DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target fuzz_targets

# Each target is a folder's fuzz/NAME_fuzz.cpp with its corpus in fuzz/corpus/NAME/ and,
# maybe, a dictionary of the words its input is made of in fuzz/NAME.dict.
mapfile -t sources < <(find . -path './build*' -prune -o -path '*/fuzz/*_fuzz.cpp' -print | sort)
# The path in quotes: the sanitizers split an option's value at blanks.
export LSAN_OPTIONS="suppressions=\"$PWD/platform/dui/tests/lsan.supp\""
mkdir -p build-fuzz/crashes build-fuzz/logs
# Each target runs with a temporary folder of its own (TMPDIR): the fuzz support keeps
# its scratch files there, and a run that aborts cannot remove them itself. All of them
# go when this script ends, however it ends.
tmp_root=$(mktemp -d)
trap 'rm -rf "$tmp_root"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
failed=()
for source in "${sources[@]}"; do
  name=$(basename "$source" _fuzz.cpp)
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  # Absolute paths: some targets work in a folder of their own.
  seeds="$PWD/$(dirname "$source")/corpus/$name"
  found="$PWD/build-fuzz/corpus/$name"
  if $check; then
    # A fresh folder for what the run finds, so each check starts from the seeds alone.
    found="$PWD/build-fuzz/check/$name"
    rm -rf "$found"
    # -runs counts the corpus's inputs too.
    runs=$(( $(find "$seeds" -type f | wc -l) + ${check_runs[$name]:-$default_check_runs} ))
    limits=(-seed=1 -runs="$runs")
    echo "== $name: corpus and $runs runs from seed 1 (log: build-fuzz/logs/$name.log)"
  else
    limits=(-max_total_time="$seconds")
    echo "== $name: ${seconds}s (log: build-fuzz/logs/$name.log)"
  fi
  dict="$PWD/$(dirname "$source")/$name.dict"
  [ -f "$dict" ] && limits+=(-dict="$dict")
  mkdir -p "$found"
  target_tmp=$(mktemp -d -p "$tmp_root")
  if ! TMPDIR="$target_tmp" "build-fuzz/fuzz/${name}_fuzz" "$found" "$seeds" "${limits[@]}" -timeout=10 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/crashes/$name-" ${QM_FUZZ_FLAGS:-} \
      >"build-fuzz/logs/$name.log" 2>&1; then
    failed+=("$name")
    grep -E "^(==[0-9]+==ERROR|SUMMARY|fuzz check failed|ALARM|.*Test unit written)" "build-fuzz/logs/$name.log" | head -5 || true
  fi
  grep -E "^stat::number_of_executed_units" "build-fuzz/logs/$name.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]} (inputs in build-fuzz/crashes/)"
  exit 1
fi
echo "no failure found"
