// The caller on a serial port with a modem (FOSSIL=serial, the port of the
// drop file, or FOSSIL=/dev/... naming the device). The door opens the
// device, sets raw 8N1 and leaves the speed as the BBS set it; the carrier is
// DCD and "transmit buffer empty" the driver's empty output queue.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "door/platform/lines/lines.h"

namespace {

// DCD; a device without modem lines (a pseudo-terminal) has a carrier as long
// as it is there.
bool DcdUp(int fd) {
  int bits = 0;
  if (::ioctl(fd, TIOCMGET, &bits) != 0) return true;
  return (bits & TIOCM_CAR) != 0;
}

// Nothing left in the driver's output queue.
bool QueueEmpty(int fd) {
  int queued = 0;
  if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return true;
  return queued == 0;
}

}  // namespace

// The driver's answers.
ModemQueries RealModem() { return {DcdUp, QueueEmpty}; }

// A serial device, by path or as /dev/ttyS<port> for the port the door opens.
LineKind SerialLineKind(std::string device, ModemQueries modem) {
  LineKind kind;
  kind.name = device.empty() ? "serial" : device;
  kind.serial = true;
  kind.modem = modem;
  kind.open = [device](uint16_t port, LineEnds& ends, std::string& why) {
    std::string path = device.empty() ? "/dev/ttyS" + std::to_string(port) : device;
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      why = path + ": " + std::strerror(errno);
      return false;
    }
    if (!::isatty(fd)) {
      ::close(fd);
      why = path + ": not a serial device";
      return false;
    }
    ends = {fd, fd, LineProtocol::kRaw, /*owned=*/true};
    return true;
  };
  return kind;
}
