// A caller's line on descriptors: the buffers, the non-blocking reads and
// writes, the status bits, telnet on the way in and out, and the modes of the
// descriptors while the door has them.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "door/platform/lines/lines.h"
#include "door/platform/screen.h"

namespace {

// An error of a read or write that leaves the line as it was.
bool Transient(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

// A write of two pieces in one call, retried only when a signal interrupted it.
ssize_t WriteOnce(int fd, const void* first, size_t n1, const void* second = nullptr,
                  size_t n2 = 0) {
  iovec v[2] = {{const_cast<void*>(first), n1}, {const_cast<void*>(second), n2}};
  ssize_t r;
  do {
    r = ::writev(fd, v, n2 > 0 ? 2 : 1);
  } while (r < 0 && errno == EINTR);
  return r;
}

// Bytes held back to go out with the next ones, at most this many (as a
// FOSSIL driver's transmit buffer takes them, and no more than one block
// call may hand over): a screen of short lines and their line ends leaves in
// writes of some 60 KB, not one per line.
constexpr size_t kHold = 0xF000;

// How long a look at the descriptors stands while every write takes all it
// is given: the carrier is looked at again after this, so a caller who stops
// sending (the input ends) during a long screen is noticed within a second.
constexpr int64_t kLookMs = 1000;

// Milliseconds of the coarse monotonic clock (a few milliseconds fine, and
// cheaper to read than the exact one): the age of a look.
int64_t CoarseMs() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// How often a wait looks at a serial port's draining queue: a few character
// times at the usual speeds.
constexpr int kDrainLookMs = 5;

// The raw 8N1 mode of a serial port: raw bytes, one stop bit, the receiver
// on, no hang-up when the door's descriptor closes, and the modem's lines
// honoured (a carrier drop is a hang-up the waits see); the speed is kept.
void MakeSerialMode(termios& tio) {
  MakeRawMode(tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | HUPCL | CLOCAL);
  tio.c_cflag |= CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY);
}

}  // namespace

// Any kind of socket.
bool IsSocket(int fd) {
  int type = 0;
  socklen_t len = sizeof type;
  return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0;
}

// A stream socket of the internet families.
bool IsTcpSocket(int fd) {
  int type = 0, domain = 0;
  socklen_t len = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) return false;
  len = sizeof domain;
  if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0) return false;
  return domain == AF_INET || domain == AF_INET6;
}

// Poll the descriptor and the wake-up pipe until it is ready, a signal ends
// the wait, or the time is up.
bool AwaitDescriptor(int fd, short events, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (HangupPending() || BreakPending()) return false;
    int left = -1;
    if (ms >= 0) {
      auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (rest.count() <= 0) return false;
      left = static_cast<int>(rest.count());
    }
    pollfd p[2] = {{fd, events, 0}, {WakeFd(), POLLIN, 0}};
    int n = ::poll(p, p[1].fd >= 0 ? 2 : 1, left);
    DrainWake();
    if (n > 0 && p[0].revents != 0) return true;
  }
}

