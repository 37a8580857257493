#!/usr/bin/env bash
# The project's scripts, copied into folders of awkward names and run with stand-ins for
# the programs they start (cmake, ctest, the package tools), which only note their call:
# what each script does before anything is built.
#   folder_checks_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

stubs="$work/stubs"
mkdir -p "$stubs"
for program in cmake ctest dpkg-query apt-get sudo; do
  cat >"$stubs/$program" <<'STUB'
#!/bin/sh
echo "${0##*/} $*" >>"$QM_TEST_CALLS"
if [ "${0##*/}" = dpkg-query ]; then printf 'install ok installed'; fi
STUB
  chmod +x "$stubs/$program"
done
export PATH="$stubs:$PATH"
unset QM_REBUILD_NOTE_SAID

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# copy_scripts FOLDER: the scripts alone, as a clone holds them.
copy_scripts() {
  mkdir -p "$1/scripts"
  cp "$source_dir/test.sh" "$source_dir/demo.sh" "$source_dir/bench.sh" "$1/"
  cp "$source_dir"/scripts/*.sh "$1/scripts/"
}

# run_script FOLDER SCRIPT [ARG...]: runs it, keeping its status, output and calls.
run_script() {
  local folder="$1" script="$2"
  shift 2
  export QM_TEST_CALLS="$work/calls"
  : >"$QM_TEST_CALLS"
  status=0
  "$folder/$script" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  calls="$(cat "$QM_TEST_CALLS")"
}

scripts=(test.sh demo.sh bench.sh scripts/fuzz.sh scripts/unprivileged-runs.sh scripts/unprivileged-tests.sh)
building_scripts=(test.sh demo.sh bench.sh scripts/fuzz.sh)

# A folder whose path holds a '"' is refused at once, named, with the advice to clone
# elsewhere: nothing is installed, configured or built.
quoted="$work/the \"quoted\" folder/repo"
copy_scripts "$quoted"
for script in "${scripts[@]}"; do
  run_script "$quoted" "$script"
  [ "$status" = 2 ] || fail "$script in a '\"' folder: status $status, not 2"
  grep -qF "$quoted" "$work/err" || fail "$script in a '\"' folder does not name it: $(cat "$work/err")"
  grep -qF "Clone it into a folder whose path holds no '\"'" "$work/err" ||
    fail "$script in a '\"' folder does not say to clone elsewhere: $(cat "$work/err")"
  [ -z "$calls" ] || fail "$script in a '\"' folder went on: $calls"
done

# A "'" in the path: a building script says once that Ninja rebuilds everything there;
# blanks alone say nothing.
note="Ninja rebuilds everything on every run"
apostrophe="$work/the clone's folder/repo"
blanks="$work/a folder with blanks/repo"
copy_scripts "$apostrophe"
copy_scripts "$blanks"
for script in "${building_scripts[@]}"; do
  run_script "$apostrophe" "$script"
  [ "$(grep -cF "$note" "$work/out")" = 1 ] || fail "$script in a \"'\" folder does not say once: $(cat "$work/out")"
  run_script "$blanks" "$script"
  ! grep -qF "$note" "$work/out" "$work/err" || fail "$script in a folder with blanks speaks of rebuilds"
done

# demo.sh configures when the build folder holds no finished configure; a finished one
# (a build.ninja) it keeps as it is.
demo_build="$blanks/build"
for state in none cache-only finished; do
  rm -rf "$demo_build"
  case "$state" in
    cache-only) mkdir -p "$demo_build" && touch "$demo_build/CMakeCache.txt" ;;
    finished) mkdir -p "$demo_build" && touch "$demo_build/CMakeCache.txt" "$demo_build/build.ninja" ;;
  esac
  run_script "$blanks" demo.sh
  configured=no
  grep -q '^cmake -S \. -B build' <<<"$calls" && configured=yes
  expected=yes
  [ "$state" = finished ] && expected=no
  [ "$configured" = "$expected" ] || fail "demo.sh with build folder '$state': configured $configured; calls: $calls"
done

# demo.sh --help tells what it does and its one option, and runs nothing.
rm -rf "$demo_build"
run_script "$blanks" demo.sh --help
[ "$status" = 0 ] || fail "demo.sh --help: status $status"
grep -q -- "--gui" "$work/out" || fail "demo.sh --help names no --gui: $(cat "$work/out")"
[ -z "$calls" ] || fail "demo.sh --help ran: $calls"
[ ! -e "$demo_build" ] || fail "demo.sh --help made build/"

[ "$failures" = 0 ] || exit 1
echo "all folder checks passed"
