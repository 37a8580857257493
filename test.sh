#!/usr/bin/env bash
# Installs what the build needs (only what is missing), builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/install-deps.sh

cmake -S . -B build -G Ninja -DQM_SANITIZE=ON
cmake --build build -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=0
ctest --test-dir build --output-on-failure -j "$(nproc)"
