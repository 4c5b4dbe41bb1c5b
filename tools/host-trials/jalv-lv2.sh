#!/usr/bin/env bash
# Lists the installed LV2 with lilv (lv2ls, lv2info) and runs it in jalv on a private dummy JACK server for a
# few seconds, checking that its four audio ports appear in JACK. Cleans up only what it started. See README.md.
set -u
URI="https://zelkaudio.example/plugins/hush-sway-machine"
CLIENT="hush-trial-$$"
export JACK_DEFAULT_SERVER="hushjack$$"  # a server of our own, whatever else runs on the machine (named unlike the client)
RUN_SECONDS="${RUN_SECONDS:-3}"

failures=0 passes=0
pass() { echo "PASS $*"; passes=$((passes + 1)); }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

for tool in lv2ls lv2info jalv jackd jack_lsp jack_wait; do
    command -v "$tool" >/dev/null || { echo "FAIL $tool is not installed (packages lilv-utils, jalv, jackd2)"; exit 1; }
done

T="$(mktemp -d /tmp/hush-jalv-trial.XXXXXX)"
JACKD_PID="" JALV_PID=""
cleanup() {
    exec 3>&-
    if [ -n "$JALV_PID" ] && kill -0 "$JALV_PID" 2>/dev/null; then kill "$JALV_PID"; wait "$JALV_PID" 2>/dev/null; fi
    if [ -n "$JACKD_PID" ] && kill -0 "$JACKD_PID" 2>/dev/null; then kill "$JACKD_PID"; wait "$JACKD_PID" 2>/dev/null; fi
    if [ "$failures" -gt 0 ]; then echo "work files kept in $T"; else rm -rf "$T"; fi
}
trap cleanup EXIT

# lilv's view of the bundle
lv2ls > "$T/lv2ls.txt" 2>&1
grep -qx "$URI" "$T/lv2ls.txt" && pass "lv2ls lists $URI" || fail "lv2ls does not list $URI"
if lv2info "$URI" > "$T/lv2info.txt" 2>&1 && grep -q "Name: *Hush - Sway Machine" "$T/lv2info.txt"; then
    pass "lv2info describes the plug-in"
else
    fail "lv2info does not describe the plug-in (see $T/lv2info.txt)"
fi
for sym in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    grep -q "Symbol: *$sym\$" "$T/lv2info.txt" && pass "lv2info lists port $sym" || fail "lv2info lacks port $sym"
done
grep -q "Symbol: *latency\$" "$T/lv2info.txt" && pass "lv2info lists the latency output port" ||
    fail "lv2info lacks the latency port"

# a dummy JACK server, then the plug-in as a JACK client
jackd --no-realtime -d dummy -r 48000 -p 256 > "$T/jackd.log" 2>&1 &
JACKD_PID=$!
if jack_wait -w -t 10 > /dev/null 2>&1; then pass "dummy JACK server started"; else fail "no JACK server"; exit 1; fi

mkfifo "$T/stdin"
jalv -x -n "$CLIENT" "$URI" < "$T/stdin" > "$T/jalv.log" 2>&1 &
JALV_PID=$!
exec 3> "$T/stdin"   # jalv quits at the end of its input; keep it open while it runs

ports=0
for _ in $(seq 1 50); do   # wait for the client to register its ports, at most about 10 s
    ports="$(jack_lsp 2>/dev/null | grep -c "^$CLIENT:")"
    [ "$ports" -ge 4 ] && break
    kill -0 "$JALV_PID" 2>/dev/null || break
    sleep 0.2
done
sleep "$RUN_SECONDS"       # let it process audio for a while
jack_lsp -t -p > "$T/jack_lsp.txt" 2> "$T/jack_lsp.err"
for port in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    grep -qx "$CLIENT:$port" "$T/jack_lsp.txt" && pass "jack_lsp shows $CLIENT:$port" ||
        fail "jack_lsp lacks $CLIENT:$port"
done
n_audio="$(awk -v c="$CLIENT:" 'index($0, c) == 1 { p = 1; next } /^[^ \t]/ { p = 0 } p && /audio/' "$T/jack_lsp.txt" | wc -l)"
[ "$n_audio" -eq 4 ] && pass "the client has exactly 4 audio ports" || fail "the client has $n_audio audio ports, not 4"
if kill -0 "$JALV_PID" 2>/dev/null; then
    pass "jalv still runs the plug-in after $RUN_SECONDS s"
else
    wait "$JALV_PID"; fail "jalv exited early with status $? (see $T/jalv.log)"; JALV_PID=""
fi

exec 3>&-                  # end of input: jalv quits by itself
if [ -n "$JALV_PID" ]; then
    for _ in $(seq 1 50); do kill -0 "$JALV_PID" 2>/dev/null || break; sleep 0.2; done
    if kill -0 "$JALV_PID" 2>/dev/null; then
        fail "jalv did not quit at the end of its input"
    else
        wait "$JALV_PID"; rc=$?
        [ "$rc" -eq 0 ] && pass "jalv closed the plug-in and quit cleanly" || fail "jalv quit with status $rc"
        JALV_PID=""
    fi
fi
echo "INFO jalv said: $(grep -E '^(Plugin|Sample rate|Block length):' "$T/jalv.log" | tr -s ' ' | paste -sd ';')"
echo "INFO cycles in which JACK found the client unfinished (no real-time scheduling here):" \
    "$(grep -c "client = $CLIENT was not finished" "$T/jackd.log")"
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
