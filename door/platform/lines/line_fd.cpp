// The caller on a descriptor the BBS left open for the door (FOSSIL=fd:N,
// and socket:N for a telnet socket). The descriptor stays the BBS's: the door
// puts its modes back at the end and never closes it.
#include <fcntl.h>

#include "door/platform/lines/lines.h"

// An inherited descriptor: fd:N speaks telnet only on a TCP socket (the BBS
// has negotiated), socket:N always, and offers character mode itself.
LineKind FdLineKind(int fd, bool socket) {
  LineKind kind;
  kind.name = (socket ? "socket:" : "fd:") + std::to_string(fd);
  kind.open = [fd, socket](uint16_t, LineEnds& ends, std::string& why) {
    int flags = ::fcntl(fd, F_GETFL);
    std::string which = "descriptor " + std::to_string(fd);
    if (flags == -1) {
      why = which + " is not open";
      return false;
    }
    if ((flags & O_ACCMODE) != O_RDWR) {
      why = which + " is not open for reading and writing";
      return false;
    }
    if (socket && !IsSocket(fd)) {
      why = which + " is not a socket";
      return false;
    }
    ends.in = ends.out = fd;
    ends.protocol = socket            ? LineProtocol::kTelnetOffer
                    : IsTcpSocket(fd) ? LineProtocol::kTelnet
                                      : LineProtocol::kRaw;
    return true;
  };
  return kind;
}
