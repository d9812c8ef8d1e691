#!/usr/bin/env python3
"""Writes the store pictures of the trails and of the colour sets as SVG.

Trails: each trail of assets/data/trails.json drawn below a small balloon on a round dusk sky,
in the trail's own colours. Colour sets: the samples of assets/data/colors.json as bands of sky,
each with an obstacle in the sample's obstacle colour. Run it again after changing either file.
"""
import json
import math
import pathlib
import random

ROOT = pathlib.Path(__file__).resolve().parents[2]
ART = ROOT / "assets" / "art"
SIZE = 200  # 2.0 x 2.0 units at 100 px a unit

BALLOON = """
  <g transform="translate(100 58) scale(0.62) translate(-50 -60)">
    <path d="M50 2 C20 2 2 24 2 50 C2 74 22 92 38 108 L62 108 C78 92 98 74 98 50 C98 24 80 2 50 2 Z" fill="#FF5A5F"/>
    <path d="M50 2 C34 2 25 26 25 50 C25 74 35 94 42 108 L58 108 C65 94 75 74 75 50 C75 26 66 2 50 2 Z" fill="#FFD166"/>
    <path d="M50 2 C44 2 39 26 39 50 C39 74 45 94 47 108 L53 108 C55 94 61 74 61 50 C61 26 56 2 50 2 Z" fill="#FF5A5F"/>
    <path d="M50 2 C80 2 98 24 98 50 C98 74 78 92 62 108 L56 108 C70 90 86 72 86 50 C86 26 72 6 50 2 Z" fill="#000000" fill-opacity="0.12"/>
    <rect x="38" y="112" width="24" height="18" rx="5" fill="#A8643A"/>
  </g>"""


def rgba(text):
    text = text.lstrip("#")
    alpha = int(text[6:8], 16) / 255 if len(text) == 8 else 1.0
    return "#" + text[:6], alpha


def sky_disc():
    return ('  <defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#3A5BA8"/><stop offset="1" stop-color="#16307A"/></linearGradient></defs>\n'
            '  <circle cx="100" cy="100" r="96" fill="url(#sky)"/>\n')


def trail_path(look, top=102, bottom=192):
    """Points of the trail's centre line from the basket down, with the trail's sway."""
    width = look.get("swayWidth", 0) * 60
    per = look.get("swayPerSecond", 0)
    zigzag = look.get("swayZigzag", False)
    points = []
    for i in range(21):
        t = i / 20
        y = top + (bottom - top) * t
        phase = t * max(per, 0) * 1.2
        if zigzag:
            offset = 4 * abs((phase % 1) - 0.5) - 1
        else:
            offset = math.sin(2 * math.pi * phase)
        points.append((100 + offset * width * (0.4 + 0.6 * t), y))
    return points


def line_trail(look):
    start, a0 = rgba(look.get("startColor", "#FFFFFF"))
    end, _ = rgba(look.get("endColor", "#FFFFFF00"))
    w0 = look.get("startWidth", 0.28) * 100
    w1 = max(look.get("endWidth", 0) * 100, 2)
    pts = trail_path(look)
    out = [f'  <defs><linearGradient id="fade" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{start}" '
           f'stop-opacity="{a0:.2f}"/><stop offset="1" stop-color="{end}" stop-opacity="0"/></linearGradient></defs>']
    # The ribbon as a polygon that narrows from the basket down.
    left, right = [], []
    for i, (x, y) in enumerate(pts):
        half = (w0 + (w1 - w0) * i / (len(pts) - 1)) / 2
        left.append(f"{x - half:.1f},{y:.1f}")
        right.append(f"{x + half:.1f},{y:.1f}")
    out.append(f'  <polygon points="{" ".join(left + right[::-1])}" fill="url(#fade)"/>')
    art = look.get("art", "")
    if "stripes" in art or "dashes" in art:
        for i in range(1, len(pts) - 1, 3 if "stripes" in art else 2):
            x, y = pts[i]
            half = (w0 + (w1 - w0) * i / (len(pts) - 1)) / 2
            out.append(f'  <rect x="{x - half:.1f}" y="{y:.1f}" width="{2 * half:.1f}" height="3.5" fill="#FFFFFF" '
                       f'fill-opacity="{0.7 * (1 - i / len(pts)):.2f}"/>')
    return "\n".join(out)


