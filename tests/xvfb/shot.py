"""Answers the Xvfb scripts' questions about a screenshot, one line of numbers each.

  shot.py textscreen FILE   pixels of the text screen's title-bar blue, light grey and white, and
                            the number of other colours than these and black
  shot.py kinds FILE        pixels that are fire-coloured (full red, some green, almost no blue),
                            the two players' default panel colours (blue, pink), not black at all,
                            and not black in the status bar's rows (the top 15 of 200)
  shot.py changed A B       pixels below the status bar's rows that differ between two shots
"""
import sys

from PIL import Image, ImageChops

TEXT_BLUE, TEXT_GREY, TEXT_WHITE, BLACK = (0, 0, 170), (170, 170, 170), (255, 255, 255), (0, 0, 0)


def load(path):
    return Image.open(path).convert("RGB")


def colours(img):
    return img.getcolors(maxcolors=img.width * img.height)


def status_rows(img):
    return img.height * 15 // 200


def textscreen(img):
    counts = {colour: count for count, colour in colours(img)}
    others = sum(1 for c in counts if c not in (TEXT_BLUE, TEXT_GREY, TEXT_WHITE, BLACK))
    return [counts.get(TEXT_BLUE, 0), counts.get(TEXT_GREY, 0), counts.get(TEXT_WHITE, 0), others]


def kinds(img):
    fire = blue = pink = lit = 0
    for count, (r, g, b) in colours(img):
        if (r, g, b) != BLACK:
            lit += count
        if r > 200 and 40 < g < 200 and b < 50:
            fire += count
        if r < 40 and g < 40 and b > 150:
            blue += count
        if r > 200 and 60 < g < 110 and 90 < b < 140:
            pink += count
    top = img.crop((0, 0, img.width, status_rows(img)))
    status = sum(count for count, colour in colours(top) if colour != BLACK)
    return [fire, blue, pink, lit, status]


def changed(a, b):
    if a.size != b.size:
        return [a.width * a.height]
    box = (0, status_rows(a), a.width, a.height)
    diff = ImageChops.difference(a.crop(box), b.crop(box)).convert("L")
    return [sum(count for count, value in colours(diff) if value != 0)]


def main(argv):
    if len(argv) == 3 and argv[1] == "textscreen":
        answer = textscreen(load(argv[2]))
    elif len(argv) == 3 and argv[1] == "kinds":
        answer = kinds(load(argv[2]))
    elif len(argv) == 4 and argv[1] == "changed":
        answer = changed(load(argv[2]), load(argv[3]))
    else:
        sys.stderr.write(__doc__)
        return 2
    print(*answer)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
