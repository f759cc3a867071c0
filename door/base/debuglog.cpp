// The debug log and the clock texts.
#include "door/base/debuglog.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "door/platform/dosfile.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"
#include "door/platform/sharedfile.h"
#include "door/base/doorvars.h"
#include "door/base/text.h"

namespace {

// A number as at least two decimal digits.
std::string TwoDigits(unsigned value) {
  std::string s = std::to_string(value);
  return s.size() == 1 ? "0" + s : s;
}

}  // namespace

// Append one time-stamped line to the node's debug log when the log is on.
void DebugLog(std::string_view message) {
  if (!Door.DebugOn) return;
  std::string name = Door.ProgramDir.str() + "DEBUG" + Door.NodeNumber + ".KVD";
  std::string line = " % " + DateText() + "  " + TimeStamp() + "   " + std::string(message);
  // One appending write per line: nodes sharing the file never lose a line.
  const uint16_t code = AppendLog(name, "", Cut(line, kMaxText) + "\r\n");
  if (code != kDosOk) RunError(code);
}

// Today as month-day-year, two digits each.
std::string DateText() {
  DateTime now = gClock->Now();
  std::string year = TwoDigits(now.year);
  year.erase(0, 2);
  return TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + year;
}

// The time of day as hh:mm:ss.
std::string ClockText() {
  DateTime now = gClock->Now();
  return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}

// The time of day as hh:mm:ss.hh, with hundredths.
std::string TimeStamp() {
  DateTime now = gClock->Now();
  return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second) + "." +
         TwoDigits(now.hundredths);
}
