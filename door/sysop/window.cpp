// The window layer: text, frames, boxes and region copies written straight
// into the local screen's cells, never through the console or the line.
//
// The cells of LocalScreen are the video buffer: the cell at column c, row r
// is LocalScreen.At(c, r). Every access is checked against the 2000 cells: a
// cell whose place lies off the screen (column below 1, row outside 1-25, or
// past the last cell of row 25) is dropped on its own, the rest of the write
// goes on. A text reaching past column 80 continues on the next row, as in
// video memory; a text that starts right of column 80 is dropped.
#include "door/sysop/window.h"

#include <cstring>
#include <new>

#include "door/platform/platform.h"
#include "door/sysop/sysop.h"

namespace {

constexpr int kCols = TextScreen::kCols;
constexpr int kRows = TextScreen::kRows;
constexpr int kCells = kCols * kRows;

// The six pieces of a frame style.
struct FramePieces {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// The pieces of a frame style; any other style uses its own code for all six.
FramePieces PiecesOf(uint8_t style) {
  switch (style) {
    case 0: return {0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    case 1: return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
    case 2: return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
    case 3: return {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA};
    case 4: return {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3};
    default: return {style, style, style, style, style, style};
  }
}

// The cell at a linear position 0..1999, or null off the screen.
Cell* CellAtIndex(int index) {
  if (index < 0 || index >= kCells) return nullptr;
  return &LocalScreen.cells[index / kCols][index % kCols];
}

// The cell at (column, row), or null when the place is off the screen.
Cell* CellAt(int column, int row) {
  if (column < 1 || column > kCols || row < 1 || row > kRows) return nullptr;
  return &LocalScreen.At(column, row);
}

// Write a text into consecutive cells from (column, row); attr below 0 keeps
// each cell's attribute. Off-screen cells are dropped one by one.
void WriteCells(int column, int row, int attr, std::string_view text) {
  if (row < 1 || row > kRows || column > kCols) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = column + static_cast<int>(i);
    if (c < 1) continue;
    Cell* cell = CellAtIndex((row - 1) * kCols + (c - 1));
    if (cell == nullptr) return;
    cell->ch = Byte(text[i]);
    if (attr >= 0) cell->attr = static_cast<uint8_t>(attr);
  }
}

// Copy the rectangle into the buffer, row by row; off-screen cells read as blanks.
void SaveCells(int x1, int y1, int x2, int y2, RegionBuffer& buffer) {
  int width = x2 - x1 + 1;
  if (width < 1 || y1 > y2) return;
  std::size_t need = static_cast<std::size_t>(width) * static_cast<std::size_t>(y2 - y1 + 1);
  if (buffer.size() < need) buffer.resize(need);
  std::size_t at = 0;
  for (int row = y1; row <= y2; ++row)
    for (int c = x1; c <= x2; ++c, ++at) {
      const Cell* cell = CellAt(c, row);
      buffer[at] = cell != nullptr ? *cell : Cell{};
    }
}

// Copy the buffer into the rectangle, row by row; off-screen cells are dropped.
void RestoreCells(int x1, int y1, int x2, int y2, const RegionBuffer& buffer) {
  int width = x2 - x1 + 1;
  if (width < 1 || y1 > y2) return;
  std::size_t at = 0;
  for (int row = y1; row <= y2; ++row)
    for (int c = x1; c <= x2; ++c, ++at) {
      if (at >= buffer.size()) return;
      Cell* cell = CellAt(c, row);
      if (cell == nullptr) continue;
      *cell = buffer[at];
    }
}

// Spaces in one attribute over the rectangle, x2 limited to 80.
void FillCells(int x1, int y1, int x2, int y2, uint8_t attr) {
  if (x2 > kCols) x2 = kCols;
  std::string run = CharRun(static_cast<uint8_t>(x2 - x1 + 1), ' ');
  // Rows off the screen would drop every cell: skip them.
  int from = y1 < 1 ? 1 : y1;
  int to = y2 > kRows ? kRows : y2;
  for (int row = from; row <= to; ++row) WriteCells(x1, row, attr, run);
}

// The border of the rectangle in the pieces of a style.
void FrameCells(int x1, int y1, int x2, int y2, uint8_t attr, uint8_t style) {
  FramePieces p = PiecesOf(style);
  std::string run = CharRun(static_cast<uint8_t>(x2 - x1 - 1), static_cast<char>(p.horizontal));
  WriteCells(x1, y1, attr, std::string(1, static_cast<char>(p.topLeft)));
  WriteCells(x1 + 1, y1, attr, run);
  WriteCells(x2, y1, attr, std::string(1, static_cast<char>(p.topRight)));
  int from = y1 + 1 < 1 ? 1 : y1 + 1;
  int to = y2 - 1 > kRows ? kRows : y2 - 1;
  for (int row = from; row <= to; ++row) {
    WriteCells(x1, row, attr, std::string(1, static_cast<char>(p.vertical)));
    WriteCells(x2, row, attr, std::string(1, static_cast<char>(p.vertical)));
  }
  WriteCells(x1, y2, attr, std::string(1, static_cast<char>(p.bottomLeft)));
  WriteCells(x1 + 1, y2, attr, run);
  WriteCells(x2, y2, attr, std::string(1, static_cast<char>(p.bottomRight)));
}

// Border, then the inside filled in the same attribute.
void BoxCells(int x1, int y1, int x2, int y2, uint8_t attr, uint8_t style) {
  FrameCells(x1, y1, x2, y2, attr, style);
  FillCells(x1 + 1, y1 + 1, x2 - 1, y2 - 1, attr);
}

}  // namespace

// Attribute byte of a foreground on a background.
uint8_t MakeAttr(uint8_t fore, uint8_t back) { return static_cast<uint8_t>((back * 16) | fore); }

// Text in one attribute into consecutive cells from (column, row).
void WriteAt(uint8_t column, uint8_t row, uint8_t attr, std::string_view text) {
  WriteCells(column, row, attr, text);
}

// Characters only into consecutive cells; the cells keep their attributes.
void WriteCharsAt(uint8_t column, uint8_t row, std::string_view text) {
  WriteCells(column, row, -1, text);
}

// Copy the rectangle (x1, y1)-(x2, y2) into the buffer.
void SaveRegion(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, RegionBuffer& buffer) {
  SaveCells(x1, y1, x2, y2, buffer);
}

// Copy the buffer into the rectangle (x1, y1)-(x2, y2).
void RestoreRegion(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const RegionBuffer& buffer) {
  RestoreCells(x1, y1, x2, y2, buffer);
}

// Copy the rectangle so that its top-left cell lands on (column, row). The
// buffer holds exactly the region; a region of more than 65535 bytes, or no
// memory for it, copies nothing.
void CopyRegion(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t column, uint8_t row) {
  int width = x2 - x1 + 1;
  int height = y2 - y1 + 1;
  if (width < 1 || height < 1) return;
  if (static_cast<long>(width) * height * 2 > 0xFFFF) return;
  RegionBuffer buffer;
  try {
    buffer.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  } catch (const std::bad_alloc&) {
    return;
  }
  SaveCells(x1, y1, x2, y2, buffer);
  RestoreCells(column, row, column + width - 1, row + height - 1, buffer);
}

// Scroll the rectangle up one row; its bottom row's characters become spaces.
// The rows move up in place, top row first (each row's cells only go to the
// row above, which has been moved already), so nothing is allocated; the
// cells that CopyRegion would copy are exactly these.
void ScrollRegionUp(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  const int width = x2 - x1 + 1;
  if (width >= 1 && y2 > y1 && y2 <= kRows && x1 >= 1 && x2 <= kCols) {
    // All on the screen: whole runs of cells.
    for (int row = y1; row < y2; ++row)
      std::memcpy(&LocalScreen.At(x1, row), &LocalScreen.At(x1, row + 1),
                  sizeof(Cell) * static_cast<std::size_t>(width));
  } else if (width >= 1 && y2 > y1 && static_cast<long>(width) * (y2 - y1) * 2 <= 0xFFFF) {
    for (int row = y1; row < y2; ++row)
      for (int c = x1; c <= x2; ++c) {
        Cell* to = CellAt(c, row);
        if (to == nullptr) continue;
        const Cell* from = CellAt(c, row + 1);
        *to = from != nullptr ? *from : Cell{};
      }
  }
  WriteCharsAt(x1, y2, CharRun(static_cast<uint8_t>(x2 - x1 + 1), ' '));
}

// Count copies of a character: none for 0, a single one above 80.
std::string CharRun(uint8_t count, char ch) {
  if (count > kCols) return std::string(1, ch);
  return std::string(count, ch);
}

// Spaces in one attribute over the rectangle, x2 limited to 80.
void FillRegion(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t fore, uint8_t back) {
  FillCells(x1, y1, x2, y2, MakeAttr(fore, back));
}

// The border of the rectangle in a frame style.
void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t fore, uint8_t back,
               uint8_t style) {
  FrameCells(x1, y1, x2, y2, MakeAttr(fore, back), style);
}

