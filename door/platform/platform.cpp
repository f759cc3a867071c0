// The installed platform services and what every backend shares.
#include "door/platform/platform.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

Clock* gClock = nullptr;
Line* gLine = nullptr;
Keyboard* gKeyboard = nullptr;

std::optional<std::string> (*GetEnvVar)(const std::string& name) = RealGetEnvVar;
void (*UseLine)(std::string_view fossil) = nullptr;

// The value of an environment variable, if it is set.
std::optional<std::string> RealGetEnvVar(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

uint32_t (*SystemRandom)() = RealSystemRandom;

// Four bytes of the kernel's random generator; should it fail, the steady
// clock's nanoseconds stand in.
uint32_t RealSystemRandom() {
  uint32_t value = 0;
  for (;;) {
    ssize_t n = ::getrandom(&value, sizeof value, 0);
    if (n == static_cast<ssize_t>(sizeof value)) return value;
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The DOS stand-in reports version 7.10.
DosVersionInfo DosVersion() { return {7, 10}; }

// Wait for input or room, or up to the clock's next event.
void WaitForEvent(WaitFor what, uint32_t mostMs) {
  DateTime now = gClock->Now();
  if (what == WaitFor::kRoom) {
    gClock->Wait(std::min(MsToNextSecond(now), mostMs), /*wantWrite=*/true);
    return;
  }
  const bool quiet =
      what == WaitFor::kInputQuiet && (gLine == nullptr || !gLine->Watch().lookedCarrier);
  gClock->Wait(std::min(quiet ? MsToNextMinute(now) : MsToNextSlot(now), mostMs),
               /*wantWrite=*/false);
}

// Milliseconds to the next minute of the clock.
uint32_t MsToNextMinute(const DateTime& t) {
  uint32_t into = t.second * 1000u + t.hundredths * 10u;
  return 60000u - into;
}

// Milliseconds to the next 5-second slot of the clock.
uint32_t MsToNextSlot(const DateTime& t) {
  uint32_t into = (t.second % 5) * 1000u + t.hundredths * 10u;
  return 5000u - into;
}

// Milliseconds to the next change of the clock's second.
uint32_t MsToNextSecond(const DateTime& t) { return 1000u - t.hundredths * 10u; }

namespace {
volatile std::sig_atomic_t hangup = 0;
volatile std::sig_atomic_t breakKey = 0;
}  // namespace

bool HangupPending() { return hangup != 0; }
bool BreakPending() { return breakKey != 0; }
void NoteHangup() { hangup = 1; }
void NoteBreak() { breakKey = 1; }
void ClearSignals() {
  hangup = 0;
  breakKey = 0;
}
