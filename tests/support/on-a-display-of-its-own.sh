#!/usr/bin/env bash
# Runs a command on an X display of its own (a fresh Xvfb), so that no other program's window can take the keyboard
# focus while it runs. Without Xvfb the command runs on whatever display there is.
set -uo pipefail

if ! command -v Xvfb >/dev/null; then
    exec "$@"
fi

scratch=$(mktemp -d)
server=
stop() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

# The server writes the number it chose once it takes clients.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/log" &
server=$!

for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done

if ! [ -s "$scratch/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/log" >&2
    exit 1
fi

DISPLAY=":$(head -n 1 "$scratch/display")" "$@"
