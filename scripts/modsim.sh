# Starting and stopping the module simulator for the scripts that run the tool against it
# (sourced). They set `bin` (the programs' folder), `device_root` and `modsim_out` (the
# simulator's output file) first.

modsim_pid=""
stop_modsim() {
  if [ -n "$modsim_pid" ]; then
    kill "$modsim_pid" 2>/dev/null || true
    wait "$modsim_pid" 2>/dev/null || true
    modsim_pid=""
  fi
}

# Starts the simulated module and waits until its ports are there. The module takes
# 15 seconds (of the sped-up clock) to restart, as a real one does.
start_modsim() {
  "$bin/modsim" --root "$device_root" --settings "$bin/ATSettings.ini" \
    --version QM100_FW_V01.00.00 --new-version QM100_FW_V01.00.01 --reboot-ms 15000 \
    >"$modsim_out" 2>&1 &
  modsim_pid=$!
  for _ in $(seq 1 200); do
    if grep -q "modsim ready" "$modsim_out"; then return 0; fi
    if ! kill -0 "$modsim_pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  echo "modsim did not start:" >&2
  cat "$modsim_out" >&2
  exit 1
}
