"""Answers the Xvfb scripts' questions about a screenshot, one line of numbers each.

  shot.py textscreen FILE   pixels of the text screen's title-bar blue, light grey and white, and
                            the number of other colours than these and black
  shot.py kinds FILE        pixels that are fire-coloured (full red, some green, almost no blue),
                            the two players' default panel colours (blue, pink), not black at all,
                            and not black in the status bar's rows (the top 15 of 200)
  shot.py changed A B       pixels below the status bar's rows that differ between two shots
  shot.py screen FILE       which of the game's screens the shot shows: text intro menu setup
                            scores help paused other
  shot.py rows FILE         a digest of each worm's "Player:" row on the new-game screen: the
                            green of the text that says who plays (it changes with the choice)
  shot.py focus FILE        the field of the new-game screen the focus mark stands round (0..11),
                            or -1
  shot.py menu FILE         a digest of what the menu shows apart from its stars and its water:
                            the title, the highlight, the boxes and the texts in them (it changes
                            when the menu has taken a key)
  shot.py serve             answers the same questions, one a line on standard input (words apart by tabs), and
                            "grab WINDOW FILE": a shot of the X window WINDOW (on $DISPLAY) saved
                            as FILE. A script that waits for a screen asks many times a second; one
                            process for all its questions costs it no start of Python or of an
                            image tool per look.
"""
import hashlib
import os
import subprocess
import sys

from PIL import Image, ImageChops

TEXT_BLUE, TEXT_GREY, TEXT_WHITE, BLACK = (0, 0, 170), (170, 170, 170), (255, 255, 255), (0, 0, 0)


# The shots the server took itself, so that its next questions about them read no file.
taken = {}


def load(path):
    if path in taken:
        return taken[path]
    return Image.open(path).convert("RGB")


def grab(window, path):
    from PIL import ImageGrab

    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                              timeout=5)
    if geometry.returncode != 0:
        return False
    values = dict(line.split("=", 1) for line in geometry.stdout.split() if "=" in line)
    x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    img = ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=os.environ.get("DISPLAY")).convert("RGB")
    img.save(path, compress_level=1)
    taken[path] = img
    return True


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


def game_pixels(img):
    # The window holds the 320 x 200 picture stretched to 4:3: sampled back to 320 x 200, so the
    # questions below speak in the game's own pixels.
    return img.resize((320, 200), Image.NEAREST).load()


def menu(img):
    px = game_pixels(img)
    digest = hashlib.sha1()
    # From the title down; the stars are grey and the water stays in the top corners, so only the
    # coloured pixels count, and beside the title only those between the corners.
    for y in range(26, 200):
        for x in range(40 if y < 46 else 0, 280 if y < 46 else 320):
            r, g, b = px[x, y]
            if not r == g == b:
                digest.update(bytes((x >> 8, x & 255, y, r, g, b)))
    return digest.hexdigest()[:12]


def rows(img):
    px = game_pixels(img)
    answer = []
    # The texts stand right of the "Player:" labels, inside each worm's panel.
    for x1, x2 in ((58, 148), (218, 308)):
        digest = hashlib.sha1()
        for y in range(70, 79):
            for x in range(x1, x2 + 1):
                r, g, b = px[x, y]
                if r < 40 and b < 40 and g > 90:
                    digest.update(bytes((x >> 8, x & 255, y)))
        answer.append(digest.hexdigest()[:12])
    return answer


def focus(img):
    px = game_pixels(img)
    # The mark is a red box whose left side stands at x, from row y on: fields 0..3 and 4..7 down
    # the two worms' panels, 8..11 down the settings panel.
    for field in range(12):
        x, y = ((18, 48 + 10 * field) if field < 4 else
                (178, 48 + 10 * (field - 4)) if field < 8 else (78, 128 + 10 * (field - 8)))
        red = sum(1 for dy in range(2, 9) if px[x, y + dy][0] > 150 and max(px[x, y + dy][1:]) < 60)
        if red >= 5:
            return field
    return -1


