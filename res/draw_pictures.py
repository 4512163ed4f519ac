#!/usr/bin/env python3
"""Draws the program's pictures: the drive strip, the about picture and the icon.

Writes drives.bmp, about_disk.bmp and volarik.ico beside this script, all in
the 16 colours of the standard palette, and for Linux desktops the icon
without its housing, on a transparent background: volarik-16.png,
volarik-32.png, volarik-48.png and the scalable volarik.svg, from the same
shapes. Run it again after changing a picture and commit its output.
"""
import math
import os
import struct
import zlib

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# One letter a colour in the drawings below; '.' is white, the mask colour.
COLOURS = {
    'k': 0, 'R': 1, 'G': 2, 'Y': 3, 'B': 4, 'M': 5, 'C': 6, 'l': 7,
    'd': 8, 'r': 9, 'g': 10, 'y': 11, 'b': 12, 'm': 13, 'c': 14, '.': 15,
}
WHITE = 15

DRIVE_PICTURES = [
    # 0: removable drive
    ["................",
     "................",
     "................",
     "................",
     "kkkkkkkkkkkkkkkk",
     "kllllllllllllllk",
     "kllkkkkkkkkllllk",
     "kllkdddddddkllrk",
     "kllkkkkkkkkllllk",
     "kllllllllllllllk",
     "kddddddddddddddk",
     "kkkkkkkkkkkkkkkk",
     "................",
     "................",
     "................"],
    # 1: fixed disk
    ["................",
     "................",
     "................",
     "................",
     "kkkkkkkkkkkkkkkk",
     "kllllllllllllllk",
     "kllllllllllllllk",
     "klddddddddddllrk",
     "kllllllllllllllk",
     "kllllllllllllllk",
     "kddddddddddddddk",
     "kkkkkkkkkkkkkkkk",
     "................",
     "................",
     "................"],
    # 2: CD-ROM
    [".....kkkkkk.....",
     "...kkrrrrggkk...",
     "..krrrrrggggyk..",
     ".krrrrrrggggyyk.",
     ".kbrrrrrggggyyk.",
     "kbbbbrrkkgyyyyyk",
     "kbbbbbkmmkyyyyyk",
     "kbbbbbkmmkyyyyyk",
     "kbbbbbbkkcccyyyk",
     ".kbbbbbcccccccyk",
     ".kbbbbccccccccck",
     "..kbbbcccccccck.",
     "...kkbcccccckk..",
     ".....kkkkkk.....",
     "................"],
    # 3: network drive
    [".......dd.......",
     ".......dd.......",
     ".......dd.......",
     ".......dd.......",
     "kkkkkkkkkkkkkkkk",
     "kllllllllllllllk",
     "kllllllllllllllk",
     "klddddddddddllrk",
     "kllllllllllllllk",
     "kddddddddddddddk",
     "kkkkkkkkkkkkkkkk",
     ".......dd.......",
     ".......dd.......",
     "....dddddddd....",
     "................"],
    # 4: RAM disk
    ["................",
     "................",
     "..l.l.l.l.l.l...",
     "..l.l.l.l.l.l...",
     ".kkkkkkkkkkkkk..",
     ".kkkkkkkkkkkkk..",
     ".kdkkkkkkkkkkk..",
     ".kkkkkkkkkkkkk..",
     ".kkkkkkkkkkkkk..",
     ".kkkkkkkkkkkkk..",
     ".kkkkkkkkkkkkk..",
     "..l.l.l.l.l.l...",
     "..l.l.l.l.l.l...",
     "................",
     "................"],
    # 5: drive of another kind
    ["................",
     ".....rrrrrr.....",
     "....rrrrrrrr....",
     "...rrr....rrr...",
     "...rrr....rrr...",
     "..........rrr...",
     ".........rrr....",
     "........rrr.....",
     ".......rrr......",
     ".......rrr......",
     ".......rrr......",
     "................",
     ".......rrr......",
     ".......rrr......",
     "................"],
    # 6: drive letter without a root directory
    ["...BBBBBBBBBB...",
     "....B......B....",
     "....B......B....",
     ".....B....B.....",
     "......B..B......",
     ".......BB.......",
     ".......BB.......",
     "......B..B......",
     ".....B....B.....",
     "....B..BB..B....",
     "....B.BBBB.B....",
     "...BBBBBBBBBB...",
     "................",
     "................",
     "................"],
    # 7: the sum row
    ["................",
     "...kkkkkkkkkk...",
     "...kk......kk...",
     "....kk.......k..",
     ".....kk.........",
     "......kk........",
     ".......kk.......",
     "........k.......",
     ".......kk.......",
     "......kk........",
     ".....kk.........",
     "....kk.......k..",
     "...kk......kk...",
     "...kkkkkkkkkk...",
     "................"],
]


