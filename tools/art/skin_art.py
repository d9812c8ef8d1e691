#!/usr/bin/env python3
"""Writes the balloon skins and their store pictures as SVG.

Patterns are drawn on the default envelope's outline (100 x 120 px, mouth at the bottom centre);
shapes are silhouettes on a 140 x 140 px canvas centred the same, whose mouth sits at the same
point, 60 px below the centre. Every skin keeps a darker side on its right and a soft shine on
its upper left instead of an outline. The store pictures (200 x 200 px) show each skin above the
basket, a little larger than in the game. Run it again after changing a skin here.
"""
import math
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[2]
ART = ROOT / "assets" / "art"

OUTLINE = "M50 2 C20 2 2 24 2 50 C2 74 22 92 38 108 L62 108 C78 92 98 74 98 50 C98 24 80 2 50 2 Z"
SHADOW = ("M50 2 C80 2 98 24 98 50 C98 74 78 92 62 108 L56 108 C70 90 86 72 86 50 C86 26 72 6 50 2 Z")
SHINE = '<ellipse cx="28" cy="34" rx="9" ry="16" transform="rotate(20 28 34)" fill="#FFFFFF" fill-opacity="0.35"/>'


def mouth(colour, dark, dx=0, dy=0):
    """The burner ring under the envelope, where the ropes meet it."""
    return (f'<rect x="{37 + dx}" y="{106 + dy}" width="26" height="12" rx="4" fill="{colour}"/>'
            f'<rect x="{37 + dx}" y="{106 + dy}" width="26" height="4" rx="2" fill="{dark}"/>')


def star_points(cx, cy, outer, inner, points=5, turn=-90.0):
    out = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + i * 180.0 / points)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def poly(points, fill, extra=""):
    d = "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in points) + " Z"
    return f'<path d="{d}" fill="{fill}"{extra}/>'


def rounded_poly(points, fill, radius):
    """A polygon with round corners: the same colour stroked round, so no outline shows."""
    return poly(points, fill, f' stroke="{fill}" stroke-width="{radius}" stroke-linejoin="round"')


def cross(cx, cy, size, width, fill, angle=45):
    arm = (f'<rect x="{cx - size / 2:.1f}" y="{cy - width / 2:.1f}" width="{size}" height="{width}" '
           f'rx="{width / 2}" fill="{fill}"/>')
    return (f'<g transform="rotate({angle} {cx} {cy})">{arm}'
            f'<g transform="rotate(90 {cx} {cy})">{arm}</g></g>')


def flower(cx, cy, r, petal, centre, petals=5, turn=0):
    parts = []
    for i in range(petals):
        a = math.radians(turn + i * 360 / petals)
        px, py = cx + r * 0.55 * math.cos(a), cy + r * 0.55 * math.sin(a)
        parts.append(f'<circle cx="{px:.1f}" cy="{py:.1f}" r="{r * 0.45:.1f}" fill="{petal}"/>')
    parts.append(f'<circle cx="{cx}" cy="{cy}" r="{r * 0.35:.1f}" fill="{centre}"/>')
    return "".join(parts)


def cloud(cx, cy, s, fill="#FFFFFF"):
    return (f'<g fill="{fill}"><circle cx="{cx - 9 * s:.1f}" cy="{cy + 2 * s:.1f}" r="{7 * s:.1f}"/>'
            f'<circle cx="{cx:.1f}" cy="{cy - 3 * s:.1f}" r="{10 * s:.1f}"/>'
            f'<circle cx="{cx + 10 * s:.1f}" cy="{cy + 2 * s:.1f}" r="{7 * s:.1f}"/>'
            f'<rect x="{cx - 16 * s:.1f}" y="{cy + 1 * s:.1f}" width="{32 * s:.1f}" height="{8 * s:.1f}" rx="{4 * s:.1f}"/></g>')


def gores(colours, count=None):
    """Vertical panels meeting at the crown and the mouth, like a real balloon's."""
    edges = [2, 14, 27, 39, 50, 61, 73, 86, 98]
    parts = []
    for i in range(len(edges) - 1):
        a, b = edges[i], edges[i + 1]
        ta, tb = 50 + (a - 50) * 0.25, 50 + (b - 50) * 0.25
        ba, bb = 50 + (a - 50) * 0.26, 50 + (b - 50) * 0.26
        d = (f"M{ta:.1f} 2 C{a} 14 {a} 34 {a} 50 C{a} 74 {ba + (a - 50) * 0.1:.1f} 96 {ba:.1f} 110 "
             f"L{bb:.1f} 110 C{bb + (b - 50) * 0.1:.1f} 96 {b} 74 {b} 50 C{b} 34 {b} 14 {tb:.1f} 2 Z")
        parts.append(f'<path d="{d}" fill="{colours[i % len(colours)]}"/>')
    return "".join(parts)


def bands(ys, colours, x0=-10, x1=110):
    parts = []
    for i in range(len(ys) - 1):
        parts.append(f'<rect x="{x0}" y="{ys[i]}" width="{x1 - x0}" height="{ys[i + 1] - ys[i]}" '
                     f'fill="{colours[i % len(colours)]}"/>')
    return "".join(parts)


def zigzag_band(y, height, amplitude, period, fill, x0=-10, x1=110):
    top = []
    x = x0
    up = True
    while x <= x1 + period:
        top.append((x, y - (amplitude if up else 0)))
        x += period / 2
        up = not up
    bottom = [(px, py + height) for px, py in reversed(top)]
    return poly(top + bottom, fill)


