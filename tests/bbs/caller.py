"""A telnet caller for the BBS test: a socket, the telnet options a BBS
terminal answers (terminal type, window size, binary, echo and go-ahead
suppressed), and a pyte screen that draws what arrives, decoded as the
caller's terminal decodes it (code page 437 or UTF-8). It answers the
cursor position reports a BBS asks for."""
import codecs
import threading
import socket
import time

import pyte

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, ECHO, SGA, TTYPE, NAWS = 0, 1, 3, 24, 31
COLUMNS, ROWS = 80, 25


def tolerant(method):
    """A screen method that drops the parameters pyte does not take (a BBS
    sends some sequences with more of them than pyte knows)."""
    def call(*args, **kwargs):
        while True:
            try:
                return method(*args, **kwargs)
            except TypeError:
                if not args:
                    raise
                args = args[:-1]
    return call


class Caller:
    def __init__(self, port, term, encoding, log=None):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.sock.settimeout(None)  # the reader waits for as long as the call lasts
        self.term, self.encoding = term, encoding
        self.decoder = codecs.getincrementaldecoder(encoding)("replace")
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.screen.write_process_input = self._reply
        for name in set(pyte.Stream.csi.values()):
            setattr(self.screen, name, tolerant(getattr(self.screen, name)))
        self.stream = pyte.Stream(self.screen)
        self.raw = bytearray()  # every data byte received, telnet removed
        self.state, self.sub = 0, bytearray()
        self.log = log
        self.closed = False
        self.changed = threading.Condition()
        self.last_data = time.monotonic()  # when the line last brought something
        threading.Thread(target=self._read, daemon=True).start()

    def _reply(self, text):
        self.sock.sendall(text.encode("ascii"))

    def _command(self, verb, option):
        self.sock.sendall(bytes([IAC, verb, option]))

    def _negotiate(self, verb, option):
        if verb == DO:
            if option in (TTYPE, NAWS, BINARY, SGA):
                self._command(WILL, option)
                if option == NAWS:
                    self.sock.sendall(bytes([IAC, SB, NAWS, 0, COLUMNS, 0, ROWS, IAC, SE]))
            else:
                self._command(WONT, option)
        elif verb == WILL:
            self._command(DO if option in (ECHO, SGA, BINARY) else DONT, option)

    def _subnegotiation(self, data):
        if len(data) >= 2 and data[0] == TTYPE and data[1] == 1:
            self.sock.sendall(bytes([IAC, SB, TTYPE, 0]) + self.term.encode() + bytes([IAC, SE]))

    def _take(self, data):
        out = bytearray()
        for b in data:
            if self.state == 0:
                if b == IAC:
                    self.state = 1
                else:
                    out.append(b)
            elif self.state == 1:
                if b == IAC:
                    out.append(b)
                    self.state = 0
                elif b in (DO, DONT, WILL, WONT):
                    self.verb, self.state = b, 2
                elif b == SB:
                    self.sub, self.state = bytearray(), 3
                else:
                    self.state = 0
            elif self.state == 2:
                self._negotiate(self.verb, b)
                self.state = 0
            elif self.state == 3:
                if b == IAC:
                    self.state = 4
                else:
                    self.sub.append(b)
            elif self.state == 4:
                if b == SE:
                    self._subnegotiation(self.sub)
                    self.state = 0
                else:
                    self.sub.append(b)
                    self.state = 3
        self.raw += out
        if self.log:
            self.log.write(bytes(out))
            self.log.flush()
        text = self.decoder.decode(bytes(out))
        # A BBS terminal takes a form feed as a clear screen, as the PC did;
        # a UTF-8 terminal (xterm) takes it as a line feed.
        if self.encoding == "cp437":
            text = text.replace("\x0c", "\x1b[2J\x1b[H")
        self.stream.feed(text)

    def _read(self):
        """The terminal: draws what arrives, as it arrives, until the line closes."""
        while True:
            try:
                data = self.sock.recv(65536)
            except OSError:
                data = b""
            with self.changed:
                if not data:
                    self.closed = True
                    self.changed.notify_all()
                    return
                self._take(data)
                self.last_data = time.monotonic()
                self.changed.notify_all()

    def pump(self, seconds):
        """Lets the screen take what arrives for that long; False once the line is closed."""
        end = time.monotonic() + seconds
        with self.changed:
            while not self.closed and time.monotonic() < end:
                self.changed.wait(end - time.monotonic())
            return not self.closed

    def text(self):
        with self.changed:
            return "\n".join(self.screen.display)

    def wait_for(self, needle, seconds=20):
        """Waits until the screen shows the text; raises when it does not."""
        end = time.monotonic() + seconds
        with self.changed:
            while needle not in "\n".join(self.screen.display):
                left = end - time.monotonic()
                if left <= 0 or self.closed:
                    raise AssertionError("waited for %r; the screen shows:\n%s" % (needle, "\n".join(self.screen.display)))
                self.changed.wait(left)
        return True

    def send(self, text):
        data = text.encode(self.encoding) if isinstance(text, str) else text
        self.sock.sendall(data.replace(b"\xff", b"\xff\xff"))

    def hang_up(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
