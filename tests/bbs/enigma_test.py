#!/usr/bin/python3
"""The door under ENiGMA½, set up as the README says, called by telnet
callers on loopback.

usage: enigma_test.py ENIGMA_DIR DESTDIR README WORK

ENIGMA_DIR: an installed ENiGMA½ (install_enigma.sh); DESTDIR: the root that
`make install DESTDIR=...` filled; README: the README whose ENiGMA½ menu
entries are used as they stand (the game folder /bbs/doors/gravlok put where
WORK/game is); WORK: a folder for this run. Runs in a network namespace of
its own (make bbs-test starts it in one), starts the BBS, plays, and stops
everything it started.
"""
import glob
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyte  # noqa: E402

from caller import COLUMNS, ROWS, Caller  # noqa: E402

QUESTION = "Have you ever used Gravlok Before? (y/n)"
FOLDER = "/bbs/doors/gravlok"
TERMINALS = {"cp437": ("ansi", "cp437"), "utf8": ("xterm", "utf-8")}


def readme_entries(readme):
    """The ENiGMA½ menu entries of the README, each with the command of the
    submit entry that leads to it: (command, name, block)."""
    text = open(readme, encoding="utf-8").read()
    blocks = re.findall(r"\n((?:    .*\n|\n)+)", text[text.index("### ENiGMA½"):text.index("\n### ", text.index("### ENiGMA½") + 1)])
    entries, commands = [], {}
    for block in blocks:
        block = "\n".join(line[4:] for line in block.splitlines())
        m = re.match(r"\s*(door\w+): \{", block)
        if m:
            entries.append((m.group(1), block.strip()))
        for command, name in re.findall(r'command: "(\w+)" \}\s*,?\s*action: "?@menu:(\w+)', block):
            commands[name] = command
    return [(commands[name], name, block) for name, block in entries if name in commands]


def kit_picture(path):
    """A kit screen as a code page 437 BBS terminal draws it from home."""
    data = open(path, "rb").read().split(b"\x1a")[0]
    screen = pyte.Screen(COLUMNS, ROWS)
    pyte.Stream(screen).feed(data.decode("cp437"))
    return screen


def cells(screen, y, x):
    c = screen.buffer[y][x]
    return (c.data, c.fg, c.bg, c.bold)


# ENiGMA½ decodes the door's UTF-8 one read at a time: a character that a
# read cuts in two reaches the caller as two or three replacements ("?" for
# a code page 437 terminal), which shift the rest of the screen. Where the
# pseudo-terminal or socket fills, the door's writes end where the kernel
# takes no more, so this happens now and then.
REPLACEMENTS = ("?", "\ufffd")


def kit_differences(kit, caller):
    """The cells the kit screen draws that the caller's screen shows otherwise."""
    out = []
    for y in range(ROWS):
        for x in range(COLUMNS):
            want = kit.buffer[y][x]
            if want.data == " " and want.bg == "default":
                continue
            got = cells(caller.screen, y, x)
            if cells(kit, y, x) != got:
                out.append((y + 1, x + 1, cells(kit, y, x), got))
    return out


def cut_by_the_bbs(diff):
    """Whether the screen matches the kit up to a character the BBS cut."""
    want, got = diff[0][2], diff[0][3]
    return ord(want[0]) > 127 and got[0] in REPLACEMENTS and got[1:] == want[1:]


