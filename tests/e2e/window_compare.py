# Compares a screenshot of the fdialog window (an xwd dump) with a view PNG
# that the same run saved: the window's picture, sampled at the centre of
# each screen pixel, must equal the 320 x 200 view exactly. With --square
# (the window of --aspect square) every window pixel is held against the
# view: each screen pixel an exact N x N block, black around the picture.
# Standard library only; PNG files through tests/support/pngread.py.
# Usage: python3 window_compare.py [--square] WINDOW.xwd VIEW.png [OUT.png]
# Exit 0 when equal; 1 with the first differing pixels otherwise. OUT, when
# given, receives the window scaled back to 320 x 200 (to look at).
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pngread  # noqa: E402


def read_xwd(path):
    data = open(path, "rb").read()
    f = struct.unpack(">25I", data[:100])
    header_size, version, fmt, depth, w, h = f[0], f[1], f[2], f[3], f[4], f[5]
    byte_order, bpp, bpl, ncolors = f[7], f[11], f[12], f[19]
    masks = f[14:17]
    if version != 7 or fmt != 2 or bpp not in (24, 32):
        raise ValueError(path + ": expected a 24- or 32-bit ZPixmap xwd dump")
    start = header_size + ncolors * 12
    order = "<" if byte_order == 0 else ">"

    def pixel(x, y):
        at = start + y * bpl + x * (bpp // 8)
        if bpp == 32:
            v = struct.unpack(order + "I", data[at:at + 4])[0]
        else:
            b = data[at:at + 3]
            v = b[0] | b[1] << 8 | b[2] << 16 if order == "<" else b[2] | b[1] << 8 | b[0] << 16
        out = []
        for m in masks:
            shift = (m & -m).bit_length() - 1
            out.append((v & m) >> shift)
        return tuple(out)

    return w, h, pixel


def letterbox(w, h):
    # The picture's place in the window: 4:3, as large as fits, centred.
    pw, ph = w, w * 3 // 4
    if ph > h:
        ph, pw = h, h * 4 // 3
    return (w - pw) // 2, (h - ph) // 2, pw, ph


def square_place(w, h):
    # The picture's place with square pixels: the largest whole multiple of
    # 320 x 200 that fits, centred.
    n = min(w // 320, h // 200)
    return (w - 320 * n) // 2, (h - 200 * n) // 2, 320 * n, 200 * n


def compare_blocks(ww, wh, pixel, view):
    # Every window pixel: its screen pixel's colour inside, black outside.
    rx, ry, rw, rh = square_place(ww, wh)
    n, wrong = rw // 320, []
    for wy in range(wh):
        for wx in range(ww):
            inside = rx <= wx < rx + rw and ry <= wy < ry + rh
            want = view[(wy - ry) // n * 320 + (wx - rx) // n] if inside else (0, 0, 0)
            got = pixel(wx, wy)
            if got != want:
                wrong.append((wx, wy, got, want))
    print("window %dx%d, square picture %dx%d at %d,%d (blocks of %d x %d); %d of %d window pixels differ"
          % (ww, wh, rw, rh, rx, ry, n, n, len(wrong), ww * wh))
    for x, y, got, want in wrong[:5]:
        print("  window pixel %d,%d: window %s, view %s" % (x, y, got, want))
    return 1 if wrong or n == 0 else 0


def main():
    args = sys.argv[1:]
    square = "--square" in args
    args = [a for a in args if a != "--square"]
    ww, wh, pixel = read_xwd(args[0])
    with open(args[1], "rb") as f:
        vw, vh, view = pngread.read_png(f.read())
    sys.argv[1:] = args
    if square:
        return compare_blocks(ww, wh, pixel, view)
    rx, ry, rw, rh = letterbox(ww, wh)
    shown, wrong = [], []
    for y in range(vh):
        for x in range(vw):
            got = pixel(rx + (2 * x + 1) * rw // (2 * vw), ry + (2 * y + 1) * rh // (2 * vh))
            shown.append(got)
            want = view[y * vw + x]
            if got != want:
                wrong.append((x, y, got, want))
    if len(sys.argv) > 3:
        pngread.write_png(sys.argv[3], (vw, vh, shown))
    print("window %dx%d, picture %dx%d at %d,%d; %d of %d pixels differ from the view"
          % (ww, wh, rw, rh, rx, ry, len(wrong), vw * vh))
    for x, y, got, want in wrong[:5]:
        print("  pixel %d,%d: window %s, view %s" % (x, y, got, want))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
