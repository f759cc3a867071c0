// Terminal modes, descriptor flags, the wake-up pipe and the sysop's terminal.
#include "door/platform/tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {
int wakeRead = -1, wakeWrite = -1;
unsigned wakes = 0;

// A terminal's mode is ours to set unless another job of its session holds it.
bool OursToSet(int fd) {
  pid_t holder = ::tcgetpgrp(fd);
  return holder < 0 || holder == ::getpgrp();
}

// A descriptor of the door's own moved above 0, 1 and 2, so that it never
// stands in for a closed standard descriptor.
int AboveStdio(int fd) {
  if (fd < 0 || fd > 2) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}
}  // namespace

// Remember the flags of a descriptor and its terminal mode.
void SavedMode::Save(int descriptor) {
  fd = descriptor;
  flags = ::fcntl(fd, F_GETFL);
  haveTermios = ::isatty(fd) && ::tcgetattr(fd, &tio) == 0;
}

// Put the remembered flags and mode back, once.
void SavedMode::Restore() {
  Put();
  fd = -1;
}

// Put the remembered flags and mode back; a terminal another job holds keeps its mode.
void SavedMode::Put() const {
  if (fd < 0) return;
  if (haveTermios && OursToSet(fd)) ::tcsetattr(fd, TCSANOW, &tio);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags);
}

// The door's raw and non-blocking modes again, from the remembered ones; a
// terminal another job holds (it may be the shell's own) is left as it is.
void SavedMode::Reapply(bool raw, bool nonBlocking) const {
  if (fd < 0 || (haveTermios && !OursToSet(fd))) return;
  if (raw && haveTermios) {
    termios t = tio;
    MakeRawMode(t);
    ::tcsetattr(fd, TCSANOW, &t);
  }
  if (nonBlocking && flags != -1) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// The raw mode of a terminal, as cfmakeraw gives it, with reads of one byte.
void MakeRawMode(termios& tio) {
  tio.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  tio.c_cflag |= CS8;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
}

// Put a terminal into raw mode.
bool SetRawMode(int fd) {
  termios tio;
  if (::tcgetattr(fd, &tio) != 0) return false;
  MakeRawMode(tio);
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Whether fd is the controlling terminal of this process's session.
bool IsControllingTerminal(int fd) { return ::isatty(fd) && ::tcgetsid(fd) == ::getsid(0); }

// Open the wake-up pipe once.
void OpenWakePipe() {
  if (wakeRead >= 0) return;
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  wakeRead = AboveStdio(fds[0]);
  wakeWrite = AboveStdio(fds[1]);
}

int WakeFd() { return wakeRead; }

// One byte into the wake-up pipe; errno is kept for the interrupted code.
void WakeFromSignal() {
  if (wakeWrite < 0) return;
  int saved = errno;
  char b = 1;
  [[maybe_unused]] ssize_t r = ::write(wakeWrite, &b, 1);
  errno = saved;
}

// Read the wake-up pipe empty, counting it when it held anything.
void DrainWake() {
  if (wakeRead < 0) return;
  char buf[64];
  bool woken = false;
  while (::read(wakeRead, buf, sizeof buf) > 0) woken = true;
  if (woken) ++wakes;
}

// How often the pipe was found written.
unsigned WakeCount() { return wakes; }

// Take a terminal as the sysop's, in raw mode; its writes never block (this
// open file of the terminal is the door's own).
void SysopTerminal::Adopt(int descriptor) {
  fd = descriptor;
  mode.Save(fd);
  alive = SetRawMode(fd);
  if (alive) {
    if (mode.flags != -1) ::fcntl(fd, F_SETFL, mode.flags | O_NONBLOCK);
    return;
  }
  mode.fd = -1;
  ::close(fd);
  fd = -1;
}

// Offer bytes to the terminal without waiting: a full terminal takes none,
// one that went away is given up.
long SysopTerminal::Offer(std::string_view bytes) {
  if (!alive) return -1;
  for (;;) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    Gone();
    return -1;
  }
}

// The terminal's size as its driver knows it.
bool SysopTerminal::Size(int& cols, int& rows) const {
  winsize ws{};
  if (!alive || ::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  cols = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

// The terminal went away: put its mode back as far as it can be, close it,
// and wake a wait, whose keyboard then finds it gone.
void SysopTerminal::Gone() {
  if (!alive) return;
  alive = false;
  LocalScreenSeen = false;
  mode.Restore();
  ::close(fd);
  WakeFromSignal();
}

// The controlling terminal opened to be watched only, -1 when there is none.
int OpenControllingTerminal() {
  return AboveStdio(::open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
}

// Open the controlling terminal for the sysop when it is usable and not the caller's.
int OpenSysopTerminal(bool callerOnStdio) {
  int fd = AboveStdio(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (fd < 0) return -1;
  bool callers = callerOnStdio && (IsControllingTerminal(0) || IsControllingTerminal(1));
  bool foreground = ::tcgetpgrp(fd) == ::getpgrp();
  if (callers || !foreground || !::isatty(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

namespace {

// Whether an open terminal is the one a standard descriptor of the caller's line is on.
bool CallersTerminal(const struct stat& st) {
  for (int std : {0, 1}) {
    struct stat other;
    if (::fstat(std, &other) == 0 && S_ISCHR(other.st_mode) && other.st_rdev == st.st_rdev)
      return true;
  }
  return false;
}

// Whether a file is the one the caller's output goes to.
bool CallersFile(const struct stat& st) {
  struct stat out;
  return ::fstat(1, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino;
}

}  // namespace

// The local screen LOCALTTY asks for: unset (or empty) the controlling
// terminal when it is the sysop's, "none" none, a terminal device that
// terminal, a regular file or a new path a recording.
LocalScreenChoice OpenLocalScreen(const char* localtty, bool callerOnStdio) {
  LocalScreenChoice choice;
  if (localtty == nullptr || *localtty == '\0') {
    choice.fd = OpenSysopTerminal(callerOnStdio);
    choice.kind = choice.fd >= 0 ? LocalScreenKind::kTerminal : LocalScreenKind::kNone;
    return choice;
  }
  if (std::strcmp(localtty, "none") == 0) return choice;
  struct stat st;
  bool exists = ::stat(localtty, &st) == 0;
  if (!exists && errno != ENOENT) {
    choice.error = std::strerror(errno);
    return choice;
  }
  if (exists && S_ISCHR(st.st_mode)) {
    int fd = AboveStdio(::open(localtty, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (fd < 0) {
      choice.error = std::strerror(errno);
    } else if (!::isatty(fd)) {
      choice.error = "not a terminal";
    } else if (callerOnStdio && ::fstat(fd, &st) == 0 && CallersTerminal(st)) {
      choice.error = "the caller's line is on it";
    } else {
      choice.fd = fd;
      choice.kind = LocalScreenKind::kTerminal;
      return choice;
    }
    if (fd >= 0) ::close(fd);
    return choice;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    choice.error = "neither a terminal nor a regular file";
    return choice;
  }
  int fd = AboveStdio(::open(localtty, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644));
  if (fd < 0) {
    choice.error = std::strerror(errno);
  } else if (callerOnStdio && ::fstat(fd, &st) == 0 && CallersFile(st)) {
    choice.error = "the caller's output goes to it";
    ::close(fd);
  } else {
    choice.fd = fd;
    choice.kind = LocalScreenKind::kRecording;
  }
  return choice;
}
