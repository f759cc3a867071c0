// The local screen painted on the sysop's terminal: code page 437 as UTF-8,
// PC attributes as colours, and after the first time only the changed cells.
#include <cstdio>

#include "door/platform/tty.h"

// SGR of an attribute: bright foregrounds as 90 to 97, blink as 5.
std::string AttributeSgr(uint8_t attr) {
  int fore = attr & 15, back = (attr >> 4) & 7;
  int foreCode = fore < 8 ? 30 + PcToAnsi[fore] : 90 + PcToAnsi[fore - 8];
  char buf[48];
  std::snprintf(buf, sizeof buf, "\x1b[0;%s%d;%dm", (attr & 0x80) ? "5;" : "", foreCode,
                40 + PcToAnsi[back]);
  return buf;
}

// Move the terminal's cursor, unless it is already there.
void TtyPresenter::MoveTo(std::string& out, int c, int r) {
  if (c == termCol_ && r == termRow_) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", r, c);
  out += buf;
  termCol_ = c;
  termRow_ = r;
}

// The bytes that bring the terminal from the last present to this screen.
std::string TtyPresenter::Render(const TextScreen& screen) {
  bool first = !painted_;
  std::string out = first ? "\x1b[0m\x1b[H\x1b[2J" : "";
  if (first) {
    shownAttr_ = -1;
    termCol_ = termRow_ = 1;
  }
  size_t start = out.size();
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      const Cell& cell = screen.At(c, r);
      Cell& shown = shown_[r - 1][c - 1];
      if (!first && cell == shown) continue;
      if (out.size() == start) out += "\x1b[?25l";
      MoveTo(out, c, r);
      if (cell.attr != shownAttr_) out += AttributeSgr(cell.attr);
      out += Cp437Glyph(cell.ch);
      shown = cell;
      shownAttr_ = cell.attr;
      // After the last column the terminal waits to wrap: place the next cell anew.
      termCol_ = c < TextScreen::kCols ? c + 1 : 0;
      termRow_ = c < TextScreen::kCols ? r : 0;
    }
  }
  bool drew = out.size() > start;
  if (drew || screen.col != cursorCol_ || screen.row != cursorRow_) {
    MoveTo(out, screen.col, screen.row);
    cursorCol_ = screen.col;
    cursorRow_ = screen.row;
  }
  if (drew) out += "\x1b[?25h";
  if (screen.bells > bells_) out += '\a';
  bells_ = screen.bells;
  painted_ = true;
  return out;
}

// Paint the screen in one write (all of it after Invalidate); a terminal
// that went away is left alone.
void TtyPresenter::Present(const TextScreen& screen) {
  if (dead_) return;
  if (stale_) {
    stale_ = 0;
    painted_ = false;
  }
  std::string out = Render(screen);
  if (!out.empty() && !sink_(out)) dead_ = true;
}

// The farewell bytes once the terminal has been painted.
std::string TtyPresenter::Farewell() const {
  if (!painted_) return "";
  return std::string(kFarewell);
}
