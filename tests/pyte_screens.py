#!/usr/bin/python3
"""Draws the caller's streams of the door's screens on pyte, a terminal
emulator of its own, and compares the pictures.

Usage: pyte_screens.py FOLDER NAME...

For each NAME the folder holds NAME.cp437 (the stream a code page 437
caller gets) and NAME.utf8 (the stream of the same screen for a /UTF8
caller). The code page 437 stream is drawn as a code page 437 BBS terminal
draws it: its bytes decoded as code page 437, a form feed and an ANSI clear
putting the cursor home, its own colours light grey on black. The UTF-8
stream is fed as it is to a terminal whose own colours are black on white
(a stock xterm), so that only colours the stream names make it look alike.
Both must give the same characters in the same colours, and every picture
must show something; the code page 437 stream must also draw every
character the same on a terminal whose own colours are black on white. The folder may also hold clear.utf8: two screens with
a clear between them, which must draw what the second one alone draws
(second.utf8).
"""
import os
import sys

import pyte

from vt import Screen

COLUMNS, ROWS = 80, 25


def picture(text, fg, bg):
    screen = Screen(COLUMNS, ROWS, fg, bg)
    pyte.Stream(screen).feed(text)
    return [[screen.buffer[y][x] for x in range(COLUMNS)] for y in range(ROWS)]


def as_cp437_terminal(data, fg="white", bg="black"):
    text = data.decode("cp437")
    text = text.replace("\x1b[2J", "\x0c").replace("\x0c", "\x1b[2J\x1b[H")
    return picture(text, fg, bg)


def as_utf8_terminal(data):
    return picture(data.decode("utf-8"), "black", "white")


def shown(pic):
    return "\n".join("".join(c.data for c in row).rstrip() for row in pic).rstrip()


def differences(a, b, drawn_only=False):
    out = []
    for y in range(ROWS):
        for x in range(COLUMNS):
            if drawn_only and a[y][x].data == " ":
                continue
            if a[y][x] != b[y][x]:
                out.append("row %d column %d: %r against %r" % (y + 1, x + 1, a[y][x], b[y][x]))
    return out


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def main():
    folder, names = sys.argv[1], sys.argv[2:]
    failures = 0
    for name in names:
        want = as_cp437_terminal(read(folder, name + ".cp437"))
        got = as_utf8_terminal(read(folder, name + ".utf8"))
        diff = differences(want, got)
        # The art names its colours: on a terminal of other colours of its own
        # the code page 437 stream draws every character the same (the cells
        # the art leaves alone keep the colours the form feed cleared them in).
        light = differences(want, as_cp437_terminal(read(folder, name + ".cp437"), "black", "white"), True)
        if light:
            print("%s: %d cells in the terminal's own colours, first %s" % (name, len(light), light[0]))
            failures += 1
        if not shown(want).strip():
            print("%s: the picture is empty" % name)
            failures += 1
        if diff:
            print("%s: %d cells differ, first %s" % (name, len(diff), diff[0]))
            print(shown(got))
            failures += 1
    if os.path.exists(os.path.join(folder, "clear.utf8")):
        diff = differences(as_utf8_terminal(read(folder, "second.utf8")),
                           as_utf8_terminal(read(folder, "clear.utf8")))
        if diff:
            print("clear: %d cells differ after the clear, first %s" % (len(diff), diff[0]))
            failures += 1
    print("%d screens compared, %d failures" % (len(names), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
