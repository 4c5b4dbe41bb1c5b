#!/usr/bin/env bash
# Tries ./hush and scripts/install-deps as a newcomer meets them, with stand-ins for apt, dpkg and cmake on PATH:
# the usage text, an unknown command, a first build (quiet, logged, with progress), a failing build (the failing
# part shown), a package installation that has to wait for another one to release apt's lock, and one whose
# output goes to a log (with its end shown when it fails), and the fuzzers' replay over their stored inputs.
set -uo pipefail

source_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
expect_contains() { grep -qF -- "$2" <<< "$3" || fail "$1: expected '$2' in: ${3:0:400}"; }
expect_lacks() { ! grep -qF -- "$2" <<< "$3" || fail "$1: did not expect '$2' in: ${3:0:400}"; }

# A copy of the project's scripts in a folder of their own, so the stand-in builds touch nothing real.
root="$work/project"
mkdir -p "$root/scripts" "$work/bin"
cp "$source_root/hush" "$root/hush"
cp "$source_root/scripts/install-deps" "$root/scripts/install-deps"

# --- usage and unknown commands -----------------------------------------------------------------------------
out="$("$root/hush" 2>&1)"; status=$?
[ $status -eq 0 ] || fail "usage: exit $status"
expect_contains "usage" "./hush render" "$out"
expect_lacks "usage" "set -euo" "$out"

out="$("$root/hush" frobnicate 2>&1)"; status=$?
[ $status -eq 2 ] || fail "unknown command: exit $status"
expect_contains "unknown command" "hush: unknown command 'frobnicate'" "$out"

