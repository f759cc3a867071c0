// The real platform put together: the backends chosen from the environment
// and the terminals, the signal handlers, and the way back at every end.
#include "door/platform/real.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "door/platform/lines.h"
#include "door/platform/tty.h"

namespace {

std::unique_ptr<DescriptorLine> line;
SysopTerminal sysop;
std::optional<TtyKeyboard> keyboard;
std::optional<TtyPresenter> presenter;
NoKeyboard noKeyboard;
WaitSources sources;
RealClock realClock(sources);

bool installed = false;
volatile std::sig_atomic_t restored = 0;
volatile std::sig_atomic_t painted = 0;
// Another job of the session holds the sysop's terminal: nothing is painted.
volatile std::sig_atomic_t background = 0;

// The signals that end the program by a fault, taken over always.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The other signals whose default ends the program, taken over unless they
// were ignored when it started (SIGPROF and SIGTRAP stay with profilers and
// debuggers); the real-time signals as well.
constexpr int kEndingSignals[] = {SIGSYS,  SIGXCPU,   SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGIO,   SIGPWR,  SIGSTKFLT};
// What handled each signal before, by number.
struct sigaction previous[NSIG];

// No caller's line is in use: the sysop at the terminal is the only one there.
bool LocalOnly() { return !line || gLine != line.get() || !line->Opened(); }

// Every terminal mode and descriptor flag back (async-signal-safe).
void RestoreModes() {
  if (line) line->RestoreModes();
  sysop.mode.Restore();
}

// SIGHUP and SIGTERM: the caller is gone.
void OnHangup(int) {
  NoteHangup();
  WakeFromSignal();
}

// SIGINT and SIGQUIT: the sysop's break.
void OnBreak(int) {
  NoteBreak();
  WakeFromSignal();
}

// The cursor below the painted rows and shown, colours reset (async-signal-safe).
void TidySysopTerminal() {
  if (painted && sysop.alive && !background) {
    [[maybe_unused]] ssize_t r = ::write(sysop.fd, kFarewell.data(), kFarewell.size());
  }
}

// A fault or another ending signal: the terminals back as they were, then
// the signal's own action.
void OnFatal(int sig) {
  TidySysopTerminal();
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
  if (::sigaction(sig, nullptr, &previous[sig]) == 0 && previous[sig].sa_handler == SIG_IGN)
    return;
  Handle(sig, handler, &previous[sig]);
}

// The door's modes again after a stop: the caller's line, and the sysop's
// terminal with a fresh picture when this job holds it (async-signal-safe).
void Resume() {
  if (restored) return;
  if (line) line->ResumeModes();
  if (sysop.alive) {
    background = ::tcgetpgrp(sysop.fd) != ::getpgrp();
    if (!background) {
      sysop.mode.Reapply(/*raw=*/true, /*nonBlocking=*/true);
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

// The signal handlers of the door.
void InstallSignals() {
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

// The sysop's terminal as local keyboard and screen, when there is one for the sysop.
void InstallTerminal() {
  int fd = OpenSysopTerminal(line && line->Kind().stdio);
  if (fd >= 0) sysop.Adopt(fd);
  if (!sysop.alive) {
    gKeyboard = &noKeyboard;
    gPresenter = nullptr;
    return;
  }
  keyboard.emplace(sysop, LocalOnly);
  presenter.emplace([](std::string_view bytes) {
    if (background) return true;
    painted = 1;
    return sysop.Write(bytes);
  });
  gKeyboard = &*keyboard;
  gPresenter = &*presenter;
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
  PresentScreen();
  if (presenter && sysop.alive) sysop.Write(presenter->Farewell());
  gPresenter = nullptr;
  gKeyboard = &noKeyboard;
  RestoreModes();
}
