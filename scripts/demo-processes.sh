# The background processes scripts/run starts beside quarn3 (sourced, not run). demo_start starts one and
# keeps its id; demo_stop_all, the script's EXIT trap, ends every one still running and waits for it. A
# process that has ended by itself (the demonstration player at the end of its file, a stand-in that could
# not open its port) is no failure: the others are still ended and the script keeps quarn3's exit status.
DEMO_PIDS=()

demo_start() {
  "$@" &
  DEMO_PIDS+=("$!")
}

demo_stop_all() {
  local pid
  for pid in "${DEMO_PIDS[@]+"${DEMO_PIDS[@]}"}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${DEMO_PIDS[@]+"${DEMO_PIDS[@]}"}"; do
    wait "$pid" 2>/dev/null || true
  done
  DEMO_PIDS=()
}
