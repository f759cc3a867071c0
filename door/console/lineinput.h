// Line input: an edited line with echo on both screens.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "door/codec/doortypes.h"

// The line input's variables: the line as typed so far.
struct LineInputVars {
  std::string InputBuffer;
};

// mode: 0 any character, 1 letters made upper case, 2 digits only,
// kInputPrintable printable characters only (door/codec/doortypes.h).
std::string InputLine(std::string_view echo, uint16_t mode, uint16_t maxlen);
