#!/usr/bin/env bash
# Builds the tool and shows it at work against the module simulator: a port scan, a
# whole-package update and a FOTA update of a simulated Qualcomm module, each run as a
# technician would run it at the console.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: ./demo.sh [--gui | --help]

Installs what the build needs (only what is missing), builds the tool into build/,
starts the module simulator (a simulated Qualcomm module, its clock sped up 20 times)
in a temporary folder and runs the tool against it at the console as a technician
would: a port scan, a whole-package update and a FOTA update. The temporary folder,
with the runs' log and NV backups, goes when the demo ends.

  --gui   open the tool's window against the simulated module instead, on your
          display, working in the temporary folder; the demo ends, and the folder
          goes, when the window closes.
EOF
}

gui=0
case "$#:${1:-}" in
  0:) ;;
  1:--gui) gui=1 ;;
  1:--help | 1:-h)
    usage
    exit 0
    ;;
  *)
    echo "./demo.sh takes one option, --gui (or --help), not: $*" >&2
    usage >&2
    exit 2
    ;;
esac

cd "$(dirname "$0")"
repo="$(pwd)"
source scripts/clone-folder.sh
qm_check_clone_folder "$repo" builds
source scripts/install-deps.sh

# Keep whatever options an existing build folder was configured with; configure again
# when the last configure did not finish (it leaves a cache but no build.ninja).
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja
elif [ ! -f build/build.ninja ]; then
  cmake -S . -B build
fi
# The tool, the simulator and the stand-in loaders (./test.sh builds the rest).
cmake --build build -j "$(nproc)" --target Quenmark qm_skin modsim ProtocolServer BinLoader ThinModemFlashTool

bin="$repo/build/bin"
firmware="$repo/tests/fixtures/firmware/prog_firehose_nand.mbn"
diff_package="$repo/tests/fixtures/fota/update_diff.zip"

demo_dir="$(mktemp -d -t quenmark-demo.XXXXXX)"
device_root="$demo_dir/devices"
work_dir="$demo_dir/work"       # the tool writes its log and the NV backups here
mkdir -p "$device_root" "$work_dir"

export QUENMARK_DEVICE_ROOT="$device_root"
export QUENMARK_CLOCK_SPEED=20   # every wait of the tool and the simulator runs 20 times faster
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export XDG_RUNTIME_DIR="$demo_dir"  # the single-instance lock of this demo

modsim_out="$demo_dir/modsim.out"
source scripts/modsim.sh
cleanup() {
  stop_modsim
  rm -rf "$demo_dir"
}
trap cleanup EXIT

bold="" plain=""
if [ -t 1 ]; then bold=$'\033[1m' plain=$'\033[0m'; fi
step() {
  printf '\n%s==> %s%s\n\n' "$bold" "$*" "$plain"
}

# Runs the tool in the working folder, showing the command as a shell takes it (each
# argument quoted where it needs to be) and its exit status.
run_tool() {
  local shown
  printf -v shown ' %q' "$@"
  printf '%s$ build/bin/Quenmark%s%s\n' "$bold" "$shown" "$plain"
  local status=0
  (cd "$work_dir" && "$bin/Quenmark" "$@") || status=$?
  printf '%s(exit status %d)%s\n' "$bold" "$status" "$plain"
  return "$status"
}

step "Starting the simulated Qualcomm module (firmware QM100_FW_V01.00.00)"
start_modsim

# ./demo.sh --gui: the window instead of the console runs, on the user's display.
if [ "$gui" = 1 ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "--gui needs a display (DISPLAY or WAYLAND_DISPLAY)." >&2
    exit 1
  fi
  step "Starting the window against the simulated module"
  echo "The window works in the temporary folder $work_dir:"
  echo "what it writes there (WholePKUpdate.log, the NV dumps) goes with it when the window closes."
  echo "Choose the AT port with Select..., pick $firmware"
  echo "with Browse... and press Start Update. Close the window to end the demo."
  export QT_ACCESSIBILITY=0  # no session bus in containers: do not wait for one
  (cd "$work_dir" && "$bin/Quenmark") || true
  exit 0
fi

step "Scanning for module ports"
run_tool -s | tee "$demo_dir/scan.out"
# The AT port's COM number, as the scan shows it: "USB AT Port [ttyUSB2] (COM3)".
port="$(sed -n 's/.*USB AT Port.*(COM\([0-9]*\)).*/\1/p' "$demo_dir/scan.out" | head -n 1)"
if [ -z "$port" ]; then
  echo "The simulated module shows no AT port." >&2
  exit 1
fi

step "Whole-package update through the AT port (COM$port), NV partitions backed up first (they are written back only after an erase-all, -m=2)"
run_tool "-p=$port" -m=1 "-f=$firmware"

step "FOTA update to QM100_FW_V01.00.01 through the AT port (COM$port)"
run_tool "-p=$port" -m=3 "-f=$diff_package"

new_version="$(sed -n 's/.*rebooting to version //p' "$device_root/modsim.log" | tail -n 1)"
echo "The simulated module now runs firmware ${new_version:-(unknown)}."

step "Files the runs left in their working folder"
(cd "$work_dir" && find . -type f | sort)

step "Done: the scan and both updates succeeded"
