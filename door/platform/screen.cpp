// The local text screen and its teletype writes.
#include "door/platform/screen.h"

#include <cstring>

TextScreen LocalScreen;
ScreenPresenter* gPresenter = nullptr;
bool LocalScreenSeen = true;

// Draw the local screen where the sysop sees it, if anywhere.
void PresentScreen() {
  if (gPresenter != nullptr) gPresenter->Present(LocalScreen);
}

// Scroll the whole screen up one row; the new bottom row is blank.
void TextScreen::ScrollUp() {
  std::memmove(&cells[0][0], &cells[1][0], sizeof(Cell) * kCols * (kRows - 1));
  for (Cell& c : cells[kRows - 1]) c = Cell{' ', attr};
}

// Teletype write of one character.
void TextScreen::Put(uint8_t ch) {
  switch (ch) {
    case 13: col = 1; return;
    case 10:
      if (row == kRows)
        ScrollUp();
      else
        ++row;
      if (row >= kRows - 1 && onLowRow != nullptr) onLowRow();
      return;
    case 8:
      if (col > 1) --col;
      return;
    case 7: ++bells; return;
    default: break;
  }
  cells[row - 1][col - 1] = Cell{ch, attr};
  if (++col > kCols) {
    col = 1;
    if (row == kRows)
      ScrollUp();
    else
      ++row;
    if (row >= kRows - 1 && onLowRow != nullptr) onLowRow();
  }
}

// Teletype write of a text.
void TextScreen::Write(std::string_view text) {
  for (char c : text) Put(static_cast<uint8_t>(c));
}

// Clear the whole screen; cursor to the top left.
void TextScreen::Clear() {
  for (auto& r : cells)
    for (Cell& c : r) c = Cell{' ', attr};
  col = 1;
  row = 1;
}

// Clear from the cursor to the end of its row.
void TextScreen::ClearToEol() {
  for (int c = col; c <= kCols; ++c) cells[row - 1][c - 1] = Cell{' ', attr};
}

// Move the cursor; a place outside the screen is ignored.
void TextScreen::GotoXY(int c, int r) {
  if (c < 1 || c > kCols || r < 1 || r > kRows) return;
  col = c;
  row = r;
}

// The characters of a row, trailing blanks removed.
std::string TextScreen::RowText(int r) const {
  std::string s;
  for (const Cell& c : cells[r - 1]) s.push_back(static_cast<char>(c.ch));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Back to the state at power-on.
void TextScreen::Reset() { *this = TextScreen{}; }
