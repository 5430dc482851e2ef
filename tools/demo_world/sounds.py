"""Sounds: synthesised into WAV, then turned into Ogg Vorbis by sox. Level sounds are
loops: every note's tail wraps round to the start of the buffer, so the loop has no
seam."""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


def voice(freq, dur, kind="pluck", vib=0.0):
    n = int(dur * RATE)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1 + vib * math.sin(t * 2 * math.pi * 5.5))
        phase += 2 * math.pi * f / RATE
        if kind == "pluck":
            env = min(1.0, t / 0.005) * math.exp(-t * 5.0)
            v = math.sin(phase) + 0.3 * math.sin(2 * phase) * math.exp(-t * 9) + 0.1 * math.sin(3 * phase)
        elif kind == "bell":
            env = min(1.0, t / 0.003) * math.exp(-t * 2.6)
            v = math.sin(phase) + 0.45 * math.sin(2.76 * phase) * math.exp(-t * 4) + 0.2 * math.sin(5.4 * phase) * math.exp(-t * 7)
        elif kind == "pad":
            env = min(1.0, t / 0.6) * min(1.0, (dur - t) / 0.8)
            v = math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.12 * math.sin(3 * phase)
        elif kind == "marimba":
            env = min(1.0, t / 0.002) * math.exp(-t * 9.0)
            v = math.sin(phase) + 0.25 * math.sin(4 * phase) * math.exp(-t * 30)
        else:
            raise ValueError(kind)
        out[i] = v * env
    return out


def mix_into(buf, sound, start, gain, wrap=True):
    n = len(buf)
    for i, v in enumerate(sound):
        j = start + i
        if wrap:
            j %= n
        elif j >= n:
            break
        buf[j] += v * gain


def normalise(buf, peak):
    m = max(1e-9, max(abs(v) for v in buf))
    return [v * peak / m for v in buf]


def fade_edges(buf, ms=8):
    k = int(RATE * ms / 1000)
    for i in range(min(k, len(buf))):
        buf[i] *= i / k
        buf[-1 - i] *= i / k
    return buf


def loop_title():
    beat = 0.25
    buf = [0.0] * int(RATE * beat * 32)
    chords = [[60, 64, 67, 72], [57, 60, 64, 69], [53, 57, 60, 65], [55, 59, 62, 67]]
    for bar, ch in enumerate(chords):
        for step in range(8):
            note = ch[[0, 1, 2, 3, 2, 1, 2, 3][step]] + 12
            mix_into(buf, voice(midi(note), 1.2, "bell"), int(RATE * beat * (bar * 8 + step)), 0.25)
        mix_into(buf, voice(midi(ch[0] - 12), beat * 8, "pad"), int(RATE * beat * bar * 8), 0.35)
    return normalise(buf, 0.30)


def loop_meadow():
    beat = 0.3
    buf = [0.0] * int(RATE * beat * 32)
    chords = [[65, 69, 72], [62, 65, 69], [58, 62, 65], [60, 64, 67]]
    melody = [77, 76, 74, 72, 74, 72, 69, 72, 70, 69, 67, 65, 67, 69, 72, 0]
    for bar, ch in enumerate(chords):
        for note in ch:
            mix_into(buf, voice(midi(note - 12), beat * 8, "pad"), int(RATE * beat * bar * 8), 0.18)
    for i, note in enumerate(melody):
        if note:
            mix_into(buf, voice(midi(note), 1.0, "pluck"), int(RATE * beat * 2 * i), 0.3)
    return normalise(buf, 0.9)


def loop_garden():
    beat = 0.25
    buf = [0.0] * int(RATE * beat * 24)
    rng = random.Random(77)
    scale = [60, 62, 64, 67, 69, 72, 74]
    for step in range(24):
        click = [math.sin(i * 0.9) * math.exp(-i / 40.0) for i in range(400)]
        mix_into(buf, click, int(RATE * beat * step), 0.25 if step % 2 == 0 else 0.12)
        if step % 3 != 2:
            mix_into(buf, voice(midi(rng.choice(scale)), 0.6, "marimba"), int(RATE * beat * step), 0.35)
    for bar in range(3):
        mix_into(buf, voice(midi([48, 45, 43][bar]), beat * 8, "pad"), int(RATE * beat * bar * 8), 0.3)
    return normalise(buf, 0.9)


def loop_pond():
    length = 8.0
    buf = [0.0] * int(RATE * length)
    rng = random.Random(88)
    for i in range(14):
        start = rng.uniform(0, length)
        f0 = rng.uniform(900, 1600)
        n = int(RATE * 0.25)
        ph = 0.0
        s = []
        for k in range(n):
            t = k / RATE
            f = f0 * (1 + 0.8 * math.exp(-t * 30))
            ph += 2 * math.pi * f / RATE
            s.append(math.sin(ph) * math.exp(-t * 18) * min(1, t / 0.002))
        mix_into(buf, s, int(start * RATE), 0.3)
    for k, note in enumerate([57, 60, 64, 62]):
        mix_into(buf, voice(midi(note), 2.2, "pad"), int(RATE * 2.0 * k), 0.25)
    return normalise(buf, 0.85)


