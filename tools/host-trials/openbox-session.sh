# Sourced by the trials that open a window as a user would: the PASS/FAIL counts, a work folder that holds everything
# the programs read or write (as their HOME), and a display of its own under openbox. Stops only the processes it
# started: a trial that starts programs of its own defines stop_own, which stops them first.
#
#   source openbox-session.sh NAME WIDTHxHEIGHT TOOL...   NAME names the work folder; exits 77 when a TOOL is missing
#
# Defines pass, fail and stop; sets T, HOME, DISPLAY, XVFB_PID and WM_PID.

failures=0 passes=0
pass() { echo "PASS $*"; passes=$((passes + 1)); }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

session_name="$1" screen_size="$2"
shift 2
for tool in Xvfb openbox xwininfo xprop "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP $tool is not installed (scripts/install-deps installs it)"; exit 77; }
done

T="$(mktemp -d "/tmp/hush-$session_name.XXXXXX")"
XVFB_PID="" WM_PID=""
stop() {   # stop PID: ask, then insist after about 5 s
    local pid="$1"
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 25); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
cleanup() {
    if declare -F stop_own > /dev/null; then stop_own; fi
    stop "$WM_PID"; stop "$XVFB_PID"
    if [ "$failures" -gt 0 ] || [ -n "${KEEP:-}" ]; then echo "work files kept in $T"; else rm -rf "$T"; fi
}
trap cleanup EXIT

export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config" XDG_CACHE_HOME="$T/home/.cache" GSETTINGS_BACKEND=memory
mkdir -p "$HOME"

# A display of our own, away from the low numbers that programs without DISPLAY try (FIRST_DISPLAY moves the search
# up, clear of other people's displays). Two trials started together can pick the same free number: the server that
# wrote the number's lock file holds it, and the other one ends, so the lock file tells whose it is. -noreset: the
# server starts over whenever its last client leaves (the check below that it takes clients), and a client that
# connects just then can be dropped; openbox failed to open the display now and then on a loaded machine.
owns_display() { [ "$(tr -d ' \n' 2>/dev/null < "/tmp/.X$1-lock")" = "$XVFB_PID" ] && [ -e "/tmp/.X11-unix/X$1" ]; }
for n in $(seq "${FIRST_DISPLAY:-57}" 99); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${screen_size}x24" -nolisten tcp -noreset > "$T/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 50); do owns_display "$n" && break; kill -0 "$XVFB_PID" 2>/dev/null || break; sleep 0.2; done
    if owns_display "$n" && kill -0 "$XVFB_PID" 2>/dev/null; then export DISPLAY=":$n"; break; fi
    stop "$XVFB_PID"; XVFB_PID=""
done
[ -n "$XVFB_PID" ] || { fail "no display could be started"; exit 1; }
for _ in $(seq 1 50); do xwininfo -root > /dev/null 2>&1 && break; sleep 0.2; done

openbox --sm-disable > "$T/openbox.log" 2>&1 &
WM_PID=$!
wm_ready=""
for _ in $(seq 1 50); do   # the window manager announces itself on the root window
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { wm_ready=1; break; }
    sleep 0.2
done
[ -n "$wm_ready" ] && pass "openbox manages display $DISPLAY" || { fail "openbox did not start"; exit 1; }
