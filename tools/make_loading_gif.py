#!/usr/bin/env python3
"""Writes the wizard's loading picture, package/templates/images/loading.gif.

An 11x11 GIF89a animation that loops forever: five frames of 0.3 s, each
covering the whole picture. Frame 1 is empty (all white, and white is the
transparent colour); every next frame adds one 2x2 black square in the bottom
two rows, at columns 0-1, 3-4, 6-7 and 9-10.

Usage: make_loading_gif.py [output path]   (default: the templates folder)
No libraries beyond the standard one; the LZW encoder is below.
"""

import os
import struct
import sys

WIDTH = 11
HEIGHT = 11
BLACK = 0
WHITE = 1
PALETTE = bytes([0, 0, 0, 255, 255, 255])  # index 0 black, index 1 white
FRAME_DELAY = 30                           # hundredths of a second
SQUARE_COLUMNS = (0, 3, 6, 9)
MIN_CODE_SIZE = 2                          # the smallest GIF allows


def frame_pixels(square_count):
    pixels = [WHITE] * (WIDTH * HEIGHT)
    for left in SQUARE_COLUMNS[:square_count]:
        for y in (HEIGHT - 2, HEIGHT - 1):
            for x in (left, left + 1):
                pixels[y * WIDTH + x] = BLACK
    return pixels


def lzw_encode(pixels, min_code_size):
    """GIF variable-length LZW: clear code first, end code last, codes packed
    least significant bit first. The code width grows once the next free code
    exceeds what the width holds: the decoder defines each entry one code later
    than the encoder, so growing at "equal" would be one code too early. The
    table never reaches 4096 entries for pictures this small."""
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    table = {(i,): i for i in range(clear)}
    next_code = end + 1

    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, code_width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += code_width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    emit(clear, width)
    current = (pixels[0],)
    for pixel in pixels[1:]:
        extended = current + (pixel,)
        if extended in table:
            current = extended
            continue
        emit(table[current], width)
        table[extended] = next_code
        next_code += 1
        if next_code > (1 << width) and width < 12:
            width += 1
        current = (pixel,)
    emit(table[current], width)
    emit(end, width)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for start in range(0, len(data), 255):
        chunk = data[start:start + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def build_gif():
    out = bytearray(b"GIF89a")
    # Logical screen: global table of 2 colours (size field 0), background white.
    out += struct.pack("<HHBBB", WIDTH, HEIGHT, 0x80, WHITE, 0)
    out += PALETTE
    # Loop forever.
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", 0) + b"\x00"
    for square_count in range(5):
        # Restore to background after each frame (so the empty frame clears the
        # squares when the loop starts over), white transparent.
        packed = (2 << 2) | 1
        out += b"\x21\xF9\x04" + struct.pack("<BHB", packed, FRAME_DELAY, WHITE) + b"\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
        out.append(MIN_CODE_SIZE)
        out += sub_blocks(lzw_encode(frame_pixels(square_count), MIN_CODE_SIZE))
    out += b"\x3B"
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "package", "templates", "images", "loading.gif")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    data = build_gif()
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{path}: {len(data)} bytes")


if __name__ == "__main__":
    main()