# Patterns: name -> (base colour, pattern drawn inside the outline, mouth colour, mouth top).
# Pale bodies get a soft darker rim inside their edge so that they stand out on the day sky.
RIMS = {"HappyFace": "#D98E0B", "Alien1": "#2E8F2E", "ZigZag": "#D98E0B", "Circus": "#C42A36"}
def patterns():
    p = {}
    p["Cloud"] = ("#3E86F5", cloud(30, 30, 1.0) + cloud(70, 58, 1.15) + cloud(28, 82, 0.85)
                  + cloud(80, 18, 0.7) + cloud(58, 100, 0.6), "#2B62B8", "#1F4E96")
    p["Flowers1"] = ("#F25C9A", flower(32, 30, 22, "#FFFFFF", "#FFC93C") + flower(70, 52, 26, "#FFFFFF", "#FFC93C", turn=20)
                     + flower(30, 78, 20, "#FFFFFF", "#FFC93C", turn=35) + flower(66, 96, 16, "#FFFFFF", "#FFC93C", turn=10)
                     + flower(82, 18, 14, "#FFFFFF", "#FFC93C", turn=50), "#B83B70", "#962F5B")
    tulip = lambda x, y, c: (f'<path d="M{x} {y + 26} L{x} {y + 6}" stroke="#1E7A3E" stroke-width="3" stroke-linecap="round"/>'
                             f'<ellipse cx="{x - 6}" cy="{y + 18}" rx="6" ry="3" transform="rotate(-35 {x - 6} {y + 18})" fill="#1E7A3E"/>'
                             f'<path d="M{x - 9} {y - 6} L{x - 4} {y - 1} L{x} {y - 8} L{x + 4} {y - 1} L{x + 9} {y - 6} '
                             f'C{x + 10} {y + 4} {x + 6} {y + 9} {x} {y + 9} C{x - 6} {y + 9} {x - 10} {y + 4} {x - 9} {y - 6} Z" fill="{c}"/>')
    p["Flowers2"] = ("#35B86A", tulip(26, 40, "#FF4D4D") + tulip(50, 26, "#FFD23F") + tulip(74, 40, "#FF8A3D")
                     + tulip(38, 70, "#FFD23F") + tulip(62, 70, "#FF4D4D") + tulip(50, 94, "#FF8A3D")
                     + tulip(14, 70, "#FF8A3D") + tulip(86, 70, "#FFD23F"), "#23864B", "#1B6B3B")
    p["HappyFace"] = ("#FFC531", '<ellipse cx="35" cy="42" rx="6" ry="9" fill="#3A2A14"/>'
                      '<ellipse cx="65" cy="42" rx="6" ry="9" fill="#3A2A14"/>'
                      '<path d="M24 60 C30 86 70 86 76 60 C66 70 34 70 24 60 Z" fill="#3A2A14"/>'
                      '<circle cx="22" cy="62" r="7" fill="#FF8A65" fill-opacity="0.6"/>'
                      '<circle cx="78" cy="62" r="7" fill="#FF8A65" fill-opacity="0.6"/>', "#C98F12", "#A87508")
    lamp_ribs = "".join(f'<path d="M-5 {y} C25 {y + 6} 75 {y + 6} 105 {y}" stroke="#B8141F" stroke-width="2.5" fill="none"/>'
                        for y in (22, 38, 54, 70, 86))
    p["Lamp"] = ("#E8262F", '<ellipse cx="50" cy="54" rx="30" ry="36" fill="#FF6B3D" fill-opacity="0.55"/>'
                 '<ellipse cx="50" cy="54" rx="15" ry="20" fill="#FFB347" fill-opacity="0.6"/>' + lamp_ribs
                 + '<rect x="-5" y="0" width="110" height="10" fill="#F2B51D"/>'
                 '<rect x="-5" y="96" width="110" height="20" fill="#F2B51D"/>'
                 '<rect x="-5" y="96" width="110" height="4" fill="#C98F12"/>'
                 '<path d="M44 58 C44 50 56 50 56 58 C56 66 44 66 44 58 Z" fill="#FFE08A"/>', "#A8323B", "#7E1F27")
    p["Lines1"] = ("#1FA3A0", bands([8, 20, 32, 44, 56, 68, 80, 92, 104], ["#FFD23F", "#1FA3A0"]), "#157573", "#0E5C5A")
    p["Lines2"] = ("#7B4DE0", "".join(f'<rect x="{x}" y="-40" width="9" height="200" transform="rotate(30 50 60)" fill="{c}"/>'
                                      for x, c in zip(range(-60, 160, 18), ["#FF7AB8", "#FFD23F"] * 8)), "#5A35A8", "#452884")
    p["ManyX"] = ("#FF8A1F", "".join(cross(x, y, 15, 5, c, a) for x, y, c, a in [
        (22, 24, "#FFFFFF", 45), (50, 14, "#6A2C00", 40), (78, 26, "#FFFFFF", 50), (14, 48, "#6A2C00", 45),
        (38, 42, "#FFFFFF", 35), (62, 44, "#6A2C00", 55), (86, 50, "#FFFFFF", 45), (26, 66, "#FFFFFF", 50),
        (50, 66, "#6A2C00", 45), (74, 68, "#FFFFFF", 40), (36, 88, "#6A2C00", 45), (62, 88, "#FFFFFF", 50),
        (50, 104, "#FFFFFF", 45)]), "#B85E0E", "#8F4705")
    p["SadFace"] = ("#5C7CFA", '<ellipse cx="35" cy="44" rx="6" ry="8" fill="#1C2660"/>'
                    '<ellipse cx="65" cy="44" rx="6" ry="8" fill="#1C2660"/>'
                    '<path d="M24 33 L42 29 L42 33 L25 37 Z" fill="#1C2660"/>'
                    '<path d="M76 33 L58 29 L58 33 L75 37 Z" fill="#1C2660"/>'
                    '<path d="M28 82 C34 64 66 64 72 82 C62 74 38 74 28 82 Z" fill="#1C2660"/>'
                    '<path d="M30 54 C34 62 36 66 32 68 C28 68 26 64 30 54 Z" fill="#9FE6FF"/>', "#3F58B8", "#2E4596")
    steps = lambda colours, h, w: "".join(
        f'<path d="M-10 {20 + i * 2 * h} ' + " ".join(f"L{-10 + k * w} {20 + i * 2 * h - k * h} L{-10 + (k + 1) * w} {20 + i * 2 * h - k * h}"
                                                        for k in range(12)) + f' L140 220 L-10 220 Z" fill="{colours[i % len(colours)]}"/>'
        for i in range(-4, 8))
    p["Stairs1"] = ("#1F8FD6", steps(["#1F8FD6", "#FF9F1C", "#E63946", "#FF9F1C"], 10, 12), "#1C7FA6", "#136485")
    staircase = "".join(f'<rect x="{-4 + k * 17}" y="{92 - k * 15}" width="18" height="130" fill="{c}"/>'
                        f'<rect x="{-4 + k * 17}" y="{92 - k * 15}" width="18" height="4" fill="#FFFFFF" fill-opacity="0.45"/>'
                        for k, c in enumerate(["#FFD23F", "#FFB03B", "#FF8C42", "#F25F5C", "#D63F5C", "#B02E6B", "#8E2A8C"]))
    p["Stairs2"] = ("#3FA7F0", staircase, "#8F2456", "#6E1B42")
    rings = "".join(f'<circle cx="50" cy="54" r="{r}" fill="{c}"/>' for r, c in [
        (70, "#118AB2"), (46, "#FFD166"), (34, "#FF5E7E"), (22, "#06D6A0"), (11, "#FFD166"), (4, "#118AB2")])
    p["Corcular"] = ("#118AB2", rings, "#0B6282", "#084C66")
    circus_stars = "".join(poly(star_points(x, y, 6, 2.6), "#FFD23F") for x, y in [(20, 74), (50, 80), (80, 74)])
    p["Circus"] = ("#FFFFFF", gores(["#E63946", "#FFFFFF"]) + '<path d="M-5 64 C25 72 75 72 105 64 L105 86 C75 94 25 94 -5 86 Z" fill="#1D5FD6"/>'
                   + circus_stars + '<circle cx="50" cy="6" r="6" fill="#FFD23F"/>', "#B02A35", "#8A1F28")
    p["Earth"] = ("#2A7FE0", '<path d="M8 30 C18 18 34 20 38 30 C44 40 34 46 38 56 C42 66 30 72 26 64 C22 56 12 56 8 48 Z" fill="#3DBE5C"/>'
                  '<path d="M56 24 C66 18 82 22 90 34 C96 44 84 44 80 52 C76 60 68 54 64 46 C60 40 50 32 56 24 Z" fill="#3DBE5C"/>'
                  '<path d="M52 64 C62 60 74 66 72 78 C70 90 60 96 54 90 C50 84 56 78 50 72 C46 68 48 66 52 64 Z" fill="#3DBE5C"/>'
                  '<path d="M14 74 C20 72 26 78 24 84 C22 88 16 86 14 74 Z" fill="#3DBE5C"/>'
                  '<ellipse cx="50" cy="13" rx="20" ry="5" fill="#FFFFFF"/>'
                  + cloud(72, 62, 0.45, "#FFFFFF") + cloud(30, 96, 0.5, "#FFFFFF"),
                  "#1D5DA8", "#154886")
    sparkle = lambda x, y, s: rounded_poly(star_points(x, y, s, s * 0.3, 4, -90), "#FFF3B0", 1.5)
    p["Fantasy"] = ("#B04AEE", '<path d="M-5 70 C20 56 40 84 60 70 C78 58 92 70 105 62 L105 130 L-5 130 Z" fill="#E04FB0"/>'
                    '<path d="M-5 90 C20 78 44 100 64 88 C80 80 94 88 105 84 L105 130 L-5 130 Z" fill="#FF8CC6"/>'
                    '<path d="M66 20 C56 22 52 34 58 42 C64 50 76 48 80 42 C72 44 64 38 64 30 C64 26 65 22 66 20 Z" fill="#FFF3B0"/>'
                    + sparkle(28, 30, 8) + sparkle(44, 54, 5) + sparkle(82, 58, 6) + sparkle(20, 56, 4) + sparkle(52, 14, 4),
                    "#6C2A99", "#55207A")
    tiny = "".join(flower(x, y, 10, c, "#FFF3B0", turn=t) for x, y, c, t in [
        (16, 32, "#FF6F91", 0), (36, 20, "#FFC75F", 20), (60, 18, "#FF6F91", 40), (84, 32, "#FFC75F", 10),
        (26, 48, "#FFC75F", 30), (50, 40, "#FF9671", 0), (74, 50, "#FF6F91", 25), (10, 62, "#FF9671", 15),
        (40, 64, "#FF6F91", 35), (64, 70, "#FFC75F", 5), (90, 66, "#FF9671", 45), (28, 82, "#FFC75F", 10),
        (52, 88, "#FF9671", 30), (74, 88, "#FF6F91", 20), (42, 104, "#FF6F91", 0), (60, 104, "#FFC75F", 18)])
    leaves = "".join(f'<ellipse cx="{x}" cy="{y}" rx="4" ry="2" transform="rotate({a} {x} {y})" fill="#0E6B5E"/>' for x, y, a in [
        (26, 30, 30), (48, 28, -20), (72, 38, 40), (38, 54, -30), (62, 58, 20), (16, 72, 50), (52, 76, -40), (80, 78, 30), (40, 94, 10)])
    p["Flowery"] = ("#1AA68F", leaves + tiny, "#12786A", "#0D5F53")
    p["Generic"] = ("#2F6FEB", gores(["#2F6FEB", "#4F8BFF"]) + '<path d="M-5 50 C25 58 75 58 105 50 L105 66 C75 74 25 74 -5 66 Z" fill="#FFFFFF"/>'
                    '<path d="M-5 56 C25 64 75 64 105 56 L105 60 C75 68 25 68 -5 60 Z" fill="#FF4D4D"/>', "#2250B0", "#1A3E8C")
    lattice = "".join(f'<rect x="{x}" y="-40" width="5" height="200" transform="rotate({a} 50 60)" fill="{c}"/>'
                      for a, c in ((35, "#FFFFFF"), (-35, "#FFD23F")) for x in range(-70, 170, 18))
    diamonds = "".join(f'<path d="M{x} {y - 6} L{x + 4} {y} L{x} {y + 6} L{x - 4} {y} Z" fill="#8B1E3F"/>'
                       for x in range(5, 100, 18) for y in range(0, 120, 26))
    p["Kriskros"] = ("#E23D6B", lattice + diamonds, "#A8284C", "#86203D")
    p["Skull"] = ("#E23A4E", ''.join(
                      f'<g transform="rotate({a} 50 94)"><rect x="22" y="90.5" width="56" height="7" rx="3.5" fill="#FFF6E5"/>'
                      f'<circle cx="22" cy="89" r="4.5" fill="#FFF6E5"/><circle cx="22" cy="99" r="4.5" fill="#FFF6E5"/>'
                      f'<circle cx="78" cy="89" r="4.5" fill="#FFF6E5"/><circle cx="78" cy="99" r="4.5" fill="#FFF6E5"/></g>'
                      for a in (25, -25)) + '<path d="M50 18 C30 18 20 32 20 48 C20 60 26 66 32 70 L32 80 C32 84 36 86 40 86 L60 86 C64 86 68 84 68 80 '
                  'L68 70 C74 66 80 60 80 48 C80 32 70 18 50 18 Z" fill="#FFF6E5"/>'
                  '<ellipse cx="38" cy="50" rx="8" ry="9" fill="#5A0F1A"/><ellipse cx="62" cy="50" rx="8" ry="9" fill="#5A0F1A"/>'
                  '<path d="M50 58 L54 67 L46 67 Z" fill="#5A0F1A"/>'
                  '<rect x="40" y="76" width="3" height="10" fill="#5A0F1A"/><rect x="48.5" y="76" width="3" height="10" fill="#5A0F1A"/>'
                  '<rect x="57" y="76" width="3" height="10" fill="#5A0F1A"/>'
                  , "#9A1526", "#7A0F1D")
    strange = "".join(f'<path d="M50 56 Q{50 + 26 * math.cos(math.radians(a - 22)):.1f} {56 + 26 * math.sin(math.radians(a - 22)):.1f} '
                      f'{50 + 44 * math.cos(math.radians(a)):.1f} {56 + 44 * math.sin(math.radians(a)):.1f} '
                      f'Q{50 + 14 * math.cos(math.radians(a + 30)):.1f} {56 + 14 * math.sin(math.radians(a + 30)):.1f} 50 56 Z" fill="#FFE45E"/>'
                      for a in range(-90, 270, 51))
    p["StrangeStar"] = ("#14B8A6", strange + '<circle cx="50" cy="56" r="11" fill="#FF5EA8"/><circle cx="50" cy="56" r="5" fill="#3B0A2A"/>'
                        + "".join(f'<circle cx="{x}" cy="{y}" r="2.5" fill="#FFFFFF"/>' for x, y in [(18, 22), (84, 30), (14, 80), (86, 84), (62, 104)]),
                        "#0E8074", "#0A655C")
    spiral = lambda cx, cy, turns, step, colour: (
        '<path d="' + "M" + " L".join(f"{cx + (step * t / (2 * math.pi)) * math.cos(t):.1f} {cy + (step * t / (2 * math.pi)) * math.sin(t):.1f}"
                                      for t in [i * 0.2 for i in range(int(turns * 2 * math.pi / 0.2))])
        + f'" stroke="{colour}" stroke-width="{step * 0.42:.1f}" stroke-linecap="round" fill="none"/>')
    p["Swirly"] = ("#FF4FA3", spiral(50, 52, 4.2, 12, "#FFFFFF") , "#B8347A", "#962963")
    p["ZigZag"] = ("#FFB703", zigzag_band(22, 10, 10, 20, "#FB5607") + zigzag_band(46, 10, 10, 20, "#3A86FF")
                   + zigzag_band(70, 10, 10, 20, "#FB5607") + zigzag_band(94, 10, 10, 20, "#3A86FF"), "#B87F00", "#946600")
    p["Alien1"] = ("#4CC94A", '<path d="M18 44 C18 34 34 34 42 48 C46 56 42 64 34 64 C24 64 18 54 18 44 Z" fill="#0F1A0F"/>'
                   '<path d="M82 44 C82 34 66 34 58 48 C54 56 58 64 66 64 C76 64 82 54 82 44 Z" fill="#0F1A0F"/>'
                   '<ellipse cx="27" cy="45" rx="4" ry="3" fill="#FFFFFF" fill-opacity="0.8"/>'
                   '<ellipse cx="73" cy="45" rx="4" ry="3" fill="#FFFFFF" fill-opacity="0.8"/>'
                   '<path d="M42 80 C46 83 54 83 58 80" stroke="#2F7A2C" stroke-width="3" stroke-linecap="round" fill="none"/>'
                   '<circle cx="46" cy="68" r="1.8" fill="#2F7A2C"/><circle cx="54" cy="68" r="1.8" fill="#2F7A2C"/>', "#3C9A39", "#2E7A2C")
    p["Alien2"] = ("#A855F7", '<circle cx="20" cy="24" r="5" fill="#F0ABFC"/><circle cx="80" cy="80" r="6" fill="#F0ABFC"/>'
                   '<circle cx="16" cy="84" r="4" fill="#F0ABFC"/><circle cx="84" cy="30" r="4" fill="#F0ABFC"/>'
                   + "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FFFFFF"/><circle cx="{x + 1}" cy="{y + 1}" r="{r * 0.5}" fill="#1E0B33"/>'
                             for x, y, r in [(50, 36, 12), (30, 54, 8), (70, 54, 8)])
                   + '<path d="M30 74 C38 90 62 90 70 74 C62 80 38 80 30 74 Z" fill="#1E0B33"/>'
                   '<path d="M40 78 L43 84 L46 79 Z M54 79 L57 84 L60 78 Z" fill="#FFFFFF"/>', "#7A35C0", "#5E2896")
    return p


