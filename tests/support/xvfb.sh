# Sourced by the end-to-end scripts: starts a private Xvfb on a display number that the
# server picks itself (so tests running side by side never share one) and sets
# $display and $xvfb_pid. Usage: start_xvfb 800x600
start_xvfb() {
  local numberFile
  numberFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$numberFile" ] && break
    sleep 0.05
  done
  display=":$(head -n 1 "$numberFile" | tr -d '[:space:]')"
  rm -f "$numberFile"
  if [ "$display" = ":" ]; then
    echo "FAIL: Xvfb did not start"
    return 1
  fi
  for _ in $(seq 100); do
    xdpyinfo -display "$display" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "FAIL: Xvfb on $display does not answer"
  return 1
}
