# Waits with a deadline, for the helpers beside this file. Source this file from bash.
# Every poll is a tenth of a second apart, and the condition is tried once more at the
# deadline, so that a wait of 0 seconds still looks once.
#
#   deadline_wait SECONDS COMMAND...
#                        runs COMMAND until it succeeds (0), or 1 once SECONDS have passed
#   deadline_wait_alive PID SECONDS COMMAND...
#                        the same while process PID runs: 2 as soon as it has exited
#   deadline_stop PID    ends a process this shell started: asks it to (TERM), gives it
#                        ten seconds, then kills it, and reaps it

deadline_wait() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

deadline_wait_alive() {
  local pid=$1 seconds=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || return 2
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

deadline_gone() {
  ! kill -0 "$1" 2>/dev/null
}

deadline_stop() {
  local pid=$1
  kill "$pid" 2>/dev/null || true
  deadline_wait 10 deadline_gone "$pid" || true
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
