#!/usr/bin/env bash
# scripts/demo's own test (CTest "demo_script"): the scene list, the refusal of
# an unknown scene, and the audio scene end to end on the build folder
# DEMO_BUILD, writing only into DEMO_OUTPUT: its script quits the batch player
# by itself, the mix it wrote through the audio layer's file output holds the
# four seconds of its frames and is not silent, and the batch super-size
# screenshot and the windowed grab are there at their sizes.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
: "${DEMO_BUILD:?the build folder}" "${DEMO_OUTPUT:?the output folder}"
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

list="$("$here/demo" --list)" || fail "--list exits with $?"
for scene in physics physics2d animation animator particles audio movie terrain navigation network gi procedural; do
  grep -q "^$scene " <<<"$list" || fail "--list does not name $scene"
done

"$here/demo" no-such-scene >/dev/null 2>&1
status=$?
[ "$status" -eq 2 ] || fail "an unknown scene exits with $status, not 2"

rm -rf "$DEMO_OUTPUT"
# The windowed run stores the window's size as the game's preferences: in a
# home of the test's own.
mkdir -p "$DEMO_OUTPUT/home"
export HOME="$DEMO_OUTPUT/home"
output="$(DEMO_WINDOWED_SECONDS=20 "$here/demo" audio 2>&1)"
status=$?
[ "$status" -eq 0 ] || fail "scripts/demo audio exits with $status"
log="$DEMO_OUTPUT/audio.log"
grep -q '^DemoAudioMix quits after 240 frames$' "$log" || fail "the script did not quit the player"
grep -q 'Quit requested by signal' "$log" && fail "the batch player was ended by a signal"
# The level lines of the frames in the melody (its second tone at frame 120).
grep -Eq '^DemoAudioMix frame 120 level: peak 0\.[0-9]{3}, rms 0\.[0-9]{3} ' "$log" || fail "no level line for frame 120"
grep -Eq '^DemoAudioMix frame 120 level: peak 0\.0(0|1)' "$log" && fail "the level at frame 120 is almost silent"
# "<seconds> s, <rate> Hz, <channels> channel(s), peak <level>"
mix="$(sed -n "s|^== audio: the mix $DEMO_OUTPUT/audio.wav: ||p" <<<"$output")"
read -r seconds _ rate _ channels _ _ peak <<<"$mix"
python3 - "${seconds:-0}" "${rate:-0}" "${channels:-0}" "${peak:-0}" <<'EOF' || fail "the mix: $mix"
import sys
seconds, rate, channels, peak = float(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
# 240 frames of 800 frames of sound at 48 kHz, and the blocks mixed before the first frame.
sys.exit(0 if 4.0 <= seconds <= 4.3 and rate == 48000 and channels == 2 and 0.1 <= peak <= 1.0 else 1)
EOF

# The sizes in the PNG files' headers.
png_size() {
  python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1" 2>/dev/null
}
[ "$(png_size "$DEMO_OUTPUT/audio.png")" = 1280x960 ] || fail "the super-size screenshot: $(png_size "$DEMO_OUTPUT/audio.png")"
[ "$(png_size "$DEMO_OUTPUT/audio-windowed.png")" = 1280x1024 ] || fail "the windowed grab: $(png_size "$DEMO_OUTPUT/audio-windowed.png")"
grep -q "^== audio: super-size screenshot $DEMO_OUTPUT/audio.png$" <<<"$output" || fail "the screenshot's path is not printed"

if [ "$failures" -ne 0 ]; then
  echo "$output"
  exit 1
fi
echo "scripts/demo: list, refusal and the audio scene passed"