def pattern_svg(name, base, body, ring, ring_dark):
    rim = RIMS.get(name)
    if rim:
        body += f'<path d="{OUTLINE}" fill="none" stroke="{rim}" stroke-opacity="0.7" stroke-width="7"/>'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="100" height="120" viewBox="0 0 100 120">\n'
            f'  <!-- The {name} skin on the envelope\'s outline, in its own colours (never tinted). '
            f'Written by tools/art/skin_art.py. -->\n'
            f'  <defs><clipPath id="{name}-outline"><path d="{OUTLINE}"/></clipPath></defs>\n'
            f'  <path d="{OUTLINE}" fill="{base}"/>\n'
            f'  <g clip-path="url(#{name}-outline)">{body}</g>\n'
            f'  <path d="{SHADOW}" fill="#000000" fill-opacity="0.16"/>\n'
            f'  {SHINE}\n'
            f'  {mouth(ring, ring_dark)}\n'
            f'</svg>\n')


# Shapes: 140 x 140 canvas, centre (70, 70), the mouth ring 116..128 at the bottom centre.
SHAPE_MOUTH = (20, 10)


def neck(fill, top=96, half=22):
    """A short skirt from the silhouette down to the mouth ring."""
    return f'<path d="M{70 - half} {top} C{70 - half * 0.7} {top + 10} 60 110 58 117 L82 117 C80 110 {70 + half * 0.7} {top + 10} {70 + half} {top} Z" fill="{fill}"/>'


