// The caller's stream as UTF-8 (the /UTF8 switch): code page 437 bytes sent
// to the caller become their Unicode characters, UTF-8 typed by the caller
// becomes code page 437; every colour sequence names both colours (sgr.h).
// Without the switch every call passes the line's
// bytes through unchanged. Only the line sees UTF-8: the local screen and
// every file stay code page 437.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/codec/sgr.h"

// The line's functions as the FOSSIL layer calls them on the installed line.
uint16_t CallerStatus();
uint8_t CallerReceive();
bool CallerTransmit(uint8_t ch);
uint16_t CallerWriteBlock(const uint8_t* data, uint16_t count);
// A received character waits in the translation (no wait may block).
bool CallerHolding();

// The bytes that clear the caller's screen where a form feed is sent: the
// form feed itself, or for a UTF-8 caller (whose terminal takes a form feed
// as a line feed) the ANSI clear and home.
std::string_view CallerClear();

// The translation's variables.
struct Utf8Vars {
  // A character whose UTF-8 the line took only in part: the code page 437
  // byte and how many of its bytes went out. It is not counted as taken
  // until the rest has gone, so the next write starts with it again.
  uint8_t partChar = 0;
  std::size_t partSent = 0;
  // The UTF-8 sequence being received, the length it announced, and the
  // code page 437 character ready to be read.
  std::string sequence;
  std::size_t sequenceLength = 0;
  bool received = false;
  uint8_t receivedChar = 0;
  // The colours of the stream sent so far, named in full.
  SgrState sgr;
};
