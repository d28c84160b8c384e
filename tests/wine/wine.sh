# Wine for the Windows build's tests. Source this file from bash.
#
# Every run works in a throw-away prefix of its own (never the user's ~/.wine): a session
# file written by `wine-prefix setup` names it, and a program started without a session
# gets a private prefix that is removed when it ends. Every wait has a deadline.

wine_boot_deadline=${RAYCAST_WINE_BOOT_TIMEOUT:-300}

wine_fail() {
  echo "wine: $*" >&2
  return 1
}

# The settings every Wine process of a test gets: a 32-bit prefix, no Mono or Gecko
# installer dialogs, no desktop menu entries written into the user's home, no debug
# channels (they would flood the test output).
wine_export_settings() {
  export WINEARCH=win32
  export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
  export WINEDEBUG=-all
}

wine_require() {
  local tool
  for tool in wine wineboot wineserver timeout; do
    command -v "$tool" >/dev/null 2>&1 || { wine_fail "'$tool' is not installed"; return 1; }
  done
}

# Creates a fresh prefix in a new temporary folder and exports WINEPREFIX.
wine_prefix_create() {
  wine_require || return 1
  wine_export_settings
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/raycast-wine.XXXXXX")
  export WINEPREFIX
  # No display while the prefix is built: nothing of it needs one.
  if ! DISPLAY= timeout "$wine_boot_deadline" wineboot -i </dev/null >"$WINEPREFIX/.boot.log" 2>&1; then
    cat "$WINEPREFIX/.boot.log" >&2
    wine_fail "wineboot did not finish within ${wine_boot_deadline}s"
    return 1
  fi
  if ! timeout "$wine_boot_deadline" wineserver -w; then
    wine_fail "the Wine server did not settle within ${wine_boot_deadline}s"
    return 1
  fi
}

# Ends every Wine process of the current prefix.
wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
  timeout 30 wineserver -k 2>/dev/null || true
  timeout 30 wineserver -w 2>/dev/null || true
}

wine_prefix_remove() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wine_stop
  case "$WINEPREFIX" in
    */raycast-wine.*) rm -rf "$WINEPREFIX" ;;
  esac
}

# Uses the prefix named by the session file RAYCAST_WINE_SESSION when there is one; else
# creates a private prefix and removes it when the calling shell exits.
wine_use_session() {
  wine_require || return 1
  wine_export_settings
  local session=${RAYCAST_WINE_SESSION:-}
  if [ -n "$session" ] && [ -s "$session" ]; then
    WINEPREFIX=$(head -n 1 "$session")
    export WINEPREFIX
    [ -d "$WINEPREFIX" ] || { wine_fail "the session's prefix $WINEPREFIX is gone"; return 1; }
    wine_private_prefix=0
  else
    wine_prefix_create || return 1
    wine_private_prefix=1
  fi
}

# Undoes wine_use_session: a private prefix is removed, a session's prefix is kept but
# left with no Wine process running, so that the next test starts from a clean server.
wine_release_session() {
  if [ "${wine_private_prefix:-0}" = 1 ]; then
    wine_prefix_remove
  else
    wine_stop
  fi
}