// TCP_NODELAY on a TCP socket.
void SendAtOnce(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A line whose descriptors the door opened closes them.
DescriptorLine::~DescriptorLine() {
  RestoreModes();
  if (!ends_.owned) return;
  if (ends_.out >= 0 && ends_.out != ends_.in) ::close(ends_.out);
  if (ends_.in >= 0) ::close(ends_.in);
}

// Initialise: the probe finds the driver installed; a port opens the line.
uint16_t DescriptorLine::Initialise(uint8_t function, uint16_t dx) {
  if (function != 0x1C && function != 0x04) return 0;
  if (dx == 0x00FF || opened_) return kFossilSignature;
  if (refused_) return 0;
  return Open(dx) ? kFossilSignature : 0;
}

// Open the port: the kind's descriptors, in the door's modes, and the first
// telnet offers. A port that cannot be opened says why on the local screen.
bool DescriptorLine::Open(uint16_t port) {
  std::string why;
  LineEnds ends;
  if (!kind_.open || !kind_.open(port, ends, why)) {
    refused_ = true;
    LocalScreen.Write("FOSSIL=" + kind_.name + ": " + why + "\r\n");
    return false;
  }
  ends_ = ends;
  opened_ = true;
  if (kind_.serial) {
    // The port is the door's own open file and is left initialised: no modes saved.
    termios tio;
    if (::tcgetattr(ends_.in, &tio) == 0) {
      MakeSerialMode(tio);
      ::tcsetattr(ends_.in, TCSANOW, &tio);
    }
    int flags = ::fcntl(ends_.out, F_GETFL);
    if (flags != -1) ::fcntl(ends_.out, F_SETFL, flags | O_NONBLOCK);
  } else {
    inMode_.Save(ends_.in);
    outMode_.Save(ends_.out);
    if (inMode_.haveTermios) SetRawMode(ends_.in);
    if (outMode_.flags != -1) ::fcntl(ends_.out, F_SETFL, outMode_.flags | O_NONBLOCK);
  }
  if (ends_.protocol != LineProtocol::kRaw) {
    telnet_.emplace(ends_.protocol == LineProtocol::kTelnetOffer);
    own_ = telnet_->Start();
    Flush();
  }
  return true;
}

// The output first: input and output may share one open file description.
void DescriptorLine::RestoreModes() {
  outMode_.Restore();
  inMode_.Restore();
}

// The modes as they were, kept for the way back.
void DescriptorLine::SuspendModes() const {
  outMode_.Put();
  inMode_.Put();
}

// Raw input and non-blocking output again.
void DescriptorLine::ResumeModes() const {
  inMode_.Reapply(/*raw=*/true, /*nonBlocking=*/false);
  outMode_.Reapply(/*raw=*/false, /*nonBlocking=*/true);
}

// The caller is gone: the descriptors said so, or a hang-up signal came.
bool DescriptorLine::Gone() const { return lost_ || HangupPending(); }

// The input and output while the door uses the line and its caller is there
// (after a hang-up nothing reads it, and a byte left in it would end every
// wait at once).
LineWatch DescriptorLine::Watch() const {
  if (!opened_ || Gone()) return {};
  LineWatch watch{ends_.in, ends_.out, !own_.empty()};
  watch.lookedCarrier = kind_.serial;
  if (kind_.serial && !full_ && kind_.modem.outputEmpty && !kind_.modem.outputEmpty(ends_.out))
    watch.drainMs = kDrainLookMs;
  return watch;
}

// A received byte waits to be read, and the door still reads the line.
bool DescriptorLine::Holding() const { return opened_ && !Gone() && Buffered(); }

// Write what the line holds, as far as the output takes it; true when it is
// all gone.
bool DescriptorLine::Flush() {
  while (!own_.empty() && !Gone()) {
    ssize_t n = WriteOnce(ends_.out, own_.data(), own_.size());
    if (n > 0) {
      own_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && Transient(errno)) {
      full_ = true;
      trusted_ = false;
      return false;
    } else {
      Lose();
    }
  }
  if (Gone()) own_.clear();
  full_ = false;
  return true;
}

// Send what the line holds back, as far as the output takes it now.
void DescriptorLine::Push() {
  if (opened_) Flush();
}

// Whether an output that refused bytes takes more again.
bool DescriptorLine::Room() {
  if (!full_) return true;
  pollfd p{ends_.out, POLLOUT, 0};
  if (::poll(&p, 1, 0) == 1) {
    if (p.revents & (POLLERR | POLLNVAL)) Lose();
    if (p.revents & POLLOUT) full_ = false;
  }
  return !full_ || Gone();
}

// Read into the empty buffer what the input has (decoded), or note that it ended.
void DescriptorLine::Fill(short revents) {
  if ((revents & POLLIN) == 0) {
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) Lose();
    return;
  }
  uint8_t raw[sizeof buf_];
  uint8_t* into = telnet_ ? raw : buf_;
  ssize_t n = ::read(ends_.in, into, sizeof buf_);
  if (n > 0) {
    head_ = 0;
    len_ = static_cast<size_t>(n);
    if (telnet_) {
      len_ = telnet_->Decode(raw, len_, buf_, own_);
      Flush();
    }
  } else if (n == 0 || !Transient(errno)) {
    Lose();
  }
}

// The status bits: a byte received, the output can take more (a line whose
// caller is gone takes everything), the carrier. The input is looked at
// unless a byte is buffered or the last wait's poll found it ready; the
// output unless a look a moment ago found room and no write was short since.
uint16_t DescriptorLine::Status() {
  if (!opened_) return Gone() ? kStatusTxEmpty : kStatusTxEmpty | kStatusCarrier;
  // A serial port's buffer is empty only once the bytes held back are out.
  bool flushed = !kind_.serial || Flush();
  const int64_t now = CoarseMs();
  bool readNow = !Buffered() && !lost_;
  short waited = polledInput_;
  polledInput_ = 0;
  bool lookIn = readNow && waited == 0;
  bool lookOut = !trusted_ || kind_.serial || now - lookedAt_ >= kLookMs;
  pollfd fds[2] = {{ends_.out, POLLOUT, 0}, {ends_.in, POLLIN, 0}};
  if (lookOut || lookIn) {
    pollfd* from = lookOut ? &fds[0] : &fds[1];
    nfds_t n = static_cast<nfds_t>(lookOut) + static_cast<nfds_t>(lookIn);
    if (::poll(from, n, 0) < 0) fds[0].revents = fds[1].revents = 0;
  }
  if (!lookOut) fds[0].revents = POLLOUT;
  if (!lookIn) fds[1].revents = waited;
  if (readNow) Fill(fds[1].revents);
  if (fds[0].revents & (POLLERR | POLLNVAL)) Lose();
  if (kind_.serial && !lost_ && kind_.modem.carrier && !kind_.modem.carrier(ends_.in)) Lose();
  bool room = (fds[0].revents & POLLOUT) != 0;
  if (room) full_ = false;
  if (lookOut) {
    lookedAt_ = now;
    trusted_ = room && !Gone();
  }
  bool empty = kind_.serial ? flushed && room &&
                                  (!kind_.modem.outputEmpty || kind_.modem.outputEmpty(ends_.out))
                            : room && own_.size() < kHold;
  uint16_t s = 0;
  if (Buffered()) s |= kStatusReceived;
  if (empty || Gone()) s |= kStatusTxEmpty;
  if (!Gone()) s |= kStatusCarrier;
  return s;
}

