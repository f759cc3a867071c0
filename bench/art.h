// Colour-dense ANSI art for the benchmarks.
#pragma once
#include <string>
#include <vector>

// Rows of ANSI art as a drawing program saves them: a colour change every
// one to three characters, now and then a cursor move; each line at most
// 255 bytes, ended with CR LF.
inline std::vector<std::string> ColourDenseLines(int rows) {
  const char* colours[] = {"\x1b[0;1;31;40m",   "\x1b[1;33m", "\x1b[0;34;47m", "\x1b[36m",
                           "\x1b[0;1;5;32;44m", "\x1b[m",     "\x1b[1;37;41m", "\x1b[0;35m"};
  const char* blocks[] = {"\xdb", "\xb2\xb1", "\xdc\xdf\xdb", "\xb0", "/\\", "\xdb\xdb"};
  std::vector<std::string> lines;
  unsigned n = 0;
  for (int row = 0; row < rows; ++row) {
    std::string line;
    if (row % 5 == 0) line += "\x1b[" + std::to_string(row % 23 + 1) + ";1H";
    for (;;) {
      std::string piece = std::string(colours[n % 8]) + blocks[n % 6];
      if (n % 17 == 0) piece += "\x1b[2C";
      ++n;
      if (line.size() + piece.size() + 2 > 255) break;
      line += piece;
    }
    lines.push_back(line + "\r\n");
  }
  return lines;
}