def pixel_balloon():
    """The envelope in 10 px squares, shaded like a sphere lit from the upper left."""
    cells, shade = [], []
    for y in range(6, 116, 10):
        for x in range(10, 130, 10):
            cx, cy = x + 5, y + 5
            round_top = (cx - 70) ** 2 + (cy - 58) ** 2 <= 54 ** 2
            taper = cy >= 58 and abs(cx - 70) <= 13 + 31 * (116 - cy) / 58
            if not (round_top or taper):
                continue
            light = ((cx - 50) ** 2 + (cy - 36) ** 2) ** 0.5
            colour = "#4ADE80" if light < 16 else "#22C55E" if light < 50 else "#16A34A" if light < 78 else "#15803D"
            cells.append(f'<rect x="{x}" y="{y}" width="10.4" height="10.4" fill="{colour}"/>')
    for x, y in [(40, 26), (90, 46), (60, 86), (30, 66), (80, 16)]:
        shade.append(f'<rect x="{x}" y="{y}" width="10" height="10" fill="#A7F3D0"/>')
    body = "".join(cells) + "".join(shade) + '<rect x="60" y="106" width="20" height="12" fill="#15803D"/>'
    return (body, "", "", "#0F6B30", "#0B5225")


def shapes():
    s = {}
    s["FoxShape"] = ('<path d="M22 14 L58 34 L82 34 L118 14 L112 58 C122 72 112 92 96 102 L82 116 L58 116 L44 102 C28 92 18 72 28 58 Z" '
                     'fill="#F57C1F" stroke="#F57C1F" stroke-width="8" stroke-linejoin="round"/>'
                     '<path d="M30 24 L50 36 L36 50 Z" fill="#7A3208" stroke="#7A3208" stroke-width="4" stroke-linejoin="round"/>'
                     '<path d="M110 24 L90 36 L104 50 Z" fill="#7A3208" stroke="#7A3208" stroke-width="4" stroke-linejoin="round"/>'
                     '<path d="M26 66 C40 70 56 80 70 98 C84 80 100 70 114 66 C116 82 104 96 92 104 L82 116 L58 116 L48 104 C36 96 24 82 26 66 Z" fill="#FFF4E6"/>'
                     '<ellipse cx="50" cy="66" rx="6" ry="7" fill="#2A1606"/><ellipse cx="90" cy="66" rx="6" ry="7" fill="#2A1606"/>'
                     '<circle cx="52" cy="64" r="2" fill="#FFFFFF"/><circle cx="92" cy="64" r="2" fill="#FFFFFF"/>'
                     '<path d="M62 92 C62 86 78 86 78 92 C78 98 72 101 70 101 C68 101 62 98 62 92 Z" fill="#2A1606"/>',
                     '<path d="M118 14 L112 58 C122 72 112 92 96 102 L82 116 L76 116 L92 100 C106 90 114 72 104 58 L110 22 Z" fill="#000000" fill-opacity="0.16"/>',
                     '<ellipse cx="44" cy="48" rx="6" ry="11" transform="rotate(30 44 48)" fill="#FFFFFF" fill-opacity="0.3"/>',
                     "#B85A12", "#8F430A")
    star = star_points(70, 64, 60, 26)
    facets = "".join(poly([(70, 64), star[i], star[(i + 1) % 10]], "#000000", ' fill-opacity="0.16"') for i in range(0, 10, 2))
    s["StarShape"] = (neck("#F2880C", 84, 20) + rounded_poly(star, "#F2880C", 10), facets,
                      '<ellipse cx="52" cy="42" rx="6" ry="11" transform="rotate(30 52 42)" fill="#FFFFFF" fill-opacity="0.4"/>',
                      "#B8650A", "#8F4E07")
    windows = "".join(f'<rect x="{x}" y="{y}" width="9" height="9" rx="2" fill="{c}"/>'
                      for i, y in enumerate(range(34, 102, 15)) for j, x in enumerate((44, 58, 72, 86))
                      for c in ["#FFE27A" if (i * 3 + j) % 4 else "#8A4A2A"])
    s["BuildingShape"] = ('<rect x="67" y="2" width="6" height="20" rx="3" fill="#D9662B"/><circle cx="70" cy="4" r="4" fill="#FF4D4D"/>'
                          '<rect x="54" y="14" width="32" height="16" rx="5" fill="#D9662B"/>'
                          '<rect x="38" y="24" width="64" height="94" rx="8" fill="#E9793A"/>' + windows
                          + '<rect x="58" y="104" width="24" height="14" rx="3" fill="#8A4A2A"/>',
                          '<rect x="88" y="24" width="14" height="94" rx="6" fill="#000000" fill-opacity="0.16"/>',
                          '<rect x="42" y="30" width="5" height="40" rx="2.5" fill="#FFFFFF" fill-opacity="0.3"/>',
                          "#A8502A", "#7E3A1D")
    s["CoalaShape"] = ('<circle cx="30" cy="42" r="26" fill="#8E96AC"/><circle cx="110" cy="42" r="26" fill="#8E96AC"/>'
                       '<circle cx="32" cy="44" r="15" fill="#F4B6C8"/><circle cx="108" cy="44" r="15" fill="#F4B6C8"/>'
                       + neck("#A6AEC2", 96, 26) + '<ellipse cx="70" cy="66" rx="40" ry="40" fill="#A6AEC2"/>'
                       '<path d="M48 92 C56 100 84 100 92 92 C88 106 78 112 70 112 C62 112 52 106 48 92 Z" fill="#E9ECF2"/>'
                       '<circle cx="54" cy="60" r="6" fill="#1F2233"/><circle cx="86" cy="60" r="6" fill="#1F2233"/>'
                       '<path d="M70 64 C80 64 82 72 80 82 C78 90 62 90 60 82 C58 72 60 64 70 64 Z" fill="#2B2E40"/>',
                       '<path d="M70 26 C92 26 110 44 110 66 C110 84 100 96 90 104 L82 112 C88 100 100 88 100 68 C100 46 88 30 70 26 Z" fill="#000000" fill-opacity="0.16"/>'
                       '<path d="M132 36 C136 56 124 68 110 68 C124 62 130 50 126 32 Z" fill="#000000" fill-opacity="0.16"/>',
                       '<ellipse cx="46" cy="44" rx="6" ry="10" transform="rotate(30 46 44)" fill="#FFFFFF" fill-opacity="0.35"/>',
                       "#6E7590", "#555B73")
    s["DigitalShape"] = pixel_balloon()
    hexagon = [(70 + 60 * math.cos(math.radians(a)), 60 + 60 * math.sin(math.radians(a))) for a in range(-90, 270, 60)]
    hexfacets = (poly([(70, 60), hexagon[0], hexagon[1]], "#FFFFFF", ' fill-opacity="0.22"')
                 + poly([(70, 60), hexagon[1], hexagon[2]], "#000000", ' fill-opacity="0.12"')
                 + poly([(70, 60), hexagon[2], hexagon[3]], "#000000", ' fill-opacity="0.24"')
                 + poly([(70, 60), hexagon[5], hexagon[0]], "#FFFFFF", ' fill-opacity="0.12"'))
    s["HexagonShape"] = (neck("#8B5CF6", 104, 18) + rounded_poly(hexagon, "#8B5CF6", 10)
                         + rounded_poly([(70 + 30 * math.cos(math.radians(a)), 60 + 30 * math.sin(math.radians(a))) for a in range(-90, 270, 60)], "#A78BFA", 6),
                         hexfacets, "", "#6233C7", "#4C249E")
    wide = "M70 22 C110 22 138 40 138 66 C138 88 110 100 84 118 L56 118 C30 100 2 88 2 66 C2 40 30 22 70 22 Z"
    s["HorizontalShape"] = (f'<defs><clipPath id="HorizontalShape-outline"><path d="{wide}"/></clipPath></defs><path d="{wide}" fill="#FF6B6B"/>'
                            '<g clip-path="url(#HorizontalShape-outline)">' + bands([30, 44, 58, 72, 86, 100, 114], ["#FFD93D", "#FF6B6B", "#4D96FF"], -10, 150) + '</g>',
                            '<path d="M70 22 C110 22 138 40 138 66 C138 88 110 100 84 118 L78 118 C100 100 126 86 126 66 C126 44 104 26 70 22 Z" fill="#000000" fill-opacity="0.16"/>',
                            '<ellipse cx="34" cy="44" rx="7" ry="14" transform="rotate(55 34 44)" fill="#FFFFFF" fill-opacity="0.35"/>',
                            "#C44D4D", "#9E3A3A")
    s["MashroomShape"] = ('<path d="M54 70 L86 70 C88 90 86 106 82 118 L58 118 C54 106 52 90 54 70 Z" fill="#FFE8C7"/>'
                          '<path d="M70 6 C110 6 136 36 136 62 C136 74 124 78 110 76 C92 74 48 74 30 76 C16 78 4 74 4 62 C4 36 30 6 70 6 Z" fill="#E63946"/>'
                          '<circle cx="40" cy="40" r="9" fill="#FFFFFF"/><circle cx="72" cy="24" r="8" fill="#FFFFFF"/>'
                          '<circle cx="102" cy="42" r="10" fill="#FFFFFF"/><circle cx="70" cy="56" r="7" fill="#FFFFFF"/>'
                          '<circle cx="20" cy="62" r="5" fill="#FFFFFF"/><circle cx="122" cy="64" r="5" fill="#FFFFFF"/>'
                          '<path d="M30 76 C48 74 92 74 110 76 C100 84 40 84 30 76 Z" fill="#C9A27A"/>',
                          '<path d="M70 6 C110 6 136 36 136 62 C136 74 124 78 110 76 L104 76 C118 74 126 68 124 58 C120 32 100 12 70 6 Z" fill="#000000" fill-opacity="0.16"/>'
                          '<path d="M80 84 L86 84 C87 98 85 108 82 116 L76 116 C80 106 81 96 80 84 Z" fill="#000000" fill-opacity="0.12"/>',
                          '<ellipse cx="30" cy="34" rx="6" ry="12" transform="rotate(45 30 34)" fill="#FFFFFF" fill-opacity="0.35"/>',
                          "#B0895E", "#8A6A48")
    s["OwlShape"] = ('<path d="M24 16 L46 30 L94 30 L116 16 L114 46 C124 62 122 88 104 102 L84 116 L56 116 L36 102 C18 88 16 62 26 46 Z" '
                     'fill="#9C6B3E" stroke="#9C6B3E" stroke-width="8" stroke-linejoin="round"/>'
                     '<path d="M44 74 C52 80 88 80 96 74 C98 94 86 110 70 110 C54 110 42 94 44 74 Z" fill="#E8C9A0"/>'
                     + "".join(f'<path d="M{x - 5} {y} C{x - 3} {y + 4} {x + 3} {y + 4} {x + 5} {y}" stroke="#B88D62" stroke-width="2.5" fill="none" stroke-linecap="round"/>'
                               for x, y in [(58, 86), (70, 86), (82, 86), (64, 96), (76, 96)])
                     + '<circle cx="50" cy="54" r="18" fill="#FFFFFF"/><circle cx="90" cy="54" r="18" fill="#FFFFFF"/>'
                     '<circle cx="50" cy="54" r="11" fill="#FFB703"/><circle cx="90" cy="54" r="11" fill="#FFB703"/>'
                     '<circle cx="50" cy="54" r="6" fill="#1F1208"/><circle cx="90" cy="54" r="6" fill="#1F1208"/>'
                     '<path d="M64 66 L76 66 L70 78 Z" fill="#FF8C1A" stroke="#FF8C1A" stroke-width="3" stroke-linejoin="round"/>',
                     '<path d="M116 16 L114 46 C124 62 122 88 104 102 L84 116 L78 116 L98 100 C112 86 114 62 106 48 L110 24 Z" fill="#000000" fill-opacity="0.18"/>',
                     '', "#6E4A2A", "#553820")
    s["PlanetShape"] = (neck("#FF9F43", 104, 18) + '<ellipse cx="70" cy="62" rx="66" ry="16" transform="rotate(-15 70 62)" fill="#8E44D8"/>'
                        '<circle cx="70" cy="62" r="46" fill="#FF9F43"/>'
                        '<path d="M28 50 C50 42 90 42 112 50 L114 58 C90 50 50 50 26 58 Z" fill="#E8762A"/>'
                        '<path d="M26 74 C50 68 90 68 114 74 L110 84 C90 76 50 76 30 84 Z" fill="#FFC47A"/>'
                        '<circle cx="88" cy="38" r="6" fill="#E8762A"/>'
                        '<path d="M4 79 C30 74 110 44 134 45 C140 48 138 54 130 58 L114 64 C116 58 116 54 112 52 C90 58 50 70 26 82 C14 86 4 84 4 79 Z" fill="#A65EEA"/>',
                        '<path d="M70 16 C96 16 116 36 116 62 C116 86 98 104 76 108 C96 98 106 82 106 62 C106 40 92 22 70 16 Z" fill="#000000" fill-opacity="0.16"/>',
                        '<ellipse cx="48" cy="38" rx="6" ry="12" transform="rotate(40 48 38)" fill="#FFFFFF" fill-opacity="0.35"/>',
                        "#B86F2A", "#8F5520")
    s["RacoonShape"] = ('<path d="M22 18 C34 14 48 22 52 34 L36 50 C26 42 18 30 22 18 Z" fill="#7D8597"/>'
                        '<path d="M118 18 C106 14 92 22 88 34 L104 50 C114 42 122 30 118 18 Z" fill="#7D8597"/>'
                        '<path d="M28 24 C36 22 42 28 44 34 L36 42 C30 38 26 30 28 24 Z" fill="#2E3240"/>'
                        '<path d="M112 24 C104 22 98 28 96 34 L104 42 C110 38 114 30 112 24 Z" fill="#2E3240"/>'
                        '<path d="M70 26 C104 26 124 48 126 72 C110 86 90 100 82 118 L58 118 C50 100 30 86 14 72 C16 48 36 26 70 26 Z" fill="#959DAF"/>'
                        '<path d="M70 30 C76 30 78 44 76 56 L64 56 C62 44 64 30 70 30 Z" fill="#2E3240"/>'
                        '<path d="M18 66 C28 52 50 52 62 62 C66 72 58 80 46 80 C32 80 22 74 18 66 Z" fill="#2E3240"/>'
                        '<path d="M122 66 C112 52 90 52 78 62 C74 72 82 80 94 80 C108 80 118 74 122 66 Z" fill="#2E3240"/>'
                        '<path d="M40 82 C52 84 60 78 70 76 C80 78 88 84 100 82 C94 98 82 112 70 112 C58 112 46 98 40 82 Z" fill="#F2F2F5"/>'
                        '<circle cx="46" cy="66" r="6" fill="#FFFFFF"/><circle cx="94" cy="66" r="6" fill="#FFFFFF"/>'
                        '<circle cx="47" cy="67" r="3.2" fill="#11131A"/><circle cx="93" cy="67" r="3.2" fill="#11131A"/>'
                        '<path d="M62 90 C62 84 78 84 78 90 C78 96 72 99 70 99 C68 99 62 96 62 90 Z" fill="#11131A"/>',
                        '<path d="M70 26 C104 26 124 48 126 72 C110 86 90 100 82 116 L78 116 C86 98 104 84 116 72 C112 50 96 30 70 26 Z" fill="#000000" fill-opacity="0.16"/>',
                        '', "#5E6577", "#484E5E")
    lights = "".join(f'<circle cx="{x}" cy="{y}" r="5" fill="{c}"/>' for x, y, c in [
        (20, 76, "#FFE45E"), (42, 82, "#5EFFB0"), (70, 84, "#FFE45E"), (98, 82, "#5EFFB0"), (120, 76, "#FFE45E")])
    s["UFOShape"] = ('<path d="M58 92 L82 92 L82 117 L58 117 Z" fill="#C026D3"/>'
                     '<path d="M34 62 C34 32 50 20 70 20 C90 20 106 32 106 62 Z" fill="#4DE1F5"/>'
                     '<path d="M46 34 C52 26 60 24 66 24 C58 28 52 34 50 44 Z" fill="#FFFFFF" fill-opacity="0.6"/>'
                     '<ellipse cx="70" cy="80" rx="62" ry="17" fill="#A21CAF"/>'
                     '<ellipse cx="70" cy="74" rx="68" ry="20" fill="#E040FB"/>'
                     '<ellipse cx="70" cy="66" rx="52" ry="8" fill="#F3A6FF"/>' + lights
                     ,
                     '<path d="M106 62 C106 40 96 24 78 21 C92 30 96 44 96 62 Z" fill="#000000" fill-opacity="0.16"/>'
                     '<path d="M138 74 C138 86 110 94 70 94 C104 90 128 84 130 70 Z" fill="#000000" fill-opacity="0.16"/>',
                     '', "#A21CAF", "#7E1589")
    tall = "M70 2 C96 2 108 30 108 60 C108 84 96 100 84 118 L56 118 C44 100 32 84 32 60 C32 30 44 2 70 2 Z"
    s["VerticalShape"] = (f'<defs><clipPath id="VerticalShape-outline"><path d="{tall}"/></clipPath></defs><path d="{tall}" fill="#F43F5E"/>'
                          '<g clip-path="url(#VerticalShape-outline)">'
                          + "".join(f'<rect x="{x}" y="0" width="10" height="120" fill="{c}"/>' for x, c in zip(range(30, 110, 10),
                                    ["#F43F5E", "#FFD23F", "#06B6D4", "#3B82F6", "#F43F5E", "#FFD23F", "#06B6D4", "#3B82F6"])) + '</g>',
                          '<path d="M70 2 C96 2 108 30 108 60 C108 84 96 100 84 118 L78 118 C90 98 100 82 100 60 C100 32 90 8 70 2 Z" fill="#000000" fill-opacity="0.16"/>',
                          '<ellipse cx="50" cy="34" rx="5" ry="14" transform="rotate(12 50 34)" fill="#FFFFFF" fill-opacity="0.35"/>',
                          "#0891B2", "#0E7490")
    return s


