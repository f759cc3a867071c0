// The system clock and the door's waits: each wait is one blocking poll on
// what the caller's line asks to be watched (its seam, whichever line it is),
// the sysop's keyboard and the wake-up pipe.
#include <time.h>

#include <cerrno>
#include <climits>

#include "door/platform/tty.h"

// Milliseconds of the monotonic clock.
int64_t MonotonicMs() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {

// A wait in milliseconds as poll takes it.
int PollTimeout(int64_t ms) { return ms > INT_MAX ? INT_MAX : static_cast<int>(ms); }

// While the output waits for room, the local screen is painted at most this
// often: the sysop sees a long screen grow, not each block the line took.
constexpr int64_t kRoomPaintMs = 40;

}  // namespace

// The local time of day with hundredths. The calendar is worked out once a
// second: the clock tick reads the time on every write.
DateTime RealClock::Now() {
  timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  static time_t second = -1;
  static tm local;
  if (ts.tv_sec != second) {
    ::localtime_r(&ts.tv_sec, &local);
    second = ts.tv_sec;
  }
  DateTime t;
  t.year = static_cast<uint16_t>(local.tm_year + 1900);
  t.month = static_cast<uint8_t>(local.tm_mon + 1);
  t.day = static_cast<uint8_t>(local.tm_mday);
  t.hour = static_cast<uint8_t>(local.tm_hour);
  t.minute = static_cast<uint8_t>(local.tm_min);
  t.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  t.hundredths = static_cast<uint8_t>(ts.tv_nsec / 10000000);
  return t;
}

// The sysop's keyboard when it is the local keyboard and its terminal is there.
TtyKeyboard* RealClock::KeyboardInUse() const {
  TtyKeyboard* kb = sources_.keyboard;
  if (kb == nullptr || gKeyboard != kb || kb->Fd() < 0) return nullptr;
  return kb;
}

// Pause: sleep on the wake-up pipe until the time is over or the caller
// hangs up (a signal, or the line's descriptors say so; what the caller types
// meanwhile does not end it). A caller already gone is not waited for.
void RealClock::Pause(uint32_t ms) {
  if (gLine != nullptr) gLine->Push();
  Paint(false, ms);
  int64_t end = MonotonicMs() + ms;
  while (!HangupPending() && (gLine == nullptr || !gLine->Gone())) {
    int64_t left = end - MonotonicMs();
    if (left <= 0) break;
    LineWatch line = gLine != nullptr ? gLine->Watch() : LineWatch{};
    pollfd fds[3];
    nfds_t n = 0;
    if (WakeFd() >= 0) fds[n++] = {WakeFd(), POLLIN, 0};
    nfds_t lineAt = n;
    // Bytes the line still holds go out as the output takes them, the pause
    // going on meanwhile.
    const short room = line.ownOutput ? POLLOUT : 0;
    if (line.readFd >= 0)
      fds[n++] = {line.readFd,
                  static_cast<short>(POLLRDHUP | (line.writeFd == line.readFd ? room : 0)), 0};
    if (line.writeFd >= 0 && line.writeFd != line.readFd) fds[n++] = {line.writeFd, room, 0};
    ::poll(fds, n, PollTimeout(left));
    if (lineAt > 0 && (fds[0].revents & POLLIN)) DrainWake();
    bool roomOnly = false;
    for (nfds_t i = lineAt; i < n; ++i) {
      if ((fds[i].revents & ~POLLOUT) != 0) return;
      roomOnly = roomOnly || fds[i].revents != 0;
    }
    if (roomOnly) gLine->Push();
  }
}

// Paint the local screen before a wait; whether it was painted. A wait for
// room within kRoomPaintMs of the last picture paints nothing and ends by
// the time the next is due, so a line that stalls still shows the latest one.
bool RealClock::Paint(bool forRoom, uint32_t& ms) {
  const int64_t now = MonotonicMs();
  const int64_t since = now - lastPaintMs_;
  if (forRoom && gPresenter != nullptr && since >= 0 && since < kRoomPaintMs) {
    if (kRoomPaintMs - since < ms) ms = static_cast<uint32_t>(kRoomPaintMs - since);
    return false;
  }
  lastPaintMs_ = now;
  PresentScreen();
  return true;
}

// Wait for input (or, when wantWrite, for room in the output), a signal or the time.
// A wait for output watches only the output: the writer reads no input while
// it waits, and input that stays unread would end every wait at once.
// A signal that came while the screen was painted (the painting may have
// used up its wake-up) ends the wait at once.
void RealClock::Wait(uint32_t ms, bool wantWrite) {
  // A caller found gone by the bytes pushed out first is not waited for: the
  // door's next clock tick ends the call.
  if (gLine != nullptr && !gLine->Gone()) {
    gLine->Push();
    if (gLine->Gone()) return;
  }
  unsigned wakes = WakeCount();
  const bool painted = Paint(wantWrite, ms);
  if (WakeCount() != wakes) return;
  LineWatch line = gLine != nullptr ? gLine->Watch() : LineWatch{};
  TtyKeyboard* kb = KeyboardInUse();
  pollfd fds[5];
  nfds_t n = 0;
  nfds_t input = 5;   // where the line's input is polled, if it is
  nfds_t output = 5;  // where its output is, in a wait for input
  if (wantWrite) {
    if (line.drainMs >= 0) {
      // Room is there at once; a draining queue is looked at again soon, and
      // the caller hanging up still ends the wait.
      if (line.readFd >= 0) fds[n++] = {line.readFd, 0, 0};
      if (static_cast<uint32_t>(line.drainMs) < ms) ms = static_cast<uint32_t>(line.drainMs);
    } else if (line.writeFd >= 0) {
      fds[n++] = {line.writeFd, POLLOUT, 0};
    }
  } else {
    if ((gLine != nullptr && gLine->Holding()) || (kb != nullptr && kb->Buffered())) return;
    if (line.readFd >= 0) input = n, fds[n++] = {line.readFd, POLLIN, 0};
    // The output is watched for room when the line holds bytes back, else
    // only for its reader going away (an output of its own: a pipe).
    if (line.writeFd >= 0 && (line.ownOutput || line.writeFd != line.readFd))
      output = n, fds[n++] = {line.writeFd, static_cast<short>(line.ownOutput ? POLLOUT : 0), 0};
    if (kb != nullptr) fds[n++] = {kb->Fd(), POLLIN, 0};
    // A key sequence begun on the keyboard is finished when its next byte is overdue.
    int due = kb != nullptr ? kb->MsToDeadline() : -1;
    if (due >= 0 && static_cast<uint32_t>(due) < ms) ms = static_cast<uint32_t>(due);
  }
  // A local screen that waits for room is painted on as soon as it has some
  // (when this wait paints at all: else its picture is due by the time it ends).
  int screen = painted && sources_.stalledScreen != nullptr ? sources_.stalledScreen() : -1;
  if (screen >= 0) fds[n++] = {screen, POLLOUT, 0};
  nfds_t wake = n;
  if (WakeFd() >= 0) fds[n++] = {WakeFd(), POLLIN, 0};
  // Only what the poll reported is read: the line's input by the line's
  // next look, the wake-up pipe here.
  if (::poll(fds, n, PollTimeout(ms)) <= 0) return;
  if (input < n && gLine != nullptr) gLine->Polled(fds[input].revents);
  if (output < n && gLine != nullptr) gLine->OutputPolled(fds[output].revents);
  if (wake < n && (fds[wake].revents & POLLIN)) DrainWake();
}