def screen(img):
    px = game_pixels(img)

    def count(x1, y1, x2, y2, test):
        return sum(1 for y in range(y1, y2 + 1) for x in range(x1, x2 + 1) if test(*px[x, y]))

    lit = lambda r, g, b: (r, g, b) != BLACK
    # The text screen's blue title bar.
    if count(0, 0, 319, 20, lambda r, g, b: (r, g, b) == TEXT_BLUE) > 2000:
        return "text"
    # The high-score table burns over the lower half.
    if count(0, 100, 319, 199, lambda r, g, b: r > 200 and 40 < g < 200 and b < 50) > 5000:
        return "scores"
    # The help page's deep blue backdrop.
    if count(0, 0, 319, 199, lambda r, g, b: b > r + 30 and b > g + 30) > 20000:
        return "help"
    # The new-game screen: the first player's panel in blue, the second's in pink.
    blue = count(0, 25, 319, 105, lambda r, g, b: r < 40 and g < 40 and b > 150)
    pink = count(0, 25, 319, 105, lambda r, g, b: r > 200 and 60 < g < 110 and 90 < b < 140)
    if blue > 200 and pink > 200:
        return "setup"
    # The menu: its title in the green ramp at the top, the cyan credit line in the corner.
    title = count(100, 28, 220, 40, lambda r, g, b: g > 100 and r < 60 and b < 60)
    credit = count(220, 190, 319, 199, lambda r, g, b: g > 150 and b > 150 and r < 100)
    if title > 10 and credit > 10:
        return "menu"
    # The pause screen: grey stars over black and "Game Paused" in the middle in its shades of
    # red, and no other colour: the round's status bar, its banners and worms are gone.
    coloured = [(x, y, r, g, b) for y in range(200) for x in range(320) for r, g, b in (px[x, y],) if not r == g == b]
    if len(coloured) > 60 and all(g == 0 and b == 0 and 110 <= x <= 210 and 94 <= y <= 112
                                  for x, y, r, g, b in coloured):
        return "paused"
    # The intro's words glow in the band across the middle; nothing above it yet.
    if count(0, 80, 319, 159, lit) > 300 and count(0, 0, 319, 79, lit) < 50:
        return "intro"
    return "other"


def answer_for(argv):
    if len(argv) == 3 and argv[1] == "textscreen":
        answer = textscreen(load(argv[2]))
    elif len(argv) == 3 and argv[1] == "kinds":
        answer = kinds(load(argv[2]))
    elif len(argv) == 3 and argv[1] == "menu":
        answer = [menu(load(argv[2]))]
    elif len(argv) == 3 and argv[1] == "focus":
        answer = [focus(load(argv[2]))]
    elif len(argv) == 3 and argv[1] == "rows":
        answer = rows(load(argv[2]))
    elif len(argv) == 3 and argv[1] == "screen":
        answer = [screen(load(argv[2]))]
    elif len(argv) == 4 and argv[1] == "changed":
        answer = changed(load(argv[2]), load(argv[3]))
    else:
        return None
    return " ".join(str(a) for a in answer)


def serve():
    for line in sys.stdin:
        # Words apart by tabs, so that a path may hold blanks.
        words = line.rstrip("\n").split("\t")
        try:
            if len(words) == 3 and words[0] == "grab":
                reply = "ok" if grab(words[1], words[2]) else "error"
            else:
                reply = answer_for(["shot.py"] + words)
                if reply is None:
                    reply = "error unknown question: " + line.strip()
        except Exception as e:  # a window that went away, a shot not there: the script asks again
            reply = "error " + type(e).__name__
        print(reply, flush=True)


def main(argv):
    if argv[1:] == ["serve"]:
        serve()
        return 0
    answer = answer_for(argv)
    if answer is None:
        sys.stderr.write(__doc__)
        return 2
    print(answer)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
