#!/usr/bin/env python3
"""The caller's screen at the speed of the line, as the built program shows it.

For every line kind: a 20 MB colour-dense ANSI screen file shown as the
welcome screen to a peer that reads as fast as it can, beside `cat` of the
very same bytes into the same kind of descriptor and the same reader (the
yardstick of the run); MB/s of both and the ratio door/cat. Under strace
(where it is installed): system calls per MB of screen and bytes per write.
The local screen on (a terminal that is read) against off. System calls per
key in line input, and a key's echo time beside an echo program (`cat`) on
the same line kind. Nothing is asserted: the numbers are printed.

Usage: bench/screen.py [path/to/gravlok ...]  (several programs: each in turn, in one run)"""
import os
import pty
import re
import select
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lines import ALIAS, ONE_WORD, QUESTION, Door  # noqa: E402

END = b"-- the end of the bench screen --"
SCREEN_MB = 20
STRACE_MB = 4
KEYS = 200
KINDS = ["stdio (telnet socket)", "fd:N", "socket:N", "tcp:HOST:PORT", "listen:PORT", "stdio (pipes)",
         "stdio (pseudo-terminal)"]


def colour_dense(megabytes):
    """ANSI art as a drawing program leaves it: a colour change every one to
    three characters, now and then a cursor move, lines of at most 248 bytes
    ended by CR LF; the last line is the end marker, then a Ctrl-Z."""
    colours = [b"\x1b[0;1;31;40m", b"\x1b[1;33m", b"\x1b[0;34;47m", b"\x1b[36m", b"\x1b[0;1;5;32;44m",
               b"\x1b[m", b"\x1b[1;37;41m", b"\x1b[0;35m", b"\x1b[32m", b"\x1b[0;1;36;45m"]
    blocks = [b"\xdb", b"\xb2\xb1", b"\xdc\xdf\xdb", b"\xb0", b"/\\", b"\xdb\xdb", b"\xb1"]
    lines, n, size, row = [], 0, 0, 0
    while size < megabytes * 1000000:
        line = b"\x1b[%d;1H" % (row % 22 + 1) if row % 4 == 0 else b""
        while True:
            piece = colours[n % len(colours)] + blocks[n % len(blocks)]
            if n % 13 == 0:
                piece += b"\x1b[3C"
            n += 1
            if len(line) + len(piece) > 248:
                break
            line += piece
        lines.append(line + b"\r\n")
        size += len(line) + 2
        row += 1
    return b"".join(lines) + END + b"\r\n\x1a"


def read_until(fd, marker=None):
    """Read fd as fast as it gives: until marker (None: the end of input).
    The bytes read, and the seconds from the first byte to the last."""
    got, first, tail = 0, None, b""
    while True:
        r, _, _ = select.select([fd], [], [], 60)
        if not r:
            raise RuntimeError("the peer stalled")
        try:
            chunk = os.read(fd, 1 << 20)
        except OSError:
            chunk = b""
        if not chunk:
            if marker is None:
                return got, time.monotonic() - first
            raise RuntimeError("the input ended before the end of the screen")
        if first is None:
            first = time.monotonic()
        got += len(chunk)
        if marker is not None:
            tail = tail[-len(marker):] + chunk[-4096:] if len(chunk) < 4096 else chunk[-4096:]
            if marker in tail:
                return got, time.monotonic() - first


def door_fd(d):
    """The reading end of a door's caller."""
    return d.fd()


def with_screen(data):
    def prepare(folder):
        with open(os.path.join(folder, "welcome.ans"), "wb") as f:
            f.write(data)
    return prepare


def show_screen(binary, kind, data, env=None):
    """The door shows the screen on one line kind: bytes and seconds."""
    d = Door(binary, kind, prepare=with_screen(data), env_extra=dict({"LOCALTTY": "none"}, **(env or {})))
    try:
        return read_until(door_fd(d), END)
    finally:
        d.stop()


