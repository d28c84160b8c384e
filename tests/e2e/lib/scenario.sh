# What the scripts that play one desktop scenario share (desktop-run beside this folder and
# tests/wayland/weston-run): the work folder, the programs ctest names, the program under
# test and its output, and the report of a failure. Source this file from bash after
# x11.sh, then call scenario_begin.
#
#   scenario_begin LABEL WORK-DIR VARIABLE...
#                        names the run in its messages (LABEL, as "e2e.cancel"), goes into
#                        WORK-DIR emptied, and stops at once unless every VARIABLE is set
#   scenario_require_tools TOOL...
#                        ends the run as skipped (status 77) when a tool is not installed
#   fail MESSAGE         reports the failure with a capture of the screen, when there is
#                        one, and the program's output, and ends the run; a function
#                        scenario_keep_logs, where the script has one, keeps more
#   start_program COMMAND...
#                        runs it in the background, its output in program.out and program.err
#   program_running
#   stop_program         asks it to end (TERM), gives it 5 seconds, then kills it
#   wait_program_exit SECONDS [FORBIDDEN]
#                        waits for it to end, its status in program_status; a visible window
#                        titled FORBIDDEN meanwhile fails the run
#   fail_ended WHEN      fails for a program that ended when it should not have, with how
#   expect_exit_status STATUS
#   expect_refused EXPECTED WHAT ENV-ARGUMENT...
#                        runs the demo under env ENV-ARGUMENT... and expects it to end at once
#                        with an error status and the one line EXPECTED on stderr
#   differs A B          succeeds when the two images differ
#   settings_point NAME  prints where the settings window's control NAME is

scenario_begin() {
  scenario_label=$1
  scenario_work=$2
  shift 2
  rm -rf "$scenario_work"
  mkdir -p "$scenario_work"
  cd "$scenario_work" || exit 1
  local variable
  for variable in "$@"; do
    if [ -z "${!variable:-}" ]; then
      echo "$(basename "$0"): $variable is not set (run the tests through ctest)" >&2
      exit 1
    fi
  done
  program_pid=
  program_status=
  trap 'echo "$scenario_label: interrupted" >&2; exit 1' INT TERM HUP
}

scenario_require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$scenario_label: '$tool' is not installed (scripts/install-deps test installs it)" >&2
      exit 77
    fi
  done
}

fail() {
  echo "$scenario_label: $*" >&2
  if [ -n "${DISPLAY:-}" ] && [ -n "${x11_xvfb_pid:-}" ]; then
    x11_capture_screen "$scenario_work/screen-at-failure.png"
  fi
  local file
  for file in program.out program.err; do
    if [ -s "$file" ]; then
      echo "--- $file" >&2
      tail -n 40 "$file" >&2
    fi
  done
  if declare -F scenario_keep_logs >/dev/null; then
    scenario_keep_logs
  fi
  echo "(captures and output are in $scenario_work)" >&2
  exit 1
}

start_program() {
  "$@" >program.out 2>program.err </dev/null &
  program_pid=$!
}

program_running() {
  # A child that has exited stays as a zombie until it is waited for.
  [ -r "/proc/$program_pid/stat" ] && [ "$(sed 's/.*) //' "/proc/$program_pid/stat" | cut -d' ' -f1)" != Z ]
}

program_ended() {
  ! program_running
}

stop_program() {
  [ -n "$program_pid" ] || return 0
  if program_running; then
    kill -TERM "$program_pid" 2>/dev/null
    deadline_wait 5 program_ended
    kill -KILL "$program_pid" 2>/dev/null
  fi
  wait "$program_pid" 2>/dev/null
  program_pid=
}

# Ended, or fails the run when a window titled FORBIDDEN (if given) is shown while it runs.
program_ended_without() {
  program_running || return 0
  if [ -n "$1" ] && x11_first_window "^$1\$" >/dev/null; then
    fail "a window '$1' appeared"
  fi
  return 1
}

wait_program_exit() {
  local seconds=$1 forbidden=${2:-}
  deadline_wait "$seconds" program_ended_without "$forbidden" || fail "the program still runs ${seconds}s later"
  wait "$program_pid"
  program_status=$?
  program_pid=
}

fail_ended() {
  wait "$program_pid"
  local status=$?
  program_pid=
  if [ "$status" -gt 128 ]; then
    fail "the program was killed by signal $((status - 128)) $1"
  fi
  fail "the program ended with status $status $1"
}

expect_exit_status() {
  [ "$program_status" = "$1" ] || fail "the program ended with status $program_status, not $1"
}

expect_refused() {
  local expected=$1 what=$2 status
  shift 2
  env "$@" timeout 20 "$RAYCAST_PROGRAM" >program.out 2>program.err </dev/null
  status=$?
  [ "$status" != 124 ] || fail "with $what: the demo still ran 20s later"
  [ "$status" -lt 128 ] || fail "with $what: the demo was killed by signal $((status - 128))"
  [ "$status" != 0 ] || fail "with $what: the demo ended with status 0"
  [ ! -s program.out ] || fail "with $what: the demo wrote to stdout"
  [ "$(cat program.err)" = "$expected" ] ||
    fail "with $what: stderr is not the one line '$expected' but: $(cat program.err)"
  echo "with $what: status $status, '$expected'"
}

differs() {
  if "$E2E_IMAGE_CHECK" equal "$1" "$2" >/dev/null; then
    echo "no change since $1"
    return 1
  fi
}

settings_point() {
  "$E2E_SETTINGS_LAYOUT" point "$1" || fail "no point $1"
}