// Border and inside of the rectangle in one attribute.
void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t fore, uint8_t back,
             uint8_t style) {
  BoxCells(x1, y1, x2, y2, MakeAttr(fore, back), style);
}

// A box growing from the centre of the rectangle to its full size, one pass
// per pause of ExplodeDelay / 10 ms. The sums are worked out in int: for
// rectangles whose sizes fit 16 bits that is the 16-bit result, and the
// growth always ends.
void ExplodeBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t fore, uint8_t back,
                uint8_t style) {
  const uint8_t attr = MakeAttr(fore, back);
  const int step = 2 * (y2 - y1 + 1) > x2 - x1 + 1 ? 2 : 1;
  int right = x1 + (x2 - x1) / 2 + 2;
  int left = right - 3;
  int bottom = y1 + (y2 - y1) / 2 + 2;
  int top = bottom - 3;
  if (x2 - x1 < 3) {
    left = x1;
    right = x2;
  }
  if (y2 - y1 < 3) {
    top = y1;
    bottom = y2;
  }
  const uint32_t pauseMs =
      Sysop.ExplodeDelay > 0 ? static_cast<uint32_t>(Sysop.ExplodeDelay / 10) : 0;
  for (;;) {
    BoxCells(left, top, right, bottom, attr, style);
    left = x1 + step > left ? x1 : left - step;
    if (top > y1) --top;
    right = right + step > x2 ? x2 : right + step;
    if (bottom + 1 <= y2) ++bottom;
    if (pauseMs > 0) gClock->Pause(pauseMs);
    if (left == x1 && top == y1 && right == x2 && bottom == y2) break;
  }
  BoxCells(x1, y1, x2, y2, attr, style);
}