// The carrier and room from the line's own state while its writes take
// everything and its last look is recent; else a look.
uint16_t DescriptorLine::KnownStatus() {
  if (!opened_ || !trusted_ || kind_.serial || Gone() || CoarseMs() - lookedAt_ >= kLookMs)
    return Status();
  uint16_t s = kStatusCarrier;
  if (own_.size() < kHold) s |= kStatusTxEmpty;
  if (Buffered()) s |= kStatusReceived;
  return s;
}

// The wait's poll found the input ready (or hung up): the next Status reads
// it without polling again.
void DescriptorLine::Polled(short inputEvents) {
  if (opened_ && !Gone()) polledInput_ = inputEvents;
}

// The wait's poll found the output broken or hung up: the caller is gone
// (known at once, so that no wait ends on it again and again).
void DescriptorLine::OutputPolled(short outputEvents) {
  if (outputEvents & (POLLERR | POLLHUP | POLLNVAL)) Lose();
}

// The next received byte; 0 when none is there.
uint8_t DescriptorLine::Receive() {
  if (!Buffered() && !lost_ && opened_) {
    pollfd p{ends_.in, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) p.revents = 0;
    Fill(p.revents);
  }
  return Buffered() ? buf_[head_++] : 0;
}

// A block of the game's bytes to the output without waiting, after what the
// line holds back, in one write: how many of the block the output took
// (taken). A telnet line keeps the rest of an encoded block that the output
// did not take as its own. False when the output broke.
bool DescriptorLine::Send(const uint8_t* data, size_t n, size_t& taken) {
  taken = 0;
  if (!Room()) return true;
  bool plain = !telnet_ || std::memchr(data, telnet::kIac, n) == nullptr;
  if (!plain || own_.size() + n <= kHold) {
    if (plain)
      own_.append(reinterpret_cast<const char*>(data), n);
    else
      Telnet::Encode(data, n, own_);
    taken = n;
    if (own_.size() >= kHold || kind_.serial) Flush();
    return true;
  }
  ssize_t w = WriteOnce(ends_.out, own_.data(), own_.size(), data, n);
  if (w < 0) {
    full_ = Transient(errno);
    trusted_ = false;
    return full_;
  }
  size_t written = static_cast<size_t>(w);
  size_t held = own_.size();
  own_.erase(0, written < held ? written : held);
  taken = written > held ? written - held : 0;
  full_ = taken < n;
  if (full_) trusted_ = false;
  return true;
}

// One byte without waiting: held back to go with the next write; false when
// the output is full.
bool DescriptorLine::Transmit(uint8_t ch) {
  if (Gone() || !opened_) return true;
  if (!Room()) return Gone();
  if (telnet_)
    Telnet::Encode(&ch, 1, own_);
  else
    own_ += static_cast<char>(ch);
  if (own_.size() >= kHold || kind_.serial) Flush();
  return true;
}

// A block without waiting: how many bytes the output took.
uint16_t DescriptorLine::WriteBlock(const uint8_t* data, uint16_t count) {
  if (Gone() || !opened_ || count == 0) return count;
  size_t taken = 0;
  if (!Send(data, count, taken)) Lose();
  return Gone() ? count : static_cast<uint16_t>(taken);
}

// Flow control: CTS/RTS on a serial port (mask 02h); a pipe, socket or
// pseudo-terminal has none to set.
void DescriptorLine::FlowControl(uint8_t mask) {
  flowMask_ = mask;
  if (!kind_.serial || !opened_) return;
  termios tio;
  if (::tcgetattr(ends_.in, &tio) != 0) return;
  if (mask & 0x02)
    tio.c_cflag |= CRTSCTS;
  else
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  ::tcsetattr(ends_.in, TCSANOW, &tio);
}
