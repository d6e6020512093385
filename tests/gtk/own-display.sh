#!/usr/bin/env bash
# Runs a command (one GTK test process) on a virtual display of its own, so that tests run side by
# side never share a keyboard focus, a selection or a grab. Xvfb picks a free display number itself.
set -u
fifo=$(mktemp -u "${TMPDIR:-/tmp}/qorvel-display-XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
number=""
read -r -t 20 number <"$fifo"
rm -f "$fifo"
if [ -z "$number" ]; then
  echo "own-display: the virtual display did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
