// The sysop's keyboard on the sysop's terminal: the bytes of the terminal's
// keys are decoded into PC keys, extended keys as 0 and a code.
#include <unistd.h>

#include <cerrno>

#include "door/platform/tty.h"

// Read what the terminal has now into the decoder. The terminal gone (found
// here or by the screen painter) is a hang-up when the sysop is the caller.
void TtyKeyboard::ReadAvailable() {
  if (term_.background) return;
  if (term_.alive) {
    uint8_t buf[64];
    ssize_t n = ::read(term_.fd, buf, sizeof buf);
    if (n > 0) {
      int64_t now = nowMs_();
      for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buf[i], now);
      return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    term_.Gone();
  }
  if (localOnly_ != nullptr && localOnly_()) NoteHangup();
}

// Whether a key waits; a begun sequence is finished once its next byte is
// overdue (the clock's wait ends then), never waited for here.
bool TtyKeyboard::KeyWaiting() {
  if (!decoder_.keys.empty()) return true;
  ReadAvailable();
  if (!term_.alive) decoder_.Timeout();
  decoder_.Expire(nowMs_());
  return !decoder_.keys.empty();
}

// Milliseconds until the begun sequence is overdue.
int TtyKeyboard::MsToDeadline() const {
  if (!decoder_.Pending()) return -1;
  int64_t left = decoder_.Deadline() - nowMs_();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The next key byte (0 then the code for an extended key); 0 when none waits.
uint8_t TtyKeyboard::ReadKey() {
  if (!KeyWaiting()) return 0;
  uint8_t k = decoder_.keys.front();
  decoder_.keys.pop_front();
  return k;
}
