#!/usr/bin/env bash
# Runs the tests that open terminals or judge permissions (CTest label "unprivileged")
# of a build as "nobody", the way a technician who is not root meets ports and files:
# root passes over a terminal's exclusive mode and over every file's mode, so those
# tests can pass as root over a fault that stops everyone else. Run by ./test.sh when it
# runs as root; run as any other user, ./test.sh's own test run already is this one.
#
#   scripts/unprivileged-tests.sh BUILD_DIR [JOBS]
#
# The build stays root's: nobody reads and runs it there. CTest runs from a folder
# nobody owns, which holds a copy of the build's CTestTestfile.cmake files only, so its
# logs and the tests that work in their current folder write there; the window tests
# keep their screenshots there too (QM_ARTIFACTS_DIR).
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/scripts/clone-folder.sh"
qm_check_clone_folder "$repo"
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -f "$1/CTestTestfile.cmake" ]; then
  echo "usage: $0 BUILD_DIR [JOBS] (a build folder whose tests are built)" >&2
  exit 2
fi
if [ "$(id -u)" != 0 ]; then
  echo "$0 runs tests as nobody and needs root: run as $(id -un), ctest already runs them as a user who is not root." >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
jobs="${2:-$(nproc)}"
ctest_program="$(command -v ctest)"

as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env "$@"; }

# The tests read the build, the sources' fixtures and the sanitizers' suppressions
# where they lie.
for needed in "$build/bin/Quenmark" "$build/tests" "$repo/tests/fixtures" "$repo/platform/dui/tests/lsan.supp" "$ctest_program"; do
  if ! as_nobody test -r "$needed"; then
    echo "nobody cannot read $needed: the tests that run as a user who is not root read the build and" >&2
    echo "the sources where they lie. Clone the repository into a folder every user may read" >&2
    echo "(e.g. under /srv or /opt, not under /root) and run ./test.sh there." >&2
    # CI clones where nobody can read, so there the stage is never left out.
    if [ -n "${CI:-}" ]; then exit 1; fi
    echo "These tests were NOT run as nobody." >&2
    exit 0
  fi
done

base="$(mktemp -d -t quenmark-unprivileged-tests.XXXXXX)"
trap 'rm -rf "$base"' EXIT
(cd "$build" && find . -name CTestTestfile.cmake -print0) |
  while IFS= read -r -d '' testfile; do
    mkdir -p "$base/ctest/$(dirname "$testfile")"
    cp "$build/$testfile" "$base/ctest/$testfile"
  done
mkdir -p "$base/home" "$base/artifacts"
chmod 700 "$base/home"
chown -R nobody:nogroup "$base"

echo "The tests that open terminals or judge permissions run as nobody (not root), in $base"
as_nobody env HOME="$base/home" XDG_RUNTIME_DIR="$base/home" QM_ARTIFACTS_DIR="$base/artifacts" \
  "$ctest_program" --test-dir "$base/ctest" --output-on-failure -j "$jobs" -L unprivileged
