#!/usr/bin/env python3
# Writes the pictures people really bring, from pictures the build made in the folder: a phone photo's
# orientation tags (sideways.jpg turned by EXIF orientations 3, 6 and 8; sideways.heic turned as an
# iPhone's HEIC is), files cut short, and pictures with harmless faults: a PNG text chunk whose checksum
# is wrong, a byte a camera left before a JPEG's end.
import struct
import sys

folder = sys.argv[1]


def read(name):
    with open(folder + '/' + name, 'rb') as f:
        return f.read()


def write(name, data):
    with open(folder + '/' + name, 'wb') as f:
        f.write(data)


def exif_tiff(orientation, order='<'):
    # A TIFF header and one directory entry: the orientation tag.
    return (b'II*\x00' if order == '<' else b'MM\x00*') + struct.pack(order + 'I', 8) + struct.pack(order + 'H', 1) + \
        struct.pack(order + 'HHIHH', 274, 3, 1, orientation, 0) + struct.pack(order + 'I', 0)


def with_orientation(jpeg, orientation):
    # An EXIF segment right after the start of image.
    body = b'Exif\x00\x00' + exif_tiff(orientation)
    return jpeg[:2] + b'\xff\xe1' + struct.pack('>H', len(body) + 2) + body + jpeg[2:]


def boxes(data):
    # The ISO boxes one after another in data, as (type, whole box).
    found, at = [], 0
    while at < len(data):
        size, kind = struct.unpack('>I4s', data[at:at + 8])
        found.append((kind, data[at:at + size]))
        at += size
    return found


def box(kind, body):
    return struct.pack('>I', len(body) + 8) + kind + body


def turned_as_an_iphone(heic, irot, orientation):
    # As an iPhone stores a photo taken upright: the pixels as the sensor saw them, the primary item
    # turned by an irot property (quarter turns anticlockwise), and an Exif item whose orientation tag
    # says the same. What libheif writes: ftyp, meta (a version 0 ipma, a version 1 iloc of 4-byte
    # offsets and lengths and 4-byte base offsets), mdat.
    top = boxes(heic)
    assert [kind for kind, _ in top] == [b'ftyp', b'meta', b'mdat']
    ftyp, meta, mdat = (whole for _, whole in top)
    parts = boxes(meta[12:])
    part = dict(parts)
    primary = struct.unpack('>H', part[b'pitm'][12:14])[0]
    exif_id = 100
    exif = struct.pack('>I', 6) + b'Exif\x00\x00' + exif_tiff(orientation, '>')

    ipco, ipma = (whole for _, whole in boxes(part[b'iprp'][8:]))
    irot_index = len(boxes(ipco[8:])) + 1
    ipco = box(b'ipco', ipco[8:] + box(b'irot', bytes([irot])))
    assert ipma[8:12] == b'\x00\x00\x00\x00'
    entries, at = [], 16
    for _ in range(struct.unpack('>I', ipma[12:16])[0]):
        item, count = struct.unpack('>HB', ipma[at:at + 3])
        associations = ipma[at + 3:at + 3 + count]
        if item == primary:
            associations += bytes([0x80 | irot_index])  # essential, as a transformation must be
        entries.append(struct.pack('>HB', item, len(associations)) + associations)
        at += 3 + count
    ipma = box(b'ipma', ipma[8:16] + b''.join(entries))

    iinf = part[b'iinf']
    assert iinf[8] == 0
    infe = box(b'infe', b'\x02\x00\x00\x00' + struct.pack('>HH', exif_id, 0) + b'Exif\x00')
    iinf = box(b'iinf', iinf[8:12] + struct.pack('>H', struct.unpack('>H', iinf[12:14])[0] + 1) + iinf[14:] + infe)
    iref = box(b'iref', part[b'iref'][8:] + box(b'cdsc', struct.pack('>HHH', exif_id, 1, primary)))

    iloc = part[b'iloc']
    assert iloc[8] == 1 and iloc[12:14] == b'\x44\x40'
    count = struct.unpack('>H', iloc[14:16])[0]
    items, at = [], 16
    for _ in range(count):
        item, method, reference, base, extents = struct.unpack('>HHHIH', iloc[at:at + 12])
        items.append((item, method, reference, base, extents, iloc[at + 12:at + 12 + extents * 8]))
        at += 12 + extents * 8

    def rebuilt_meta(shift, exif_at):
        # The items in mdat (construction method 0) move by the meta box's growth; the Exif data follows them.
        body = iloc[8:14] + struct.pack('>H', count + 1)
        for item, method, reference, base, extents, rest in items:
            body += struct.pack('>HHHIH', item, method, reference, base + (shift if method == 0 else 0), extents) + rest
        body += struct.pack('>HHHIHII', exif_id, 0, 0, exif_at, 1, 0, len(exif))
        new = {b'iloc': box(b'iloc', body), b'iinf': iinf, b'iprp': box(b'iprp', ipco + ipma), b'iref': iref}
        return box(b'meta', meta[8:12] + b''.join(new.get(kind, whole) for kind, whole in parts))

    shift = len(rebuilt_meta(0, 0)) - len(meta)
    meta = rebuilt_meta(shift, len(ftyp) + len(meta) + shift + len(mdat))
    return ftyp + meta + box(b'mdat', mdat[8:] + exif)


sideways = read('sideways.jpg')
for orientation in (3, 6, 8):
    write('orientation%d.jpg' % orientation, with_orientation(sideways, orientation))
write('turnedphoto.jpg', with_orientation(read('grayphoto.jpg'), 6))
# Three quarter turns anticlockwise, and orientation 6: upright, red at the top and blue at the bottom.
write('iphone.heic', turned_as_an_iphone(read('sideways.heic'), 3, 6))

photo = read('photo.jpg')
write('cut.jpg', photo[:len(photo) * 2 // 5])
write('extrabyte.jpg', photo[:-2] + b'\x00' + photo[-2:])
picture = read('picture.png')
write('cut.png', picture[:len(picture) * 3 // 10])

# After the header chunk (8 bytes of signature, 25 of IHDR).
text = b'Comment\x00made by the tests'
write('badtextcrc.png', picture[:33] + struct.pack('>I', len(text)) + b'tEXt' + text + b'\x12\x34\x56\x78' +
      picture[33:])
