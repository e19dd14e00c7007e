#!/usr/bin/env python3
"""Draws the program's pictures as 16-colour XPM files beside this script: the program's
icon (a window with a small tree of nodes and a person) and the Delete button's picture
(a waste bin in colour and greyed, side by side, on olive, the transparent colour).
Run it after changing a drawing; the XPM files are what the program is built with."""

import os

# The 16 colours of the classic palette, one letter each; a blank is transparent.
PALETTE = {
    " ": "None", ".": "#000000", "m": "#800000", "G": "#008000", "o": "#808000",
    "n": "#000080", "p": "#800080", "t": "#008080", "g": "#808080", "s": "#C0C0C0",
    "r": "#FF0000", "l": "#00FF00", "y": "#FFFF00", "b": "#0000FF", "f": "#FF00FF",
    "a": "#00FFFF", "w": "#FFFFFF",
}

PERSON = [
    "   ....   ",
    "  .yyyy.  ",
    "  .yyyy.  ",
    "  .yyyy.  ",
    "   ....   ",
    "  ......  ",
    " .rrrrrr. ",
    ".rrrrrrrr.",
    ".rrrrrrrr.",
    ".r.rrrr.r.",
    ".r.rrrr.r.",
    "...rrrr...",
    "  .nnnn.  ",
    "  .n..n.  ",
    "  .n..n.  ",
    "  .n..n.  ",
]

BIN = [
    "oooooooooooooooo",
    "oooooo....oooooo",
    "ooooo.oooo.ooooo",
    "oo............oo",
    "oo.ssssssssss.oo",
    "oo............oo",
] + ["ooo.aataataa.ooo"] * 8 + [
    "ooo..........ooo",
    "oooooooooooooooo",
]

# The greyed bin: outline and ribs grey, fill silver, the olive ground kept.
GREYED = {".": "g", "s": "s", "a": "s", "t": "g", "o": "o"}


def draw_icon():
    icon = [[" "] * 32 for _ in range(32)]

    def fill(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                icon[y][x] = colour

    fill(2, 3, 31, 30, "g")  # shadow
    fill(1, 2, 30, 29, ".")  # frame
    fill(2, 3, 29, 6, "n")  # title bar
    fill(4, 4, 13, 5, "w")  # caption
    fill(25, 4, 28, 5, "s")  # title-bar button
    fill(2, 8, 29, 28, "w")  # client area
    fill(4, 9, 6, 11, "b")  # root node
    fill(5, 12, 5, 25, ".")  # its trunk
    for row, colour in [(14, "G"), (21, "G"), (25, "r")]:
        fill(6, row, 8, row, ".")
        fill(9, row - 1, 11, row + 1, colour)
    fill(10, 16, 10, 18, ".")  # the first child's own child
    fill(11, 18, 12, 18, ".")
    fill(13, 17, 15, 19, "y")
    for y, line in enumerate(PERSON):
        for x, colour in enumerate(line):
            if colour != " ":
                icon[13 + y][19 + x] = colour
    return ["".join(row) for row in icon]


def draw_delete_button():
    greyed = ["".join(GREYED[c] for c in line) for line in BIN]
    return [colour + grey for colour, grey in zip(BIN, greyed)]


def xpm(name, rows):
    used = sorted(set("".join(rows)))
    lines = ["/* XPM */", "static const char* const %s[] = {" % name,
             '"%d %d %d 1",' % (len(rows[0]), len(rows), len(used))]
    lines += ['"%s c %s",' % (c, PALETTE[c]) for c in used]
    lines += ['"%s",' % row for row in rows]
    lines[-1] = lines[-1].rstrip(",")
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "treefell.xpm"), "w") as out:
        out.write(xpm("treefell", draw_icon()))
    with open(os.path.join(here, "delete.xpm"), "w") as out:
        out.write(xpm("delete_button", draw_delete_button()))


if __name__ == "__main__":
    main()
