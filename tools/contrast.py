#!/usr/bin/env python3
"""The contrast of the game's texts against what lies behind them, measured on screenshots.

    tools/contrast.py SHOT.bmp NAME X1,Y1,X2,Y2 FIRST-LAST[,FIRST-LAST...] [more checks...]
    tools/contrast.py --shots DIR        the screens tools/contrast.script shoots

A check looks at the pixels inside the rectangle (corners included) whose colour number lies in
the given ranges: those are the text. Every other pixel beside a text pixel (its eight
neighbours) is what the text stands on. For each pair the WCAG contrast ratio of the two
colours as the window shows them is taken (relative luminance, (L1 + 0.05) / (L2 + 0.05)); a
check prints, for each colour of the text, its worst ratio and the colour it meets there, and
the share of the text's pixels that meet nothing below 4.5:1. The exit status is 1 when any
check has a pixel below 4.5:1.

Shots are the game's 8-bit BMP files (F12, or `shot` in a headless script), which hold the
palette as the game set it, each 0..63 component times 4; the window shows a component v as
(v << 2) | (v >> 4), and so does this measure.
"""
import os
import struct
import sys

LEAST = 4.5


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise SystemExit(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    header = struct.unpack_from("<I", data, 14)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    if bits != 8:
        raise SystemExit(f"{path}: {bits} bits per pixel; the game's shots have 8")
    colours = struct.unpack_from("<I", data, 46)[0] or 256
    palette = []
    for i in range(colours):
        b, g, r = data[14 + header + 4 * i:14 + header + 4 * i + 3]
        palette.append(tuple((c // 4 << 2) | (c // 4 >> 4) for c in (r, g, b)))
    stride = (width + 3) & ~3
    rows = []
    for y in range(abs(height)):
        stored = abs(height) - 1 - y if height > 0 else y
        rows.append(data[offset + stored * stride:offset + stored * stride + width])
    return width, abs(height), rows, palette


def luminance(rgb):
    def channel(c):
        s = c / 255.0
        return s / 12.92 if s <= 0.04045 else ((s + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def parse_ranges(text):
    colours = set()
    for part in filter(None, text.split(",")):
        first, _, last = part.partition("-")
        colours.update(range(int(first), int(last or first) + 1))
    return colours


def letters(rows, box, colours):
    """The text pixels of the box: pixels of the text's colours in groups of at least four that
    touch (a star of the star field, one or two pixels, is no letter)."""
    x1, y1, x2, y2 = box
    inside = {(x, y) for y in range(y1, y2 + 1) for x in range(x1, x2 + 1) if rows[y][x] in colours}
    found, seen = set(), set()
    for start in inside:
        if start in seen:
            continue
        group, todo = [], [start]
        seen.add(start)
        while todo:
            x, y = todo.pop()
            group.append((x, y))
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    n = (x + dx, y + dy)
                    if n in inside and n not in seen:
                        seen.add(n)
                        todo.append(n)
        if len(group) >= 4:
            found.update(group)
    return found


def measure(shot, name, box, colours, passing=frozenset()):
    """`passing`: colours of things that only pass over the text (the star field's streaks),
    neither text nor what it stands on."""
    width, height, rows, palette = shot
    x1, y1, x2, y2 = box
    box = (max(0, x1), max(0, y1), min(width - 1, x2), min(height - 1, y2))
    worst = {}  # text colour -> (ratio, colour behind)
    pixels = faint = 0
    text = letters(rows, box, colours)
    for y in range(box[1], box[3] + 1):
        for x in range(box[0], box[2] + 1):
            if (x, y) not in text:
                continue
            c = rows[y][x]
            least = None
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if not (dx or dy) or not (0 <= nx < width and 0 <= ny < height):
                        continue
                    if rows[ny][nx] not in colours and rows[ny][nx] not in passing:
                        b = rows[ny][nx]
                        r = ratio(palette[c], palette[b])
                        if least is None or r < least[0]:
                            least = (r, b)
            if least is None:
                continue
            pixels += 1
            if least[0] < LEAST:
                faint += 1
            if c not in worst or least[0] < worst[c][0]:
                worst[c] = least
    if not pixels:
        print(f"{name}: no text pixels found")
        return False
    overall = min(worst.values())
    print(f"{name}: worst {overall[0]:.2f}:1, {100.0 * (pixels - faint) / pixels:.0f} % of {pixels} text pixels "
          f"at {LEAST}:1 or more")
    for c in sorted(worst):
        r, b = worst[c]
        mark = "" if r >= LEAST else "   below"
        print(f"    colour {c:3} {palette[c]} on {b:3} {palette[b]}: {r:5.2f}:1{mark}")
    return faint == 0


# The screens of tools/contrast.script: the shot, what is measured, where, the colours its
# texts are drawn in (a shaded text in colour C uses C + 1 .. C + 7) and those of the star
# field's streaks that pass over it (184 .. 191).
STARS = "184-191"
SCREENS = [
    ("menu.bmp", "main menu: title", (0, 28, 319, 38), "202-208", STARS),
    ("menu.bmp", "main menu: items", (60, 80, 260, 160), "183-189,220-226", ""),
    ("menu.bmp", "main menu: credit line", (218, 190, 319, 199), "239-245", STARS),
    ("scores.bmp", "high scores: title", (100, 8, 220, 17), "211-217", STARS),
    ("scores.bmp", "high scores: column names", (60, 26, 300, 35), "220-226", STARS),
    ("scores.bmp", "high scores: rows on black", (55, 38, 300, 100), "202-208,220-226", STARS),
    ("scores.bmp", "high scores: rows over the fire", (55, 108, 300, 186), "202-208,220-226", STARS),
    ("round.bmp", "round: status bar", (0, 0, 319, 13), "183-189,203-209,220-227", ""),
    ("round.bmp", "round: frame rate (F1)", (6, 190, 60, 199), "211-217", STARS),
    ("help.bmp", "help page", (0, 0, 319, 198), "41-79", ""),
]


def main(argv):
    if len(argv) == 2 and argv[0] == "--shots":
        good = True
        for shot, name, box, colours, passing in SCREENS:
            path = os.path.join(argv[1], shot)
            good &= measure(read_bmp(path), name, box, parse_ranges(colours), parse_ranges(passing))
        return 0 if good else 1
    if len(argv) < 4 or (len(argv) - 1) % 3:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    shot = read_bmp(argv[0])
    good = True
    for i in range(1, len(argv), 3):
        box = tuple(int(v) for v in argv[i + 1].split(","))
        good &= measure(shot, argv[i], box, parse_ranges(argv[i + 2]))
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