def loop_night():
    length = 10.0
    buf = [0.0] * int(RATE * length)
    for note in (45, 52):
        ph = 0.0
        f = midi(note)
        for i in range(len(buf)):
            t = i / RATE
            # two cycles of the swell per loop, so the loop closes smoothly
            buf[i] += 0.2 * math.sin(2 * math.pi * f * t) * (0.6 + 0.4 * math.sin(2 * math.pi * t / 5.0))
    for t, note in ((0.5, 81), (2.8, 76), (4.1, 79), (6.3, 84), (8.2, 76)):
        mix_into(buf, voice(midi(note), 2.5, "bell"), int(RATE * t), 0.22)
    return normalise(buf, 0.85)


def loop_loading():
    beat = 0.125
    buf = [0.0] * int(RATE * beat * 16)
    notes = [60, 64, 67, 71, 72, 71, 67, 64] * 2
    for i, note in enumerate(notes):
        mix_into(buf, voice(midi(note + 12), 0.5, "bell"), int(RATE * beat * i), 0.3)
    return normalise(buf, 0.5)


def sfx_croak():
    out = [0.0] * int(RATE * 0.75)
    for start in (0.0, 0.38):
        n = int(RATE * 0.3)
        for i in range(n):
            t = i / RATE
            pulse = 1.0 if (t * 38) % 1.0 < 0.35 else 0.0
            v = math.sin(2 * math.pi * 170 * t) + 0.5 * math.sin(2 * math.pi * 340 * t)
            env = min(1, t / 0.02) * min(1, (0.3 - t) / 0.05)
            out[int(start * RATE) + i] += v * pulse * env
    return fade_edges(normalise(out, 0.8))


def sfx_chirp():
    out = [0.0] * int(RATE * 0.5)
    for k in range(3):
        start = int(RATE * k * 0.14)
        for i in range(int(RATE * 0.09)):
            t = i / RATE
            am = 0.5 + 0.5 * math.sin(2 * math.pi * 120 * t)
            out[start + i] += math.sin(2 * math.pi * 4300 * t) * am * math.sin(math.pi * t / 0.09)
    return fade_edges(normalise(out, 0.6))


def sfx_crackle():
    rng = random.Random(99)
    out = [0.0] * int(RATE * 0.9)
    low = 0.0
    for i in range(len(out)):
        low += (rng.uniform(-1, 1) - low) * 0.05
        out[i] = low * 0.3
    for _ in range(16):
        p = rng.randrange(len(out) - 200)
        amp = rng.uniform(0.3, 1.0)
        for k in range(rng.randrange(20, 90)):
            out[p + k] += rng.uniform(-amp, amp) * math.exp(-k / 25.0)
    return fade_edges(normalise(out, 0.7), 30)


def sfx_bubble():
    out = [0.0] * int(RATE * 0.6)
    for k, f0 in enumerate((320, 420, 360, 500)):
        start = int(RATE * k * 0.12)
        ph = 0.0
        for i in range(int(RATE * 0.1)):
            t = i / RATE
            ph += 2 * math.pi * f0 * (1 + 6 * t) / RATE
            out[start + i] += math.sin(ph) * math.sin(math.pi * t / 0.1)
    return fade_edges(normalise(out, 0.7))


def sfx_hoot():
    out = [0.0] * int(RATE * 1.2)
    for start, f, dur in ((0.0, 392, 0.35), (0.5, 370, 0.6)):
        s = voice(f, dur, "pad", vib=0.01)
        mix_into(out, s, int(start * RATE), 1.0, wrap=False)
    return fade_edges(normalise(out, 0.8))


def sfx_quack():
    out = [0.0] * int(RATE * 0.55)
    for start in (0.0, 0.28):
        ph = 0.0
        for i in range(int(RATE * 0.2)):
            t = i / RATE
            f = 520 * (1 - 0.3 * t / 0.2)
            ph += f / RATE
            saw = 2 * (ph % 1.0) - 1
            env = min(1, t / 0.01) * math.exp(-t * 6)
            out[int(start * RATE) + i] += saw * env * (0.6 + 0.4 * math.sin(2 * math.pi * 1300 * t))
    low = 0.0
    for i in range(len(out)):
        low += (out[i] - low) * 0.35
        out[i] = low
    return fade_edges(normalise(out, 0.7))


def sfx_chime():
    out = voice(midi(88), 1.4, "bell")
    mix_into(out, voice(midi(95), 1.2, "bell"), int(RATE * 0.15), 0.6, wrap=False)
    return fade_edges(normalise(out, 0.6), 20)


SOUNDS = {
    "#L1000": loop_title,
    "#L0": loop_meadow,
    "#L1": loop_garden,
    "#L2": loop_pond,
    "#L3": loop_night,
    "LOADMUSIC": loop_loading,
    "CROAK": sfx_croak,
    "CHIRP": sfx_chirp,
    "CRACKLE": sfx_crackle,
    "BUBBLE": sfx_bubble,
    "HOOT": sfx_hoot,
    "QUACK": sfx_quack,
    "CHIME": sfx_chime,
}


def write_sounds(out):
    folder = os.path.join(out, "SOUND")
    os.makedirs(folder, exist_ok=True)
    sox = shutil.which("sox")
    if not sox:
        sys.exit("make_demo_world: the sox command is needed to encode the sounds")
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in sorted(SOUNDS.items()):
            samples = make()
            wav = os.path.join(tmp, "sound.wav")
            with wave.open(wav, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(RATE)
                w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(v * 32767)))) for v in samples))
            # -R: sox's repeatable mode, so the Ogg stream is the same on every run
            subprocess.run([sox, "-R", wav, "-C", "2", os.path.join(folder, name + ".ogg")], check=True)
