// The drop files of other BBS families, read line by line into one record:
// DORINFOn.DEF (RBBS, QuickBBS, RemoteAccess and many others) and WWIV's
// CHAIN.TXT. Pure functions: the file's lines in (without their line ends,
// the first line at index 0; a short file has fewer), the caller out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The caller and the line as a drop file gives them, before they are kept
// in the door variables (which cut the texts and keep the numbers in 16 or
// 8 bits).
struct DropRecord {
  std::string UserName;
  std::string UserLocation;
  std::string BaudText;
  std::string BbsName;
  std::string SysopName;
  int32_t SecurityLevel = 0;
  int32_t Minutes = 0;  // time left
  int32_t Port = 0;     // serial port counted from 1; 0: local
  bool AnsiMode = false;
  bool LocalMode = true;
};

// DORINFOn.DEF: BBS name, sysop's first and last name, port ("COM1", "COM0"
// local), line ("2400 BAUD,N,8,1"), network, caller's first and last name,
// location, graphics (0 ASCII, 1 and above ANSI), security level, minutes left.
DropRecord ParseDorinfo(const std::vector<std::string>& lines);

// CHAIN.TXT: user number, alias, real name, callsign, age, sex, gold, last
// call, columns, rows, security level, co-sysop, sysop, ANSI (1), remote,
// seconds left, two folders, two logs, speed ("KB" local), port, BBS name,
// sysop's name, and more that the door does not use.
DropRecord ParseChainTxt(const std::vector<std::string>& lines);
