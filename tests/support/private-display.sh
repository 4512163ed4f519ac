# Sourced by the scripts that show windows where no one sees them.
# start_private_display [LOG]: starts Xvfb on a display number the server
# itself finds free (-displayfd), exports DISPLAY and sets XVFB_PID; fails
# when the server has not said its number within a minute, or has died.
start_private_display() {
  local log=${1:-/dev/null} number
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number" >"$log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 600); do
    if [ -s "$number" ] && grep -q '^[0-9]*$' "$number"; then
      export DISPLAY=:$(cat "$number")
      rm -f "$number"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number"
  echo "Xvfb did not start (see ${log})" >&2
  return 1
}
