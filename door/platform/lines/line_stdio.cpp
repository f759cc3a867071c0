// The caller on the door's standard input and output (FOSSIL=stdio or
// stdio:raw): a pipe, a pseudo-terminal or a socket, as the BBS started the
// door. A terminal there is put into raw mode for the call and restored after.
#include <fcntl.h>

#include "door/platform/lines/lines.h"

namespace {

// Both descriptors are open the right way round.
bool Usable(int in, int out) {
  int inFlags = ::fcntl(in, F_GETFL);
  int outFlags = ::fcntl(out, F_GETFL);
  if (inFlags == -1 || outFlags == -1) return false;
  return (inFlags & O_ACCMODE) != O_WRONLY && (outFlags & O_ACCMODE) != O_RDONLY;
}

}  // namespace

// Standard I/O: telnet when the input is a socket, unless raw: a TCP socket
// is the caller's own connection, a socket pair what socat's EXEC hands a door
// it serves on a TCP port, the caller's bytes passed on unchanged. The door
// answers and offers nothing (whoever started it may have negotiated).
LineKind StdioLineKind(int in, int out, bool raw) {
  LineKind kind;
  kind.name = raw ? "stdio:raw" : "stdio";
  kind.stdio = true;
  kind.open = [in, out, raw](uint16_t, LineEnds& ends, std::string& why) {
    if (!Usable(in, out)) {
      why = "standard input and output are not open for reading and writing";
      return false;
    }
    ends.in = in;
    ends.out = out;
    ends.protocol = !raw && IsSocket(in) ? LineProtocol::kTelnet : LineProtocol::kRaw;
    return true;
  };
  return kind;
}
