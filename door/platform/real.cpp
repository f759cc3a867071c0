// The real platform put together: the backends chosen from the environment
// and the terminals, the signal handlers, and the way back at every end.
#include "door/platform/real.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "door/platform/lines/lines.h"
#include "door/platform/tty.h"

namespace {

std::unique_ptr<DescriptorLine> line;
SysopTerminal sysop;
std::optional<TtyKeyboard> keyboard;
std::optional<TtyPresenter> presenter;
int recording = -1;  // the file the local screen is recorded into
// The controlling terminal, kept open (never read) to tell its hang-up from
// the caller's, and whether the caller's standard line is on it.
int controlling = -1;
bool stdioOnControlling = false;
NoKeyboard noKeyboard;
WaitSources sources;
RealClock realClock(sources);

bool installed = false;
volatile std::sig_atomic_t restored = 0;
volatile std::sig_atomic_t painted = 0;

// How long the end waits at most for a local terminal to take the last picture.
constexpr int64_t kLastPictureMs = 200;

// The signals that end the program by a fault, taken over always.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The other signals whose default ends the program, taken over unless they
// were ignored when it started (SIGPROF and SIGTRAP stay with profilers and
// debuggers); the real-time signals as well.
constexpr int kEndingSignals[] = {SIGSYS,    SIGXCPU, SIGUSR1, SIGUSR2,  SIGALRM,
                                  SIGVTALRM, SIGIO,   SIGPWR,  SIGSTKFLT};
// What handled each signal before, by number.
struct sigaction previous[NSIG];

// No caller's line is in use: the sysop at the terminal is the only one there.
bool LocalOnly() { return !line || gLine != line.get() || !line->Opened(); }

// Every terminal mode and descriptor flag back (async-signal-safe).
void RestoreModes() {
  if (line) line->RestoreModes();
  sysop.mode.Restore();
}

// Whether the controlling terminal has hung up (async-signal-safe).
bool ControllingTerminalHungUp() {
  if (controlling < 0) return false;
  pollfd p{controlling, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
}

// Whether the caller is on the controlling terminal: the sysop at it, or a
// caller handed over on it as standard input and output.
bool CallerOnControllingTerminal() {
  return LocalOnly() || (line->Kind().stdio && stdioOnControlling);
}

// SIGHUP and SIGTERM: the caller is gone; but a SIGHUP for the closing of the
// sysop's own terminal while the caller is on another line costs only the
// local screen, which finds its terminal gone at its next read or write.
void OnHangup(int sig) {
  if (sig != SIGHUP || !ControllingTerminalHungUp() || CallerOnControllingTerminal()) NoteHangup();
  WakeFromSignal();
}

// SIGINT and SIGQUIT: the sysop's break.
void OnBreak(int) {
  NoteBreak();
  WakeFromSignal();
}

// xterm's "meta sends Esc" and "Alt sends Esc" modes: saved and set while the
// door runs, so that Alt and a letter comes as Esc and the letter in a UTF-8
// locale too (not as a letter with the high bit set, which arrives as an
// accented letter), then put back; and the question whether the terminal
// has set the first, whose answer the key decoder takes. Other terminals
// ignore all three.
constexpr std::string_view kMetaSendsEsc = "\x1b[?1036;1039s\x1b[?1036;1039h\x1b[?1036$p";
constexpr std::string_view kMetaBack = "\x1b[?1036;1039r";
volatile std::sig_atomic_t metaAsked = 0;

// Ask the sysop's terminal for Esc-prefixed Alt keys, its modes saved (async-signal-safe).
void AskMetaEscape() {
  if (!sysop.alive || sysop.background || metaAsked) return;
  metaAsked = 1;
  [[maybe_unused]] ssize_t r = ::write(sysop.fd, kMetaSendsEsc.data(), kMetaSendsEsc.size());
}

// Put the terminal's Alt modes back as they were (async-signal-safe).
void PutMetaBack() {
  if (!sysop.alive || sysop.background || !metaAsked) return;
  metaAsked = 0;
  [[maybe_unused]] ssize_t r = ::write(sysop.fd, kMetaBack.data(), kMetaBack.size());
}

// The descriptor the local screen is painted on, -1 when none.
int ScreenFd() { return recording >= 0 ? recording : sysop.alive ? sysop.fd : -1; }

// The cursor below the painted rows and shown, colours reset (async-signal-safe).
void TidySysopTerminal() {
  if (painted && presenter && ScreenFd() >= 0 && !sysop.background) {
    std::string_view bytes = presenter->FarewellNow();
    [[maybe_unused]] ssize_t r = ::write(ScreenFd(), bytes.data(), bytes.size());
  }
}

// A fault or another ending signal: the terminals back as they were, then
// the signal's own action.
void OnFatal(int sig) {
  TidySysopTerminal();
  PutMetaBack();
  RestoreModes();
  ::sigaction(sig, &previous[sig], nullptr);
  ::raise(sig);
}

// Install a handler for a signal, remembering the old one when asked.
void Handle(int sig, void (*handler)(int), struct sigaction* old = nullptr) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(sig, &sa, old);
}

// Install a handler unless the signal was ignored when the program started.
void HandleUnlessIgnored(int sig, void (*handler)(int)) {
  if (::sigaction(sig, nullptr, &previous[sig]) == 0 && previous[sig].sa_handler == SIG_IGN) return;
  Handle(sig, handler, &previous[sig]);
}

// The door's modes again after a stop: the caller's line, and the sysop's
// terminal with a fresh picture when this job holds it (async-signal-safe).
void Resume() {
  if (restored) return;
  if (line) line->ResumeModes();
  if (sysop.alive) {
    sysop.background = ::tcgetpgrp(sysop.fd) != ::getpgrp();
    if (!sysop.background) {
      sysop.mode.Reapply(/*raw=*/true, /*nonBlocking=*/true);
      AskMetaEscape();
      if (presenter) presenter->Invalidate();
    }
  }
  WakeFromSignal();
}

// SIGCONT: the program goes on after a stop.
void OnContinue(int) {
  int saved = errno;
  Resume();
  errno = saved;
}

// SIGTSTP: the terminals and descriptors back as they were for the shell,
// then the stop itself (which the system drops when no shell could continue
// the program); the door's modes again when it goes on.
void OnStop(int) {
  int saved = errno;
  if (!restored) {
    TidySysopTerminal();
    PutMetaBack();
    if (line) line->SuspendModes();
    sysop.mode.Put();
  }
  Handle(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the stop happens here
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  Handle(SIGTSTP, OnStop);
  Resume();
  errno = saved;
}

// SIGWINCH: the sysop's terminal changed its size; the wait ends, and the
// next paint lays the picture out anew.
void OnResize(int) { WakeFromSignal(); }

// The signal handlers of the door.
void InstallSignals() {
  Handle(SIGWINCH, OnResize);
  Handle(SIGPIPE, SIG_IGN);
  // A write beyond the file-size limit fails as a full disk does (and the
  // save keeps the old file) instead of killing the door.
  Handle(SIGXFSZ, SIG_IGN);
  Handle(SIGHUP, OnHangup);
  Handle(SIGTERM, OnHangup);
  Handle(SIGINT, OnBreak);
  Handle(SIGQUIT, OnBreak);
  for (int sig : kFaultSignals) Handle(sig, OnFatal, &previous[sig]);
  for (int sig : kEndingSignals) HandleUnlessIgnored(sig, OnFatal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) HandleUnlessIgnored(sig, OnFatal);
  HandleUnlessIgnored(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
}

// The caller's line named by FOSSIL, read once.
void InstallLine() {
  const char* fossil = std::getenv("FOSSIL");
  line = MakeLine(fossil != nullptr ? std::optional<std::string_view>(fossil) : std::nullopt);
  gLine = line.get();
}

// The descriptor of a local terminal whose paint waits for room, -1 when none.
int StalledScreen() { return presenter && presenter->Stalled() && sysop.alive ? sysop.fd : -1; }

// The local keyboard and screen that LOCALTTY chooses: a terminal (the
// controlling one when it is unset), a recording file, or none. A terminal
// or file that cannot be used is reported in one line and left out.
void InstallTerminal() {
  controlling = OpenControllingTerminal();
  stdioOnControlling = IsControllingTerminal(0) || IsControllingTerminal(1);
  const char* localtty = std::getenv("LOCALTTY");
  LocalScreenChoice choice = OpenLocalScreen(localtty, line && line->Kind().stdio);
  if (!choice.error.empty())
    std::fprintf(stderr, "LOCALTTY=%s: %s; the door goes on without a local screen\n", localtty,
                 choice.error.c_str());
  gKeyboard = &noKeyboard;
  gPresenter = nullptr;
  LocalScreenSeen = choice.kind != LocalScreenKind::kNone;
  if (choice.kind == LocalScreenKind::kRecording) {
    recording = choice.fd;
    presenter.emplace([](std::string_view bytes) -> long {
      painted = 1;
      ssize_t n;
      do {
        n = ::write(recording, bytes.data(), bytes.size());
      } while (n < 0 && errno == EINTR);
      return n;
    });
    gPresenter = &*presenter;
    return;
  }
  if (choice.kind != LocalScreenKind::kTerminal) return;
  sysop.Adopt(choice.fd);
  LocalScreenSeen = sysop.alive;
  if (!sysop.alive) return;
  AskMetaEscape();
  keyboard.emplace(sysop, LocalOnly);
  presenter.emplace(
      [](std::string_view bytes) -> long {
        if (sysop.background) return static_cast<long>(bytes.size());
        painted = 1;
        return sysop.Offer(bytes);
      },
      [](int& cols, int& rows) { return sysop.Size(cols, rows); });
  presenter->SetCharset(
      CharsetOfLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
  gKeyboard = &*keyboard;
  gPresenter = &*presenter;
}

// Give the local terminal a moment to take the last picture; a stalled one
// or a caller's hang-up does not hold the end.
void PaintLastPicture() {
  if (!presenter) return;
  PresentScreen();
  presenter->Finish();
  int64_t end = MonotonicMs() + kLastPictureMs;
  while (!presenter->Flush() && !presenter->Gone() && !HangupPending() && !sysop.background) {
    int64_t left = end - MonotonicMs();
    if (left <= 0 || ScreenFd() < 0) break;
    pollfd p{ScreenFd(), POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
}

// atexit's way back.
void RestoreAtExit() { RestoreRealPlatform(); }

}  // namespace

// Install the real clock, line, keyboard, screen and signal handlers.
void InstallRealPlatform() {
  if (installed) return;
  installed = true;
  OpenWakePipe();
  InstallSignals();
  InstallLine();
  InstallTerminal();
  sources.keyboard = keyboard ? &*keyboard : nullptr;
  sources.stalledScreen = StalledScreen;
  gClock = &realClock;
  GetEnvVar = RealGetEnvVar;
  UseLine = UseRealLine;
  std::atexit(RestoreAtExit);
}

// Another line in place of the one FOSSIL named.
void UseRealLine(std::string_view fossil) {
  line = MakeLine(fossil);
  gLine = line.get();
}

// The last picture, the terminal tidied, every mode and flag put back; once.
void RestoreRealPlatform() {
  if (!installed || restored) return;
  restored = 1;
  if (line) line->Push();
  PaintLastPicture();
  PutMetaBack();
  gPresenter = nullptr;
  gKeyboard = &noKeyboard;
  RestoreModes();
}