def yardstick(kind, path):
    """cat of the screen file into a descriptor of the same kind, read the same way."""
    keep, peer = [], None
    if kind == "stdio (pipes)":
        r, w = os.pipe()
        out, peer, keep = w, r, [w]
    elif kind == "stdio (pseudo-terminal)":
        master, slave = pty.openpty()
        tty.setraw(slave)
        out, peer, keep = slave, master, [slave]
    elif kind == "fd:N":
        a, b = socket.socketpair()
        out, peer, keep = a.fileno(), b, [a]
    else:  # every TCP kind: a loopback connection
        a, b = Door.pair(True)
        out, peer, keep = a.fileno(), b, [a]
    proc = subprocess.Popen(["cat", path], stdout=out, stdin=subprocess.DEVNULL)
    for k in keep:
        k.close() if hasattr(k, "close") else os.close(k)
    fd = peer if isinstance(peer, int) else peer.fileno()
    try:
        return read_until(fd)
    finally:
        proc.wait()
        peer.close() if hasattr(peer, "close") else os.close(peer)


def strace_counts(log):
    """Calls and writes in a strace -c summary."""
    calls = writes = 0
    for line in open(log):
        m = re.match(r"\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)(?:\s+\d+)?\s+(\w+)\s*$", line)
        if m and m.group(2) != "total":
            calls += int(m.group(1))
            if m.group(2) in ("write", "writev", "sendto", "sendmsg"):
                writes += int(m.group(1))
    return calls, writes


def traced_screen(binary, kind, data):
    """System calls and writes of the door showing data under strace -c, and the bytes the peer read."""
    log = tempfile.mktemp(prefix="gravlok-strace-")
    d = Door(binary, kind, prepare=with_screen(data), env_extra={"LOCALTTY": "none"},
             wrap=("strace", "-f", "-c", "-o", log))
    try:
        got, _ = read_until(door_fd(d), END)
    finally:
        stop_traced(d)
    calls, writes = strace_counts(log)
    os.unlink(log)
    return calls, writes, got


def stop_traced(d):
    """End the door under strace (strace then writes its summary) and clean up."""
    with open("/proc/%d/task/%d/children" % (d.proc.pid, d.proc.pid)) as f:
        for pid in f.read().split():
            os.kill(int(pid), 15)
    d.proc.wait(30)
    d.stop()


def speed_table(binary):
    data = colour_dense(SCREEN_MB)
    path = tempfile.mktemp(prefix="gravlok-screen-", suffix=".ans")
    with open(path, "wb") as f:
        f.write(data)
    print("%s: a %.1f MB colour-dense screen, door against cat of the same bytes" % (binary, len(data) / 1e6))
    print("%-26s %10s %10s %8s" % ("line", "door MB/s", "cat MB/s", "door/cat"))
    try:
        for kind in KINDS:
            got, secs = show_screen(binary, kind, data)
            cgot, csecs = yardstick(kind, path)
            door, cat = got / secs / 1e6, cgot / csecs / 1e6
            print("%-26s %10.1f %10.1f %8.2f" % (kind, door, cat, door / cat))
    finally:
        os.unlink(path)


def syscall_table(binary):
    if shutil.which("strace") is None:
        print("strace is not installed: no system call counts")
        return
    small, big = colour_dense(0), colour_dense(STRACE_MB)
    mb = (len(big) - len(small)) / 1e6
    print("%s: under strace, a %.1f MB screen less a screen of one line" % (binary, mb))
    print("%-26s %14s %16s" % ("line", "calls per MB", "bytes per write"))
    for kind in KINDS:
        c0, w0, b0 = traced_screen(binary, kind, small)
        c1, w1, b1 = traced_screen(binary, kind, big)
        per_write = (b1 - b0) / (w1 - w0) if w1 > w0 else float("nan")
        print("%-26s %14.0f %16.0f" % (kind, (c1 - c0) / mb, per_write))


class Drain(threading.Thread):
    """Reads a terminal's master end until it closes: the sysop's screen."""

    def __init__(self, fd):
        super().__init__(daemon=True)
        self.fd = fd

    def run(self):
        while True:
            try:
                if not os.read(self.fd, 1 << 16):
                    return
            except OSError:
                return


