// The real platform put together: the backends chosen from the environment
// and the terminals, the signal handlers, and the way back at every end.
#include "door/platform/real.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "door/platform/tty.h"

namespace {

std::optional<StdioLine> line;
SysopTerminal sysop;
std::optional<TtyKeyboard> keyboard;
std::optional<TtyPresenter> presenter;
NoKeyboard noKeyboard;
WaitSources sources;
RealClock realClock(sources);

bool installed = false;
bool restored = false;
volatile std::sig_atomic_t painted = 0;

// The bytes that tidy the sysop's terminal in a fatal signal.
constexpr char kFatalFarewell[] = "\x1b[0m\x1b[25;1H\r\n\x1b[?25h";

// The signals that end the program by a fault, and what handled them before.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previous[sizeof kFatalSignals / sizeof kFatalSignals[0]];

// No caller's line is in use: the sysop at the terminal is the only one there.
bool LocalOnly() { return !line || gLine != &*line || !line->Opened(); }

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

// A fault: the terminals back as they were, then the signal's own action.
void OnFatal(int sig) {
  if (painted && sysop.alive) {
    [[maybe_unused]] ssize_t r = ::write(sysop.fd, kFatalFarewell, sizeof kFatalFarewell - 1);
  }
  RestoreModes();
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    if (kFatalSignals[i] == sig) ::sigaction(sig, &previous[i], nullptr);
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

// The signal handlers of the door.
void InstallSignals() {
  Handle(SIGPIPE, SIG_IGN);
  Handle(SIGHUP, OnHangup);
  Handle(SIGTERM, OnHangup);
  Handle(SIGINT, OnBreak);
  Handle(SIGQUIT, OnBreak);
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    Handle(kFatalSignals[i], OnFatal, &previous[i]);
}

// The caller's line: standard input and output when FOSSIL is "stdio".
void InstallLine() {
  const char* fossil = std::getenv("FOSSIL");
  if (fossil != nullptr && std::strcmp(fossil, "stdio") == 0) line.emplace(0, 1);
  gLine = line ? &*line : nullptr;
}

// The sysop's terminal as local keyboard and screen, when there is one for the sysop.
void InstallTerminal() {
  int fd = OpenSysopTerminal(line.has_value());
  if (fd >= 0) sysop.Adopt(fd);
  if (!sysop.alive) {
    gKeyboard = &noKeyboard;
    gPresenter = nullptr;
    return;
  }
  keyboard.emplace(sysop, LocalOnly);
  presenter.emplace([](std::string_view bytes) {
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
  sources.line = line ? &*line : nullptr;
  sources.keyboard = keyboard ? &*keyboard : nullptr;
  gClock = &realClock;
  GetEnvVar = RealGetEnvVar;
  std::atexit(RestoreAtExit);
}

// The last picture, the terminal tidied, every mode and flag put back; once.
void RestoreRealPlatform() {
  if (!installed || restored) return;
  restored = true;
  PresentScreen();
  if (presenter && sysop.alive) sysop.Write(presenter->Farewell());
  gPresenter = nullptr;
  gKeyboard = &noKeyboard;
  RestoreModes();
}
