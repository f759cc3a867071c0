// DORINFOn.DEF and CHAIN.TXT into a caller's record.
#include "door/base/droplayouts.h"

#include "door/base/text.h"

namespace {

// Line n of a file, counted from 1; empty past its end.
std::string LineOf(const std::vector<std::string>& lines, std::size_t n) {
  return n >= 1 && n <= lines.size() ? lines[n - 1] : std::string();
}

// A number line: blanks around it allowed; 0 when it holds no number.
int32_t NumberOf(const std::string& line) {
  int err = 0;
  const int32_t value = ValInteger(TrimTrailing(line), err);
  return err == 0 ? value : 0;
}

// Two words joined by a blank, without the blank when the second is empty.
std::string Joined(const std::string& first, const std::string& second) {
  return TrimTrailing(TrimTrailing(first) + " " + TrimTrailing(second));
}

// A serial port text as "COM2", "COM2:", "2": its number (0: local or none).
int32_t PortNumber(const std::string& line) {
  std::string port = UpperText(TrimTrailing(line));
  const std::string::size_type start = port.find_first_not_of(' ');
  port = start == std::string::npos ? std::string() : port.substr(start);
  if (port.rfind("COM", 0) == 0) port.erase(0, 3);
  const std::string::size_type colon = port.find(':');
  if (colon != std::string::npos) port.erase(colon);
  return NumberOf(port);
}

// A line's speed as the door shows it: "2400 BAUD,N,8,1" as it stands, a
// bare speed with the settings after it.
std::string BaudOf(const std::string& line) {
  const std::string speed = TrimTrailing(line);
  return UpperText(speed).find("BAUD") != std::string::npos ? speed : speed + " BAUD,N,8,1";
}

}  // namespace

// The caller of a DORINFOn.DEF.
DropRecord ParseDorinfo(const std::vector<std::string>& lines) {
  DropRecord r;
  r.BbsName = TrimTrailing(LineOf(lines, 1));
  r.SysopName = Joined(LineOf(lines, 2), LineOf(lines, 3));
  r.Port = PortNumber(LineOf(lines, 4));
  r.LocalMode = r.Port == 0;
  r.BaudText = BaudOf(LineOf(lines, 5));
  r.UserName = ProperName(Joined(LineOf(lines, 7), LineOf(lines, 8)));
  r.UserLocation = TrimTrailing(LineOf(lines, 9));
  r.AnsiMode = NumberOf(LineOf(lines, 10)) >= 1;
  r.SecurityLevel = NumberOf(LineOf(lines, 11));
  r.Minutes = NumberOf(LineOf(lines, 12));
  return r;
}

// The caller of a CHAIN.TXT: his real name, or his alias when it is empty.
DropRecord ParseChainTxt(const std::vector<std::string>& lines) {
  DropRecord r;
  const std::string real = TrimTrailing(LineOf(lines, 3));
  r.UserName = ProperName(real.empty() ? TrimTrailing(LineOf(lines, 2)) : real);
  r.UserLocation = "Unknown";
  r.SecurityLevel = NumberOf(LineOf(lines, 11));
  r.AnsiMode = NumberOf(LineOf(lines, 14)) >= 1;
  r.Minutes = NumberOf(LineOf(lines, 16)) / 60;
  const std::string speed = TrimTrailing(LineOf(lines, 21));
  r.Port = PortNumber(LineOf(lines, 22));
  r.LocalMode = UpperText(speed) == "KB" || r.Port == 0;
  r.BaudText = BaudOf(speed);
  r.BbsName = TrimTrailing(LineOf(lines, 23));
  r.SysopName = TrimTrailing(LineOf(lines, 24));
  return r;
}
