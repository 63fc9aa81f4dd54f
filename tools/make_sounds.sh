#!/bin/sh
# Makes the seven effect clips under assets/audio/ with sox. Reproducible: the same
# sox gives the same files (no noise sources, fixed rate, 16-bit mono).
# Usage: tools/make_sounds.sh [output folder]   (default: assets/audio next to tools/)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../assets/audio"}
mkdir -p "$out"
command -v sox >/dev/null 2>&1 || { echo "make_sounds: sox is not installed" >&2; exit 1; }
fmt="-r 44100 -c 1 -b 16"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One note: name, seconds, wave, frequency (or sweep f1-f2), volume.
note() {
  sox -D -R -n $fmt "$tmp/$1.wav" synth "$2" "$3" "$4" fade q 0.004 "$2" 0.02 vol "$5"
}

# click: a short bright tick.
sox -D -R -n $fmt "$out/click.wav" synth 0.03 square 1800 fade q 0.002 0.03 0.02 vol 0.35

# brick: a wooden knock, two quick pitched thuds.
note b1 0.05 triangle 520 0.7
note b2 0.07 triangle 780 0.6
sox -D -R "$tmp/b1.wav" "$tmp/b2.wav" "$out/brick.wav"

# get_skin: a rising arpeggio (C E G C).
note s1 0.09 sine 523.25 0.5
note s2 0.09 sine 659.25 0.5
note s3 0.09 sine 783.99 0.5
note s4 0.22 sine 1046.5 0.5
sox -D -R "$tmp/s1.wav" "$tmp/s2.wav" "$tmp/s3.wav" "$tmp/s4.wav" "$out/get_skin.wav"

# forbid: a low buzz, twice.
note f1 0.12 sawtooth 160 0.35
note f0 0.04 sine 1 0
note f2 0.16 sawtooth 140 0.35
sox -D -R "$tmp/f1.wav" "$tmp/f0.wav" "$tmp/f2.wav" "$out/forbid.wav"

# drop: a falling whistle into the water.
sox -D -R -n $fmt "$out/drop.wav" synth 0.45 sine 900-180 fade q 0.005 0.45 0.15 vol 0.5

# die: a sad descending line.
note d1 0.18 triangle 392 0.5
note d2 0.18 triangle 349.23 0.5
note d3 0.45 triangle 261.63 0.5
sox -D -R "$tmp/d1.wav" "$tmp/d2.wav" "$tmp/d3.wav" "$out/die.wav"

# win: a bright fanfare ending on a held chord.
note w1 0.12 square 523.25 0.25
note w2 0.12 square 659.25 0.25
note w3 0.12 square 783.99 0.25
sox -D -R -n $fmt "$tmp/w4.wav" synth 0.5 sine 1046.5 sine 1318.5 sine 1568 remix 1-3 fade q 0.004 0.5 0.2 vol 0.4
sox -D -R "$tmp/w1.wav" "$tmp/w2.wav" "$tmp/w3.wav" "$tmp/w4.wav" "$out/win.wav"

echo "make_sounds: wrote 7 clips to $out"
