// The caller's line through the FOSSIL functions.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/base/debuglog.h"

// The FOSSIL functions' variables.
struct FossilVars {
  bool FossilActive = false;
  uint16_t FossilInitFunction = 0;
  // The caller's byte read ahead while looking for the LF or NUL of an Enter.
  std::optional<uint8_t> lookahead;
  // The last byte handed to the door from the line was a CR.
  bool afterCR = false;
};

void FossilInit(uint8_t port);
bool OpenFossil();
void SetFlowControl();
bool FossilStatus(uint8_t port);
bool CharWaiting();
bool CarrierDetect();
bool OutputEmpty();
char FossilReadChar(uint8_t port);
void SendChar(char ch);
// A few bytes (a line end) in one block, under the rules of SendChar.
void SendBlock(std::string_view bytes);
// How many characters of text the driver took.
uint16_t FossilWriteBlock(std::string_view text);
// Whether a received byte is held back in the door (read ahead of its turn)
// and still to be read: false in local mode.
bool FossilHeldByte();

// A character refused for more clock-second changes than this ends the call.
inline constexpr uint32_t kTransmitSeconds = 60;

// Counts the changes of the clock's second while the line refuses output.
class RefusalCount {
 public:
  // Look at the clock once more: true once more than kTransmitSeconds
  // changes were counted.
  bool Expired();

 private:
  std::string last_ = ClockText();
  uint32_t count_ = 0;
};

// The caller took nothing for more than kTransmitSeconds: the line is given
// up (nothing more is written to it, the exit routine takes it as dead) and
// the call ends with code 7; while the program already ends, only the line
// is given up.
void TransmitTimeout();
