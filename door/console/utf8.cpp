// The caller's stream as UTF-8: code page 437 out, UTF-8 in.
#include "door/console/utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/console/console.h"
#include "door/platform/platform.h"
#include "door/codec/cp437.h"
#include "door/base/doorvars.h"

namespace {

// The longest block translated at once: its UTF-8 (three bytes a character
// at most) still fits one block write.
constexpr uint16_t kMostTranslated = 0xFFFF / 3;

// The bytes a code page 437 byte goes out as: ASCII and the control codes as
// they are, the rest as UTF-8.
std::string_view OutBytes(const uint8_t& ch) {
  if (ch < 0x80) return {reinterpret_cast<const char*>(&ch), 1};
  return Cp437Glyph(ch);
}

// A received character for the door.
void Deliver(uint8_t ch) {
  Console.received = true;
  Console.receivedChar = ch;
}

// Take one byte of the caller's UTF-8. ASCII is delivered at once; a whole
// sequence is delivered as its code page 437 character, dropped when it has
// none (a glyph of a control code included); broken sequences are dropped.
void Decode(uint8_t b) {
  if (b < 0x80) {
    Console.sequence.clear();
    Deliver(b);
    return;
  }
  if ((b & 0xC0) == 0x80) {
    if (Console.sequence.empty()) return;
    Console.sequence += static_cast<char>(b);
    if (Console.sequence.size() < Console.sequenceLength) return;
    uint8_t ch = Cp437FromUtf8(Console.sequence);
    Console.sequence.clear();
    if (ch >= 0x80) Deliver(ch);
    return;
  }
  Console.sequence.clear();
  Console.sequenceLength = b >= 0xC2 && b <= 0xDF   ? 2
                           : b >= 0xE0 && b <= 0xEF ? 3
                           : b >= 0xF0 && b <= 0xF4 ? 4
                                                    : 0;
  if (Console.sequenceLength != 0) Console.sequence += static_cast<char>(b);
}

}  // namespace

// The line status; for a UTF-8 caller "received" means a whole character waits.
uint16_t CallerStatus() {
  uint16_t status = gLine->Status();
  if (!Door.Utf8Caller) return status;
  while (!Console.received && (status & kStatusReceived)) {
    Decode(gLine->Receive());
    if (!Console.received) status = gLine->Status();
  }
  return Console.received ? status | kStatusReceived : status & ~kStatusReceived;
}

// The next received character, 0 when none is there.
uint8_t CallerReceive() {
  if (!Door.Utf8Caller) return gLine->Receive();
  if (!Console.received) CallerStatus();
  if (!Console.received) return 0;
  Console.received = false;
  return Console.receivedChar;
}

// One byte without waiting; a UTF-8 character goes whole or is refused, and
// a byte of an escape sequence goes behind the part of it held back.
bool CallerTransmit(uint8_t ch) {
  bool plain = ch < 0x80 && ch != 27 && Console.sgr.held.empty() && Console.sgr.named;
  if (!Door.Utf8Caller || plain) return gLine->Transmit(ch);
  return CallerWriteBlock(&ch, 1) == 1;
}

// A block without waiting; how many of its bytes went out whole.
uint16_t CallerWriteBlock(const uint8_t* data, uint16_t count) {
  if (!Door.Utf8Caller || count == 0) return gLine->WriteBlock(data, count);
  count = std::min(count, kMostTranslated);
  if (data[0] != Console.partChar) Console.partSent = 0;
  std::string out;
  out.reserve(count * 2u);
  // Where the UTF-8 of each byte ends in out.
  std::vector<std::size_t> endOf(count);
  const SgrState before = Console.sgr;
  for (uint16_t i = 0; i < count; ++i) {
    if (!SgrTake(Console.sgr, data[i], out)) out += OutBytes(data[i]);
    endOf[i] = out.size();
  }
  std::size_t skip = Console.partSent;
  std::size_t sent = skip + gLine->WriteBlock(reinterpret_cast<const uint8_t*>(out.data()) + skip,
                                              static_cast<uint16_t>(out.size() - skip));
  uint16_t whole =
      static_cast<uint16_t>(std::upper_bound(endOf.begin(), endOf.end(), sent) - endOf.begin());
  std::size_t wholeEnd = whole == 0 ? 0 : endOf[whole - 1];
  Console.partChar = whole < count ? data[whole] : 0;
  Console.partSent = whole < count ? sent - wholeEnd : 0;
  if (whole < count) {
    // The colours as far as the bytes taken: the rest is offered again.
    Console.sgr = before;
    std::string again;
    for (uint16_t i = 0; i < whole; ++i) SgrTake(Console.sgr, data[i], again);
  }
  return whole;
}

// A whole received character waits in the translation.
bool CallerHolding() { return Door.Utf8Caller && Console.received; }

// The clear of a caller's screen in place of a form feed.
std::string_view CallerClear() { return Door.Utf8Caller ? "\x1b[2J\x1b[H" : "\x0c"; }
