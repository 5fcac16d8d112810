"""Reads the PNG files the program and the browser write (8-bit palette, RGB
or RGBA, any filter, no interlace) into RGB pixels, with zlib from the
standard library, so that two pictures can be compared pixel for pixel
whatever their compression."""

import struct
import zlib


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(data):
    """(width, height, pixels): pixels is a list of (r, g, b), rows top first."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG file')
    at, idat, palette = 8, b'', None
    width = height = color = None
    while at < len(data):
        n, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if zlib.crc32(kind + body) != struct.unpack('>I', data[at + 8 + n:at + 12 + n])[0]:
            raise ValueError(f'bad CRC in chunk {kind!r}')
        if kind == b'IHDR':
            width, height, depth, color, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or color not in (2, 3, 6) or interlace:
                raise ValueError(f'unsupported PNG: depth {depth}, colour type {color}, interlace {interlace}')
        elif kind == b'PLTE':
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
        at += 12 + n
    raw = zlib.decompress(idat)  # checks the Adler-32 too
    bpp = {2: 3, 3: 1, 6: 4}[color]
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 255
            elif f != 0:
                raise ValueError(f'unknown filter {f}')
        rows.append(bytes(line))
        prev = line
    pixels = []
    for line in rows:
        if color == 2:
            pixels.extend(tuple(line[i:i + 3]) for i in range(0, stride, 3))
        elif color == 6:  # RGBA, as a canvas gives it: the alpha is left out
            pixels.extend(tuple(line[i:i + 3]) for i in range(0, stride, 4))
        else:
            pixels.extend(palette[v] for v in line)
    return width, height, pixels


def difference(want, got):
    """'' when the two decoded pictures are the same, else what differs."""
    (ww, wh, wp), (gw, gh, gp) = want, got
    if (ww, wh) != (gw, gh):
        return f'the size is {gw} x {gh}, not {ww} x {wh}'
    bad = [i for i in range(len(wp)) if wp[i] != gp[i]]
    if not bad:
        return ''
    i = bad[0]
    return f'{len(bad)} of {len(wp)} pixels differ, the first at {i % ww},{i // ww} ({gp[i]} instead of {wp[i]})'


def write_png(path, picture):
    """Writes a decoded picture as an RGB PNG file (to look at a mismatch)."""
    width, height, pixels = picture
    raw = b''.join(b'\0' + b''.join(bytes(p) for p in pixels[y * width:(y + 1) * width]) for y in range(height))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def crop(picture, box):
    """The part of a decoded picture inside box = (left, top, right, bottom), right and bottom excluded."""
    width, _, pixels = picture
    left, top, right, bottom = box
    return (right - left, bottom - top,
            [pixels[y * width + x] for y in range(top, bottom) for x in range(left, right)])


def blank(picture, box):
    """The picture with box painted black."""
    width, height, pixels = picture
    left, top, right, bottom = box
    out = list(pixels)
    for y in range(top, bottom):
        for x in range(left, right):
            out[y * width + x] = (0, 0, 0)
    return width, height, out