def local_screen(binary, kinds=("socket:N", "stdio (pseudo-terminal)")):
    """On a line faster than the mirror (socket:N) and on one slower than it
    (a pseudo-terminal), the best of two runs each way."""
    data = colour_dense(SCREEN_MB)
    master, slave = pty.openpty()
    os.set_blocking(master, True)
    drain = Drain(master)
    drain.start()
    try:
        for kind in kinds:
            off = min(s for _, s in (show_screen(binary, kind, data) for _ in range(2)))
            on = min(s for _, s in (show_screen(binary, kind, data, {"LOCALTTY": os.ttyname(slave)})
                                    for _ in range(2)))
            rate_off, rate_on = len(data) / off / 1e6, len(data) / on / 1e6
            print("%s on %s: local screen off %.1f MB/s, on (a terminal) %.1f MB/s: on costs %.0f %%" %
                  (binary, kind, rate_off, rate_on, (1 - rate_on / rate_off) * 100))
    finally:
        os.close(slave)


def at_alias_prompt(binary, kind):
    d = Door(binary, kind, name="NEWBIE", env_extra={"LOCALTTY": "none"})
    d.wait_for(QUESTION)
    d.send(b"n")
    d.wait_for(ONE_WORD)
    d.send(b"y")
    d.wait_for(ALIAS)
    return d


def type_keys(d, keys):
    """Keys typed one by one, each after the echo of the one before: the echo times in ms."""
    times = []
    for _ in range(keys // 2):
        for key, shown in ((b"a", b"a"), (b"\b", b"\b \b")):
            t0 = time.monotonic()
            d.send(key)
            times.append((d.wait_for(shown) - t0) * 1000)
    return times


def echo_program(kind, keys):
    """cat as the echo program on a descriptor of the kind: the echo times in ms."""
    if kind == "stdio (pseudo-terminal)":
        master, slave = pty.openpty()
        tty.setraw(slave)
        proc = subprocess.Popen(["cat"], stdin=slave, stdout=slave)
        os.close(slave)
        fd, send = master, lambda b: os.write(master, b)
    elif kind == "stdio (pipes)":
        proc = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        fd = proc.stdout.fileno()
        send = lambda b: proc.stdin.write(b)
    else:
        a, b = Door.pair(True)
        proc = subprocess.Popen(["cat"], stdin=a, stdout=a)
        a.close()
        fd, send = b.fileno(), lambda x: os.write(b.fileno(), x)
    times = []
    try:
        for _ in range(keys):
            t0 = time.monotonic()
            send(b"a")
            select.select([fd], [], [], 5)
            os.read(fd, 64)
            times.append((time.monotonic() - t0) * 1000)
    finally:
        proc.kill()
        proc.wait()
    return times


def key_table(binary):
    print("%s: a key in line input (%d keys)" % (binary, KEYS))
    print("%-26s %14s %14s %14s" % ("line", "calls per key", "echo ms", "cat echo ms"))
    for kind in ("socket:N", "stdio (pipes)", "stdio (pseudo-terminal)"):
        per_key = float("nan")
        d = at_alias_prompt(binary, kind)
        try:
            type_keys(d, 20)
            if shutil.which("strace"):
                log = tempfile.mktemp(prefix="gravlok-strace-")
                st = subprocess.Popen(["strace", "-f", "-c", "-o", log, "-p", str(d.proc.pid)],
                                      stderr=subprocess.PIPE)
                st.stderr.readline()  # attached
                time.sleep(0.2)
                before = time.monotonic()
                type_keys(d, KEYS)
                st.send_signal(2)
                st.wait()
                calls, _ = strace_counts(log)
                os.unlink(log)
                # The clock's 5-second slots while the keys were typed cost their own calls: left in.
                per_key = calls / KEYS
                del before
            times = type_keys(d, KEYS)
        finally:
            d.stop()
        cat = echo_program(kind, KEYS)
        print("%-26s %14.1f %14.3f %14.3f" % (kind, per_key, statistics.median(times), statistics.median(cat)))


def main():
    binaries = sys.argv[1:] or ["build/gravlok"]
    for b in binaries:
        speed_table(b)
    for b in binaries:
        syscall_table(b)
    for b in binaries:
        key_table(b)
    for b in binaries:
        local_screen(b)


if __name__ == "__main__":
    main()
