// The caller's line: the FOSSIL functions of the door, mapped onto the
// installed line (gLine). With no line installed the driver is absent: every
// initialise answers "not installed", the status shows no carrier and nothing
// received, and bytes handed to it go nowhere.
#include "door/console/fossil.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/console/callerkeys.h"
#include "door/console/charset.h"
#include "door/console/console.h"
#include "door/console/utf8.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"
#include "door/base/debuglog.h"
#include "door/base/doorvars.h"
#include "door/base/termination.h"

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kNul = 0;

// Function 1Ch/04h: the driver's answer, 0 when there is no driver.
uint16_t Initialise(uint8_t function, uint16_t dx) {
  return gLine != nullptr ? gLine->Initialise(function, dx) : 0;
}

// Function 03h: the status bits; with no driver only "transmit buffer empty".
uint16_t LineStatus() { return gLine != nullptr ? CallerKeyStatus() : kStatusTxEmpty; }

// Function 03h for the carrier and room to send: the line answers from its
// own state where it can, without a look at its descriptors.
uint16_t KnownLineStatus() { return gLine != nullptr ? gLine->KnownStatus() : kStatusTxEmpty; }

// Function 0Bh: one byte without waiting; with no driver it is dropped.
bool Transmit(uint8_t ch) { return gLine == nullptr || CallerTransmit(ch); }

// Function 02h: the next received byte.
uint8_t Receive() { return gLine != nullptr ? CallerKeyReceive() : 0; }

}  // namespace

// Initialise the driver for a port: probe with 1Ch, else 04h, then open the port.
void FossilInit(uint8_t port) {
  if (Door.LocalMode) {
    Console.FossilActive = true;
    return;
  }
  Console.FossilInitFunction = 0x1C;
  Console.FossilActive = Initialise(0x1C, 0x00FF) == kFossilSignature;
  if (!Console.FossilActive) {
    Console.FossilInitFunction = 0x04;
    Console.FossilActive = Initialise(0x04, 0x00FF) == kFossilSignature;
  }
  Console.FossilActive =
      Initialise(static_cast<uint8_t>(Console.FossilInitFunction), port) == kFossilSignature;
}

// Open the caller's line; true when the driver is active.
bool OpenFossil() {
  FossilInit(Door.ComPort);
  if (!Door.OutputBuffered) SetFlowControl();
  if (Console.FossilActive && Door.Utf8Auto) DetectCallerCharset();
  return Console.FossilActive;
}

// CTS/RTS hardware flow control on, XON/XOFF off.
void SetFlowControl() {
  if (Door.LocalMode || gLine == nullptr) return;
  gLine->FlowControl(0x02);
}

// Whether a received character waits. The LF or NUL that follows a CR is
// read and dropped here, so that an Enter sent as CR LF or CR NUL is one CR.
bool FossilStatus(uint8_t) {
  if (Door.LocalMode) return false;
  if (Console.lookahead) return true;
  while (LineStatus() & kStatusReceived) {
    if (!Console.afterCR) return true;
    uint8_t ch = Receive();
    Console.afterCR = false;
    if (ch != kLF && ch != kNul) {
      Console.lookahead = ch;
      return true;
    }
  }
  return false;
}

// Whether a received character waits on the caller's port.
bool CharWaiting() { return FossilStatus(Door.ComPort); }

// Whether the caller's carrier is present.
bool CarrierDetect() {
  if (Door.LocalMode) return true;
  return (KnownLineStatus() & kStatusCarrier) != 0;
}

// Whether the driver's transmit buffer is empty.
bool OutputEmpty() {
  if (Door.LocalMode) return true;
  return (KnownLineStatus() & kStatusTxEmpty) != 0;
}

// The next received character; call only when one waits.
char FossilReadChar(uint8_t) {
  if (Door.LocalMode) return 0;
  uint8_t ch;
  if (Console.lookahead) {
    ch = *Console.lookahead;
    Console.lookahead.reset();
  } else {
    ch = Receive();
  }
  Console.afterCR = ch == kCR;
  return static_cast<char>(ch);
}

// One character to the caller. While the driver refuses it, each change of
// the clock's second counts; more than 60 end the call with code 7. The wait
// for an empty transmit buffer (without OUTBUFF) is bounded the same way.
// A pending hang-up drops the character: the next clock tick ends the call.
// The clock is read only once the line refuses: a byte it takes at once
// costs no clock text.
void SendChar(char ch) {
  if (Door.LocalMode) return;
  if (!Door.OutputBuffered && !OutputEmpty()) {
    RefusalCount empty;
    do {
      if (HangupPending()) return;
      if (empty.Expired()) return TransmitTimeout();
      WaitForEvent(WaitFor::kRoom);
    } while (!OutputEmpty());
  }
  if (Transmit(static_cast<uint8_t>(ch))) return;
  RefusalCount refused;
  for (;;) {
    if (HangupPending()) return;
    WaitForEvent(WaitFor::kRoom);
    bool expired = refused.Expired();
    if (Transmit(static_cast<uint8_t>(ch)) || expired) {
      if (expired) TransmitTimeout();
      return;
    }
  }
}

// A few bytes to the caller as SendChar sends one, in one block: at once
// when the line takes them, else waiting for room, and more than 60 changes
// of the clock's second without progress end the call with code 7.
void SendBlock(std::string_view bytes) {
  if (Door.LocalMode) return;
  bytes.remove_prefix(std::min<std::size_t>(FossilWriteBlock(bytes), bytes.size()));
  if (bytes.empty()) return;
  std::optional<RefusalCount> refused;
  refused.emplace();
  for (;;) {
    if (HangupPending()) return;
    WaitForEvent(WaitFor::kRoom);
    bool expired = refused->Expired();
    uint16_t taken = FossilWriteBlock(bytes);
    bytes.remove_prefix(std::min<std::size_t>(taken, bytes.size()));
    if (bytes.empty() || expired) {
      if (expired) TransmitTimeout();
      return;
    }
    if (taken != 0) refused.emplace();
  }
}

// One more look at the clock while the line refuses output.
bool RefusalCount::Expired() {
  std::string now = ClockText();
  if (now != last_) {
    ++count_;
    last_ = ClockText();
  }
  return count_ > kTransmitSeconds;
}

// Give the caller up: nothing more goes to the line, and the call ends with
// code 7 unless it is already ending.
void TransmitTimeout() {
  if (gLine != nullptr) gLine->Drop();
  Door.LocalMode = true;
  if (!ExitInProgress) Terminate(kTermTransmit);
}

// Hand the driver a block; how many of its characters it took.
uint16_t FossilWriteBlock(std::string_view text) {
  uint16_t n = static_cast<uint16_t>(std::min<std::size_t>(text.size(), 0xFFFF));
  if (Door.LocalMode || gLine == nullptr) return n;
  return CallerWriteBlock(reinterpret_cast<const uint8_t*>(text.data()), n);
}

// Whether a received byte is held back in the door, to be read next; never
// in local mode, where nothing more is read from the line.
bool FossilHeldByte() {
  return !Door.LocalMode &&
         (Console.lookahead.has_value() || !Console.keysReady.empty() || CallerHolding());
}
