// Colours named in full for a UTF-8 caller: every select-graphic-rendition
// sequence of the stream is replaced by one that names the foreground and the
// background, so that a reset is light grey on black on any terminal (not
// the terminal's own colours), and a bright foreground is also named as
// bright (90 to 97), which a terminal that draws bold as a heavier font
// shows too. What is drawn before the first colour sequence is preceded by
// the colours as well.
#pragma once
#include <cstdint>
#include <string>

// The colours in effect, and an escape sequence begun but not yet complete.
struct SgrState {
  uint8_t fore = 7, back = 0;  // PC colours 0 to 7
  bool bold = false, underline = false, blink = false, reverse = false;
  bool named = false;  // the colours went out
  std::string held;    // ESC and what followed it so far
};

// Take one byte of the stream into the state; output for it is appended to
// out. False when b is an ordinary byte, which the caller sends itself (after
// what was appended).
bool SgrTake(SgrState& st, uint8_t b, std::string& out);
// The sequence that names the state's colours.
std::string SgrOf(const SgrState& st);
