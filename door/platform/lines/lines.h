// The caller's lines of the real platform. Every line kind (standard I/O, an
// inherited descriptor or socket, a TCP connection out, a listening port, a
// serial device) is a DescriptorLine: one or two descriptors, opened when the
// door initialises the port, speaking raw bytes or telnet. Each kind's file
// says how its descriptors are got; MakeLine picks the kind from the text of
// the environment variable FOSSIL.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "door/platform/platform.h"
#include "door/codec/telnet.h"
#include "door/platform/tty.h"

// What a line speaks on its descriptors.
enum class LineProtocol : uint8_t {
  kRaw,          // the game's bytes as they are
  kTelnet,       // telnet, answering what the other side asks
  kTelnetOffer,  // telnet, and the door asks for character mode at the start
};

// The descriptors of an opened line.
struct LineEnds {
  int in = -1, out = -1;
  LineProtocol protocol = LineProtocol::kRaw;
  bool owned = false;  // opened by the door: closed with the line
};

// The answers of a serial device's driver: the carrier (DCD) and whether its
// output queue is empty. The real ones ask the driver; a test on a
// pseudo-terminal, which has no modem lines, puts its own in their place.
struct ModemQueries {
  bool (*carrier)(int fd);
  bool (*outputEmpty)(int fd);
};
// The queries of a real serial port: TIOCMGET's TIOCM_CAR, TIOCOUTQ at 0.
ModemQueries RealModem();

// A line kind: how its port is opened, and whether it is a serial port.
struct LineKind {
  std::string name;  // the FOSSIL text, for the reason a port cannot be opened
  // Open the port (the port number the door initialises): the ends, or false
  // and why not.
  std::function<bool(uint16_t port, LineEnds& ends, std::string& why)> open;
  // A serial port: raw 8N1 on its terminal, the carrier from DCD, the output
  // from the driver's queue, hardware flow control, and the port left as the
  // door set it (never hung up, never reset) for the BBS.
  bool serial = false;
  ModemQueries modem{};
  // The caller is on the door's standard input and output.
  bool stdio = false;
};

// A caller's line on descriptors. Reads only when its buffer is empty;
// writes never block. The carrier is there until the input ends or hangs up,
// the output breaks, the device drops DCD, or a hang-up signal arrives.
class DescriptorLine : public Line {
 public:
  explicit DescriptorLine(LineKind kind) : kind_(std::move(kind)) {}
  ~DescriptorLine() override;
  DescriptorLine(const DescriptorLine&) = delete;
  DescriptorLine& operator=(const DescriptorLine&) = delete;

  uint16_t Initialise(uint8_t function, uint16_t dx) override;
  uint16_t Status() override;
  uint8_t Receive() override;
  bool Transmit(uint8_t ch) override;
  uint16_t WriteBlock(const uint8_t* data, uint16_t count) override;
  void FlowControl(uint8_t mask) override;
  LineWatch Watch() const override;
  bool Holding() const override;
  bool Gone() const override;
  void Drop() override { Lose(); }
  void Push() override;
  uint16_t KnownStatus() override;
  void Polled(short inputEvents) override;
  void OutputPolled(short outputEvents) override;

  // A received byte is decoded and buffered.
  bool Buffered() const { return head_ < len_; }
  // The port was opened: the door uses the line.
  bool Opened() const { return opened_; }
  const LineKind& Kind() const { return kind_; }
  const LineEnds& Ends() const { return ends_; }
  uint8_t FlowMask() const { return flowMask_; }
  // The telnet state (null on a raw line).
  const Telnet* Protocol() const { return telnet_ ? &*telnet_ : nullptr; }
  // Put the descriptors' modes back (async-signal-safe).
  void RestoreModes();
  // Put the modes back for a stop of the program, and take the door's modes
  // again when it continues (async-signal-safe).
  void SuspendModes() const;
  void ResumeModes() const;

 private:
  bool Open(uint16_t port);
  void Fill(short revents);
  bool Flush();
  bool Room();
  bool Send(const uint8_t* data, size_t n, size_t& taken);
  void Lose() { lost_ = true; }

  LineKind kind_;
  LineEnds ends_;
  bool opened_ = false, refused_ = false, lost_ = false;
  bool full_ = false;  // the output refused bytes at the last write
  // The last look found room and the carrier, and no write was short since:
  // until kLookMs after that look, the line answers from its own state.
  bool trusted_ = false;
  int64_t lookedAt_ = 0;   // when the line last looked at its output (monotonic ms)
  short polledInput_ = 0;  // what the last wait's poll found on the input, not yet taken
  uint8_t flowMask_ = 0;
  uint8_t buf_[4096];
  size_t head_ = 0, len_ = 0;
  std::optional<Telnet> telnet_;
  std::string own_;  // encoded bytes taken (single bytes held back, answers) still to go
  SavedMode inMode_, outMode_;
};

// The line kinds, each in a file of its own.
// Standard input and output (0 and 1; tests give others); telnet when the
// input is a TCP socket, unless raw.
LineKind StdioLineKind(int in, int out, bool raw);
// An inherited descriptor: telnet when it is a TCP socket (fd:N), or always,
// offering character mode (socket:N).
LineKind FdLineKind(int fd, bool socket);
// A TCP connection the door opens to a waiting BBS (tcp:HOST:PORT), raw.
LineKind TcpLineKind(std::string host, std::string port);
// The first caller to connect to a port (listen:[ADDR:]PORT), telnet offering
// character mode. The port is listened on at once; the caller is taken when
// the door opens its port. Empty on a port that cannot be listened on, with why.
std::optional<LineKind> ListenLineKind(const std::string& addr, const std::string& port,
                                       std::string& why);
// A serial device: its path, or (empty) /dev/ttyS<port> of the drop file's port.
LineKind SerialLineKind(std::string device, ModemQueries modem = RealModem());

// Whether a descriptor is a socket; a TCP socket.
bool IsSocket(int fd);
bool IsTcpSocket(int fd);
// Block until a descriptor is ready for events, a hang-up signal or the
// sysop's break comes (false), or ms pass (false; -1: no limit).
bool AwaitDescriptor(int fd, short events, int ms);
// Small writes go out at once (an echo is not held back for an answer).
void SendAtOnce(int fd);

// The line named by the text of FOSSIL (nullopt: FOSSIL not set, no line
// driver is installed). A text that names nothing usable gives a line whose
// port never opens, and the reason is shown on the local screen when the door
// tries. The serial port of "serial" is the one the door initialises (the
// drop file's port).
std::unique_ptr<DescriptorLine> MakeLine(std::optional<std::string_view> fossil);
