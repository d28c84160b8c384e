# Shell helpers for end-to-end runs under weston, the Wayland reference compositor. Source
# this file from bash after x11.sh. Every wait has a deadline; a helper that gives up
# prints why on stderr and returns non-zero.
#
# weston runs on its x11 backend, as a window of a private Xvfb (x11_start_xvfb first;
# DISPLAY names it). That Xvfb is where a person's input comes from: xdotool's XTEST
# events reach weston there, and weston passes them to its clients, native Wayland ones
# and XWayland ones alike. The screen larger than weston's output leaves room for the
# pointer outside it: weston takes the pointer's position from the X server only when it
# enters its window and follows the motions after that, so every move re-enters it.
# Whatever weston shows is read back from that Xvfb too.
#
#   weston_start_x11 [--xwayland]   starts weston (1024x768, desktop shell) and exports
#                                   WAYLAND_DISPLAY and XDG_RUNTIME_DIR; with --xwayland
#                                   sets weston_xwayland_display to its X server's display
#   weston_start_headless           the same on the headless backend: no input, no seat
#   weston_stop
#   weston_wait_window TITLE [SECONDS]
#                                   prints "X Y WIDTH HEIGHT" of the shown top-level
#                                   window with that title, in the output's coordinates
#                                   (for an XWayland window, with weston's frame)
#   weston_wait_window_gone TITLE [SECONDS]
#   weston_click X Y                left click at output coordinates
#   weston_keys KEY...              types the keys (xdotool key names) into the focused
#                                   window
#   weston_capture X Y WIDTH HEIGHT FILE
#                                   saves that part of the output as shown

weston_default_deadline=20
weston_output_width=1024
weston_output_height=768

weston_fail() {
  echo "weston: $*" >&2
  return 1
}

# Where weston's output window is on the Xvfb: 0,0 without a window manager there, but
# asked rather than assumed.
weston_output_origin() {
  local id info
  id=$(xdotool search --class '^Weston Compositor$' 2>/dev/null | head -n 1)
  [ -n "$id" ] || { weston_fail "no weston output window on $DISPLAY"; return 1; }
  info=$(xwininfo -id "$id") || return 1
  printf '%s %s\n' "$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")" \
                   "$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
}

weston_start_common() {
  local backend=$1
  shift
  weston_runtime_dir=$(mktemp -d)
  chmod 700 "$weston_runtime_dir"
  export XDG_RUNTIME_DIR=$weston_runtime_dir
  weston_socket=raycast-test-$$
  weston_log=$weston_runtime_dir/weston.log
  # --debug offers the protocol weston-debug reads the scene graph with; --idle-time=0
  # keeps the screen from blanking in a long run.
  weston --backend="$backend" --socket="$weston_socket" --no-config --idle-time=0 --debug \
    --width="$weston_output_width" --height="$weston_output_height" "$@" \
    >"$weston_log" 2>&1 </dev/null &
  weston_pid=$!
  export WAYLAND_DISPLAY=$weston_socket
  local waited=0
  deadline_wait_alive "$weston_pid" "$weston_default_deadline" weston_shell_ready || waited=$?
  if [ "$waited" = 2 ]; then
    weston_fail "weston exited at start: $(tail -n 5 "$weston_log")"
    return 1
  elif [ "$waited" != 0 ]; then
    weston_fail "weston's desktop shell not ready within ${weston_default_deadline}s"
    return 1
  fi
}

# Ready once the desktop shell has put its background up.
weston_shell_ready() {
  weston_scene | grep -q 'background for output'
}

weston_output_shown() {
  [ -n "$(xdotool search --class '^Weston Compositor$' 2>/dev/null)" ]
}

# weston starts XWayland itself when the first X client connects; the display it listens
# on is in its log.
weston_xwayland_listening() {
  weston_xwayland_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$weston_log" |
                            head -n 1) && [ -n "$weston_xwayland_display" ]
}

