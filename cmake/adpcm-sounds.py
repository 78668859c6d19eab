#!/usr/bin/env python3
"""Writes the game's 16-bit PCM sounds as IMA ADPCM WAV files (format 0x0011, 4 bits a sample) for
the browser build, which the game decodes back to 16-bit PCM when it loads them.

    adpcm-sounds.py [--half-rate NAME,...] OUT_DIR IN.wav...

--half-rate names sounds (file names without .wav) that go at half their sample rate: the music,
whose tones lie well below a quarter of the rate, loses nothing a phone's speaker plays and halves
its size. They are low-pass filtered as a loop (the filter wraps around the ends), so a sound that
loops stays seamless.

Blocks of 1024 bytes a channel; the last block is padded to whole 4-byte groups and a 'fact' chunk
gives the exact number of frames.
"""
import os
import struct
import sys
import wave

STEPS = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73,
    80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494,
    544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499,
    2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442,
    11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767]
SHIFT = [-1, -1, -1, -1, 2, 4, 6, 8]
BLOCK_BYTES = 1024  # per channel


def encode_channel(samples, predictor, index):
    """Codes `samples` from the given state; returns (codes, predictor, index)."""
    codes = []
    for s in samples:
        step = STEPS[index]
        diff = s - predictor
        code = 0
        if diff < 0:
            code = 8
            diff = -diff
        # The decoder's sum: step/8 + the chosen parts of step, step/2, step/4.
        delta = step >> 3
        if diff >= step:
            code |= 4
            diff -= step
            delta += step
        if diff >= step >> 1:
            code |= 2
            diff -= step >> 1
            delta += step >> 1
        if diff >= step >> 2:
            code |= 1
            delta += step >> 2
        predictor += -delta if code & 8 else delta
        predictor = max(-32768, min(32767, predictor))
        index = max(0, min(88, index + SHIFT[code & 7]))
        codes.append(code)
    return codes, predictor, index


def encode(frames, channels):
    """frames: list per channel of int samples. Returns (data bytes, block align, samples per block)."""
    header = 4 * channels
    block_align = BLOCK_BYTES * channels
    per_block = (block_align - header) * 2 // channels + 1
    count = len(frames[0])
    out = bytearray()
    index = [0] * channels
    for start in range(0, count, per_block):
        n = min(per_block, count - start)
        groups = (n - 1 + 7) // 8
        for c in range(channels):
            first = frames[c][start]
            out += struct.pack('<hBB', first, index[c], 0)
        coded = []
        for c in range(channels):
            body = frames[c][start + 1:start + n]
            body = body + [body[-1] if body else frames[c][start]] * (groups * 8 - len(body))
            codes, _, index[c] = encode_channel(body, frames[c][start], index[c])
            coded.append(codes)
        for g in range(groups):
            for c in range(channels):
                k = coded[c][g * 8:g * 8 + 8]
                out += bytes(k[i] | (k[i + 1] << 4) for i in range(0, 8, 2))
    return bytes(out), block_align, per_block


# Half-band low-pass for halving the rate: a Blackman-windowed sinc, 0.5 of the new Nyquist frequency
# passes, the band above the new rate's Nyquist frequency is stopped.
HALF_TAPS = 31


def half_band():
    import math
    mid = HALF_TAPS // 2
    taps = []
    for i in range(HALF_TAPS):
        n = i - mid
        sinc = 0.5 if n == 0 else math.sin(math.pi * n / 2) / (math.pi * n)
        window = 0.42 - 0.5 * math.cos(2 * math.pi * i / (HALF_TAPS - 1)) + 0.08 * math.cos(4 * math.pi * i / (HALF_TAPS - 1))
        taps.append(sinc * window)
    total = sum(taps)
    return [t / total for t in taps]


def halve(samples):
    """Every second sample of `samples` low-pass filtered as a loop."""
    taps = half_band()
    mid = HALF_TAPS // 2
    count = len(samples)
    live = [(k - mid, t) for k, t in enumerate(taps) if abs(t) > 1e-12]
    out = []
    for i in range(0, count - (count & 1), 2):
        acc = 0.0
        for off, t in live:
            acc += t * samples[(i + off) % count]
        out.append(max(-32768, min(32767, int(round(acc)))))
    return out


def convert(src, dst, half=False):
    with wave.open(src, 'rb') as w:
        channels, width, rate, count = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(count)
    if width != 2 or channels not in (1, 2) or count == 0:
        raise SystemExit(f'{src}: not a 16-bit PCM mono or stereo sound')
    values = struct.unpack(f'<{count * channels}h', raw)
    frames = [list(values[c::channels]) for c in range(channels)]
    if half:
        frames = [halve(f) for f in frames]
        rate //= 2
        count = len(frames[0])
    data, block_align, per_block = encode(frames, channels)
    fmt = struct.pack('<HHIIHHHH', 0x0011, channels, rate, rate * block_align // per_block, block_align, 4, 2,
                      per_block)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt
    body += b'fact' + struct.pack('<II', 4, count)
    body += b'data' + struct.pack('<I', len(data)) + data + (b'\0' if len(data) & 1 else b'')
    tmp = dst + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(body)) + body)
    os.replace(tmp, dst)


def main():
    args = sys.argv[1:]
    half = set()
    if len(args) >= 2 and args[0] == '--half-rate':
        half = set(n for n in args[1].split(',') if n)
        args = args[2:]
    if len(args) < 2:
        raise SystemExit(__doc__)
    out_dir = args[0]
    os.makedirs(out_dir, exist_ok=True)
    for src in args[1:]:
        name = os.path.basename(src)
        convert(src, os.path.join(out_dir, name), half=os.path.splitext(name)[0] in half)


if __name__ == '__main__':
    main()
