#!/usr/bin/env python3
"""The door on every kind of line, as the built program: the CPU a door
waiting a minute at a prompt costs on each line kind (limit 60 ms), what a
crowd of idle doors on pipes costs in the same minute (as a share of a core
for 1,000 of them), and the time from a key arriving on a telnet socket to
its echo leaving the door during line input (limit 2 ms at the median).

Usage: bench/lines.py [path/to/gravlok]"""
import os
import pty
import select
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

QUESTION = b"Have you ever used Gravlok Before? (y/n)"
ONE_WORD = b"Is your BBS user-name 1 word? (y/n)"
ALIAS = b"What would you like for an alias?:"
IDLE_SECONDS = 60
IDLE_LIMIT_MS = 60
CROWD = 100
ECHO_LIMIT_MS = 2.0
KIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kit")


def make_game(binary, name):
    """A game folder from the kit, a DOOR.SYS for the caller and a returning
    player's file, with the program linked in."""
    d = tempfile.mkdtemp(prefix="gravlok-lines-")
    for f in os.listdir(KIT):
        shutil.copy(os.path.join(KIT, f), d)
    lines = ["COM1:", "2400", "8", "1", "2400", "Y", "Y", "Y", "Y", name, "Nowhere",
             "555-1212", "555-1212", "NOPASS", "10", "1", "12/21/26", "3600", "60", "GR", "24"]
    with open(os.path.join(d, "DOOR.SYS"), "w", newline="") as f:
        f.write("".join(l + "\r\n" for l in lines))
    player = ["Blaze", "land1", "1", "0", "0", "10000", "t", "1", "0", "0", "0", "0", "0", "0", "BENCH"]
    with open(os.path.join(d, "BENCH.dat"), "w", newline="") as f:
        f.write("".join(l + "\r\n" for l in player))
    os.symlink(os.path.realpath(binary), os.path.join(d, "gravlok"))
    return d


class Door:
    """The program on one line kind; peer is the caller's end (a descriptor)."""

    def __init__(self, binary, kind, name="BENCH", prepare=None, env_extra=None, wrap=()):
        """prepare(folder) changes the game folder before the door starts;
        env_extra adds to its environment; wrap goes in front of the
        program (strace, for one)."""
        self.kind, self.dir, self.seen = kind, make_game(binary, name), b""
        if prepare:
            prepare(self.dir)
        env = dict(os.environ)
        env.pop("KV_DEBUG", None)
        env.update(env_extra or {})
        stdin = stdout = subprocess.DEVNULL
        pass_fds, after, self.keep = (), None, []
        if kind == "stdio (pipes)":
            stdin = stdout = subprocess.PIPE
            env["FOSSIL"] = "stdio"
        elif kind == "stdio (pseudo-terminal)":
            master, slave = pty.openpty()
            stdin = stdout = slave
            env["FOSSIL"] = "stdio"
            self.peer, self.keep = master, [slave]
        elif kind in ("stdio (socket)", "stdio (telnet socket)"):
            a, b = self.pair(kind == "stdio (telnet socket)")
            stdin = stdout = a
            env["FOSSIL"] = "stdio"
            self.peer, self.keep = b, [a]
        elif kind in ("fd:N", "socket:N"):
            a, b = self.pair(kind == "socket:N")
            os.set_inheritable(a.fileno(), True)
            env["FOSSIL"] = kind.replace("N", str(a.fileno()))
            pass_fds = (a.fileno(),)
            self.peer, self.keep = b, [a]
        elif kind == "tcp:HOST:PORT":
            bbs = socket.socket()
            bbs.bind(("127.0.0.1", 0))
            bbs.listen(1)
            env["FOSSIL"] = "tcp:127.0.0.1:%d" % bbs.getsockname()[1]
            after = lambda: bbs.accept()[0]
        elif kind == "listen:PORT":
            s = socket.socket()
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
            s.close()
            env["FOSSIL"] = "listen:%d" % port
            after = lambda: self.connect(port)
        elif kind == "serial (pseudo-terminal)":
            master, slave = pty.openpty()
            env["FOSSIL"] = os.ttyname(slave)
            self.peer, self.keep = master, [slave]
        self.proc = subprocess.Popen(list(wrap) + ["./gravlok"], cwd=self.dir, env=env, stdin=stdin, stdout=stdout,
                                     stderr=subprocess.DEVNULL, pass_fds=pass_fds, start_new_session=True)
        if kind == "stdio (pipes)":
            self.peer = self.proc.stdout
            self.typer = self.proc.stdin
        if after:
            self.peer = after()
        for k in self.keep:
            k.close() if hasattr(k, "close") else os.close(k)

    @staticmethod
    def pair(tcp):
        if not tcp:
            return socket.socketpair()
        l = socket.socket()
        l.bind(("127.0.0.1", 0))
        l.listen(1)
        c = socket.create_connection(l.getsockname())
        a, _ = l.accept()
        l.close()
        return a, c

    @staticmethod
    def connect(port):
        for _ in range(500):
            try:
                return socket.create_connection(("127.0.0.1", port))
            except OSError:
                time.sleep(0.02)
        raise RuntimeError("nobody listens on port %d" % port)

    def fd(self):
        return self.peer if isinstance(self.peer, int) else self.peer.fileno()

    def send(self, data):
        if self.kind == "stdio (pipes)":
            self.typer.write(data)
            self.typer.flush()
        else:
            os.write(self.fd(), data)

    def wait_for(self, text, seconds=30):
        """Read until text has come after the bytes seen so far; the time it came."""
        start = len(self.seen)
        end = time.monotonic() + seconds
        while text not in self.seen[start:]:
            r, _, _ = select.select([self.fd()], [], [], max(0, end - time.monotonic()))
            if not r:
                raise RuntimeError("%s: no %r" % (self.kind, text))
            chunk = os.read(self.fd(), 65536)
            if not chunk:
                raise RuntimeError("%s: the door ended" % self.kind)
            self.seen += chunk
        return time.monotonic()

    def cpu_ms(self):
        with open("/proc/%d/schedstat" % self.proc.pid) as f:
            return int(f.read().split()[0]) / 1e6

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait(10)
        shutil.rmtree(self.dir, ignore_errors=True)


