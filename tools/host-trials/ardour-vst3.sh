#!/usr/bin/env bash
# Loads the installed VST3 in Ardour 7 without a display (ardour7-lua, "None (Dummy)" backend), renders a sine
# through it, checks that the Volume parameter changes the exported level, and that the value saved with the
# session comes back in a second Ardour process. See README.md.
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
BUNDLE="${HUSH_VST3:-$HOME/.vst3/Hush - Sway Machine.vst3}"
SCANNER=/usr/lib/ardour7/ardour-vst3-scanner
LUA="$HERE/ardour-trial.lua"
WAVTOOL="$HERE/wavtool.py"

failures=0 passes=0
pass() { echo "PASS $*"; passes=$((passes + 1)); }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
finish() {
    echo "$passes passed, $failures failed"
    if [ "${KEEP:-0}" = 1 ] || [ "$failures" -gt 0 ]; then echo "work files kept in $T"; else rm -rf "$T"; fi
    [ "$failures" -eq 0 ]
    exit $?
}

for tool in ardour7-lua python3; do
    command -v "$tool" >/dev/null || { echo "FAIL $tool is not installed"; exit 1; }
done
[ -x "$SCANNER" ] || { echo "FAIL $SCANNER is missing (package ardour)"; exit 1; }
[ -d "$BUNDLE" ] || { echo "FAIL no VST3 bundle at $BUNDLE (run ./hush install, or set HUSH_VST3)"; exit 1; }

T="$(mktemp -d /tmp/hush-ardour-trial.XXXXXX)"

# Ardour reads and writes its configuration, plug-in cache and scan log under these
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config" XDG_CACHE_HOME="$T/home/.cache"
mkdir -p "$HOME/.vst3" "$T/out"
cp -a "$BUNDLE" "$HOME/.vst3/"  # keeps the mtime: a bundle newer than its cache entry is skipped
PLUGIN="$HOME/.vst3/$(basename "$BUNDLE")"

# ardour7-lua only reads the plug-in cache, so scan once as Ardour's own scanner does
if LD_LIBRARY_PATH=/usr/lib/ardour7 "$SCANNER" -v -f "$PLUGIN" > "$T/scan.log" 2>&1 &&
   grep -q "Found Plugin: Hush - Sway Machine" "$T/scan.log"; then
    pass "ardour-vst3-scanner found the plug-in"
else
    fail "ardour-vst3-scanner did not find the plug-in (see $T/scan.log)"; KEEP=1; finish
fi

# runs one step of ardour-trial.lua; its TRIAL lines go to $T/STEP.trial
step() {
    local name="$1"; shift
    ardour7-lua "$LUA" "$@" > "$T/$name.log" 2>&1
    local rc=$?
    grep '^TRIAL' "$T/$name.log" > "$T/$name.trial"
    if grep -q '^TRIAL ERROR' "$T/$name.trial"; then
        fail "$name: $(grep '^TRIAL ERROR' "$T/$name.trial" | head -1 | cut -c 13-)"
    elif ! grep -q '^TRIAL done' "$T/$name.trial"; then
        fail "$name: ardour7-lua stopped with status $rc before the step was done: $(tail -n 1 "$T/$name.log")"
    elif [ "$rc" -ne 0 ]; then  # Ardour 7.3 itself sometimes crashes while closing after an export
        echo "NOTE $name: step done, then ardour7-lua exited with status $rc while closing: $(tail -n 1 "$T/$name.log")"
    fi
}
value() { sed -n "s/^TRIAL $2 //p" "$T/$1.trial" | head -1; }

SESSION="$T/trial"  # Ardour names the interchange folder after the session folder
python3 "$WAVTOOL" sine "$T/sine.wav" 2 1000 -12
step create create "$SESSION" trial
[ -f "$SESSION/trial.ardour" ] || { fail "no session was created"; KEEP=1; finish; }
mkdir -p "$SESSION/interchange/trial/audiofiles"
cp "$T/sine.wav" "$SESSION/interchange/trial/audiofiles/sine.wav"
FRAMES="$(python3 "$WAVTOOL" place "$SESSION/trial.ardour" "$SESSION/interchange/trial/audiofiles/sine.wav" Sine)"

step add add "$SESSION" trial "$FRAMES" "$T/out/ref.wav"
step set set "$SESSION" trial "$FRAMES" "$T/out/quiet.wav"
[ "$(value add regions)" = 1 ] && pass "the 2 s, -12 dBFS, 1 kHz sine is on the track" ||
    fail "the sine region did not load"
[ "$(value add connected)" = true ] && pass "the track feeds the master bus" ||
    fail "the track is not connected to the master bus"
echo "INFO Volume normalised: default $(value add default), set to $(value set set)"

level() { [ -s "$1" ] && python3 "$WAVTOOL" rms "$1" || echo "missing"; }
REF="$(level "$T/out/ref.wav")"; QUIET="$(level "$T/out/quiet.wav")"
echo "INFO RMS with the plug-in at its defaults: $REF dBFS; with Volume at its minimum: $QUIET dBFS"
if [ "$REF" = missing ] || [ "$QUIET" = missing ]; then
    fail "an export is missing"
else
    python3 -c "import sys; sys.exit(0 if float('$REF') > -30 else 1)" &&
        pass "the default export carries the sine ($REF dBFS)" || fail "the default export is silent ($REF dBFS)"
    python3 -c "import sys; d = float('$REF') - float('$QUIET'); sys.exit(0 if 22 <= d <= 26 else 1)" &&
        pass "Volume at -24 dB lowers the export by 24 +/- 2 dB" ||
        fail "Volume at -24 dB changed the export by $(python3 -c "print(round(float('$REF') - float('$QUIET'), 2))") dB, not 24"
fi

step reopen reopen "$SESSION" trial "$FRAMES" "$T/out/after.wav"
RESTORED="$(value reopen restored)"
echo "INFO Volume normalised after reopening in a new process: ${RESTORED:-none}"
python3 -c "import sys; sys.exit(0 if abs(float('${RESTORED:-nan}')) < 1e-4 else 1)" 2>/dev/null &&
    pass "the saved Volume came back in a new Ardour process" || fail "the saved Volume did not come back"
AFTER="$(level "$T/out/after.wav")"
echo "INFO RMS after reopening: $AFTER dBFS"
python3 -c "import sys; sys.exit(0 if abs(float('$AFTER') - float('$QUIET')) <= 1 else 1)" 2>/dev/null &&
    pass "the reopened session renders at the saved level" || fail "the reopened session renders at $AFTER dBFS, not $QUIET"
finish
