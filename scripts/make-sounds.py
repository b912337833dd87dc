#!/usr/bin/python3
"""Writes the sounds the program ships into data/Sounds: the failure and success sounds and the
four short sounds its message boxes open with, one per kind of box.

Both are synthesised here from sine tones, so the output is the same on every run and nothing is
taken from elsewhere: 22,050 Hz, mono, 16-bit PCM, the only kind every sound back end plays.

  fehler.wav  two falling tones (a fifth apart), slightly hoarse, for a failure
  ok.wav      three rising bell-like notes (C6, E6, G6) that ring into each other, for success
  box-hinweis.wav   one soft bell note, for information
  box-frage.wav     two rising notes, for a question
  box-warnung.wav   two equal short notes, for a warning
  box-fehler.wav    one low hoarse note, for an error

Run it again after changing a tone: scripts/make-sounds.py [output folder]
"""

import math
import os
import struct
import sys
import wave

RATE = 22050
PEAK = 0.5  # of full scale: loud enough to hear, far from clipping


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def tone(frequency, seconds, overtones=((1, 1.0),), attack=0.006, release=0.04, decay=0.0):
    """A note of the given overtones (multiple, weight), with a short attack and release so that
    it starts and ends without a click; decay > 0 lets it fade like a struck bell."""
    count = int(RATE * seconds)
    total = sum(weight for _, weight in overtones)
    samples = []
    for i in range(count):
        t = i / RATE
        value = sum(weight * math.sin(2 * math.pi * frequency * multiple * t) for multiple, weight in overtones)
        envelope = min(1.0, t / attack, (seconds - t) / release)
        if decay > 0:
            envelope *= math.exp(-t * decay)
        samples.append(value / total * max(0.0, envelope))
    return samples


def mix_at(target, samples, start_seconds):
    start = int(RATE * start_seconds)
    needed = start + len(samples)
    if len(target) < needed:
        target.extend([0.0] * (needed - len(target)))
    for i, value in enumerate(samples):
        target[start + i] += value


def error_sound():
    hoarse = ((1, 1.0), (2, 0.35), (3, 0.2))
    samples = []
    samples += tone(587.33, 0.17, hoarse)  # D5
    samples += silence(0.035)
    samples += tone(392.00, 0.30, hoarse, release=0.12)  # G4
    samples += silence(0.02)
    return samples


def ok_sound():
    bell = ((1, 1.0), (2, 0.25), (3, 0.08))
    samples = []
    for index, frequency in enumerate((1046.50, 1318.51, 1567.98)):  # C6, E6, G6
        length = 0.55 if index == 2 else 0.32
        mix_at(samples, tone(frequency, length, bell, attack=0.004, release=0.08, decay=6.0), index * 0.11)
    samples += silence(0.02)
    return samples


def box_sounds():
    bell = ((1, 1.0), (2, 0.2))
    hoarse = ((1, 1.0), (2, 0.35), (3, 0.2))
    information = tone(880.00, 0.30, bell, attack=0.004, release=0.08, decay=8.0)  # A5
    question = []
    mix_at(question, tone(659.26, 0.18, bell, attack=0.004, release=0.05, decay=6.0), 0.0)  # E5
    mix_at(question, tone(987.77, 0.26, bell, attack=0.004, release=0.08, decay=6.0), 0.12)  # B5
    warning = tone(698.46, 0.10, hoarse) + silence(0.05) + tone(698.46, 0.14, hoarse, release=0.06)  # F5
    error = tone(293.66, 0.30, hoarse, release=0.10)  # D4
    return (("box-hinweis.wav", information + silence(0.02)), ("box-frage.wav", question + silence(0.02)),
            ("box-warnung.wav", warning + silence(0.02)), ("box-fehler.wav", error + silence(0.02)))


def write(path, samples):
    loudest = max(abs(value) for value in samples) or 1.0
    scale = PEAK * 32767 / loudest
    frames = b"".join(struct.pack("<h", int(round(value * scale))) for value in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "Sounds")
    os.makedirs(folder, exist_ok=True)
    for name, samples in (("fehler.wav", error_sound()), ("ok.wav", ok_sound())) + box_sounds():
        path = os.path.join(folder, name)
        write(path, samples)
        print(f"{os.path.normpath(path)}: {os.path.getsize(path)} bytes, {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
