#!/usr/bin/env bash
# Installs what the build needs (only what is missing), then:
#  - builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
#    build-asan/ and runs every test there, leaks checked;
#  - run as root, runs the tests that open terminals or judge permissions of that build
#    again as nobody (scripts/unprivileged-tests.sh): root passes over a terminal's
#    exclusive mode and over file modes, a technician does not;
#  - runs the demo's roads and erase-all updates with that build as a user who is not
#    root (scripts/unprivileged-runs.sh: as nobody when this script runs as root);
#  - builds the tests that start threads (with the programs they start) with
#    ThreadSanitizer into build-tsan/ and runs them there;
#  - builds the fuzz targets (and only what they link) with clang's libFuzzer into
#    build-fuzz/ and runs each over its corpus and a fixed number of runs from seed 1.
# Each build keeps its own folder, so neither this script nor ./demo.sh (build/)
# rebuilds the other's.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/clone-folder.sh
qm_check_clone_folder "$PWD" builds
source scripts/install-deps.sh
jobs="$(nproc)"

cmake -S . -B build-asan -G Ninja -DQM_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"
if [ "$(id -u)" = 0 ]; then
  scripts/unprivileged-tests.sh build-asan "$jobs"
fi
scripts/unprivileged-runs.sh build-asan/bin

cmake -S . -B build-tsan -G Ninja -DQM_TSAN=ON -DQM_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target qm_thread_tests
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threads

scripts/fuzz.sh --check
