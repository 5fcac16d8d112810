#!/usr/bin/env python3
"""Font converter: makes the program's raw font files from freely licensed
fonts that Debian packages, and draws glyph sheets for checking them by eye.

  fontconv.py x11 PCF.GZ OUT W H     a Unicode-mapped X11 PCF font, code page
                                     437 order, packed into the bit stream
  fontconv.py rom VGABIOS.BIN OUTDIR the 8x8, 8x14 and 8x16 tables of a VGA
                                     BIOS image, as rom8x8.bin, rom8x14.bin,
                                     rom8x16.bin
  fontconv.py sheet FONT W H OUT.PNG every glyph in a 16 x 16 grid, and text
                                     samples drawn in cells without spacing

The font file layout: 256 glyphs x H rows x W pixels as one bit stream, most
significant bit first, rows and glyphs not padded. Only the standard library.
"""

import gzip
import os
import struct
import sys
import zlib

# [SECTION] Code page 437 through Unicode

# Codes 1..31 and 127 show as graphic characters on the PC; 128..255 are the
# cp437 codec's own mapping. Code 0 is blank.
LOW_GLYPHS = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]

# Stand-ins for code points a font may lack, tried in order.
FALLBACKS = {
    0x25BA: [0x25B6, 0x25B8],   # pointer right
    0x25C4: [0x25C0, 0x25C2],   # pointer left
    0x25B2: [0x25B4],           # triangle up
    0x25BC: [0x25BE],           # triangle down
    0x2302: [0x0394],           # house
    0x00A0: [0x0020],           # no-break space
}


def cp437_to_unicode(code):
    if code < 32:
        return LOW_GLYPHS[code]
    if code == 127:
        return 0x2302
    return ord(bytes([code]).decode("cp437"))


# [SECTION] PCF reader

PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_COMPRESSED_METRICS = 0x100


class Table:
    """One table of a PCF file: its format word and a cursor over its bytes."""

    def __init__(self, data, offset):
        self.data = data
        self.pos = offset
        self.format = struct.unpack_from("<I", data, offset)[0]
        self.pos += 4
        self.big = bool(self.format & 4)      # byte order of the table's integers
        self.msbit = bool(self.format & 8)    # bit order of the bitmaps
        self.pad = 1 << (self.format & 3)     # glyph rows padded to this many bytes
        self.unit = 1 << ((self.format >> 4) & 3)

    def read(self, fmt):
        fmt = (">" if self.big else "<") + fmt
        vals = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += struct.calcsize(fmt)
        return vals if len(vals) > 1 else vals[0]


def read_metric(t, compressed):
    if compressed:
        lsb, rsb, width, asc, desc = (b - 0x80 for b in t.read("5B"))
    else:
        lsb, rsb, width, asc, desc, _ = t.read("5hH")
    return lsb, rsb, width, asc, desc


def read_pcf(data):
    """Returns (font ascent, font descent, {code point: (metric, row bits)})."""
    if data[:4] != b"\x01fcp":
        raise ValueError("not a PCF font")
    count = struct.unpack_from("<I", data, 4)[0]
    toc = {}
    for i in range(count):
        ttype, _fmt, _size, offset = struct.unpack_from("<4I", data, 8 + 16 * i)
        toc[ttype] = offset

    accel = Table(data, toc.get(PCF_BDF_ACCELERATORS, toc[PCF_ACCELERATORS]))
    accel.read("8B")
    ascent, descent = accel.read("ii")

    m = Table(data, toc[PCF_METRICS])
    compressed = bool(m.format & PCF_COMPRESSED_METRICS)
    n = m.read("H" if compressed else "I")
    metrics = [read_metric(m, compressed) for _ in range(n)]

    b = Table(data, toc[PCF_BITMAPS])
    nglyphs = b.read("I")
    offsets = [b.read("I") for _ in range(nglyphs)]
    b.read("4I")
    base = b.pos

    e = Table(data, toc[PCF_BDF_ENCODINGS])
    min2, max2, min1, max1, _default = e.read("5h")
    span = max2 - min2 + 1
    glyphs = {}
    for row in range(min1, max1 + 1):
        for col in range(min2, max2 + 1):
            index = e.read("H")
            if index == 0xFFFF:
                continue
            glyphs[(row << 8) | col] = glyph_rows(b, base + offsets[index], metrics[index])
    return ascent, descent, glyphs