def palette_bytes(colours=16):
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE[:colours])


def pixel_rows_4bpp(pixels, width):
    """Bottom-up rows, two pixels a byte, each row padded to four bytes."""
    stride = ((width * 4 + 31) // 32) * 4
    out = b''
    for row in reversed(pixels):
        packed = bytearray(stride)
        for x, index in enumerate(row):
            packed[x // 2] |= index << (4 if x % 2 == 0 else 0)
        out += bytes(packed)
    return out


def mask_rows(pixels, width):
    """The icon's transparency mask: bit set where the picture is white."""
    stride = ((width + 31) // 32) * 4
    out = b''
    for row in reversed(pixels):
        packed = bytearray(stride)
        for x, index in enumerate(row):
            if index == WHITE:
                packed[x // 8] |= 0x80 >> (x % 8)
        out += bytes(packed)
    return out


BI_RLE4 = 2


def alternating_run(row, start):
    """How many pixels from `start` repeat the pair of colours it begins with."""
    end = start + 1
    while end < len(row) and end - start < 255 and row[end] == row[start + (end - start) % 2]:
        end += 1
    return end - start


def rle4_rows(pixels):
    """Bottom-up rows in 4-bit run-length codes: a run of one colour or of two
    colours in turn is a count and the pair; pixels between runs go as they are,
    a zero, their count and the pixels packed two a byte, to a 16-bit boundary.
    Each row ends with 0, 0 and the picture with 0, 1."""
    out = bytearray()
    for row in reversed(pixels):
        literal = []

        def flush():
            while literal:
                part = literal[:254]
                del literal[:254]
                if len(part) < 3:
                    out.extend((len(part), part[0] << 4 | (part[1] if len(part) > 1 else 0)))
                    continue
                packed = bytearray((len(part) + 1) // 2)
                for x, index in enumerate(part):
                    packed[x // 2] |= index << (4 if x % 2 == 0 else 0)
                out.extend((0, len(part)))
                out.extend(packed + (b'\0' if len(packed) % 2 else b''))

        x = 0
        while x < len(row):
            run = alternating_run(row, x)
            if run >= 4 or x + run == len(row):
                flush()
                second = row[x + 1] if run > 1 else 0
                out.extend((run, row[x] << 4 | second))
            else:
                literal.extend(row[x:x + run])
            x += run
        flush()
        out.extend((0, 0))
    out.extend((0, 1))
    return bytes(out)


def info_header(width, height, image_size, colours=16, compression=0):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, compression, image_size, 0, 0,
                       colours, colours)


def write_bmp(path, pixels):
    """Run-length coded: the program holds the picture as the file has it."""
    width, height = len(pixels[0]), len(pixels)
    image = rle4_rows(pixels)
    # The palette up to the last colour the picture uses: a bitmap is held
    # in the program as it is.
    colours = max(max(row) for row in pixels) + 1
    header = info_header(width, height, len(image), colours, BI_RLE4) + palette_bytes(colours)
    offset = 14 + len(header)
    with open(path, 'wb') as f:
        f.write(struct.pack('<2sIHHI', b'BM', offset + len(image), 0, 0, offset))
        f.write(header + image)


def write_ico(path, images):
    entries = b''
    blobs = b''
    offset = 6 + 16 * len(images)
    for pixels in images:
        size = len(pixels)
        xor = pixel_rows_4bpp(pixels, size)
        mask = mask_rows(pixels, size)
        blob = info_header(size, size * 2, len(xor) + len(mask)) + palette_bytes() + xor + mask
        entries += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(blob), offset)
        blobs += blob
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)) + entries + blobs)


def write_png(path, pixels):
    width, height = len(pixels[0]), len(pixels)
    raw = b''
    for row in pixels:
        raw += b'\0' + b''.join(bytes(PALETTE[i]) + (b'\0' if i == WHITE else b'\xff')
                                for i in row)

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


def drive_strip():
    rows = []
    for y in range(15):
        row = []
        for picture in DRIVE_PICTURES:
            assert len(picture) == 15 and all(len(line) == 16 for line in picture), picture
            row += [COLOURS[c] for c in picture[y]]
        rows.append(row)
    return rows


# The opened disk's shapes, in the about picture's 67 units.
CENTRE, RADIUS, HUB = (30, 30), 24, 5
PIVOT, HEAD, ARM_HALF_WIDTH, PIVOT_RADIUS = (56, 56), (40, 36), 1.6, 4.5


def opened_disk(width, height, white_outside=False, housing=True):
    """An opened hard disk from above: grey housing, yellow platter, grey hub,
    and the head arm from the lower right onto the platter; without the
    housing, white (transparent in a PNG) where it would be."""
    s = width / 67.0
    cx, cy, radius = CENTRE[0] * s, CENTRE[1] * s, RADIUS * s
    hub = HUB * s
    pivot = (PIVOT[0] * s, PIVOT[1] * s)
    head = (HEAD[0] * s, HEAD[1] * s)
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            inset = max(1, round(2 * s))
            colour = COLOURS['l'] if housing else WHITE
            if x < inset or y < inset or x >= width - inset or y >= height - inset:
                colour = COLOURS['d'] if housing and not white_outside else WHITE
            d = math.hypot(px - cx, py - cy)
            if d <= radius:
                colour = COLOURS['y']
                if d >= radius - max(1, s):
                    colour = COLOURS['Y']
            if d <= hub:
                colour = COLOURS['d']
            if d <= hub / 2:
                colour = COLOURS['l']
            # the arm: a thick line from the pivot to the head
            ax, ay = pivot
            bx, by = head
            t = max(0.0, min(1.0, ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) /
                             ((bx - ax) ** 2 + (by - ay) ** 2)))
            qx, qy = ax + t * (bx - ax), ay + t * (by - ay)
            if math.hypot(px - qx, py - qy) <= max(1.0, ARM_HALF_WIDTH * s):
                colour = COLOURS['k']
            if math.hypot(px - ax, py - ay) <= PIVOT_RADIUS * s:
                colour = COLOURS['d']
            row.append(colour)
        pixels.append(row)
    return pixels


