#!/usr/bin/env python3
"""Writes a rectangle of an X screen, as it is shown, to a PNG file.

    screenshot-grab.py <display> <x> <y> <width> <height> <file.png>

The pixels are read with XGetImage of the root window, so a compositor's blending is in them.
Only the Python standard library and libX11 are used.
"""
import ctypes
import ctypes.util
import struct
import sys
import zlib


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to the ones read here.
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
    ]


def grab(display_name, x, y, width, height):
    """The rows of the rectangle as bytes of RGB triples."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.POINTER(XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        sys.exit(f"screenshot-grab: cannot open display {display_name}")
    z_pixmap = 2
    all_planes = 0xFFFFFFFF
    image = xlib.XGetImage(display, xlib.XDefaultRootWindow(display), x, y, width, height, all_planes, z_pixmap)
    if not image:
        sys.exit(f"screenshot-grab: cannot read {width}x{height}+{x}+{y} of {display_name}")
    info = image.contents
    if info.bits_per_pixel != 32:
        sys.exit(f"screenshot-grab: {info.bits_per_pixel} bits per pixel; 32 expected")
    stride = info.bytes_per_line
    raw = ctypes.string_at(info.data, stride * height)
    rows = []
    for row in range(height):
        line = raw[row * stride: row * stride + width * 4]
        # Little-endian 32-bit pixels: blue, green, red, unused.
        rgb = bytearray(width * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows.append(bytes(rgb))
    xlib.XCloseDisplay(display)
    return rows


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    # Unfiltered rows: window backgrounds are flat, which the compression packs well as it is.
    scanlines = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(scanlines, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    display_name = sys.argv[1]
    x, y, width, height = (int(v) for v in sys.argv[2:6])
    rows = grab(display_name, x, y, width, height)
    write_png(sys.argv[6], width, height, rows)


if __name__ == "__main__":
    main()