def glyph_rows(b, offset, metric):
    """The glyph's rows as lists of pixels (0/1), leftmost first."""
    lsb, rsb, _width, asc, desc = metric
    w = rsb - lsb
    stride = ((w + 7) // 8 + b.pad - 1) // b.pad * b.pad
    rows = []
    for r in range(asc + desc):
        raw = bytearray(b.data[offset + r * stride: offset + (r + 1) * stride])
        if b.big != b.msbit and b.unit > 1:   # swap within scan units
            for i in range(0, len(raw), b.unit):
                raw[i:i + b.unit] = raw[i:i + b.unit][::-1]
        bits = []
        for x in range(w):
            byte = raw[x // 8]
            bit = (byte >> (7 - x % 8)) & 1 if b.msbit else (byte >> (x % 8)) & 1
            bits.append(bit)
        rows.append(bits)
    return metric, rows


# [SECTION] Bit stream

def pack(cells, w, h):
    """Packs 256 cells (h rows of w pixels each) into the unpadded stream."""
    out = bytearray(w * h * 32)
    bit = 0
    for cell in cells:
        for row in cell:
            for px in row:
                if px:
                    out[bit >> 3] |= 0x80 >> (bit & 7)
                bit += 1
    return bytes(out)


def unpack(data, w, h):
    cells = []
    for c in range(256):
        cell = []
        for r in range(h):
            bit = (c * h + r) * w
            cell.append([(data[(bit + x) >> 3] >> (7 - ((bit + x) & 7))) & 1 for x in range(w)])
        cells.append(cell)
    return cells


def convert_x11(pcf_path, out_path, w, h):
    ascent, _descent, glyphs = read_pcf(gzip.open(pcf_path).read())
    cells, missing = [], []
    for code in range(256):
        cp = cp437_to_unicode(code)
        found = None
        for cand in ([cp] + FALLBACKS.get(cp, [])) if code else []:
            if cand in glyphs:
                found = glyphs[cand]
                break
        cell = [[0] * w for _ in range(h)]
        if found is None:
            if code != 0:
                missing.append(code)
        else:
            (lsb, _rsb, _width, asc, _desc), rows = found
            top = ascent - asc
            for r, bits in enumerate(rows):
                for x, px in enumerate(bits):
                    cx, cy = lsb + x, top + r
                    if px and 0 <= cx < w and 0 <= cy < h:
                        cell[cy][cx] = 1
        cells.append(cell)
    with open(out_path, "wb") as f:
        f.write(pack(cells, w, h))
    if missing:
        print("no glyph for codes:", " ".join(map(str, missing)), file=sys.stderr)


# [SECTION] VGA BIOS tables

# The VGA character sets all begin with a blank code 0 and the smiley at
# code 1; a table is found by that pair, its glyph rows one byte each.
SMILEYS = {
    8: bytes.fromhex("7e81a581bd99817e"),
    14: bytes.fromhex("00007e81a58181bd99817e000000"),
    16: bytes.fromhex("00007e81a58181bd9981817e00000000"),
}


def find_table(rom, h):
    smiley = SMILEYS[h]
    off = rom.find(bytes(h) + smiley)
    if off < 0 or off + 256 * h > len(rom):
        raise ValueError("no 8x%d character table in the image" % h)
    return off


def convert_rom(rom_path, out_dir):
    rom = open(rom_path, "rb").read()
    for h in (8, 14, 16):
        off = find_table(rom, h)
        with open(os.path.join(out_dir, "rom8x%d.bin" % h), "wb") as f:
            f.write(rom[off: off + 256 * h])
        print("8x%d table at offset %05Xh" % (h, off), file=sys.stderr)


# [SECTION] Glyph sheet

def write_png(path, width, height, rows, palette):
    """An 8-bit palette PNG; rows are lists of palette indices."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


SAMPLES = [
    "The quick brown fox jumps over the lazy dog. 0123456789",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! (*.*) [A:] C:\\DOS\\",
    "Open  Rename  Delete  MkDir  RmDir  Cancel  <Empty Dir>  \\..",
    bytes([16, 32, 17, 32, 30, 32, 31, 32, 24, 32, 25, 32, 26, 32, 27]).decode("latin-1")
    + "  " + bytes(range(0xB3, 0xC6)).decode("latin-1"),
    bytes(range(0xC6, 0xE0)).decode("latin-1") + " " + bytes(range(0x80, 0x90)).decode("latin-1"),
]


def render_sheet(font_path, w, h, out_path, scale=3):
    cells = unpack(open(font_path, "rb").read(), w, h)
    gap = 1
    grid_w, grid_h = 16 * (w + gap) + gap, 16 * (h + gap) + gap
    text_w = max(len(s) for s in SAMPLES) * w
    width = max(grid_w, text_w + 2)
    height = grid_h + 2 + len(SAMPLES) * (h + 1)
    img = [[2] * width for _ in range(height)]   # 2: grid lines
    for c in range(256):
        ox, oy = gap + (c % 16) * (w + gap), gap + (c // 16) * (h + gap)
        for r in range(h):
            for x in range(w):
                img[oy + r][ox + x] = 1 if cells[c][r][x] else 0
    for i, s in enumerate(SAMPLES):
        oy = grid_h + 2 + i * (h + 1)
        for k, ch in enumerate(s.encode("latin-1")):
            for r in range(h):
                for x in range(w):
                    img[oy + r][1 + k * w + x] = 1 if cells[ch][r][x] else 0
    big = []
    for row in img:
        line = [p for p in row for _ in range(scale)]
        big.extend([line] * scale)
    write_png(out_path, width * scale, height * scale, big,
              [(0, 0, 96), (255, 255, 255), (64, 64, 160)])


def main(argv):
    if len(argv) >= 6 and argv[1] == "x11":
        convert_x11(argv[2], argv[3], int(argv[4]), int(argv[5]))
    elif len(argv) == 4 and argv[1] == "rom":
        convert_rom(argv[2], argv[3])
    elif len(argv) == 6 and argv[1] == "sheet":
        render_sheet(argv[2], int(argv[3]), int(argv[4]), argv[5])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