def write_svg(path):
    """The desktop icon's shapes as vectors, in the same colours."""
    def rgb(letter):
        return '#%02x%02x%02x' % PALETTE[COLOURS[letter]]
    cx, cy = CENTRE
    shapes = [
        '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="1"/>'
        % (cx, cy, RADIUS - 0.5, rgb('y'), rgb('Y')),
        '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, cy, HUB, rgb('d')),
        '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, cy, HUB / 2, rgb('l')),
        '<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" '
        'stroke-linecap="round"/>' % (PIVOT + HEAD + (rgb('k'), 2 * ARM_HALF_WIDTH)),
        '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (PIVOT + (PIVOT_RADIUS, rgb('d'))),
    ]
    with open(path, 'w') as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="67" height="67" '
                'viewBox="0 0 67 67">\n')
        for shape in shapes:
            f.write('  %s\n' % shape)
        f.write('</svg>\n')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, 'drives.bmp'), drive_strip())
    write_bmp(os.path.join(here, 'about_disk.bmp'), opened_disk(67, 66))
    icons = {size: opened_disk(size, size, white_outside=True) for size in (32, 16)}
    write_ico(os.path.join(here, 'volarik.ico'), [icons[32], icons[16]])
    for size in (16, 32, 48):
        write_png(os.path.join(here, 'volarik-%d.png' % size),
                  opened_disk(size, size, housing=False))
    write_svg(os.path.join(here, 'volarik.svg'))


if __name__ == '__main__':
    main()
