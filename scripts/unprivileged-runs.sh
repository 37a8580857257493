#!/usr/bin/env bash
# Runs the demo's roads (port scan, whole-package update -m=1, FOTA update), erase-all
# updates (-m=2, through the AT and the Diagnostics port) and -m=1 in a working folder it
# cannot write against the module simulator as a user who is not root, the way a
# technician runs the tool. Run as root, it copies the
# programs and fixtures into a folder owned by "nobody" and runs everything (the
# simulator too, so its ports are that user's) as nobody; run as any other user, it runs
# as that user.
#
#   scripts/unprivileged-runs.sh BIN_DIR    (BIN_DIR: a build's bin folder, e.g. build-asan/bin)
set -euo pipefail

RUN_LIMIT_S=300   # real seconds for one run of the tool; the runs take a few seconds each

if [ "${1:-}" = "--inside" ]; then
  inside=1
  base="$2"
else
  inside=0
  repo="$(cd "$(dirname "$0")/.." && pwd)"
  source "$repo/scripts/clone-folder.sh"
  qm_check_clone_folder "$repo"
  if [ $# -ne 1 ] || [ ! -x "$1/Quenmark" ]; then
    echo "usage: $0 BIN_DIR (the folder holding Quenmark, modsim and the stand-in loaders)" >&2
    exit 2
  fi
  bin_src="$(cd "$1" && pwd)"
fi

if [ "$inside" = 0 ]; then
  base="$(mktemp -d -t quenmark-unprivileged.XXXXXX)"
  trap 'rm -rf "$base"' EXIT
  # A copy the user can read and run whatever the permissions of the build folder.
  cp -a "$bin_src" "$base/bin"
  mkdir -p "$base/fixtures"
  cp -a "$repo/tests/fixtures/firmware" "$repo/tests/fixtures/fota" "$base/fixtures/"
  cp "$0" "$base/runs.sh"
  cp "$repo/scripts/modsim.sh" "$base/modsim.sh"
  if [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$base"
    echo "Runs as nobody (not root), in $base"
    setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
      env ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" HOME="$base" \
      bash "$base/runs.sh" --inside "$base"
  else
    echo "Runs as $(id -un), in $base"
    bash "$base/runs.sh" --inside "$base"
  fi
  exit 0
fi

# As the user who is not root, in $base.
bin="$base/bin"
firmware="$base/fixtures/firmware/prog_firehose_nand.mbn"
diff_package="$base/fixtures/fota/update_diff.zip"
device_root="$base/devices"
work_dir="$base/work"
mkdir -p "$device_root" "$work_dir"
export QUENMARK_DEVICE_ROOT="$device_root"
export QUENMARK_CLOCK_SPEED=20
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export XDG_RUNTIME_DIR="$base"

modsim_out="$base/modsim.out"
source "$base/modsim.sh"
trap stop_modsim EXIT

# Runs the tool in folder $1 and expects exit status $2; any other status shows the
# output and the module's journal.
run_tool_in() {
  local dir="$1" expected="$2"
  shift 2
  echo "\$ Quenmark $* (in $dir)"
  local status=0
  (cd "$dir" && timeout --kill-after=10 "$RUN_LIMIT_S" "$bin/Quenmark" "$@") >"$base/run.out" 2>&1 || status=$?
  if [ "$status" != "$expected" ]; then
    cat "$base/run.out" >&2
    echo "Quenmark $* ended with exit status $status, not $expected, as $(id -un); the module's journal:" >&2
    tail -n 40 "$device_root/modsim.log" >&2 || true
    exit 1
  fi
}
# Runs the tool in the working folder; it must succeed.
run_tool() { run_tool_in "$work_dir" 0 "$@"; }

# The COM number of the port of this kind, as the scan shows it.
port_of() {
  sed -n "s/.*$1.*(COM\([0-9]*\)).*/\1/p" "$base/run.out" | head -n 1
}

start_modsim
run_tool -s
at_port="$(port_of "USB AT Port")"
diag_port="$(port_of "USB Diagnostics Port")"
if [ -z "$at_port" ] || [ -z "$diag_port" ]; then
  cat "$base/run.out" >&2
  echo "The scan shows no AT or no Diagnostics port." >&2
  exit 1
fi
run_tool "-p=$at_port" -m=1 "-f=$firmware"
run_tool "-p=$at_port" -m=2 "-f=$firmware"
run_tool "-p=$diag_port" -m=2 "-f=$firmware"
run_tool "-p=$at_port" -m=3 "-f=$diff_package"
# A working folder that cannot be written refuses only a run that writes there: with
# every NVRESERVE empty, -m=1 through the AT port loses only its log.
readonly_dir="$base/readonly-work"
mkdir -p "$readonly_dir"
chmod a-w "$readonly_dir"
run_tool_in "$readonly_dir" 2 "-p=$at_port" -m=1 "-f=$firmware"
cp "$bin/ATSettings.ini" "$base/ATSettings.ini.set"
sed -i -E 's/^(NVRESERVE[0-9]+)=.*/\1=/' "$bin/ATSettings.ini"
run_tool_in "$readonly_dir" 0 "-p=$at_port" -m=1 "-f=$firmware"
cp "$base/ATSettings.ini.set" "$bin/ATSettings.ini"
stop_modsim
echo "Scan, -m=1, -m=2 (AT and Diagnostics port), FOTA and -m=1 in a read-only folder passed as $(id -un)."
