#!/usr/bin/python3
"""Renders a byte stream with pyte (a terminal emulator we did not write), as
a terminal shows it, for the tests that compare it with the local screen.

usage: vt.py MODE COLSxROWS [EVENT...] < stream
MODE is "utf8" (a stream painted for the sysop's UTF-8 terminal) or "bbs"
(the caller's stream, as an ANSI BBS terminal takes it: code page 437, a form
feed or ESC [2J clears the screen and homes the cursor); either with ":light"
added is a terminal whose own colours are black on white (a stock xterm), so
that a cell left in them shows as attribute 70. An EVENT is
"show@N" (print the screen after the first N bytes) or "size=COLSxROWS@N"
(the terminal is resized after N bytes); the screen at the end is always
printed. Each screen is printed as "screen N", one line per row holding the
row's characters as UTF-8, a tab and one two-digit hexadecimal PC attribute
per cell (blink left out: pyte keeps none), then "cursor COL ROW".
"""
import sys

import pyte

# pyte's colour names to PC colours.
PC = {"black": 0, "red": 4, "green": 2, "brown": 6, "blue": 1, "magenta": 5, "cyan": 3, "white": 7}


class Screen(pyte.Screen):
    """pyte's screen as a real terminal behaves: its own colours (fg, bg;
    pyte's "default" unless given), erasing in the current colours as xterm
    does (pyte leaves cells it never drew in its own), and xterm's restore of
    private modes (CSI ? Pm r, which pyte reads as a scrolling region) taken
    as the no-op it is for the picture."""

    def __init__(self, columns, lines, fg="default", bg="default"):
        self.own = pyte.screens.Char(data=" ", fg=fg, bg=bg)
        super().__init__(columns, lines)

    @property
    def default_char(self):
        return self.own

    def reset(self):
        super().reset()
        self.cursor.attrs = self.own  # pyte starts the cursor in its own "default"

    def set_margins(self, *args, **kwargs):
        if not kwargs.get("private"):
            super().set_margins(*args)

    def fill(self, y, x0, x1):
        for x in range(x0, x1):
            self.buffer[y][x] = self.cursor.attrs._replace(data=" ")

    def erase_in_line(self, how=0, *args, **kwargs):
        x0, x1 = {0: (self.cursor.x, self.columns), 1: (0, self.cursor.x + 1)}.get(how, (0, self.columns))
        self.fill(self.cursor.y, x0, x1)

    def erase_in_display(self, how=0, *args, **kwargs):
        if how == 0:
            self.erase_in_line(0)
            rows = range(self.cursor.y + 1, self.lines)
        elif how == 1:
            self.erase_in_line(1)
            rows = range(self.cursor.y)
        else:
            rows = range(self.lines)
        for y in rows:
            self.fill(y, 0, self.columns)


def attr(ch):
    fore = 7 if ch.fg == "default" else PC.get(ch.fg, 7)
    back = 0 if ch.bg == "default" else PC.get(ch.bg, 0)
    if ch.bold:
        fore |= 8
    return back << 4 | fore


def show(screen, at):
    out = ["screen %d" % at]
    for y in range(screen.lines):
        row = screen.buffer[y]
        cells = [row[x] for x in range(screen.columns)]
        out.append("".join(c.data or " " for c in cells) + "\t" + "".join("%02x" % attr(c) for c in cells))
    out.append("cursor %d %d" % (screen.cursor.x + 1, screen.cursor.y + 1))
    sys.stdout.write("\n".join(out) + "\n")


def main():
    mode, size = sys.argv[1], sys.argv[2]
    mode, _, light = mode.partition(":")
    cols, rows = (int(v) for v in size.split("x"))
    events = []
    for e in sys.argv[3:]:
        what, at = e.split("@")
        events.append((int(at), what))
    events.sort(key=lambda e: e[0])
    data = sys.stdin.buffer.read()
    screen = Screen(cols, rows, "black", "white") if light == "light" else Screen(cols, rows)
    if mode == "utf8":
        stream = pyte.ByteStream(screen)

        def feed(chunk):
            stream.feed(chunk)
    else:
        stream = pyte.Stream(screen)

        def feed(chunk):
            text = chunk.decode("cp437").replace("\x0c", "\x1b[2J").replace("\x1b[2J", "\x1b[2J\x1b[H")
            stream.feed(text)
    done = 0
    for at, what in events + [(len(data), "show")]:
        at = min(at, len(data))
        feed(data[done:at])
        done = at
        if what == "show":
            show(screen, at)
        else:
            c, r = (int(v) for v in what[5:].split("x"))
            screen.resize(r, c)


if __name__ == "__main__":
    main()
