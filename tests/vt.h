// A terminal emulator we did not write (pyte, through tests/vt.py) renders a
// byte stream, for the tests that compare it with the local screen.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "door/platform/screen.h"
#include "door/platform/tty.h"

// One screen as the emulator shows it: each row's text (UTF-8) and attributes.
struct VtScreen {
  std::vector<std::string> text;            // per row, one UTF-8 glyph per cell
  std::vector<std::vector<uint8_t>> attrs;  // per row, per cell (blink left out)
  int cursorCol = 0, cursorRow = 0;
  // The row's text with trailing blanks removed.
  std::string Row(int r) const {
    std::string s = text[r - 1];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

// Whether the emulator can run here.
inline bool VtAvailable() {
  static const int ok = std::system("/usr/bin/python3 -c 'import pyte' >/dev/null 2>&1") == 0;
  return ok;
}

// Skip a test where the emulator is missing (.ci/run installs python3-pyte).
#define REQUIRE_VT() \
  if (!VtAvailable()) GTEST_SKIP() << "python3-pyte is not installed for /usr/bin/python3"

// Render bytes in a mode ("utf8" or "bbs") on a terminal of cols x rows; the
// events are vt.py's ("show@N", "size=CxR@N"). The screens shown, the end last.
inline std::vector<VtScreen> VtRender(const std::string& mode, int cols, int rows,
                                      const std::string& bytes,
                                      const std::vector<std::string>& events = {}) {
  char path[] = "/tmp/gravlok-vt-XXXXXX";
  int fd = ::mkstemp(path);
  std::vector<VtScreen> screens;
  if (fd < 0) return screens;
  ::close(fd);
  std::ofstream(path, std::ios::binary) << bytes;
  std::string cmd = std::string("/usr/bin/python3 " GRAVLOK_TESTS_DIR "/vt.py ") + mode + " " +
                    std::to_string(cols) + "x" + std::to_string(rows);
  for (const std::string& e : events) cmd += " " + e;
  cmd += std::string(" < ") + path;
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[65536];
  size_t n;
  while (p != nullptr && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p != nullptr) ::pclose(p);
  ::unlink(path);
  size_t pos = 0;
  auto line = [&]() {
    size_t end = out.find('\n', pos);
    std::string l = out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? out.size() : end + 1;
    return l;
  };
  while (pos < out.size()) {
    std::string head = line();
    if (head.rfind("screen ", 0) != 0) continue;
    VtScreen s;
    for (;;) {
      std::string l = line();
      if (l.rfind("cursor ", 0) == 0) {
        std::sscanf(l.c_str(), "cursor %d %d", &s.cursorCol, &s.cursorRow);
        break;
      }
      size_t tab = l.rfind('\t');
      if (tab == std::string::npos) break;
      s.text.push_back(l.substr(0, tab));
      std::vector<uint8_t> a;
      for (size_t i = tab + 1; i + 1 < l.size(); i += 2)
        a.push_back(static_cast<uint8_t>(std::stoi(l.substr(i, 2), nullptr, 16)));
      s.attrs.push_back(a);
    }
    screens.push_back(s);
  }
  return screens;
}

// The UTF-8 glyphs of cells cols..cols+n-1 of a local screen row.
inline std::string LocalRowGlyphs(const TextScreen& s, int r) {
  std::string out;
  for (int c = 1; c <= TextScreen::kCols; ++c) out += Cp437Glyph(s.At(c, r).ch);
  return out;
}

// Split a UTF-8 row into its glyphs.
inline std::vector<std::string> Glyphs(const std::string& row) {
  std::vector<std::string> g;
  for (size_t i = 0; i < row.size();) {
    unsigned char b = static_cast<unsigned char>(row[i]);
    size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    g.push_back(row.substr(i, len));
    i += len;
  }
  return g;
}
