# Sourced by the scripts that show windows where no one sees them.
# start_private_display FIRST [LOG]: starts Xvfb on the first free display
# number from FIRST, exports DISPLAY and sets XVFB_PID; fails when Xvfb does
# not come up within ten seconds.
start_private_display() {
  local display=$1 log=${2:-/dev/null}
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:$display
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && return 0; sleep 0.1; done
  echo "Xvfb did not start on $DISPLAY" >&2
  return 1
}