# --- install-deps waits for apt's lock ----------------------------------------------------------------------
cat > "$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
echo "unknown ok not-installed"
STUB
cat > "$work/bin/apt-get" <<STUB
#!/bin/sh
echo "\$*" >> "$work/apt-calls"
count=\$(wc -l < "$work/apt-calls")
if [ "\$count" -le 2 ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  exit 100
fi
STUB
cat > "$work/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
chmod +x "$work/bin/"*

out="$(PATH="$work/bin:$PATH" HUSH_APT_LOCK_POLL=0 "$root/scripts/install-deps" 2>&1)"; status=$?
[ $status -eq 0 ] || fail "install-deps under a held lock: exit $status: $out"
expect_contains "lock" "waiting for it to finish" "$out"
grep -q "install" "$work/apt-calls" || fail "install-deps never got to install: $(cat "$work/apt-calls")"

# A lock that is never released ends in the error, after the wait.
rm -f "$work/apt-calls"
sed -i 's/-le 2/-le 1000/' "$work/bin/apt-get"
out="$(PATH="$work/bin:$PATH" HUSH_APT_LOCK_POLL=0 HUSH_APT_LOCK_WAIT=1 "$root/scripts/install-deps" 2>&1)"; status=$?
[ $status -ne 0 ] || fail "install-deps under a lock held for good: exit 0"
expect_contains "lock held for good" "Could not get lock" "$out"

# --- install-deps keeps the package manager's output in a log; a failure shows the log's end ------------------
cat > "$work/bin/apt-get" <<'STUB'
#!/bin/bash
for i in $(seq 1 1500); do echo "Unpacking libnoise$i (1.0-1) ..."; done
if [ -n "${FAKE_APT_FAILS:-}" ] && [ "${*: -1}" != "-qq" ]; then
  echo "E: Unable to locate package the-one-that-matters" >&2; exit 100
fi
exit 0
STUB
chmod +x "$work/bin/apt-get"
rm -rf "$root/build"

out="$(PATH="$work/bin:$PATH" "$root/scripts/install-deps" 2>&1)"; status=$?
[ $status -eq 0 ] || fail "quiet install: exit $status: ${out:0:400}"
[ "$(wc -l <<< "$out")" -eq 1 ] || fail "quiet install: expected one line, got: ${out:0:400}"
expect_contains "quiet install" "installing" "$out"
expect_contains "quiet install" "libgtest-dev" "$out"
expect_contains "quiet install" "build/install-deps.log" "$out"
expect_lacks "quiet install" "Unpacking" "$out"
grep -q "libnoise1500" "$root/build/install-deps.log" || fail "the install log lacks the package manager's output"

out="$(PATH="$work/bin:$PATH" FAKE_APT_FAILS=1 "$root/scripts/install-deps" "$work/elsewhere.log" 2>&1)"; status=$?
[ $status -ne 0 ] || fail "failing install: exit 0"
expect_contains "failing install" "E: Unable to locate package the-one-that-matters" "$out"
expect_contains "failing install" "$work/elsewhere.log" "$out"
[ "$(wc -l <<< "$out")" -le 30 ] || fail "failing install: the whole log shown: ${out:0:400}"

# --- builds: quiet, logged, with progress; a failure shows its own part of the log ----------------------------
printf '#!/bin/sh\nexit 0\n' > "$root/scripts/install-deps"
cat > "$work/bin/cmake" <<'STUB'
#!/bin/bash
if [ "$1" = "-S" ]; then mkdir -p "$4"; touch "$4/CMakeCache.txt"; echo "-- Configuring done"; exit 0; fi
for i in $(seq 1 200); do echo "[$i/200] Building CXX object juce_$i.cpp.o"; echo "juce_$i.cpp: warning: noise from JUCE"; done
if [ -n "${FAKE_BUILD_FAILS:-}" ]; then
  echo "FAILED: tools/hush-render.cpp.o"; echo "hush-render.cpp:1: error: the one line that matters"; exit 1
fi
STUB
cat > "$work/build-tool" <<'STUB'
#!/bin/sh
echo "rendered"
STUB
chmod +x "$work/bin/cmake" "$work/build-tool"
mkdir -p "$root/build/tools"
cp "$work/build-tool" "$root/build/tools/hush-render"

out="$(cd "$work" && PATH="$work/bin:$PATH" "$root/hush" render 2>&1)"; status=$?
[ $status -eq 0 ] || fail "first build: exit $status: $out"
expect_contains "first build" "first build" "$out"
expect_contains "first build" "hush: building 50%" "$out"
expect_contains "first build" "rendered" "$out"
expect_lacks "first build" "warning: noise" "$out"
grep -q "juce_200.cpp: warning" "$root/build/build.log" || fail "the build log lacks the compiler output"

out="$(cd "$work" && PATH="$work/bin:$PATH" FAKE_BUILD_FAILS=1 "$root/hush" render 2>&1)"; status=$?
[ $status -ne 0 ] || fail "failing build: exit 0"
expect_lacks "failing build" "first build" "$out"
expect_contains "failing build" "error: the one line that matters" "$out"
expect_contains "failing build" "build.log" "$out"
expect_lacks "failing build" "warning: noise" "$out"

# --- fuzz-replay: every fuzzer over its stored inputs; a failing one is shown and fails the run ---------------
mkdir -p "$root/build-fuzz/tests/fuzz" "$root/tests/tools/fixtures"
for seeds in corpus preset-corpus archive-corpus corpus-cache corpus-answer picture-corpus; do
  mkdir -p "$root/tests/fuzz/$seeds"
  echo seed > "$root/tests/fuzz/$seeds/one"
  echo seed > "$root/tests/fuzz/$seeds/two"
done
echo seed > "$root/tests/tools/fixtures/one.wav"
echo "print('not an input')" > "$root/tests/tools/fixtures/make_fixtures.py"
for name in state preset_reader archive_installer cache_records service_answer wav_input window_settings \
            notification_picture outside_names redirect_location; do
  cat > "$root/build-fuzz/tests/fuzz/hush_${name}_fuzzer" <<STUB
#!/bin/bash
echo "\$(basename "\$0") \$*" >> "$work/fuzz-calls"
[ -n "\${FAKE_CRASH:-}" ] && [[ "\$0" == *preset_reader* ]] && { echo "==42==ERROR: AddressSanitizer: the finding"; exit 1; }
exit 0
STUB
  chmod +x "$root/build-fuzz/tests/fuzz/hush_${name}_fuzzer"
done

out="$(PATH="$work/bin:$PATH" "$root/hush" fuzz-replay 2>&1)"; status=$?
[ $status -eq 0 ] || fail "fuzz replay: exit $status: ${out:0:400}"
[ "$(wc -l < "$work/fuzz-calls")" -eq 10 ] || fail "fuzz replay: not every fuzzer ran: $(cat "$work/fuzz-calls")"
grep -q "hush_state_fuzzer .*-timeout=2 .*corpus/one .*corpus/two" "$work/fuzz-calls" || fail "fuzz replay: the seeds were not given: $(cat "$work/fuzz-calls")"
grep -q "hush_window_settings_fuzzer .*-runs=" "$work/fuzz-calls" || fail "fuzz replay: no inputs for the fuzzer without seeds"
! grep -q "make_fixtures.py" "$work/fuzz-calls" || fail "fuzz replay: a script given as an input"
expect_contains "fuzz replay" "notification_picture fuzzer: 2 inputs" "$out"

rm -f "$work/fuzz-calls"
out="$(PATH="$work/bin:$PATH" FAKE_CRASH=1 "$root/hush" fuzz-replay 2>&1)"; status=$?
[ $status -ne 0 ] || fail "fuzz replay with a finding: exit 0"
expect_contains "fuzz replay with a finding" "AddressSanitizer: the finding" "$out"
expect_contains "fuzz replay with a finding" "build-fuzz/replay-preset_reader.log" "$out"
[ "$(wc -l < "$work/fuzz-calls")" -eq 10 ] || fail "fuzz replay with a finding: the others did not all run"

[ $failures -eq 0 ] && echo "all set-up checks passed"
exit $failures
