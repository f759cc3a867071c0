// The services the door layer takes from its host: the clock and the waits,
// the caller's line (what a FOSSIL driver gives a DOS door), the local
// keyboard, the environment and the DOS version. Each has a real Linux
// backend and a fake for tests; the door talks to them through the pointers
// below, which the program's entry (or a test) fills before the door starts.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/codec/doortypes.h"

// Date, time of day and every wait of the door.
class Clock {
 public:
  virtual ~Clock() = default;
  // Local time of day, now.
  virtual DateTime Now() = 0;
  // Pause for ms milliseconds (ends early once a hang-up signal is pending).
  virtual void Pause(uint32_t ms) = 0;
  // Block until the line or the local keyboard has input, the line can take
  // output (only when wantWrite), a signal arrives, or ms milliseconds pass.
  // The door waits through WaitForEvent below.
  virtual void Wait(uint32_t ms, bool wantWrite) = 0;
};

// FOSSIL answers.
inline constexpr uint16_t kFossilSignature = 0x1954;
inline constexpr uint16_t kStatusReceived = 0x0100;  // AH bit 0
inline constexpr uint16_t kStatusTxEmpty = 0x4000;   // AH bit 6
inline constexpr uint16_t kStatusCarrier = 0x0080;   // AL bit 7

// The descriptors a wait polls on the caller's line (-1: none). A line not
// in use (its port not opened, or its caller gone) has none.
struct LineWatch {
  int readFd = -1;   // polled for input (and for the caller hanging up)
  int writeFd = -1;  // polled for room in the output
  // Bytes of the line's own (answers of its protocol) wait for room: a wait
  // for input watches the output as well.
  bool ownOutput = false;
  // The output has room but its queue still drains, which no descriptor
  // signals (a serial port's driver): a wait for room looks again after this
  // many milliseconds; -1 when polling for room serves.
  int drainMs = -1;
  // The carrier is seen only by looking (a serial port's carrier detect):
  // a wait for input ends at every 5-second slot for the clock tick's look.
  bool lookedCarrier = false;
};

// The caller's line, as the FOSSIL functions of the door see it, and as the
// clock's wait sees it. A line does its own encoding: what Receive gives and
// what Transmit and WriteBlock take are the game's bytes.
class Line {
 public:
  virtual ~Line() = default;
  // Function 1Ch or 04h: initialise; dx = 00FFh probes, else the port.
  // Returns AX: kFossilSignature when the driver is installed and usable.
  virtual uint16_t Initialise(uint8_t function, uint16_t dx) = 0;
  // Function 03h: line status bits (kStatus...).
  virtual uint16_t Status() = 0;
  // Function 02h: one received byte; called only when one waits.
  virtual uint8_t Receive() = 0;
  // Function 0Bh: transmit one byte without waiting; false when refused.
  virtual bool Transmit(uint8_t ch) = 0;
  // Function 19h: write a block without waiting; how many bytes were taken.
  virtual uint16_t WriteBlock(const uint8_t* data, uint16_t count) = 0;
  // Function 0Fh: flow control (mask 02h: CTS/RTS on, XON/XOFF off).
  virtual void FlowControl(uint8_t mask) = 0;

  // What a wait polls on this line.
  virtual LineWatch Watch() const = 0;
  // Received bytes are decoded and ready to read: a wait for input ends at once.
  virtual bool Holding() const = 0;
  // The caller is gone: the line takes every byte and holds nothing back.
  virtual bool Gone() const = 0;
  // The door gives the caller up (who took nothing for a minute): the line
  // is gone from now on.
  virtual void Drop() = 0;
  // Send what the line holds back (single bytes wait for the next write), as
  // far as the output takes it now; every wait and pause does it first.
  virtual void Push() {}
  // The status bits for the carrier and room to send, from what the line
  // knows when it need not look at its descriptors (its writes took
  // everything, and it looked a moment ago); else Status().
  virtual uint16_t KnownStatus() { return Status(); }
  // What a wait's poll found on the line's input (its revents; 0: nothing),
  // for the next Status to take instead of polling again.
  virtual void Polled(short inputEvents) { (void)inputEvents; }
  // What a wait's poll found on the line's output (its revents): broken or
  // hung up, the caller is gone.
  virtual void OutputPolled(short outputEvents) { (void)outputEvents; }
};

// The sysop's keyboard: extended keys come as character 0 and a second code.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool KeyWaiting() = 0;
  virtual uint8_t ReadKey() = 0;
};

// The installed services. gLine is null when no FOSSIL driver is installed.
extern Clock* gClock;
extern Line* gLine;
extern Keyboard* gKeyboard;

// Put the line a FOSSIL text names ("socket:N", "fd:N") in place of the
// installed one, before the door opens its port: the line a drop file hands
// over. Real: UseRealLine; tests: the fake line. Null: no line can be made.
extern void (*UseLine)(std::string_view fossil);

// Environment lookup (real: getenv); tests put a map in its place.
extern std::optional<std::string> (*GetEnvVar)(const std::string& name);
std::optional<std::string> RealGetEnvVar(const std::string& name);

// A number from the system's random source (real: the kernel's generator);
// tests put a fixed one in its place.
extern uint32_t (*SystemRandom)();
uint32_t RealSystemRandom();

// The DOS version the stand-in reports.
struct DosVersionInfo {
  uint8_t major, minor;
};
DosVersionInfo DosVersion();

// What one of the door's waits is for, besides the clock.
enum class WaitFor : uint8_t {
  kInput,  // a received byte or a local key
  kRoom,   // room in the line's output
  // A received byte or a local key when the 5-second slot has no work (no
  // tick hook, nobody at the local screen to see its status line): the clock's
  // next event is then its next minute, unless the line's carrier must be
  // looked at.
  kInputQuiet,
};
// The door's one wait: block in the clock's wait until what it is for is
// there, a signal comes, or the clock's next event begins: the next 5-second
// slot for input (the clock tick's work), the next second for room (the
// transmit time-out counts the clock's seconds); at most mostMs.
void WaitForEvent(WaitFor what, uint32_t mostMs = UINT32_MAX);

// Milliseconds from a clock reading to the start of its next 5-second slot (1..5000).
uint32_t MsToNextSlot(const DateTime& t);
// Milliseconds from a clock reading to the start of its next minute (1..60000).
uint32_t MsToNextMinute(const DateTime& t);
// Milliseconds from a clock reading to its next change of second (1..1000).
uint32_t MsToNextSecond(const DateTime& t);

// True once SIGHUP or SIGTERM has arrived (the caller is gone).
bool HangupPending();
// True once SIGINT or SIGQUIT has arrived (the sysop's break).
bool BreakPending();
// Set by the signal handlers (async-signal-safe); tests may set them too.
void NoteHangup();
void NoteBreak();
void ClearSignals();
