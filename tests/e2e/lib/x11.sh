# Shell helpers for end-to-end runs of a real program on a private X server.
# Source this file from bash. Every wait has a deadline; a helper that gives up prints why
# on stderr and returns non-zero. Input goes through XTEST, as a person's would: focus a
# window first, then press keys or click.
#
#   x11_start_xvfb [SCREEN]          starts Xvfb on a free display (default 1024x768x24),
#                                    exports DISPLAY; x11_stop_xvfb stops it
#   x11_start_window_manager NAME DIR
#                                    starts a window manager (fluxbox or openbox) on it,
#                                    with its settings and log in DIR, and waits until it
#                                    manages the screen; x11_stop_window_manager stops it
#   x11_client_origin ID             prints "X Y", where the window's client area is on the
#                                    screen (the server's own idea, frames included)
#   x11_wait_window TITLE [SECONDS]  prints the id of the visible window with that exact title
#   x11_wait_window_gone ID [SECONDS]
#   x11_visible_windows CLASS        ids of the visible windows whose class is CLASS
#   x11_wait_new_window CLASS "IDS" [SECONDS]
#                                    prints a visible window of CLASS that is not in IDS
#   x11_window_size ID               prints "WIDTH HEIGHT"
#   x11_focus ID                     gives ID the keyboard focus (asks the window manager
#                                    to activate it, where one runs)
#   x11_click ID X Y                 left click at window coordinates (X, Y)
#   x11_keys ID KEY...               focuses ID and types the keys (xdotool key names)
#   x11_capture ID FILE              saves the window's contents (PNG by the file's name);
#                                    with x11_capture_as_shown=1, the screen where the window
#                                    is, so that pop-ups of the program over it show too
#   x11_capture_screen FILE          saves the whole screen, for failure reports

# shellcheck source=tests/e2e/lib/deadline.sh
source "$(dirname "${BASH_SOURCE[0]}")/deadline.sh"

x11_default_deadline=20

x11_fail() {
  echo "x11: $*" >&2
  return 1
}

x11_start_xvfb() {
  local screen=${1:-1024x768x24}
  local display_file
  display_file=$(mktemp)
  # -displayfd makes the server pick a free display itself and write its number once it
  # listens, so parallel runs never race for the same number.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$display_file" \
    >/dev/null 2>&1 </dev/null &
  x11_xvfb_pid=$!
  local waited=0
  deadline_wait_alive "$x11_xvfb_pid" "$x11_default_deadline" x11_display_written "$display_file" || waited=$?
  if [ "$waited" != 0 ]; then
    rm -f "$display_file"
    if [ "$waited" = 2 ]; then
      x11_fail "Xvfb exited before it opened a display"
    else
      x11_stop_xvfb
      x11_fail "Xvfb opened no display within ${x11_default_deadline}s"
    fi
    return 1
  fi
  DISPLAY=:$(head -n 1 "$display_file")
  export DISPLAY
  rm -f "$display_file"
}

# The number the server writes once it listens.
x11_display_written() {
  [ -s "$1" ] && grep -q '^[0-9][0-9]*$' "$1"
}

x11_stop_xvfb() {
  [ -n "${x11_xvfb_pid:-}" ] || return 0
  deadline_stop "$x11_xvfb_pid"
  x11_xvfb_pid=
}

x11_start_window_manager() {
  local name=$1 dir=$2
  mkdir -p "$dir"
  # A home of its own: the manager writes its settings there, never into the user's.
  case "$name" in
    fluxbox) HOME=$dir fluxbox -log "$dir/fluxbox.log" >"$dir/output" 2>&1 </dev/null & ;;
    openbox) HOME=$dir openbox --sm-disable >"$dir/output" 2>&1 </dev/null & ;;
    *) x11_fail "unknown window manager '$name'"; return 1 ;;
  esac
  x11_wm_pid=$!
  local waited=0
  deadline_wait_alive "$x11_wm_pid" "$x11_default_deadline" x11_screen_managed || waited=$?
  if [ "$waited" = 2 ]; then
    x11_wm_pid=
    x11_fail "$name exited before it managed the screen (its output is in $dir)"
    return 1
  elif [ "$waited" != 0 ]; then
    x11_fail "$name did not manage the screen within ${x11_default_deadline}s"
    return 1
  fi
}