def shape_svg(name, body, shadow, shine, ring, ring_dark):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="140" height="140" viewBox="0 0 140 140">\n'
            f'  <!-- The {name} silhouette in place of the envelope, in its own colours (never tinted); '
            f'centred like the envelope, its mouth 60 px below the centre. Written by tools/art/skin_art.py. -->\n'
            f'  {body}\n  {shadow}\n  {shine}\n  {mouth(ring, ring_dark, *SHAPE_MOUTH)}\n'
            f'</svg>\n')


def inner(svg_text):
    """The drawing inside an SVG file, without its root element and comments."""
    body = re.sub(r"<!--.*?-->", "", svg_text, flags=re.S)
    body = re.sub(r"^\s*<svg[^>]*>", "", body.strip())
    return re.sub(r"</svg>\s*$", "", body).strip()


STORE_SCALE = 1.1
BASKET_BELOW = 76  # px from the envelope's centre to the basket's, at scale 1


def store_svg(name, skin_text, canvas):
    basket = inner((ART / "balloon" / "basket.svg").read_text())
    top = canvas_height(skin_text) / 2  # from the skin's centre up to its canvas edge
    bottom = BASKET_BELOW + 18
    centre_y = 100 - (bottom - top) * STORE_SCALE / 2
    half = canvas / 2
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">\n'
            f'  <!-- Store picture of the {name} skin above its basket. Written by tools/art/skin_art.py. -->\n'
            f'  <g transform="translate(100 {centre_y:.1f}) scale({STORE_SCALE})">\n'
            f'    <g transform="translate(-20 {BASKET_BELOW - 18})">{basket}</g>\n'
            f'    <g transform="translate(-{half:g} -{canvas_height(skin_text) / 2:g})">{inner(skin_text)}</g>\n'
            f'  </g>\n</svg>\n')


def canvas_height(svg_text):
    return float(re.search(r'<svg[^>]*\sheight="(\d+)"', svg_text).group(1))


def main():
    skins = ART / "skins"
    store = ART / "store" / "skins"
    skins.mkdir(parents=True, exist_ok=True)
    store.mkdir(parents=True, exist_ok=True)
    written = {"MainSkin": (ART / "balloon" / "envelope.svg").read_text()}
    for name, (base, body, ring, ring_dark) in patterns().items():
        written[name] = pattern_svg(name, base, body, ring, ring_dark)
    for name, parts in shapes().items():
        written[name] = shape_svg(name, *parts)
    for name, text in written.items():
        if name != "MainSkin":
            (skins / f"{name}.svg").write_text(text)
        width = float(re.search(r'<svg[^>]*\swidth="(\d+)"', text).group(1))
        (store / f"{name}.svg").write_text(store_svg(name, text, width))
    print(f"wrote {len(written) - 1} skins and {len(written)} store pictures")


if __name__ == "__main__":
    main()
