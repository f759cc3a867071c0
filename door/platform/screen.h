// The local text screen: 80 x 25 cells of character and attribute, a cursor
// and a current attribute, with the teletype writes of a PC console. The
// window layer writes cells straight into it; the console writes through it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  Cell cells[kRows][kCols];
  int col = 1, row = 1;  // cursor, counted from 1
  uint8_t attr = 0x07;   // current text attribute
  unsigned bells = 0;    // bells rung on the local speaker
  // Called when a line end or a wrap past column 80 brings the cursor onto
  // row 24 or 25 (the console keeps it above the status line there).
  void (*onLowRow)() = nullptr;

  // The cell at column c, row r (both from 1).
  Cell& At(int c, int r) { return cells[r - 1][c - 1]; }
  const Cell& At(int c, int r) const { return cells[r - 1][c - 1]; }

  // Teletype write of one character: CR, LF, BS and BEL act; any other is
  // put at the cursor, which wraps after column 80 and scrolls after row 25.
  void Put(uint8_t ch);
  void Write(std::string_view text);
  // Clear the whole screen in the current attribute; cursor to the top left.
  void Clear();
  // Clear from the cursor to the end of its row in the current attribute.
  void ClearToEol();
  // Move the cursor; a place outside the screen is ignored.
  void GotoXY(int c, int r);
  // Scroll the whole screen up one row; the new bottom row is blank.
  void ScrollUp();
  // The characters of a row, trailing blanks removed (for tests and logs).
  std::string RowText(int r) const;
  // Back to the state at power-on.
  void Reset();
};

// The one local screen.
extern TextScreen LocalScreen;

// Draws the local screen where the sysop can see it (real: the controlling
// terminal). The platform's waits present the screen before they block.
class ScreenPresenter {
 public:
  virtual ~ScreenPresenter() = default;
  virtual void Present(const TextScreen& screen) = 0;
};
extern ScreenPresenter* gPresenter;  // null: nothing is drawn
void PresentScreen();
// Someone sees the local screen (its terminal or its recording is there).
// When nobody does, the console does not mirror the caller's output on it:
// no later picture will show it, and nothing sent to the caller depends on
// it. The real platform clears it when there is no local screen or its
// terminal goes away for good; it stays set in tests, which look at every cell.
extern bool LocalScreenSeen;