# A window manager that follows the desktop conventions names itself on the root window
# once it has taken the screen.
x11_screen_managed() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

x11_stop_window_manager() {
  [ -n "${x11_wm_pid:-}" ] || return 0
  deadline_stop "$x11_wm_pid"
  x11_wm_pid=
}

x11_client_origin() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || { x11_fail "no window $1"; return 1; }
  printf '%s %s\n' "$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")" \
                   "$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
}

x11_wait_window() {
  local title=$1 seconds=${2:-$x11_default_deadline}
  # xdotool matches a regular expression; the title is meant literally.
  local pattern
  pattern="^$(printf '%s' "$title" | sed 's/[][\.*^$+?(){}|/]/\\&/g')\$"
  deadline_wait "$seconds" x11_first_window "$pattern" ||
    { x11_fail "no window titled '$title' within ${seconds}s"; return 1; }
}

# Prints the first visible window whose title matches the pattern; fails if there is none.
x11_first_window() {
  local ids
  ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)
  [ -n "$ids" ] || return 1
  printf '%s\n' "$ids" | head -n 1
}

x11_window_exists() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

x11_window_gone() {
  ! x11_window_exists "$1"
}

x11_wait_window_gone() {
  local id=$1 seconds=${2:-$x11_default_deadline}
  deadline_wait "$seconds" x11_window_gone "$id" ||
    { x11_fail "window $id still shown after ${seconds}s"; return 1; }
}

x11_visible_windows() {
  xdotool search --onlyvisible --class "^$1\$" 2>/dev/null | sort || true
}

x11_wait_new_window() {
  local class=$1 known=$2 seconds=${3:-$x11_default_deadline}
  deadline_wait "$seconds" x11_new_window "$class" "$known" ||
    { x11_fail "no new window of class '$class' within ${seconds}s"; return 1; }
}

# Prints the first visible window of the class that is not one of the ids; fails if there
# is none.
x11_new_window() {
  local class=$1 known=$2 id
  for id in $(x11_visible_windows "$class"); do
    case " $(echo $known) " in
      *" $id "*) ;;
      *) echo "$id"; return 0 ;;
    esac
  done
  return 1
}

x11_window_size() {
  local geometry
  geometry=$(xwininfo -id "$1") || { x11_fail "no window $1"; return 1; }
  printf '%s %s\n' "$(sed -n 's/^ *Width: *//p' <<<"$geometry")" \
                   "$(sed -n 's/^ *Height: *//p' <<<"$geometry")"
}

x11_focus() {
  # A window manager decides the focus itself, and would take it back from a window that
  # was only given it.
  local how=windowfocus
  [ -n "${x11_wm_pid:-}" ] && how=windowactivate
  timeout "$x11_default_deadline" xdotool "$how" --sync "$1" ||
    x11_fail "could not focus window $1"
}

x11_click() {
  local id=$1 x=$2 y=$3
  timeout "$x11_default_deadline" xdotool mousemove --window "$id" --sync "$x" "$y" ||
    { x11_fail "could not move the pointer into window $id"; return 1; }
  xdotool click 1
}

x11_keys() {
  local id=$1
  shift
  x11_focus "$id" || return 1
  # A pause between keys so that each one arrives as its own press and release.
  xdotool key --delay 100 "$@"
}

# Wine paints its windows in ways that a capture of the screen there does not see (it comes
# out black), so the Wine tests keep the window's own contents; the desktop tests, whose
# drop-down lists are windows of their own over the settings window, want the screen.
x11_capture_as_shown=${x11_capture_as_shown:-0}

x11_capture() {
  local from_screen=()
  [ "$x11_capture_as_shown" = 1 ] && from_screen=(-screen)
  timeout "$x11_default_deadline" import "${from_screen[@]}" -window "$1" "$2" ||
    x11_fail "could not capture window $1"
}

x11_capture_screen() {
  timeout "$x11_default_deadline" import -window root "$1" 2>/dev/null || true
}
