#!/usr/bin/env python3
"""Synthesises the game's sound effects into content/sounds/ and writes the bank's manifest.

Everything is made from sines, soft noise and envelopes: short, soft and free of clicks
(every sound starts and ends at silence and peaks well below full scale). Output is 22050 Hz
mono 16-bit WAV. Deterministic: run it again and the files come out the same.

    python3 tools/gen_sounds.py [output_dir]
"""

import json
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2 * math.pi


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def tone(freq, seconds, amp=1.0, attack=0.005, decay=None, harmonics=((1, 1.0),), freq_end=None,
         vibrato=0.0, vibrato_rate=6.0):
    """A tone with an attack and an exponential decay; freq may glide to freq_end."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    decay = decay if decay is not None else seconds / 4
    for i in range(n):
        t = i / RATE
        f = freq if freq_end is None else freq + (freq_end - freq) * (i / max(1, n - 1))
        if vibrato:
            f *= 1 + vibrato * math.sin(TAU * vibrato_rate * t)
        phase += TAU * f / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-t / decay)
        s = sum(a * math.sin(phase * h) for h, a in harmonics)
        out.append(amp * env * s)
    return release(out)


def noise(seconds, amp=1.0, cutoff=2000.0, attack=0.002, decay=0.05, seed=1, cutoff_end=None):
    """Low-passed noise with an envelope; the cutoff may sweep (a whoosh)."""
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    out = []
    y = 0.0
    for i in range(n):
        t = i / RATE
        c = cutoff if cutoff_end is None else cutoff + (cutoff_end - cutoff) * (i / max(1, n - 1))
        k = 1 - math.exp(-TAU * c / RATE)
        y += k * (rnd.uniform(-1, 1) - y)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-t / decay)
        out.append(amp * env * y)
    return release(out)


def release(samples, seconds=0.006):
    # Every part ends at silence, so a part that stops inside a mix never clicks.
    n = len(samples)
    k = min(n, int(seconds * RATE))
    for i in range(k):
        samples[n - 1 - i] *= i / k
    return samples


def highpass(samples, cutoff):
    """Keeps what lies above cutoff: the samples less their own one-pole low-pass."""
    k = 1 - math.exp(-TAU * cutoff / RATE)
    y = 0.0
    out = []
    for s in samples:
        y += k * (s - y)
        out.append(s - y)
    return out


def mix(*tracks, offsets=None):
    offsets = offsets or [0.0] * len(tracks)
    length = max(int(o * RATE) + len(t) for t, o in zip(tracks, offsets))
    out = [0.0] * length
    for t, o in zip(tracks, offsets):
        start = int(o * RATE)
        for i, s in enumerate(t):
            out[start + i] += s
    return out


def fade(samples, fade_in=0.004, fade_out=0.02):
    n = len(samples)
    a, b = int(fade_in * RATE), int(fade_out * RATE)
    out = list(samples)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(b, n)):
        out[n - 1 - i] *= i / b
    return out


def normalise(samples, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def bell(freq, seconds, amp=1.0):
    return tone(freq, seconds, amp, attack=0.003, decay=seconds / 3.5,
                harmonics=((1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.05)))


def write(path, samples, peak, loop=False):
    # A loop keeps its ends as they are: they meet each other seamlessly.
    samples = normalise(samples if loop else fade(samples), peak)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767)))))
                      for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def footstep(variant):
    # A soft padded thump: a low knock under a little brushed noise; each variant a bit apart.
    base = [95, 110, 102, 120][variant]
    knock = tone(base, 0.14, 1.0, attack=0.002, decay=0.035, freq_end=base * 0.7,
                 harmonics=((1, 1.0), (2, 0.2)))
    brush = noise(0.12, 0.5, cutoff=1400 + 250 * variant, decay=0.03, seed=10 + variant)
    return mix(knock, brush)


def fall():
    body = tone(70, 0.45, 1.0, attack=0.002, decay=0.12, freq_end=45, harmonics=((1, 1.0), (2, 0.3)))
    dust = noise(0.35, 0.6, cutoff=700, decay=0.08, seed=21)
    slap = noise(0.05, 0.35, cutoff=3000, decay=0.01, seed=22)
    return mix(body, dust, slap)


def hurt():
    # A cartoon "oof": a voiced grunt falling in pitch (many partials, the ones near an "o"
    # vowel's formants strongest), a puff of breath on its start and a thud under it.
    voice = tone(330, 0.34, 1.0, attack=0.012, decay=0.13, freq_end=175, vibrato=0.035,
                 vibrato_rate=9.0,
                 harmonics=((1, 1.0), (2, 0.85), (3, 0.55), (4, 0.3), (5, 0.18), (6, 0.1),
                            (7, 0.06), (8, 0.04)))
    breath = noise(0.12, 0.35, cutoff=1600, attack=0.004, decay=0.04, seed=121)
    thud = tone(90, 0.2, 0.8, attack=0.002, decay=0.05, freq_end=60)
    return mix(breath, voice, thud, offsets=[0.0, 0.01, 0.0])


def brass(freq, seconds, amp=1.0, decay=None):
    # Rich odd and even partials with a slow attack and a little vibrato read as a horn.
    return tone(freq, seconds, amp, attack=0.025, decay=decay or seconds * 0.8, vibrato=0.005,
                vibrato_rate=5.5,
                harmonics=((1, 1.0), (2, 0.7), (3, 0.5), (4, 0.32), (5, 0.2), (6, 0.12), (7, 0.06)))


def drum(seconds=0.22, amp=1.0, seed=31):
    skin = tone(150, seconds, amp, attack=0.001, decay=0.06, freq_end=70)
    snap = noise(seconds * 0.5, amp * 0.5, cutoff=3500, decay=0.025, seed=seed)
    return mix(skin, snap)


def jingle():
    # A short victory fanfare: three pickup notes on a drum, then a held major chord with a
    # cymbal crash, two claps and a sparkle running up over it.
    g4, c5, e5, g5, c6 = 392.0, 523.25, 659.25, 783.99, 1046.5
    pickups = [brass(g4, 0.13, 0.7, decay=0.1) for _ in range(3)]
    chord = mix(brass(c5, 1.3, 0.6), brass(e5, 1.3, 0.5), brass(g5, 1.3, 0.5),
                brass(c6, 1.3, 0.35), brass(c5 / 2, 1.3, 0.4))
    drums = [drum(seed=31 + i) for i in range(4)]
    crash = noise(1.2, 0.45, cutoff=7000, attack=0.001, decay=0.35, seed=41)
    claps = [noise(0.08, 0.5, cutoff=2500, decay=0.015, seed=50 + i) for i in range(2)]
    sparkle = mix(*[bell(f, 0.35, 0.3) for f in (1568, 2093, 2637, 3136)],
                  offsets=[0.0, 0.06, 0.12, 0.18])
    beats = [0.0, 0.15, 0.3]
    return mix(*pickups, chord, *drums, crash, *claps, sparkle,
               offsets=beats + [0.45] + beats + [0.45] + [0.45] + [0.75, 0.9] + [0.6])


def click():
    return mix(tone(1500, 0.04, 1.0, attack=0.001, decay=0.01, freq_end=1100),
               noise(0.02, 0.3, cutoff=5000, decay=0.004, seed=31))


def skip_reveal():
    whoosh = noise(0.3, 0.7, cutoff=300, cutoff_end=4000, attack=0.15, decay=0.2, seed=41)
    ding = bell(1318.5, 0.5, 0.8)
    return mix(whoosh, ding, offsets=[0.0, 0.22])


def character_unlocked():
    # A new character: bells climbing to a chord, a soft horn "ta-da" under it and a shimmer
    # of high noise rising through the ring.
    rise = [bell(f, 0.45, 0.7) for f in (392.0, 523.25, 659.25)]
    chord = mix(bell(523.25, 1.1, 0.5), bell(659.25, 1.1, 0.45), bell(783.99, 1.1, 0.45),
                bell(1046.5, 1.1, 0.35))
    tada = mix(brass(261.63, 0.12, 0.35, decay=0.1), brass(392.0, 0.9, 0.3),
               brass(523.25, 0.9, 0.25), offsets=[0.0, 0.13, 0.13])
    shimmer = noise(0.9, 0.25, cutoff=3000, cutoff_end=9000, attack=0.2, decay=0.35, seed=111)
    return mix(*rise, chord, tada, shimmer, offsets=[0.0, 0.09, 0.18, 0.3, 0.17, 0.3])


def preview_fill():
    # A rising sweep with soft ticks, like a bar filling up.
    sweep = tone(300, 1.2, 0.6, attack=0.05, decay=10, freq_end=1100,
                 harmonics=((1, 1.0), (2, 0.25)))
    env = [min(1.0, (i / RATE) / 1.0) for i in range(len(sweep))]
    sweep = [s * e for s, e in zip(sweep, env)]
    ticks = [tone(900 + 80 * k, 0.05, 0.3, attack=0.001, decay=0.015) for k in range(10)]
    return mix(sweep, *ticks, offsets=[0.0] + [0.1 * k + 0.05 for k in range(10)])


def world_reveal():
    shimmer = noise(0.8, 0.5, cutoff=500, cutoff_end=6000, attack=0.3, decay=0.4, seed=51)
    pad = mix(tone(440, 0.8, 0.4, attack=0.25, decay=0.5), tone(554.37, 0.8, 0.3, attack=0.3, decay=0.5),
              tone(659.25, 0.8, 0.3, attack=0.35, decay=0.5))
    return mix(shimmer, pad)


def world_unlocked():
    # The world-completed fanfare: a horn call climbing the G major triad over a timpani roll,
    # a held chord with a crash, and bells ringing down over the tail. Bigger than the level's
    # jingle: a whole world is done.
    g3, b3, d4, g4, b4, d5, g5 = 196.0, 246.94, 293.66, 392.0, 493.88, 587.33, 783.99
    call = [brass(f, 0.2, 0.65, decay=0.16) for f in (d4, g4, b4)]
    chord = mix(brass(g4, 1.5, 0.55), brass(b4, 1.5, 0.45), brass(d5, 1.5, 0.45),
                brass(g5, 1.5, 0.3), brass(g3, 1.5, 0.45), brass(d4, 1.5, 0.3))
    roll = mix(*[tone(82 + 3 * (i % 2), 0.12, 0.35 + 0.05 * i, attack=0.001, decay=0.05,
                      freq_end=70) for i in range(8)],
               offsets=[0.03 * i for i in range(8)])
    hit = mix(tone(98, 0.7, 1.0, attack=0.001, decay=0.18, freq_end=80),
              noise(0.15, 0.5, cutoff=2500, decay=0.03, seed=81))
    crash = noise(1.4, 0.4, cutoff=8000, attack=0.001, decay=0.45, seed=82)
    bells = mix(*[bell(f, 0.6, 0.25) for f in (3136.0, 2637.0, 2349.3, 1975.5)],
                offsets=[0.0, 0.1, 0.2, 0.3])
    return mix(roll, *call, chord, hit, crash, bells,
               offsets=[0.0, 0.0, 0.16, 0.32, 0.5, 0.5, 0.5, 0.9])


def skin_locked():
    # A padlock rattled twice and holding: short metallic clanks (inharmonic partials) over
    # a low "nope" thud.
    def clank(freq, seed):
        metal = tone(freq, 0.09, 1.0, attack=0.001, decay=0.025,
                     harmonics=((1, 1.0), (2.76, 0.6), (5.4, 0.35)))
        tick = noise(0.03, 0.5, cutoff=6000, decay=0.006, seed=seed)
        return mix(metal, tick)

    thud = tone(140, 0.22, 0.6, attack=0.002, decay=0.06, freq_end=110,
                harmonics=((1, 1.0), (2, 0.3)))
    return mix(clank(1050, 91), clank(930, 92), thud, offsets=[0.0, 0.11, 0.11])


def legendary_pad():
    # The legendary screen's held fanfare, looping seamlessly: a slow horn call in A major over
    # a pad and timpani. The pad's partials fit whole cycles in the loop; the horn and drums are
    # mixed round the loop, so a note still ringing at its end carries on at its start.
    seconds = 4.0
    n = int(seconds * RATE)
    partials = [(2, 0.5), (3, 0.35), (4, 0.3), (5, 0.2), (6, 0.15), (8, 0.1)]
    base = 55.0  # cycles per loop multiple: 220 cycles of 55 Hz in 4 s
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for h, a in partials:
            f = base * h
            trem = 1 + 0.15 * math.sin(TAU * 0.5 * t + h)  # 2 cycles per loop
            s += a * trem * math.sin(TAU * f * t)
        out.append(0.45 * s)
    a4, cs5, d5, e5, fs5, a5 = 440.0, 554.37, 587.33, 659.25, 739.99, 880.0
    call = [(0.0, a4, 0.3), (0.25, cs5, 0.3), (0.5, e5, 0.55), (1.0, a5, 1.1),
            (2.0, fs5, 0.3), (2.25, e5, 0.3), (2.5, d5, 0.55), (3.0, e5, 1.1)]
    parts = [(start, brass(f, length, 0.5, decay=length * 0.7)) for start, f, length in call]
    parts += [(start, tone(110, 0.5, amp, attack=0.002, decay=0.12, freq_end=98))
              for start, amp in ((0.0, 0.9), (2.0, 0.8), (3.5, 0.45))]
    for start, part in parts:
        at = int(start * RATE)
        for i, v in enumerate(part):
            out[(at + i) % n] += v
    return out


def crate_break():
    # A candy crate bursting: a hollow knock, the crunch of the boards and small pieces
    # pattering down after.
    knock = tone(160, 0.25, 1.0, attack=0.001, decay=0.05, freq_end=90,
                 harmonics=((1, 1.0), (1.7, 0.5), (2.9, 0.25)))
    crunch = mix(*[noise(0.07, 0.8 - 0.12 * i, cutoff=2200 + 500 * i, decay=0.018, seed=101 + i)
                   for i in range(5)], offsets=[0.0, 0.03, 0.055, 0.09, 0.12])
    patter = mix(*[tone(700 + 230 * (i % 3), 0.05, 0.25, attack=0.001, decay=0.012,
                        harmonics=((1, 1.0), (2.3, 0.4)))
                   for i in range(6)], offsets=[0.18, 0.23, 0.3, 0.34, 0.42, 0.5])
    return mix(knock, crunch, patter)


def audible(freq, harmonics):
    # Partials past half the sample rate would fold back as low, out-of-tune tones.
    return tuple((h, a) for h, a in harmonics if freq * h < RATE * 0.45)


def glass_break():
    # A pane shattering: a bright crack with the ring of struck glass (inharmonic, high), a
    # hiss of splinters and shards tinkling down after it.
    rnd = random.Random(131)
    crack = highpass(noise(0.05, 1.0, cutoff=9000, attack=0.0005, decay=0.008, seed=132), 2500)
    ring = tone(3150, 0.3, 0.55, attack=0.0005, decay=0.05,
                harmonics=audible(3150, ((1, 1.0), (2.32, 0.6), (4.25, 0.35), (6.63, 0.2))))
    hiss = highpass(noise(0.35, 0.45, cutoff=8000, attack=0.001, decay=0.07, seed=133), 3000)
    tinkles, at = [], []
    for i in range(12):
        f = rnd.uniform(2600, 6200)
        tinkles.append(tone(f, 0.08, 0.45 * (1 - i / 16), attack=0.001,
                            decay=rnd.uniform(0.012, 0.03),
                            harmonics=audible(f, ((1, 1.0), (2.7, 0.4), (5.1, 0.15)))))
        at.append(0.03 + 0.5 * (i / 12) ** 1.4 + rnd.uniform(0, 0.03))
    return mix(crack, ring, hiss, *tinkles, offsets=[0.0, 0.0, 0.004] + at)


def vase_break():
    # A pot breaking: a dull clunk of fired clay, the crunch of it giving way, and a few
    # pieces clinking on the floor, lower and duller than glass.
    rnd = random.Random(141)
    clunk = tone(520, 0.18, 1.0, attack=0.001, decay=0.03,
                 harmonics=((1, 1.0), (1.58, 0.55), (2.31, 0.3), (3.7, 0.12)))
    body = tone(170, 0.2, 0.7, attack=0.001, decay=0.04, freq_end=120)
    crunch = mix(*[noise(0.05, 0.7 - 0.1 * i, cutoff=1600 + 450 * i, attack=0.001, decay=0.012,
                         seed=142 + i) for i in range(4)], offsets=[0.0, 0.018, 0.035, 0.06])
    clinks, at = [], []
    for i in range(5):
        f = rnd.uniform(1100, 2300)
        clinks.append(tone(f, 0.06, 0.45 - 0.05 * i, attack=0.002,
                           decay=rnd.uniform(0.01, 0.018),
                           harmonics=audible(f, ((1, 1.0), (1.9, 0.35), (3.3, 0.1)))))
        at.append(0.12 + 0.07 * i + rnd.uniform(0, 0.03))
    return mix(clunk, body, crunch, *clinks, offsets=[0.0, 0.0, 0.004] + at)


def launcher_shot():
    # A soft cannon: a low "thoomp" of air pushed out of the barrel and a little pop on top.
    thump = tone(190, 0.3, 1.0, attack=0.003, decay=0.06, freq_end=60,
                 harmonics=((1, 1.0), (2, 0.25)))
    puff = noise(0.22, 0.6, cutoff=1200, cutoff_end=400, attack=0.004, decay=0.05, seed=151)
    pop = tone(620, 0.04, 0.35, attack=0.001, decay=0.008, freq_end=420)
    return mix(thump, puff, pop)


def hand_stomp():
    # A giant padded hand slamming the walkway: a deep whump, the slap of the palm and a short
    # rumble of the boards under it.
    whump = tone(90, 0.5, 1.0, attack=0.002, decay=0.1, freq_end=48,
                 harmonics=((1, 1.0), (2, 0.35), (3, 0.1)))
    slap = noise(0.06, 0.5, cutoff=2500, attack=0.0008, decay=0.012, seed=161)
    rumble = noise(0.45, 0.5, cutoff=260, attack=0.004, decay=0.12, seed=162)
    return mix(whump, slap, rumble)


def ambulance_siren():
    # The ambulance setting off: its two-tone call, twice, soft-edged so it warns, not hurts.
    hi, lo = 932.3, 739.99
    notes = [brass(f, 0.3, 0.5, decay=1.0) for f in (hi, lo, hi, lo)]
    return mix(*notes, offsets=[0.0, 0.3, 0.6, 0.9])


def bat_whack():
    # A wooden bat meeting the body: a hollow knock with wood's uneven partials and a slap.
    knock = tone(280, 0.22, 1.0, attack=0.001, decay=0.035, freq_end=240,
                 harmonics=((1, 1.0), (2.13, 0.45), (3.47, 0.2)))
    slap = noise(0.05, 0.6, cutoff=3200, attack=0.0008, decay=0.01, seed=171)
    return mix(knock, slap)


def gum_stick():
    # A wet squelch: a soft gliding blob of a tone under a bubbly smear of noise.
    blob = tone(320, 0.25, 0.8, attack=0.01, decay=0.07, freq_end=170, vibrato=0.06,
                vibrato_rate=28.0, harmonics=((1, 1.0), (2, 0.3)))
    smear = noise(0.2, 0.5, cutoff=900, cutoff_end=350, attack=0.008, decay=0.05, seed=181)
    return mix(blob, smear)


def door_slide():
    # The ball-pit door rolling aside on its runner and knocking against its stop.
    roll = noise(0.8, 0.6, cutoff=500, cutoff_end=1400, attack=0.15, decay=0.5, seed=191)
    hum = tone(140, 0.8, 0.25, attack=0.15, decay=0.5, freq_end=180,
               harmonics=((1, 1.0), (2, 0.4), (3, 0.2)))
    stop = tone(210, 0.18, 0.7, attack=0.001, decay=0.035, harmonics=((1, 1.0), (2.4, 0.3)))
    return mix(roll, hum, stop, offsets=[0.0, 0.0, 0.78])


def snow_crunch():
    # Pushing into packed snow: a quick run of dry crunches over a soft muffled thud.
    rnd = random.Random(201)
    grains = [highpass(noise(0.03, rnd.uniform(0.5, 0.9), cutoff=rnd.uniform(2000, 3600),
                             attack=0.0008, decay=0.006, seed=202 + i), 800) for i in range(7)]
    at = [0.012 * i + rnd.uniform(0, 0.01) for i in range(7)]
    thud = tone(110, 0.15, 0.5, attack=0.002, decay=0.035, freq_end=80)
    return mix(thud, *grains, offsets=[0.0] + at)


def machine_crash():
    # A vending machine toppling flat: the deep boom of its cabinet, the clang of sheet metal
    # (inharmonic, ringing a little), its insides rattling and the front's glass tinkling.
    rnd = random.Random(211)
    boom = tone(62, 0.6, 1.0, attack=0.002, decay=0.14, freq_end=45,
                harmonics=((1, 1.0), (2, 0.4), (3, 0.15)))
    clang = tone(176, 0.7, 0.6, attack=0.001, decay=0.16,
                 harmonics=audible(176, ((1, 1.0), (2.41, 0.7), (3.93, 0.45), (5.31, 0.3),
                                         (7.2, 0.15))))
    slam = noise(0.08, 0.7, cutoff=3000, attack=0.0008, decay=0.02, seed=212)
    rattle = mix(*[noise(0.04, 0.45 - 0.05 * i, cutoff=2200 + 300 * i, attack=0.001,
                         decay=0.01, seed=213 + i) for i in range(6)],
                 offsets=[0.05 + 0.045 * i + rnd.uniform(0, 0.02) for i in range(6)])
    tinkles = [tone(f, 0.06, 0.2, attack=0.001, decay=0.015,
                    harmonics=audible(f, ((1, 1.0), (2.7, 0.35))))
               for f in (3400, 4100, 2900, 4700)]
    return mix(boom, clang, slam, rattle, *tinkles,
               offsets=[0.0, 0.0, 0.0, 0.0, 0.12, 0.19, 0.27, 0.36])


def coin():
    return mix(bell(1975.5, 0.12, 0.6), bell(2637.0, 0.35, 0.7), offsets=[0.0, 0.07])


def splash():
    # A plop as the body breaks the surface, the spray after it and a few bubbles rising.
    plop = tone(180, 0.18, 1.0, attack=0.002, decay=0.05, freq_end=70, harmonics=((1, 1.0), (2, 0.25)))
    spray = noise(0.6, 0.8, cutoff=4200, cutoff_end=900, attack=0.01, decay=0.18, seed=71)
    bubbles = mix(*[tone(520 + 90 * i, 0.07, 0.25, attack=0.004, decay=0.02, freq_end=900 + 90 * i)
                    for i in range(4)], offsets=[0.16, 0.24, 0.31, 0.40])
    return mix(plop, spray, bubbles)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    manifest = {}

    def add(name, files, volume, pitch=None, loop=False, min_interval=None):
        entry = {"files": files, "volume": volume}
        if pitch:
            entry["pitchVariants"] = pitch
        if loop:
            entry["loop"] = True
        if min_interval:
            entry["minInterval"] = min_interval
        manifest[name] = entry

    # Peaks: UI and steps sit low, celebrations a little higher; nothing near full scale.
    for v in range(4):
        write(os.path.join(out_dir, f"footstep_{v + 1}.wav"), footstep(v), 0.55)
    add("FootStep", [f"footstep_{v + 1}.wav" for v in range(4)], 0.6, [0.94, 1.0, 1.06])
    write(os.path.join(out_dir, "fall.wav"), fall(), 0.7)
    # A tumble touches the ground with several body parts at once: one thud for them all.
    add("CharacterFall", ["fall.wav"], 0.8, [0.95, 1.05], min_interval=0.12)
    write(os.path.join(out_dir, "hurt.wav"), hurt(), 0.6)
    add("CharacterHurt", ["hurt.wav"], 0.8, [0.97, 1.03])
    write(os.path.join(out_dir, "finish_jingle.wav"), jingle(), 0.7)
    add("FinishCelebration", ["finish_jingle.wav"], 0.9)
    write(os.path.join(out_dir, "ui_click.wav"), click(), 0.5)
    add("UIButtonPress", ["ui_click.wav"], 0.7)
    write(os.path.join(out_dir, "ui_skip_reveal.wav"), skip_reveal(), 0.6)
    add("UISkipLevelButtonReveal", ["ui_skip_reveal.wav"], 0.8)
    write(os.path.join(out_dir, "ui_character_unlocked.wav"), character_unlocked(), 0.7)
    add("UICharacterUnlocked", ["ui_character_unlocked.wav"], 0.9)
    write(os.path.join(out_dir, "ui_preview_fill.wav"), preview_fill(), 0.55)
    add("UICharacterPreviewFill", ["ui_preview_fill.wav"], 0.8)
    write(os.path.join(out_dir, "ui_world_reveal.wav"), world_reveal(), 0.6)
    add("UIWorldReveal", ["ui_world_reveal.wav"], 0.8)
    write(os.path.join(out_dir, "ui_world_unlocked.wav"), world_unlocked(), 0.7)
    add("UIWorldUnlocked", ["ui_world_unlocked.wav"], 0.9)
    write(os.path.join(out_dir, "ui_skin_locked.wav"), skin_locked(), 0.55)
    add("UISkinLocked", ["ui_skin_locked.wav"], 0.8)
    write(os.path.join(out_dir, "ui_legendary_pad.wav"), legendary_pad(), 0.4, loop=True)
    add("UILegendaryPresented", ["ui_legendary_pad.wav"], 0.5, loop=True)
    write(os.path.join(out_dir, "coin.wav"), coin(), 0.5)
    add("CoinArrived", ["coin.wav"], 0.6, [0.97, 1.0, 1.03])
    write(os.path.join(out_dir, "splash.wav"), splash(), 0.65)
    add("Splash", ["splash.wav"], 0.85, [0.95, 1.05])
    write(os.path.join(out_dir, "crate_break.wav"), crate_break(), 0.65)
    add("CrateBreak", ["crate_break.wav"], 0.85, [0.95, 1.05])
    # Breaks and strikes: a prop heard once per burst of the same sound, not once per contact.
    write(os.path.join(out_dir, "glass_break.wav"), glass_break(), 0.55)
    add("GlassBreak", ["glass_break.wav"], 0.8, [0.94, 1.0, 1.06], min_interval=0.05)
    write(os.path.join(out_dir, "vase_break.wav"), vase_break(), 0.6)
    add("VaseBreak", ["vase_break.wav"], 0.8, [0.95, 1.05], min_interval=0.05)
    write(os.path.join(out_dir, "launcher_shot.wav"), launcher_shot(), 0.5)
    add("LauncherShot", ["launcher_shot.wav"], 0.6, [0.96, 1.04], min_interval=0.1)
    write(os.path.join(out_dir, "hand_stomp.wav"), hand_stomp(), 0.6)
    add("HandStomp", ["hand_stomp.wav"], 0.75, [0.97, 1.03], min_interval=0.2)
    write(os.path.join(out_dir, "ambulance_siren.wav"), ambulance_siren(), 0.4)
    add("AmbulanceSiren", ["ambulance_siren.wav"], 0.6, min_interval=1.0)
    write(os.path.join(out_dir, "bat_whack.wav"), bat_whack(), 0.6)
    add("BatWhack", ["bat_whack.wav"], 0.8, [0.95, 1.05], min_interval=0.3)
    write(os.path.join(out_dir, "gum_stick.wav"), gum_stick(), 0.5)
    add("GumStick", ["gum_stick.wav"], 0.7, [0.94, 1.06], min_interval=0.1)
    write(os.path.join(out_dir, "door_slide.wav"), door_slide(), 0.45)
    add("DoorSlide", ["door_slide.wav"], 0.7, min_interval=0.5)
    write(os.path.join(out_dir, "machine_crash.wav"), machine_crash(), 0.65)
    add("MachineCrash", ["machine_crash.wav"], 0.8, min_interval=0.5)
    write(os.path.join(out_dir, "snow_crunch.wav"), snow_crunch(), 0.45)
    add("SnowCrunch", ["snow_crunch.wav"], 0.6, [0.93, 1.0, 1.07], min_interval=0.25)

    with open(os.path.join(out_dir, "sounds.json"), "w") as f:
        json.dump({"sounds": manifest}, f, indent=2, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
