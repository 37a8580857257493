#!/usr/bin/env bash
# Installs what the build needs (only what is missing), builds the release build in
# build-release/ and runs the benchmarks, one program per goal, each figure beside its
# limit measured in the same run. The goal lines come last. Arguments are handed to
# every benchmark program (for example --benchmark_filter=default).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/clone-folder.sh
qm_check_clone_folder "$PWD" builds
source scripts/install-deps.sh

# The programs in the order they run; a new one is added here and in bench/CMakeLists.txt.
benchmarks=(
  bench_fota_transfer        # goal 1: the FOTA transfer beside a minimal host
  bench_modsim               # goal 2: modsim beside a minimal responder
  bench_console_start        # goal 3: Quenmark -s beside spawning /bin/true
  bench_console_silent_wait  # goal 4: the CPU of a console run's silent wait
  bench_fota_facts           # goal 5: the file facts computed once
)

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release -j "$(nproc)" --target benchmarks

logs="$(mktemp -d -t quenmark-bench.XXXXXX)"
trap 'rm -rf "$logs"' EXIT
echo "Load before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
for program in "${benchmarks[@]}"; do
  echo
  echo "== $program"
  "build-release/bin/$program" "$@" 2>&1 | tee "$logs/$program.log"
done
echo
echo "Load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
grep -h '^goal [0-9]*:' "$logs"/*.log | sort -s -n -k2,2
