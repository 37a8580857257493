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

# Any other argument is refused with the help text and status 2, before anything runs.
for args in --bogus "--gui --bogus" "-x"; do
  read -ra words <<<"$args"
  run_script "$blanks" demo.sh "${words[@]}"
  [ "$status" = 2 ] || fail "demo.sh $args: status $status, not 2"
  grep -q -- "Usage: ./demo.sh" "$work/err" || fail "demo.sh $args gives no help: $(cat "$work/err")"
  [ -z "$calls" ] || fail "demo.sh $args ran: $calls"
  [ ! -e "$demo_build" ] || fail "demo.sh $args made build/"
done

# The demo shows each command as a shell takes it: pasted, the line gives the tool the
# arguments the demo gave it, whatever the folder's path holds. Stand-ins for the
# simulator and the tool let it run through; the tool's notes each call's arguments.
demo_bin="$apostrophe/build/bin"
mkdir -p "$demo_bin"
cat >"$demo_bin/modsim" <<'STUB'
#!/bin/sh
while [ $# -gt 0 ]; do
  if [ "$1" = --root ]; then echo "rebooting to version QM100_FW_V01.00.01" >"$2/modsim.log"; fi
  shift
done
echo "modsim ready"
STUB
cat >"$demo_bin/Quenmark" <<'STUB'
#!/bin/sh
printf '%s\n' "$@" "--" >>"$QM_TEST_TOOL_CALLS"
if [ "$1" = -s ]; then echo "USB AT Port [ttyUSB2] (COM3)"; fi
STUB
chmod +x "$demo_bin/modsim" "$demo_bin/Quenmark"
touch "$apostrophe/build/CMakeCache.txt" "$apostrophe/build/build.ninja"
export QM_TEST_TOOL_CALLS="$work/tool-calls"
: >"$QM_TEST_TOOL_CALLS"
run_script "$apostrophe" demo.sh
[ "$status" = 0 ] || fail "demo.sh with stand-ins: status $status: $(cat "$work/err")"
shown="$work/shown-calls"
: >"$shown"
while IFS= read -r line; do
  args=()
  eval "args=(${line#"$ build/bin/Quenmark"})" 2>/dev/null || fail "demo.sh shows a line no shell takes: $line"
  printf '%s\n' "${args[@]}" "--" >>"$shown"
done < <(grep '^\$ build/bin/Quenmark' "$work/out")
grep -qF -- "-f=$apostrophe/tests/fixtures/firmware/prog_firehose_nand.mbn" "$QM_TEST_TOOL_CALLS" ||
  fail "demo.sh ran no update with the firmware fixture: $(cat "$QM_TEST_TOOL_CALLS")"
cmp -s "$shown" "$QM_TEST_TOOL_CALLS" ||
  fail "demo.sh shows other arguments than it gives: $(grep '^\$' "$work/out"); given: $(cat "$QM_TEST_TOOL_CALLS")"

# A package missing, run by a user who is not root: with sudo it is installed through
# sudo; without sudo the script names it and the command to run as root, installs
# nothing and builds nothing. The PATH holds only what the scripts need before the build.
bare_path="$work/bare-path"
mkdir -p "$bare_path"
for program in bash dirname grep; do ln -s "$(command -v "$program")" "$bare_path/$program"; done
cat >"$bare_path/dpkg-query" <<'STUB'
#!/bin/sh
case "$*" in *" xvfb") printf 'unknown ok not-installed' ;; *) printf 'install ok installed' ;; esac
STUB
cat >"$bare_path/id" <<'STUB'
#!/bin/sh
echo 1000
STUB
cp "$stubs/apt-get" "$stubs/cmake" "$stubs/ctest" "$bare_path/"
chmod +x "$bare_path/dpkg-query" "$bare_path/id"
with_sudo="$work/with-sudo"
mkdir -p "$with_sudo"
cp "$stubs/sudo" "$with_sudo/"
for script in "${building_scripts[@]}"; do
  : >"$QM_TEST_CALLS"
  status=0
  PATH="$bare_path" "$blanks/$script" >"$work/out" 2>"$work/err" </dev/null || status=$?
  calls="$(cat "$QM_TEST_CALLS")"
  [ "$status" = 2 ] || fail "$script without sudo: status $status, not 2: $(cat "$work/err")"
  grep -qF "These Debian packages are missing: xvfb" "$work/err" ||
    fail "$script without sudo does not name the missing package: $(cat "$work/err")"
  grep -qF "Installing them needs root, and there is no sudo here. As root, run:" "$work/err" &&
    grep -qxF "  apt-get update && apt-get install -y xvfb" "$work/err" ||
    fail "$script without sudo does not give the command to run as root: $(cat "$work/err")"
  [ -z "$calls" ] || fail "$script without sudo went on: $calls"
  : >"$QM_TEST_CALLS"
  PATH="$with_sudo:$bare_path" "$blanks/$script" >"$work/out" 2>"$work/err" </dev/null || true
  grep -qxF "sudo apt-get install -y -qq xvfb" "$QM_TEST_CALLS" ||
    fail "$script with sudo does not install through it: $(cat "$QM_TEST_CALLS")"
done

[ "$failures" = 0 ] || exit 1
echo "all folder checks passed"
