#!/usr/bin/env python3
"""Stages the data folder for the browser build, each kind packed as suits it: the JSON without the
spaces and line breaks that make it readable (the game's reader needs none), the PNG pictures with
their pixel data deflated anew at the strongest level (the same pixels, the same file format: the
game's image reader takes them as they were), other files as they are. Notes (*.md) stay behind;
the sounds (*.wav) and the font (*.ttf), which the browser build writes in smaller forms of its own
into the same folder, are left to those steps.

    web-data.py DATA_DIR OUT_DIR STAMP

OUT_DIR gets the same relative paths as DATA_DIR; a staged file whose source is gone is removed.
STAMP is touched when all is written.
"""
import json
import os
import struct
import sys
import zlib


def minify_json(src):
    with open(src, 'rb') as f:
        value = json.loads(f.read().decode('utf-8'))
    return json.dumps(value, separators=(',', ':'), ensure_ascii=False).encode('utf-8')


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)


def repack_png(src):
    data = open(src, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit(f'{src}: not a PNG file')
    pos, chunks, idat = 8, [], b''
    while pos < len(data):
        n = struct.unpack('>I', data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IDAT':
            idat += body
            if not any(k == b'IDAT' for k, _ in chunks):
                chunks.append((b'IDAT', None))
        else:
            chunks.append((kind, body))
    packer = zlib.compressobj(9, zlib.DEFLATED, 15, 9)
    packed = packer.compress(zlib.decompress(idat)) + packer.flush()
    if len(packed) >= len(idat):
        return data
    out = data[:8]
    for kind, body in chunks:
        out += chunk(kind, packed if kind == b'IDAT' else body)
    return out


def others(name):
    """Files this script does not stage: notes, and the forms other steps write."""
    ext = os.path.splitext(name)[1].lower()
    return ext in ('.md', '.wav', '.ttf', '.tmp')


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    data_dir, out_dir, stamp = sys.argv[1], sys.argv[2], sys.argv[3]
    wanted = set()
    for folder, _, names in os.walk(data_dir):
        for name in sorted(names):
            if others(name):
                continue
            src = os.path.join(folder, name)
            rel = os.path.relpath(src, data_dir)
            wanted.add(rel)
            dst = os.path.join(out_dir, rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            ext = os.path.splitext(name)[1].lower()
            if ext == '.json':
                body = minify_json(src)
            elif ext == '.png':
                body = repack_png(src)
            else:
                body = open(src, 'rb').read()
            tmp = dst + '.tmp'
            with open(tmp, 'wb') as f:
                f.write(body)
            os.replace(tmp, dst)
    for folder, _, names in os.walk(out_dir):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), out_dir)
            if not others(name) and rel not in wanted:
                os.remove(os.path.join(out_dir, rel))
    with open(stamp, 'w') as f:
        f.write('staged\n')


if __name__ == '__main__':
    main()
