// Line input: an edited line with echo on both screens.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The line input's variables: the line as typed so far.
struct LineInputVars {
  std::string InputBuffer;
};

// mode: 0 any character, 1 letters made upper case, 2 digits only,
// kInputPrintable printable characters only (32 to 126 and 128 to 254).
inline constexpr uint16_t kInputPrintable = 3;
std::string InputLine(std::string_view echo, uint16_t mode, uint16_t maxlen);
