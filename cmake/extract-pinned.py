#!/usr/bin/env python3
"""Unpacks one pinned source archive (a .tar.gz) after checking its SHA-256.

    extract-pinned.py ARCHIVE SHA256 DEST

DEST receives the archive's entries; DEST/.pinned records the checksum, so that a second run with
the same archive does nothing. An archive whose checksum differs is refused and nothing is written.
Some archives carry a line of text before their first entry (a message that went into the archive
when it was made): the entries are read from the first tar header on, and the skipped bytes are
reported. Entries that would land outside DEST (absolute paths, "..", links) are refused.
"""
import gzip
import hashlib
import io
import os
import shutil
import sys
import tarfile

def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    archive, want, dest = sys.argv[1], sys.argv[2].lower(), sys.argv[3]
    stamp = os.path.join(dest, ".pinned")
    if os.path.exists(stamp) and open(stamp).read().strip() == want:
        return
    data = open(archive, "rb").read()
    got = hashlib.sha256(data).hexdigest()
    if got != want:
        sys.exit(f"extract-pinned: {archive} has SHA-256 {got}, expected {want}: refused")
    raw = gzip.decompress(data)
    # A tar header holds "ustar" at offset 257 of its 512-byte block.
    start = raw.find(b"ustar")
    while start != -1 and start < 257:
        start = raw.find(b"ustar", start + 1)
    if start == -1:
        sys.exit(f"extract-pinned: {archive} holds no tar entries")
    start -= 257
    if start:
        print(f"extract-pinned: {os.path.basename(archive)}: skipping {start} bytes before the first entry",
              file=sys.stderr)
    shutil.rmtree(dest, ignore_errors=True)
    os.makedirs(dest)
    root = os.path.realpath(dest)
    with tarfile.open(fileobj=io.BytesIO(raw[start:]), mode="r:") as tar:
        for entry in tar:
            target = os.path.realpath(os.path.join(dest, entry.name))
            if entry.islnk() or entry.issym() or not (target == root or target.startswith(root + os.sep)):
                sys.exit(f"extract-pinned: {archive}: entry '{entry.name}' is refused")
            if entry.isdir() or entry.isfile():
                tar.extract(entry, dest, set_attrs=False)
    with open(stamp, "w") as f:
        f.write(want + "\n")

if __name__ == "__main__":
    main()