weston_start_x11() {
  local xwayland=()
  [ "${1:-}" = --xwayland ] && xwayland=(--xwayland)
  weston_start_common x11-backend.so --use-pixman "${xwayland[@]}" || return 1
  # One deadline for the output window and XWayland both.
  local deadline=$((SECONDS + weston_default_deadline))
  deadline_wait "$weston_default_deadline" weston_output_shown ||
    { weston_fail "no weston output window on $DISPLAY"; return 1; }
  read -r weston_origin_x weston_origin_y < <(weston_output_origin) || return 1
  weston_xwayland_display=
  if [ ${#xwayland[@]} -gt 0 ]; then
    deadline_wait $((deadline - SECONDS)) weston_xwayland_listening ||
      { weston_fail "XWayland never listened: $(tail -n 5 "$weston_log")"; return 1; }
  fi
}

weston_start_headless() {
  weston_start_common headless-backend.so
}

weston_stop() {
  [ -n "${weston_pid:-}" ] || return 0
  deadline_stop "$weston_pid"
  weston_pid=
  rm -rf "$weston_runtime_dir"
}

weston_scene() {
  timeout 10 weston-debug scene-graph 2>/dev/null
}

# The top-level views of the scene graph as "X Y WIDTH HEIGHT TITLE", one a line: native
# windows' client areas, and XWayland windows with the frame weston draws around them.
weston_top_levels() {
  weston_scene | awk '
    /top-level window \047/ {
      title = $0
      sub(/.*top-level window \047/, "", title)
      sub(/\047( of |, 0x)[^\047]*$/, "", title)
      want = 1
      next
    }
    want && /position:/ {
      gsub(/[(),>-]/, " ")
      print $2, $3, $4 - $2, $5 - $3, title
      want = 0
    }'
}

weston_window_geometry() {
  weston_top_levels | awk -v title="$1" '{ rest = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", rest) }
                                           rest == title { print $1, $2, $3, $4; exit }'
}

# Prints the geometry of the shown window with that title; fails if there is none.
weston_shown_window() {
  local geometry
  geometry=$(weston_window_geometry "$1")
  [ -n "$geometry" ] || return 1
  echo "$geometry"
}

weston_window_gone() {
  [ -z "$(weston_window_geometry "$1")" ]
}

weston_wait_window() {
  local title=$1 seconds=${2:-$weston_default_deadline}
  deadline_wait "$seconds" weston_shown_window "$title" ||
    { weston_fail "no window titled '$title' within ${seconds}s"; return 1; }
}

weston_wait_window_gone() {
  local title=$1 seconds=${2:-$weston_default_deadline}
  deadline_wait "$seconds" weston_window_gone "$title" ||
    { weston_fail "window '$title' still shown after ${seconds}s"; return 1; }
}

# Leaves weston's window and comes back in at X, Y: the entry tells weston where the
# pointer is. The way out and in is one xdotool command, so the click that follows comes
# after both in the X server's order.
weston_pointer_to() {
  local x=$1 y=$2
  timeout "$weston_default_deadline" xdotool \
    mousemove --sync $((weston_origin_x + weston_output_width + 20)) $((weston_origin_y + weston_output_height + 20)) \
    mousemove --sync $((weston_origin_x + x)) $((weston_origin_y + y)) ||
    weston_fail "could not move the pointer to $x,$y"
}

weston_click() {
  weston_pointer_to "$1" "$2" || return 1
  xdotool click 1
}

weston_keys() {
  # A pause between keys so that each one arrives as its own press and release.
  xdotool key --delay 100 "$@"
}

weston_capture() {
  local x=$1 y=$2 width=$3 height=$4 file=$5
  timeout "$weston_default_deadline" import -window root \
    -crop "${width}x${height}+$((weston_origin_x + x))+$((weston_origin_y + y))" +repage "$file" ||
    weston_fail "could not capture $width x $height at $x,$y"
}
