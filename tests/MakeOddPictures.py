#!/usr/bin/env python3
# Writes the pictures people really bring, from pictures the build made in the folder: a phone photo's
# orientation tags (sideways.jpg turned by EXIF orientations 3, 6 and 8), files cut short, and pictures
# with harmless faults: a PNG text chunk whose checksum is wrong, a byte a camera left before a JPEG's end.
import struct
import sys

folder = sys.argv[1]


def read(name):
    with open(folder + '/' + name, 'rb') as f:
        return f.read()


def write(name, data):
    with open(folder + '/' + name, 'wb') as f:
        f.write(data)


def with_orientation(jpeg, orientation):
    # An EXIF segment right after the start of image: a little-endian TIFF header and one directory entry.
    tiff = b'II*\x00' + struct.pack('<I', 8) + struct.pack('<H', 1) + \
        struct.pack('<HHIHH', 274, 3, 1, orientation, 0) + struct.pack('<I', 0)
    body = b'Exif\x00\x00' + tiff
    return jpeg[:2] + b'\xff\xe1' + struct.pack('>H', len(body) + 2) + body + jpeg[2:]


sideways = read('sideways.jpg')
for orientation in (3, 6, 8):
    write('orientation%d.jpg' % orientation, with_orientation(sideways, orientation))
write('turnedphoto.jpg', with_orientation(read('grayphoto.jpg'), 6))

photo = read('photo.jpg')
write('cut.jpg', photo[:len(photo) * 2 // 5])
write('extrabyte.jpg', photo[:-2] + b'\x00' + photo[-2:])
picture = read('picture.png')
write('cut.png', picture[:len(picture) * 3 // 10])

# After the header chunk (8 bytes of signature, 25 of IHDR).
text = b'Comment\x00made by the tests'
write('badtextcrc.png', picture[:33] + struct.pack('>I', len(text)) + b'tEXt' + text + b'\x12\x34\x56\x78' +
      picture[33:])
