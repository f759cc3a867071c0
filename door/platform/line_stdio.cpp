// The caller's line on standard input and output (FOSSIL=stdio): a pipe, a
// pseudo-terminal or a socket. The carrier is there until the input ends or
// hangs up, the output breaks, or a hang-up signal arrives.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "door/platform/tty.h"

namespace {

// An error of a read or write that leaves the line as it was.
bool Transient(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

// A write that is retried only when a signal interrupted it.
ssize_t WriteOnce(int fd, const void* data, size_t n) {
  ssize_t r;
  do {
    r = ::write(fd, data, n);
  } while (r < 0 && errno == EINTR);
  return r;
}

}  // namespace

// Both descriptors are open the right way round.
bool StdioLine::Usable() const {
  int inFlags = ::fcntl(in_, F_GETFL);
  int outFlags = ::fcntl(out_, F_GETFL);
  if (inFlags == -1 || outFlags == -1) return false;
  return (inFlags & O_ACCMODE) != O_WRONLY && (outFlags & O_ACCMODE) != O_RDONLY;
}

// Initialise: the signature when the descriptors are usable; a port opens the line.
uint16_t StdioLine::Initialise(uint8_t function, uint16_t dx) {
  if (function != 0x1C && function != 0x04) return 0;
  if (!Usable()) return 0;
  if (dx != 0x00FF && !opened_) Open();
  return kFossilSignature;
}

// Raw mode on a terminal input, no blocking on the output; the old modes saved.
void StdioLine::Open() {
  opened_ = true;
  inMode_.Save(in_);
  outMode_.Save(out_);
  if (inMode_.haveTermios) SetRawMode(in_);
  if (outMode_.flags != -1) ::fcntl(out_, F_SETFL, outMode_.flags | O_NONBLOCK);
}

// The output first: input and output may share one open file description.
void StdioLine::RestoreModes() {
  outMode_.Restore();
  inMode_.Restore();
}

// The modes as they were, kept for the way back.
void StdioLine::SuspendModes() const {
  outMode_.Put();
  inMode_.Put();
}

// Raw input and non-blocking output again.
void StdioLine::ResumeModes() const {
  inMode_.Reapply(/*raw=*/true, /*nonBlocking=*/false);
  outMode_.Reapply(/*raw=*/false, /*nonBlocking=*/true);
}

// The caller is gone: the descriptors said so, or a hang-up signal came.
bool StdioLine::Gone() const { return lost_ || HangupPending(); }

// The input and output while the door uses the line and its caller is there
// (after a hang-up nothing reads it, and a byte left in it would end every
// wait at once).
LineWatch StdioLine::Watch() const {
  if (!opened_ || Gone()) return {};
  return {in_, out_, false};
}

// A received byte waits to be read, and the door still reads the line.
bool StdioLine::Holding() const { return opened_ && !Gone() && Buffered(); }

// Read into the empty buffer what the input has, or note that it ended.
void StdioLine::Fill(short revents) {
  if ((revents & POLLIN) == 0) {
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) Lose();
    return;
  }
  ssize_t n = ::read(in_, buf_, sizeof buf_);
  if (n > 0) {
    head_ = 0;
    len_ = static_cast<size_t>(n);
  } else if (n == 0 || !Transient(errno)) {
    Lose();
  }
}

// The status bits: a byte received, the output can take more (a line whose
// caller is gone takes everything), the carrier.
uint16_t StdioLine::Status() {
  pollfd fds[2] = {{out_, POLLOUT, 0}, {in_, POLLIN, 0}};
  bool readNow = !Buffered() && !lost_;
  if (::poll(fds, readNow ? 2 : 1, 0) < 0) fds[0].revents = fds[1].revents = 0;
  if (readNow) Fill(fds[1].revents);
  if (fds[0].revents & (POLLERR | POLLNVAL)) Lose();
  uint16_t s = 0;
  if (Buffered()) s |= kStatusReceived;
  if ((fds[0].revents & POLLOUT) || Gone()) s |= kStatusTxEmpty;
  if (!Gone()) s |= kStatusCarrier;
  return s;
}

// The next received byte; 0 when none is there.
uint8_t StdioLine::Receive() {
  if (!Buffered() && !lost_) {
    pollfd p{in_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) p.revents = 0;
    Fill(p.revents);
  }
  return Buffered() ? buf_[head_++] : 0;
}

// One byte without waiting: false when the output is full.
bool StdioLine::Transmit(uint8_t ch) {
  if (Gone()) return true;
  ssize_t n = WriteOnce(out_, &ch, 1);
  if (n == 1) return true;
  if (n < 0 && Transient(errno)) return false;
  Lose();
  return true;
}

// A block without waiting: how many bytes the output took.
uint16_t StdioLine::WriteBlock(const uint8_t* data, uint16_t count) {
  if (Gone() || count == 0) return count;
  ssize_t n = WriteOnce(out_, data, count);
  if (n >= 0) return static_cast<uint16_t>(n);
  if (Transient(errno)) return 0;
  Lose();
  return count;
}

// Flow control: nothing to set on a pipe, socket or pseudo-terminal.
void StdioLine::FlowControl(uint8_t mask) { flowMask_ = mask; }
