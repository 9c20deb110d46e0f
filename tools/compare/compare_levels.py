#!/usr/bin/env python3
"""Compares the level of our music render with two reference players' renders of the same module.

Each WAV (16-bit stereo, same rate) is cut into windows (50 ms by default) and the RMS level of
each side is taken in dB (silence counts as -100 dB). A reference is brought to our level by one
offset, the median difference over windows where both are above -40 dB (players differ in
overall gain). A window is "off" when the references agree within --agree dB and ours is more
than --off dB away from both. An off window followed by silence everywhere is reported apart:
there a note ended in the window's first milliseconds, and the length of each player's declick
ramp decides the level more than the replay does.

Renders of a module F.xm for it, all from the start, at 44100 Hz:
  build/tools/capture/vesk-capture music --module F.xm --seconds S --wav F.ours.wav
  xmp -i linear -P 100 -o F.xmp.wav F.xm
  openmpt123 --batch --no-float --dither 0 --samplerate 44100 --filter 2 --stereo 100 -o F.mpt.wav F.xm

usage: compare_levels.py OURS.wav REFERENCE.wav REFERENCE.wav [--window-ms 50] [--off 3]
                         [--agree 1.5] [--seconds S] [--list N]
"""
import argparse
import array
import math
import statistics
import sys
import wave

FLOOR = -100.0  # dB; quieter windows count as silence


def window_levels(path, window_ms):
    """Per-window RMS levels in dB of the left and right channel, and the rate."""
    with wave.open(path) as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 2:
            sys.exit(f"{path}: not 16-bit stereo")
        rate = w.getframerate()
        samples = array.array("h")
        samples.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    size = max(1, rate * window_ms // 1000)
    sides = []
    for side in (samples[0::2], samples[1::2]):
        levels = []
        for start in range(0, len(side) - size + 1, size):
            power = sum(v * v for v in side[start:start + size]) / size
            db = 20.0 * math.log10(math.sqrt(power) / 32768.0) if power > 0 else FLOOR
            levels.append(max(db, FLOOR))
        sides.append(levels)
    return sides, rate


def level_offset(ours, reference):
    """What to add to the reference to meet our overall level."""
    differences = [a - b for o, r in zip(ours, reference) for a, b in zip(o, r) if a > -40 and b > -40]
    return statistics.median(differences) if differences else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ours")
    parser.add_argument("references", nargs=2)
    parser.add_argument("--window-ms", type=int, default=50)
    parser.add_argument("--off", type=float, default=3.0, help="dB ours may differ from both")
    parser.add_argument("--agree", type=float, default=1.5, help="dB the references agree within")
    parser.add_argument("--seconds", type=float, default=0.0, help="compare only the start")
    parser.add_argument("--list", type=int, default=0, help="list this many off windows")
    args = parser.parse_args()

    ours, rate = window_levels(args.ours, args.window_ms)
    first, first_rate = window_levels(args.references[0], args.window_ms)
    second, second_rate = window_levels(args.references[1], args.window_ms)
    if not rate == first_rate == second_rate:
        sys.exit("the three renders differ in rate")
    count = min(len(ours[0]), len(first[0]), len(second[0]))
    if args.seconds > 0:
        count = min(count, int(args.seconds * 1000 / args.window_ms))
    first_offset = level_offset(ours, first)
    second_offset = level_offset(ours, second)

    compared = agreeing = off = tails = 0
    listed = []
    for side in range(2):
        for i in range(count):
            a, b, c = ours[side][i], first[side][i] + first_offset, second[side][i] + second_offset
            if a <= FLOOR and first[side][i] <= FLOOR and second[side][i] <= FLOOR:
                continue  # silent in all three
            compared += 1
            if abs(b - c) > args.agree:
                continue
            agreeing += 1
            if abs(a - b) > args.off and abs(a - c) > args.off:
                off += 1
                tail = i + 1 < count and all(x[side][i + 1] <= FLOOR for x in (ours, first, second))
                tails += tail
                listed.append((i * args.window_ms / 1000.0, "LR"[side], a, b, c, tail))

    share = 100.0 * off / max(compared, 1)
    rest = 100.0 * (off - tails) / max(compared, 1)
    print(f"{args.ours}: {compared} windows compared, the references agree in {agreeing}")
    print(f"  off both: {off} ({share:.2f} %), of which note-end tails {tails}; the rest {rest:.2f} %")
    print(f"  reference offsets {first_offset:+.2f} dB and {second_offset:+.2f} dB")
    for seconds, side, a, b, c, tail in listed[:args.list]:
        print(f"  {seconds:9.2f} s {side}: ours {a:6.1f}  references {b:6.1f} {c:6.1f}"
              + ("  (tail)" if tail else ""))


if __name__ == "__main__":
    main()
