// The first caller to connect to a port of the door's own
// (FOSSIL=listen:PORT or listen:ADDR:PORT), for trying the door without a
// BBS: a telnet client connects, and the door offers it character mode.
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "door/platform/lines/lines.h"
#include "door/platform/screen.h"

namespace {

// The listening socket, closed once the caller is taken or the line goes.
struct Listener {
  int fd = -1;
  ~Listener() {
    if (fd >= 0) ::close(fd);
  }
};

// Listen on an address and port; the socket, or -1 and why.
int ListenOn(const std::string& addr, const std::string& port, std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(addr.c_str(), port.c_str(), &hints, &found);
  if (rc != 0) {
    why = ::gai_strerror(rc);
    return -1;
  }
  int fd = -1, err = 0;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1) != 0) {
      err = errno;
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) why = std::strerror(err);
  return fd;
}

}  // namespace

// Listen now; take the first caller when the door opens its port.
std::optional<LineKind> ListenLineKind(const std::string& addr, const std::string& port,
                                       std::string& why) {
  auto listener = std::make_shared<Listener>();
  listener->fd = ListenOn(addr, port, why);
  if (listener->fd < 0) return std::nullopt;
  LineKind kind;
  kind.name = "listen:" + addr + ":" + port;
  kind.open = [listener, addr, port](uint16_t, LineEnds& ends, std::string& why) {
    LocalScreen.Write("Waiting for a caller on " + addr + " port " + port + "\r\n");
    PresentScreen();
    if (!AwaitDescriptor(listener->fd, POLLIN, -1)) {
      why = "no caller came";
      return false;
    }
    int fd = ::accept4(listener->fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      why = std::strerror(errno);
      return false;
    }
    ::close(listener->fd);
    listener->fd = -1;
    SendAtOnce(fd);
    ends = {fd, fd, LineProtocol::kTelnetOffer, /*owned=*/true};
    return true;
  };
  return kind;
}