KINDS = ["stdio (pipes)", "stdio (pseudo-terminal)", "stdio (socket)", "stdio (telnet socket)",
         "fd:N", "socket:N", "tcp:HOST:PORT", "listen:PORT", "serial (pseudo-terminal)"]


def idle(binary):
    """Every line kind at once, and a crowd of doors on pipes, waiting at the
    first question for a minute."""
    doors = [Door(binary, k) for k in KINDS]
    crowd = []
    failed = False
    try:
        crowd = [Door(binary, "stdio (pipes)") for _ in range(CROWD)]
        for d in doors + crowd:
            d.wait_for(QUESTION)
        time.sleep(0.5)
        before = [d.cpu_ms() for d in doors + crowd]
        time.sleep(IDLE_SECONDS)
        spent = [d.cpu_ms() - b for d, b in zip(doors + crowd, before)]
        for d, ms in zip(doors, spent):
            print("%-26s %2d s at the question: %6.2f ms of CPU" % (d.kind, IDLE_SECONDS, ms))
            failed |= ms > IDLE_LIMIT_MS
        total = sum(spent[len(doors):])
        share = total / (IDLE_SECONDS * 1000.0) * (1000.0 / CROWD) * 100
        print("%d doors on pipes, %d s at the question: %.2f ms of CPU in all; 1,000 would use %.3f %% of a core"
              % (CROWD, IDLE_SECONDS, total, share))
    finally:
        for d in doors + crowd:
            d.stop()
    if failed:
        print("FAIL: a door waiting at a prompt used more than %d ms of CPU" % IDLE_LIMIT_MS)
    return not failed


def echo(binary, rounds=400):
    """A new caller on a telnet socket types behind the alias prompt: a key,
    its echo; Backspace, its echo."""
    d = Door(binary, "socket:N", name="NEWBIE")
    try:
        d.wait_for(QUESTION)
        d.send(b"n")
        d.wait_for(ONE_WORD)
        d.send(b"y")
        d.wait_for(ALIAS)
        times = []
        for _ in range(rounds):
            for key, shown in ((b"a", b"a"), (b"\b", b"\b \b")):
                t0 = time.monotonic()
                d.send(key)
                times.append((d.wait_for(shown) - t0) * 1000)
        median = statistics.median(times)
        print("telnet key to its echo (%d keys): median %.3f ms, 90th percentile %.3f ms" %
              (len(times), median, sorted(times)[len(times) * 9 // 10]))
    finally:
        d.stop()
    if median > ECHO_LIMIT_MS:
        print("FAIL: the median echo took more than %.1f ms" % ECHO_LIMIT_MS)
    return median <= ECHO_LIMIT_MS


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/gravlok"
    ok = echo(binary)
    ok = idle(binary) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
