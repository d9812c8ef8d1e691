#!/usr/bin/env python3
"""Contact sheets of the balloon skins on the day and the night sky, for checking them by eye.

Rasterises every skin with rsvg-convert (as the build does) at game size and every store picture
at tile size, lays them out on the pale day sky and the dark night sky, and prints how strongly
each skin's rim stands out from both skies (WCAG contrast, averaged over the silhouette's edge).
Usage: skin_sheets.py OUTPUT_FOLDER
"""
import base64
import pathlib
import struct
import subprocess
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
ART = ROOT / "assets" / "art"
SKIES = {"day": "#CFE8FF", "night": "#101A3A"}


def rasterise(svg, zoom):
    return subprocess.run(["rsvg-convert", "--zoom", str(zoom), str(svg)], check=True, capture_output=True).stdout


def decode_png(data):
    """Width, height and RGBA rows of an 8-bit RGBA PNG, as rsvg-convert writes it."""
    pos, chunks = 8, []
    width = height = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 6, "an RGBA picture"
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    raw = zlib.decompress(b"".join(chunks))
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def luminance(r, g, b):
    def linear(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(a, b):
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


def rim_contrast(png, sky):
    """Mean contrast against the sky of the opaque pixels within 2 px of the transparent ground."""
    width, height, rows = decode_png(png)
    sky_lum = luminance(*(int(sky[i:i + 2], 16) for i in (1, 3, 5)))
    total, count = 0.0, 0
    near = [(dx, dy) for dx in range(-2, 3) for dy in range(-2, 3)]
    for y in range(2, height - 2):
        for x in range(2, width - 2):
            if rows[y][x * 4 + 3] < 250:
                continue
            if min(rows[y + dy][(x + dx) * 4 + 3] for dx, dy in near) > 5:
                continue
            total += contrast(luminance(*rows[y][x * 4:x * 4 + 3]), sky_lum)
            count += 1
    return total / max(count, 1)


def sheet(entries, zoom, cell, sky, columns=10):
    rows = (len(entries) + columns - 1) // columns
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{columns * cell}" height="{rows * (cell + 16)}">',
             f'<rect width="100%" height="100%" fill="{sky}"/>']
    label = "#102040" if sky == SKIES["day"] else "#DDE6FF"
    for i, (name, svg) in enumerate(entries):
        png = base64.b64encode(rasterise(svg, zoom)).decode()
        x, y = (i % columns) * cell, (i // columns) * (cell + 16)
        parts.append(f'<image x="{x}" y="{y}" width="{cell}" height="{cell}" href="data:image/png;base64,{png}"/>')
        parts.append(f'<text x="{x + cell / 2}" y="{y + cell + 12}" font-size="11" text-anchor="middle" fill="{label}" '
                     f'font-family="sans-serif">{name}</text>')
    parts.append("</svg>")
    return "\n".join(parts)


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "skin_sheets")
    out.mkdir(parents=True, exist_ok=True)
    skins = sorted((ART / "skins").glob("*.svg"))
    stores = sorted((ART / "store" / "skins").glob("*.svg"))
    game = [("MainSkin", ART / "balloon" / "envelope.svg")] + [(p.stem, p) for p in skins]
    # A balloon is 60 to 90 px tall on a phone: the 120 px envelope at two thirds.
    for sky_name, sky in SKIES.items():
        for kind, entries, zoom, cell in (("game", game, 0.667, 96), ("big", game, 1.5, 214), ("store", [(p.stem, p) for p in stores], 0.9, 184)):
            svg = out / f"{kind}_{sky_name}.svg"
            svg.write_text(sheet(entries, zoom, cell, sky))
            subprocess.run(["rsvg-convert", "--output", str(out / f"{kind}_{sky_name}.png"), str(svg)], check=True)
    print(f"{'skin':16} {'day':>5} {'night':>5}")
    for name, svg in game:
        png = rasterise(svg, 0.667)
        print(f"{name:16} {rim_contrast(png, SKIES['day']):5.2f} {rim_contrast(png, SKIES['night']):5.2f}")


if __name__ == "__main__":
    main()
