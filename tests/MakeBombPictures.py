#!/usr/bin/env python3
# Writes pictures far larger decoded than on disk, for the converter's limits: a one-bit PNG whose rows
# are all zero (a few hundred kilobytes for 40000 x 40000 pixels) and an uncompressed one-bit TIFF that
# claims 60000 x 60000 pixels in 138 bytes (and one that says so only 300 KB into the file). And a red strip 65000 x 2 pixels, the longest side allowed.
import struct
import sys
import zlib

folder = sys.argv[1]


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(path, width, height, colour=None):
    # One-bit grey of zeros, or 8-bit RGB of one colour.
    packer = zlib.compressobj(9)
    row = b'\x00' + (colour * width if colour else bytes((width + 7) // 8))  # the filter byte, then the pixels
    pixels = b''.join(packer.compress(row) for _ in range(height)) + packer.flush()
    depth, kind = (8, 2) if colour else (1, 0)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, kind, 0, 0, 0)) +
                  chunk(b'IDAT', pixels) + chunk(b'IEND', b''))


def tiff(path, width, height, gap=0):
    # Width, length, 1 bit a sample, no compression, black is zero, one strip after the directory; the
    # directory `gap` bytes into the file.
    tags = [(256, 4, width), (257, 4, height), (258, 3, 1), (259, 3, 1), (262, 3, 1),
            (273, 4, 8 + gap + 2 + 12 * 9 + 4), (277, 3, 1), (278, 4, height), (279, 4, 16)]
    directory = struct.pack('<H', len(tags)) + b''.join(
        struct.pack('<HHII', tag, kind, 1, value) if kind == 4 else struct.pack('<HHIHH', tag, kind, 1, value, 0)
        for tag, kind, value in tags) + struct.pack('<I', 0)
    with open(path, 'wb') as out:
        out.write(b'II*\x00' + struct.pack('<I', 8 + gap) + bytes(gap) + directory + bytes(16))


png(folder + '/bomb.png', 40000, 40000)
tiff(folder + '/bomb.tif', 60000, 60000)
# The same, its size told only past the part of the file the program reads before converting.
tiff(folder + '/farbomb.tif', 60000, 60000, 300 * 1024)
png(folder + '/strip.png', 65000, 2, b'\xff\x00\x00')