class Bbs:
    def __init__(self, enigma, work, entries):
        self.enigma, self.work = enigma, work
        self.port = free_port()
        for stale in ("config/config.hjson", "config/menus", "db", "logs", "drop", "userdata"):
            path = os.path.join(enigma, stale)
            if os.path.isdir(path):
                shutil.rmtree(path)
            elif os.path.exists(path):
                os.unlink(path)
        self._new_config()
        entries_file = os.path.join(work, "entries.json")
        with open(entries_file, "w") as f:
            json.dump([{"command": c, "name": n, "block": b} for c, n, b in entries], f)
        subprocess.run(["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "configure_enigma.js"),
                        enigma, str(self.port), entries_file], check=True)
        self.log = open(os.path.join(work, "enigma.out"), "wb")
        self.proc = subprocess.Popen(["node", "main.js"], cwd=enigma, stdout=self.log, stderr=subprocess.STDOUT,
                                     start_new_session=True)
        end = time.monotonic() + 60
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > end or self.proc.poll() is not None:
                    raise AssertionError("ENiGMA½ did not start; see " + self.log.name)
                time.sleep(0.2)

    def _new_config(self):
        """Its own tool makes the configuration; the board is named test."""
        answers = [("Create a new configuration?", "y"), ("Configuration path:", ""), ("BBS name:", "test"),
                   ("First message conference:", ""), ("Conference description:", ""),
                   ("First area in message conference:", ""), ("Area description:", ""), ("Logging level:", "")]
        proc = subprocess.Popen(["node", "oputil.js", "config", "new"], cwd=self.enigma, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        seen = b""
        os.set_blocking(proc.stdout.fileno(), False)
        end = time.monotonic() + 60
        for prompt, answer in answers:
            while prompt.encode() not in seen:
                if time.monotonic() > end or proc.poll() is not None:
                    raise AssertionError("config new: no %r in %r" % (prompt, seen[-500:]))
                select.select([proc.stdout], [], [], 0.5)
                seen += proc.stdout.read() or b""
            seen = seen[seen.index(prompt.encode()) + len(prompt):]
            proc.stdin.write(answer.encode() + b"\n")
            proc.stdin.flush()
        proc.stdin.close()
        os.set_blocking(proc.stdout.fileno(), True)
        seen += proc.stdout.read()
        proc.wait(timeout=60)
        # Its exit status is not its success: its last line is.
        if b"Configuration generated" not in seen:
            raise AssertionError("config new failed: %r" % seen[-1000:])

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()


class Stop(Exception):
    """The first failure: the steps after it build on it."""


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def doors(game):
    """The door processes running: those whose current directory is the game folder."""
    out = []
    for proc in glob.glob("/proc/[0-9]*"):
        try:
            if os.readlink(proc + "/cwd") == game and os.path.basename(os.readlink(proc + "/exe")) == "gravlok":
                out.append(int(os.path.basename(proc)))
        except OSError:
            pass
    return out


class Session:
    """One caller on the BBS."""

    def __init__(self, bbs, name, terminal, log_dir, kit):
        term, encoding = TERMINALS[terminal]
        self.name, self.kit = name, kit
        self.c = Caller(bbs.port, term, encoding, open(os.path.join(log_dir, name + "." + terminal + ".raw"), "ab"))

    def keys(self, text, settle=0.3):
        self.c.send(text)
        self.c.pump(settle)

    def apply(self):
        """A new user: the application form, then the login sequence to the main menu."""
        c = self.c
        c.wait_for("apply")
        c.pump(1)
        self.keys("\x1b[B", 0.5)
        self.keys("\r")
        c.wait_for("smash your keyboard")
        self.keys(" ")
        c.wait_for("NEW USER APPLICATION")
        c.pump(0.5)
        for field in [self.name, self.name, "19900101", "M", "Springfield", "", self.name.lower() + "@example.org",
                      "", "secret99", "secret99", ""]:
            self.keys(field + "\r", 0.3)
        self.to_main_menu()

    def to_main_menu(self):
        end = time.monotonic() + 60
        while not ("Main Menu" in self.c.text() and "...cmd:" in self.c.text()):
            if time.monotonic() > end:
                raise AssertionError("%s: no main menu:\n%s" % (self.name, self.c.text()))
            self.keys("\r", 1.5)

    def door(self, command):
        # A notice of another node (a caller logging in) may take the first key.
        for attempt in range(3):
            if "Doors Menu" in self.c.text():
                break
            self.keys("d\r", 1)
            try:
                self.c.wait_for("Doors Menu", 5)
                break
            except AssertionError:
                if attempt == 2:
                    raise
        self.keys(command + "\r", 0)
        # The welcome screen, shown for six seconds, then the question.
        self.expect_kit(self.kit, "welcome.ans", 30)
        self.c.wait_for(QUESTION, 30)

    def expect_kit(self, kit, screen, seconds=20):
        """Waits until the caller's screen shows the kit screen, cell by cell
        in colour. A screen that matched up to a character ENiGMA½ cut (the
        closest it came) is taken, with a note, once the line has been quiet
        for two seconds or the time is up."""
        want = kit_picture(os.path.join(kit, screen))
        end = time.monotonic() + seconds
        best = None
        while True:
            with self.c.changed:
                diff = kit_differences(want, self.c)
            if not diff:
                return
            if best is None or (diff[0][0], diff[0][1]) > (best[0][0], best[0][1]):
                best = diff
            quiet = time.monotonic() - self.c.last_data > 2
            if time.monotonic() > end or (quiet and diff == best and cut_by_the_bbs(best)):
                if cut_by_the_bbs(best):
                    print("note %s: %s matched up to row %d column %d, where ENiGMA½ cut a character"
                          % (self.name, screen, best[0][0], best[0][1]))
                    return
                raise AssertionError("%s: %s differs in %d cells, first %s; the screen:\n%s"
                                     % (self.name, screen, len(diff), diff[0], self.c.text()))
            self.c.pump(0.3)


def play_new_player(s, kit, land):
    """Enrolment, status, store, map, and back to the BBS."""
    s.keys("n")
    s.c.wait_for("Is your BBS user-name 1 word? (y/n)")
    s.keys("y")
    s.c.wait_for("What would you like for an alias?:")
    s.keys(s.name[:6] + "X\r")
    s.c.wait_for("Rule Which Land?: (1-5)")
    s.keys(str(land))
    s.c.wait_for(QUESTION, 30)
    s.keys("y")
    s.expect_kit(kit, "base1.ans", 30)
    s.keys("s")
    s.c.wait_for("Hit [ANY KEY] To Continue...")
    assert ("Alias: " + s.name[:6] + "X") in s.c.text(), s.c.text()
    s.keys(" ")
    s.expect_kit(kit, "base1.ans")
    s.keys("b")
    s.expect_kit(kit, "store.ans")
    s.keys("1")
    s.expect_kit(kit, "store.ans", 20)
    s.keys("x")
    s.expect_kit(kit, "base1.ans")
    s.keys("m")
    s.expect_kit(kit, "map%d.ans" % land)
    s.keys(" ")
    s.expect_kit(kit, "base1.ans")
    s.keys("g")
    s.c.wait_for("Doors Menu", 30)


def main():
    enigma, destdir, readme, work = (os.path.abspath(a) for a in sys.argv[1:5])
    kit = os.path.join(destdir, "usr/local/share/gravlok")
    if os.path.isdir(work):
        shutil.rmtree(work)
    game = os.path.join(work, "game")
    os.makedirs(game)
    for f in os.listdir(kit):
        shutil.copy(os.path.join(kit, f), game)
    os.symlink(os.path.join(destdir, "usr/local/bin/gravlok"), os.path.join(game, "gravlok"))
    entries = [(c, n, b.replace(FOLDER, game)) for c, n, b in readme_entries(readme)]
    styles = sorted({re.search(r"io: (\w+)", b).group(1) for _, _, b in entries})
    print("README's ENiGMA½ entries: %s (io: %s)" % (", ".join(n for _, n, _ in entries), ", ".join(styles)))
    assert styles == ["socket", "stdio"], styles
    # Each entry also with the other drop file.
    for command, name, block in list(entries):
        other = "DOOR32" if "dropFileType: DOOR\n" in block else "DOOR"
        entries.append((command + other, name + other, re.sub(r"dropFileType: \w+", "dropFileType: " + other,
                                                                 block.replace(name + ":", name + other + ":", 1))))
    bbs = Bbs(enigma, work, entries)
    passed = failed = 0
    failures = []

    def check(what, body):
        nonlocal passed, failed
        start = time.monotonic()
        try:
            body()
            passed += 1
            print("ok   %s (%.1f s)" % (what, time.monotonic() - start))
        except Exception as e:  # noqa: BLE001
            failed += 1
            failures.append(what)
            print("FAIL %s: %s" % (what, e))
            raise Stop() from e

    sessions = []
    try:
        first, second = entries[0], entries[1]
        alice = Session(bbs, "Alice", "cp437", work, kit)
        sessions.append(alice)
        check("a new user on a code page 437 terminal", alice.apply)
        bob = Session(bbs, "Bob", "utf8", work, kit)
        sessions.append(bob)
        check("a new user on a UTF-8 terminal, on a second node", bob.apply)
        check("two nodes in the door at once", lambda: (alice.door(first[0]), bob.door(second[0])))
        check("cp437 caller (%s): enrolment, status, store, map, back to the BBS" % first[1],
              lambda: play_new_player(alice, kit, 2))
        check("utf-8 caller (%s): enrolment, status, store, map, back to the BBS" % second[1],
              lambda: play_new_player(bob, kit, 4))
        # Every entry with both terminals: a returning player's main menu and quit.
        for command, name, block in entries:
            for s in (alice, bob):
                def returning(s=s, command=command, block=block):
                    s.door(command)
                    s.keys("y")
                    s.expect_kit(kit, "base1.ans", 30)
                    # Ctrl-T: the time left, ENiGMA½'s fixed time of that drop file.
                    s.keys("\x14")
                    minutes = 546 if "dropFileType: DOOR32" in block else 256
                    s.c.wait_for(" Minutes", 10)
                    left = int(re.search(r"Time Remaining : (-?\d+) Minutes", s.c.text()).group(1))
                    # The door's first clock tick counts a minute, and a
                    # minute of the clock may have begun since.
                    assert minutes - 2 <= left <= minutes - 1, (left, minutes)
                    s.keys("g")
                    s.c.wait_for("Doors Menu", 30)
                check("%s, %s terminal: main menu and back" % (name, s.c.encoding), returning)

        def hang_up():
            s = Session(bbs, "Carol", "cp437", work, kit)
            sessions.append(s)
            s.apply()
            s.door(first[0])
            before = doors(game)
            assert before, "no door running"
            log = os.path.join(game, "ERROR001.ERR")
            lost = open(log).read().count("Carrier Lost") if os.path.exists(log) else 0
            s.c.hang_up()
            end = time.monotonic() + 1.0
            while doors(game) and time.monotonic() < end:
                time.sleep(0.02)
            assert not doors(game), "door still running a second after the hang-up: %s" % doors(game)
            assert open(log).read().count("Carrier Lost") == lost + 1, open(log).read()
            assert not glob.glob(os.path.join(game, ".*.tmp*")), os.listdir(game)
            lands = open(os.path.join(game, "lands.dat"), "rb").read().split(b"\r\n")
            assert lands[0] == b"2", lands
            # The node is free again: a new caller gets in and plays.
            again = Session(bbs, "Carol", "cp437", work, kit)
            sessions.append(again)
            again.c.wait_for("apply")
            again.keys("\r", 2)
            again.keys("Carol\r", 1)
            again.keys("secret99\r", 1)
            again.to_main_menu()
            again.door(first[0])
            again.c.hang_up()
        check("hang-up in the door: gone within a second, node free, nothing torn", hang_up)
        def saved(name, land):
            lines = open(os.path.join(game, name + ".dat"), "rb").read().split(b"\r\n")
            # 15 lines: alias, land, ..., the money (10000 at enrolment, less
            # the 10000 of store item 1), ..., the TX robots (1 and the 5
            # bought), ..., the caller's name.
            assert len(lines) == 16 and lines[15] == b"", lines
            assert lines[:2] == [(name[:6] + "X").encode(), b"land%d" % land], lines
            assert (lines[5], lines[7], lines[14]) == (b"0", b"6", name.encode()), lines
        for name, land in (("Alice", 2), ("Bob", 4)):
            check("%s's player file saved whole" % name, lambda name=name, land=land: saved(name, land))
    except Stop:
        pass
    finally:
        for s in sessions:
            s.c.hang_up()
        bbs.stop()
    # The doors end with the pseudo-terminals and sockets of the BBS.
    end = time.monotonic() + 5
    while doors(game) and time.monotonic() < end:
        time.sleep(0.1)
    left = doors(game)
    if left:
        failed += 1
        print("FAIL doors left running after the BBS stopped: %s" % left)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
