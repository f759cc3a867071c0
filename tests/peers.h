// Real peers of a caller's line on this machine: socket pairs, loopback TCP
// connections and ports, for the line tests and benchmarks. A peer that
// cannot be made has -1 for its descriptors, which the tests then trip on.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
