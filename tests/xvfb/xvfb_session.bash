# Sourced by the Xvfb scripts: starts a private X server and points DISPLAY at it.
# Exits 77 (skipped) when there is no Xvfb on this machine.
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: skipped (scripts/deps.sh test installs it)"
  exit 77
fi

# In the sanitizer build: the system's libraries behind the window (D-Bus, the OpenGL driver that
# is tried and unloaded again) keep allocations to the end of the process. Address errors are
# still reported; only the leak report at exit is left out.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

xvfb_work=$(mktemp -d "${TMPDIR:-/tmp}/zulan-xvfb.XXXXXX")
xvfb_pid=""
xvfb_cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$xvfb_work"
}
trap xvfb_cleanup EXIT

# $1: screen size, e.g. 1280x1024
xvfb_start() {
  local fifo="$xvfb_work/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$fifo" 2>"$xvfb_work/xvfb.log" &
  xvfb_pid=$!
  local number=""
  read -r -t 20 number <"$fifo" || true
  if [ -z "$number" ]; then
    echo "Xvfb did not start:"
    cat "$xvfb_work/xvfb.log"
    exit 1
  fi
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY
  export SDL_VIDEODRIVER=x11
  # The checks measure the window as the game makes it, not as the environment overrides it.
  unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
}
