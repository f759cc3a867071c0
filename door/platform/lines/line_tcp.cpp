// The caller's connection that the door opens itself (FOSSIL=tcp:HOST:PORT):
// the BBS waits on a port for the door to connect back, and passes the
// caller's bytes on. The connection is raw: the BBS speaks to the caller.
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "door/platform/lines/lines.h"

namespace {

// How long a connection may take to be made.
constexpr int kConnectMs = 30000;

// Connect to one address; the socket, or -1 with the error in err.
int ConnectTo(const addrinfo& a, int& err) {
  int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  if (::connect(fd, a.ai_addr, a.ai_addrlen) != 0 && errno != EINPROGRESS) {
    err = errno;
    ::close(fd);
    return -1;
  }
  if (!AwaitDescriptor(fd, POLLOUT, kConnectMs)) {
    err = ETIMEDOUT;
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof err;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// A connection to host and port, made when the door opens its port.
LineKind TcpLineKind(std::string host, std::string port) {
  LineKind kind;
  kind.name = "tcp:" + host + ":" + port;
  kind.open = [host, port](uint16_t, LineEnds& ends, std::string& why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
      why = ::gai_strerror(rc);
      return false;
    }
    int err = 0, fd = -1;
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) fd = ConnectTo(*a, err);
    ::freeaddrinfo(found);
    if (fd < 0) {
      why = std::strerror(err);
      return false;
    }
    SendAtOnce(fd);
    ends = {fd, fd, LineProtocol::kRaw, /*owned=*/true};
    return true;
  };
  return kind;
}
