// The door's vocabulary, shared by the platform, the door's layers and the
// door program: a reading of the clock, the DOS error numbers, the place of
// a call, and the routines without arguments that hooks and handlers are.
#pragma once
#include <cstdint>

// A reading of the clock: date and time of day with hundredths.
struct DateTime {
  uint16_t year = 1995;
  uint8_t month = 1, day = 1;
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

// DOS error numbers used by the door.
enum DosError : uint16_t {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyFiles = 4,
  kDosAccessDenied = 5,
  kIoReadError = 100,
  kIoWriteError = 101,
  kIoBadNumber = 106,
};

// The place of a call: as a defaulted parameter, the file and line of the
// call that leaves it out (what std::source_location gives, which clang 14
// lacks with this standard library).
struct SourcePlace {
  const char* file;
  unsigned line;
  constexpr SourcePlace(const char* f = __builtin_FILE(), unsigned l = __builtin_LINE())
      : file(f), line(l) {}
};

// The line input's mode of printable characters only (32 to 126 and 128 to
// 254); 0 takes any character, 1 makes letters upper case, 2 takes digits.
inline constexpr uint16_t kInputPrintable = 3;

// A routine without arguments or result: hooks, hotkey handlers, exit procedures.
using Hook = void (*)();
