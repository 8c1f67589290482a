#!/usr/bin/python3
"""scripts/make-bombs.py [--table] DIR: writes small files whose headers claim
huge pictures, one folder per fuzz target (DIR/fuzz_radiance/..., as the seed
corpora are laid out), each at most 1 MiB, the fuzzers' longest input. The
readers must refuse them or read them at the cost of what their data really
holds. Made here rather than stored, so the repository keeps their recipe
rather than their bytes. --table adds the larger hostile files whose cost
the readers were measured on (one FIM file of 6.2 MB), in the same layout.

fuzz_raw seeds start with the eight parameter bytes that target reads (reader,
flags, width, height, header length); the rest is the file.
"""
import os
import random
import struct
import sys
import zlib

# Needs Debian's python3-opencv (of /usr/bin/python3) for the JPEG header only.
import cv2
import numpy


def radiance(lines, width):
    # One pixel, then old-style repeat codes counting the rest of the line, the
    # lowest count byte first: a 16-byte line of a million pixels.
    rest = width - 1
    line = bytes([128, 128, 128, 129])
    while rest:
        line += bytes([1, 1, 1, rest & 0xFF])
        rest >>= 8
    header = b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (lines, width)
    return header + line * lines


def tiff_deflate(width, height, data):
    # Little-endian, one IFD, 8-bit grey, one Deflate strip of the given bytes:
    # 100 KB may claim 410 MB of samples, within 4,096 times the file's size.
    entries = [
        (256, 4, 1, width),            # ImageWidth
        (257, 4, 1, height),           # ImageLength
        (258, 3, 1, 8),                # BitsPerSample
        (259, 3, 1, 8),                # Compression: Deflate
        (262, 3, 1, 1),                # Photometric: black is zero
        (273, 4, 1, 0),                # StripOffsets, filled in below
        (277, 3, 1, 1),                # SamplesPerPixel
        (278, 4, 1, height),           # RowsPerStrip
        (279, 4, 1, len(data)),        # StripByteCounts
        (284, 3, 1, 1),                # PlanarConfig: contiguous
    ]
    ifd_size = 2 + 12 * len(entries) + 4
    strip_offset = 8 + ifd_size
    out = b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = strip_offset
        packed = struct.pack("<H", value) + b"\x00\x00" if kind == 3 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    return out + struct.pack("<I", 0) + data


def jpeg_claiming(width, height, garbage_bytes):
    # A real header from libjpeg (through OpenCV), its frame size raised, its
    # scan data replaced by garbage.
    ok, small = cv2.imencode(".jpg", numpy.full((16, 16, 3), 128, numpy.uint8))
    assert ok
    b = bytearray(small.tobytes())
    sof = b.index(b"\xff\xc0")
    b[sof + 5:sof + 9] = struct.pack(">HH", height, width)
    sos = b.index(b"\xff\xda")
    scan = sos + 2 + struct.unpack(">H", b[sos + 2:sos + 4])[0]
    rng = random.Random(14)
    return bytes(b[:scan]) + bytes(rng.getrandbits(8) for _ in range(garbage_bytes)) + b"\xff\xd9"


def fim_claiming(width, height):
    # Three 16-bit channels whose two plane chunks each just reach the length
    # Deflate needs for the plane, filled with bytes that inflate to nothing.
    plane = width * height
    length = (plane + 1031) // 1032
    out = struct.pack("<6I", 0x5D0C822A, 2, 0x55555501, width, height, 3)
    out += struct.pack("<II", 0x11111102, 0x11110202) * 3
    chunk = struct.pack("<II", 0x33333302, length) + b"\x55" * length
    return out + (chunk * 2 + struct.pack("<I", 0x44444401)) * 3


def tim_without_codes(width, height):
    # No code at all: every predicted pixel decodes without a bit; one word.
    out = struct.pack("<4I", 0x5D0C822A, 1, width, height) + bytes(520) + bytes(2080)
    return out + bytes([100]) * height + struct.pack("<II", 1, 0)


def raw_seed(reader, rgb, width, height, data):
    return struct.pack("<BBHHh", reader, rgb, width, height, 0) + data


def main():
    table = sys.argv[1] == "--table"
    root = sys.argv[-1]
    bombs = {
        "fuzz_radiance": {
            "bomb-repeat-400-lines.hdr": radiance(400, 1048576),
            "bomb-repeat-1365-lines.hdr": radiance(1365, 1048576),
        },
        "fuzz_tiff_float": {
            "bomb-deflate-20000x20480.tif": tiff_deflate(20000, 20480, b"\x55" * 100000),
            "bomb-deflate-37800x37800.tif": tiff_deflate(37800, 37800, b"\x55" * 350000),
        },
        "fuzz_tiff_byte": {
            "bomb-deflate-20000x20480.tif": tiff_deflate(20000, 20480, b"\x55" * 100000),
        },
        "fuzz_jpeg": {
            "bomb-16384x16384.jpg": jpeg_claiming(16384, 16384, 256 * 1024),
        },
        "fuzz_fim": {
            "bomb-4096x4096.fim": fim_claiming(4096, 4096),
            "bomb-8192x8192.fim": fim_claiming(8192, 8192),
        },
        "fuzz_tim": {
            "bomb-no-codes-8000x8000.tim": tim_without_codes(8000, 8000),
        },
        "fuzz_raw": {
            # The float reader (5), RGB, 20000 × 20000 asked of an empty file.
            "bomb-empty-20000x20000.raw": raw_seed(5, 1, 20000, 20000, b""),
        },
    }
    if table:
        bombs["fuzz_fim"]["bomb-32768x32768.fim"] = fim_claiming(32768, 32768)
    for target, files in bombs.items():
        folder = os.path.join(root, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
