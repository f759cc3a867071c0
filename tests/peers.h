// Real peers of a caller's line on this machine: socket pairs, loopback TCP
// connections and ports, for the line tests and benchmarks, and a telnet
// peer that changes its mind. A peer that cannot be made has -1 for its
// descriptors, which the tests then trip on.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

// Two connected ends: the door's and the peer's, closed with the object.
struct ConnectedEnds {
  int door = -1, peer = -1;
  ConnectedEnds() = default;
  ConnectedEnds(const ConnectedEnds&) = delete;
  ConnectedEnds& operator=(const ConnectedEnds&) = delete;
  ~ConnectedEnds() {
    ClosePeer();
    CloseDoor();
  }
  void ClosePeer() {
    if (peer >= 0) ::close(peer);
    peer = -1;
  }
  void CloseDoor() {
    if (door >= 0) ::close(door);
    door = -1;
  }
};

// A socket pair.
struct SocketPair : ConnectedEnds {
  SocketPair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    door = fds[0];
    peer = fds[1];
  }
};

// The loopback address with a port.
inline sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

// A listening socket on a free loopback port.
struct TcpListener {
  int fd = -1, port = 0;
  TcpListener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      Close();
    port = ntohs(a.sin_port);
  }
  ~TcpListener() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // The next connection within ms, or -1.
  int Accept(int ms = 10000) const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return -1;
    return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }
};

// Connect to a loopback port, trying again for up to ms while nobody listens; the socket or -1.
inline int ConnectLoopback(int port, int ms = 0) {
  for (int waited = 0;; waited += 20) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(port);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    ::close(s);
    if (waited >= ms) return -1;
    ::usleep(20000);
  }
}

// A TCP connection on loopback.
struct TcpPair : ConnectedEnds {
  TcpPair() {
    TcpListener l;
    peer = ConnectLoopback(l.port);
    door = l.Accept();
  }
};

// A free TCP port on loopback (bound and let go).
inline int FreePort() {
  TcpListener l;
  return l.port;
}

// A telnet peer that keeps no more than whether each option is on, on each
// side, and answers every command that changes that, agreeing to everything;
// at the start it changes its mind about every option it knows: asked on
// and at once off again, on both sides, and the other side's echo off and
// at once on again. Its answers to answers make a door that only answers
// changes loop with it for ever.
class MindChangingPeer {
 public:
  static constexpr uint8_t kIac = 255, kSb = 250, kSe = 240, kWill = 251, kWont = 252, kDo = 253,
                           kDont = 254;
  static constexpr uint8_t kKnown[] = {0, 3, 24, 31};

  // What it sends at connect.
  std::string Opening() {
    std::string out;
    for (uint8_t option : kKnown) {
      Send(out, kDo, option);
      Send(out, kDont, option);
      Send(out, kWill, option);
      Send(out, kWont, option);
    }
    Send(out, kDont, 1);
    Send(out, kDo, 1);
    return out;
  }

  // Take received bytes (a command may be split over calls); its answers.
  std::string Take(const std::string& bytes) {
    std::string out;
    for (char ch : bytes) {
      const uint8_t b = static_cast<uint8_t>(ch);
      switch (state_) {
        case 0:
          if (b == kIac) state_ = 1;
          break;
        case 1:
          state_ = b == kSb ? 3 : b >= kWill && b <= kDont ? 2 : 0;
          verb_ = b;
          break;
        case 2:
          Answer(verb_, b, out);
          state_ = 0;
          break;
        case 3:
          if (b == kIac) state_ = 4;
          break;
        default: state_ = b == kSe ? 0 : 3; break;
      }
    }
    return out;
  }

  int commands = 0;  // option commands received

 private:
  // A command: a change of either side's state is taken and answered.
  void Answer(uint8_t verb, uint8_t option, std::string& out) {
    ++commands;
    const bool on = verb == kWill || verb == kDo;
    bool& side = verb == kWill || verb == kWont ? his_[option] : mine_[option];
    if (side == on) return;
    side = on;
    out += static_cast<char>(kIac);
    out += static_cast<char>(verb == kWill   ? kDo
                             : verb == kWont ? kDont
                             : verb == kDo   ? kWill
                                             : kWont);
    out += static_cast<char>(option);
  }
  // A request of its own: the state changes as it is sent.
  void Send(std::string& out, uint8_t verb, uint8_t option) {
    (verb == kDo || verb == kDont ? his_ : mine_)[option] = verb == kDo || verb == kWill;
    out += static_cast<char>(kIac);
    out += static_cast<char>(verb);
    out += static_cast<char>(option);
  }

  bool mine_[256] = {}, his_[256] = {};
  int state_ = 0;
  uint8_t verb_ = 0;
};