def particle_trail(look, name):
    colour, a0 = rgba(look.get("startColor", "#FFFFFF"))
    rnd = random.Random(name)
    art = look["art"]
    size = look.get("size", 0.25) * 100
    grow = look.get("endSize", 1)
    gravity = look.get("gravity", 0)
    out = []
    count = 9
    for i in range(count):
        t = (i + 0.5) / count
        y = 104 + 84 * t
        spread = (look.get("angle", 20) / 90) * 40 * t + look.get("radius", 0) * 40
        x = 100 + rnd.uniform(-1, 1) * spread
        s = size * (1 + (grow - 1) * t) * 0.9
        alpha = a0 * (1 - 0.8 * t)
        if "bubble" in art:
            out.append(f'  <circle cx="{x:.1f}" cy="{y:.1f}" r="{s / 2:.1f}" fill="{colour}" fill-opacity="{alpha * 0.25:.2f}" '
                       f'stroke="{colour}" stroke-opacity="{alpha:.2f}" stroke-width="2.5"/>')
            out.append(f'  <circle cx="{x - s * 0.15:.1f}" cy="{y - s * 0.15:.1f}" r="{s * 0.1:.1f}" fill="#FFFFFF" fill-opacity="{alpha:.2f}"/>')
        elif "drop" in art:
            h = s * 1.4
            out.append(f'  <path d="M{x:.1f} {y - h / 2:.1f} C{x + s / 2:.1f} {y:.1f} {x + s / 2:.1f} {y + h / 2:.1f} {x:.1f} {y + h / 2:.1f} '
                       f'C{x - s / 2:.1f} {y + h / 2:.1f} {x - s / 2:.1f} {y:.1f} {x:.1f} {y - h / 2:.1f} Z" fill="{colour}" fill-opacity="{alpha:.2f}"/>')
        elif "ray" in art:
            r = s / 2
            out.append(f'  <path d="M{x:.1f} {y - r:.1f} L{x + r * 0.22:.1f} {y - r * 0.22:.1f} L{x + r:.1f} {y:.1f} '
                       f'L{x + r * 0.22:.1f} {y + r * 0.22:.1f} L{x:.1f} {y + r:.1f} L{x - r * 0.22:.1f} {y + r * 0.22:.1f} '
                       f'L{x - r:.1f} {y:.1f} L{x - r * 0.22:.1f} {y - r * 0.22:.1f} Z" fill="{colour}" fill-opacity="{alpha:.2f}"/>')
        else:
            softness = 0.55 if ("puff" in art or "smoke" in art) else 1.0
            out.append(f'  <circle cx="{x:.1f}" cy="{y:.1f}" r="{s / 2:.1f}" fill="{colour}" fill-opacity="{alpha * softness:.2f}"/>')
        if gravity > 0.2:
            continue
    return "\n".join(out)


def write(path, body, comment):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">\n'
                    f"  <!-- {comment} Written by tools/art/store_art.py. -->\n{body}\n</svg>\n")


def trails():
    looks = json.loads((ROOT / "assets/data/trails.json").read_text())["trails"]
    for look in looks:
        name = look["trail"]
        drawn = line_trail(look) if look["kind"] == "line" else particle_trail(look, name)
        write(ART / "store" / "trails" / f"{name}.svg", sky_disc() + drawn + BALLOON, f"Store picture of {name}.")


def colours():
    sets = json.loads((ROOT / "assets/data/colors.json").read_text())["colors"]
    plane = "M-22 -4 L10 -4 L20 -10 L24 -10 L18 -2 L22 4 L-18 6 Z M-6 -4 L4 -16 L10 -16 L6 -4 Z M-4 4 L6 14 L12 14 L8 4 Z"
    for entry in sets:
        samples = entry["colorSample"]
        n = len(samples)
        body = ['  <defs><clipPath id="round"><rect x="8" y="8" width="184" height="184" rx="40"/></clipPath></defs>',
                '  <g clip-path="url(#round)">']
        band = 184 / n
        for i, sample in enumerate(samples):
            y = 8 + band * i
            body.append(f'    <rect x="8" y="{y:.2f}" width="184" height="{band + 0.5:.2f}" fill="{sample["backgroundColor"][:7]}"/>')
            x = 56 + (i % 2) * 88
            scale = band / 36
            body.append(f'    <path transform="translate({x} {y + band / 2:.2f}) scale({scale:.3f})" d="{plane}" '
                        f'fill="{sample["obstacleColor"][:7]}"/>')
        body.append("  </g>")
        write(ART / "store" / "colors" / f'{entry["color"]}.svg', "\n".join(body),
              f'Store picture of {entry["color"]}: its samples from the first (top) to the last.')


if __name__ == "__main__":
    trails()
    colours()
