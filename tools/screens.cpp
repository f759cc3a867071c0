// The sysop's kit: the game's ANSI screens, drawn here cell by cell and
// encoded as code page 437 text with ANSI colour, and its starter data files.
#include "tools/screens.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <vector>

#include "door/codec/cp437.h"

namespace {

constexpr int kWidth = 79;
constexpr int kMaxRows = 22;
constexpr char kSauceDate[] = "20261222";

constexpr unsigned char kFull = 0xDB;
constexpr unsigned char kLower = 0xDC;
constexpr unsigned char kUpper = 0xDF;

// One character cell: a code page 437 byte, foreground 0-15, background 0-7.
struct Cell {
  unsigned char ch = ' ';
  int fg = 7;
  int bg = 0;
};

// A screen of kWidth columns.
struct Screen {
  int rows = 0;
  std::vector<Cell> cells;
};

// A picture of coloured pixels, two pixel rows to a text row; -1 is see-through.
struct Pixels {
  int w = 0;
  int h = 0;
  std::vector<int> px;
};

// ---------------------------------------------------------------------------
// Characters and text

// Code page 437 byte of one UTF-8 character.
unsigned char Cp437Byte(std::string_view c) {
  if (c.size() == 1 && c[0] >= 0x20 && c[0] < 0x7F) return static_cast<unsigned char>(c[0]);
  const uint8_t byte = Cp437FromUtf8(c);
  if (byte == 0) throw std::runtime_error("character without a code page 437 byte");
  return byte;
}

// Next Unicode character of a UTF-8 text; advances pos.
char32_t NextChar(std::string_view s, size_t& pos) {
  const auto b = static_cast<unsigned char>(s[pos++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t c = b & (0x3F >> extra);
  while (extra-- > 0 && pos < s.size()) {
    c = (c << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
  }
  return c;
}

// Value of a hexadecimal digit, -1 for any other character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Columns a marked-up text takes: {F} and {FB} colour marks take none.
int TextWidth(std::string_view text) {
  int width = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '{') {
      pos = text.find('}', pos) + 1;
      continue;
    }
    NextChar(text, pos);
    ++width;
  }
  return width;
}

// A small integer hash of a point, 0 to 255.
int Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<int>(h & 255u);
}

// Smooth value noise 0 to 255 on a lattice of the given spacing.
int ValueNoise(int x, int y, int spacing, int seed) {
  const int gx = x / spacing;
  const int gy = y / spacing;
  const int fx = (x % spacing) * 256 / spacing;
  const int fy = (y % spacing) * 256 / spacing;
  // Smoothstep of 0..256 in fixed point.
  auto ease = [](int t) { return t * t * (768 - 2 * t) / 65536; };
  const int sx = ease(fx);
  const int sy = ease(fy);
  const int a = Hash(gx, gy, seed);
  const int b = Hash(gx + 1, gy, seed);
  const int c = Hash(gx, gy + 1, seed);
  const int d = Hash(gx + 1, gy + 1, seed);
  const int top = a + (b - a) * sx / 256;
  const int bottom = c + (d - c) * sx / 256;
  return top + (bottom - top) * sy / 256;
}

// Three octaves of value noise, 0 to 255.
int Terrain(int x, int y, int seed) {
  return (ValueNoise(x, y, 16, seed) * 4 + ValueNoise(x, y, 8, seed + 1) * 2 +
          ValueNoise(x, y, 4, seed + 2)) /
         7;
}

// ---------------------------------------------------------------------------
// Screens and pixels

// An empty screen of the given number of rows.
Screen NewScreen(int rows) {
  Screen s;
  s.rows = rows;
  s.cells.assign(static_cast<size_t>(rows * kWidth), Cell{});
  return s;
}

// The cell at a row and column, counted from 0.
Cell& At(Screen& s, int row, int col) {
  if (row < 0 || row >= s.rows || col < 0 || col >= kWidth) {
    throw std::runtime_error("cell outside the screen");
  }
  return s.cells[static_cast<size_t>(row * kWidth + col)];
}

// Writes a marked-up text: {F} sets the foreground (and the background
// given), {FB} both colours; a background of -1 keeps each cell's own.
void Put(Screen& s, int row, int col, std::string_view text, int fg, int bg = 0) {
  const int baseBg = bg;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '{') {
      const size_t end = text.find('}', pos);
      fg = HexValue(text[pos + 1]);
      bg = end == pos + 3 ? HexValue(text[pos + 2]) : baseBg;
      pos = end + 1;
      continue;
    }
    Cell& c = At(s, row, col++);
    const size_t start = pos;
    NextChar(text, pos);
    c.ch = Cp437Byte(text.substr(start, pos - start));
    c.fg = fg;
    if (bg >= 0) c.bg = bg;
  }
}

// Writes a marked-up text centred on the row.
void PutCentre(Screen& s, int row, std::string_view text, int fg, int bg = 0) {
  Put(s, row, (kWidth - TextWidth(text)) / 2, text, fg, bg);
}

// A double-line frame round rows top to bottom.
void Frame(Screen& s, int top, int bottom, int fg) {
  for (int col = 1; col < kWidth - 1; ++col) {
    Put(s, top, col, "═", fg);
    Put(s, bottom, col, "═", fg);
  }
  for (int row = top + 1; row < bottom; ++row) {
    Put(s, row, 0, "║", fg);
    Put(s, row, kWidth - 1, "║", fg);
  }
  Put(s, top, 0, "╔", fg);
  Put(s, top, kWidth - 1, "╗", fg);
  Put(s, bottom, 0, "╚", fg);
  Put(s, bottom, kWidth - 1, "╝", fg);
}

// A double rule across a frame, joined to its sides.
void Rule(Screen& s, int row, int fg) {
  for (int col = 1; col < kWidth - 1; ++col) Put(s, row, col, "═", fg);
  Put(s, row, 0, "╠", fg);
  Put(s, row, kWidth - 1, "╣", fg);
}

// A caption set into a frame line: ╡ text ╞ centred.
void Caption(Screen& s, int row, std::string_view text, int frameFg, int textFg) {
  const std::string marked = std::string("╡ ") + std::string(text) + " ╞";
  const int col = (kWidth - TextWidth(marked)) / 2;
  Put(s, row, col, "╡", frameFg);
  Put(s, row, col + 1, std::string(" ") + std::string(text) + " ", textFg);
  Put(s, row, col + TextWidth(marked) - 1, "╞", frameFg);
}

// A picture of w by h pixels, all of one colour.
Pixels NewPixels(int w, int h, int colour) {
  Pixels p;
  p.w = w;
  p.h = h;
  p.px.assign(static_cast<size_t>(w * h), colour);
  return p;
}

// Colour of a pixel; -1 outside the picture.
int PixelAt(const Pixels& p, int x, int y) {
  if (x < 0 || y < 0 || x >= p.w || y >= p.h) return -1;
  return p.px[static_cast<size_t>(y * p.w + x)];
}

// Sets one pixel; points outside the picture are dropped.
void Plot(Pixels& p, int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= p.w || y >= p.h || colour < 0) return;
  p.px[static_cast<size_t>(y * p.w + x)] = colour;
}

// Fills a rectangle of pixels.
void FillRect(Pixels& p, int x, int y, int w, int h, int colour) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) Plot(p, i, j, colour);
  }
}

// A line of pixels from one point to another.
void Line(Pixels& p, int x0, int y0, int x1, int y1, int colour) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (true) {
    Plot(p, x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// A filled disc of pixels.
void Disc(Pixels& p, int cx, int cy, int r, int colour) {
  for (int y = cy - r; y <= cy + r; ++y) {
    for (int x = cx - r; x <= cx + r; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + r / 2) Plot(p, x, y, colour);
    }
  }
}

// Whole square root of a number of at least 0.
int SquareRoot(int n) {
  int r = 0;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// Dark form of a bright colour.
int Dim(int colour) { return colour >= 8 ? colour - 8 : colour; }

// Colours of the upper and the lower half of a cell, as near as a cell allows.
void CellHalves(const Cell& c, int& top, int& bottom) {
  if (c.ch == kUpper) {
    top = c.fg;
    bottom = c.bg;
  } else if (c.ch == kLower) {
    top = c.bg;
    bottom = c.fg;
  } else if (c.ch == kFull || c.ch == 0xB2) {
    top = bottom = c.fg;
  } else {
    top = bottom = c.bg;
  }
}

// The cell that shows two stacked pixels.
Cell HalfCell(int top, int bottom) {
  if (top == bottom) return top < 8 ? Cell{' ', 7, top} : Cell{kFull, top, 0};
  if (bottom < 8) return Cell{kUpper, top, bottom};
  if (top < 8) return Cell{kLower, bottom, top};
  return Cell{kUpper, top, Dim(bottom)};
}

// Copies a picture onto the screen, two pixel rows into each text row;
// see-through pixels keep what the cell showed.
void Blit(Screen& s, const Pixels& p, int row, int col) {
  for (int y = 0; y < p.h; y += 2) {
    for (int x = 0; x < p.w; ++x) {
      int top = PixelAt(p, x, y);
      int bottom = PixelAt(p, x, y + 1);
      if (top < 0 && bottom < 0) continue;
      Cell& c = At(s, row + y / 2, col + x);
      int cellTop = 0;
      int cellBottom = 0;
      CellHalves(c, cellTop, cellBottom);
      c = HalfCell(top < 0 ? cellTop : top, bottom < 0 ? cellBottom : bottom);
    }
  }
}

// Fills a run of cells of one row with one character and colours.
void FillRow(Screen& s, int row, int col0, int col1, std::string_view ch, int fg, int bg) {
  for (int col = col0; col <= col1; ++col) Put(s, row, col, ch, fg, bg);
}

// Fills rows from a first one down, one look per row, between two columns.
void Bands(Screen& s, int row, int col0, int col1,
           const std::vector<std::tuple<std::string_view, int, int>>& looks) {
  for (const auto& [ch, fg, bg] : looks) FillRow(s, row++, col0, col1, ch, fg, bg);
}

// True for a cell of open sky: a blank or a shade character.
bool OpenCell(const Cell& c) {
  return c.ch == ' ' || c.ch == 0xB0 || c.ch == 0xB1 || c.ch == 0xB2 || c.ch == 0xFA ||
         c.ch == 0xF9 || c.ch == '*' || c.ch == '+';
}

// A searchlight beam of light shade across open sky cells.
void Beam(Screen& s, int row0, int col0, int row1, int col1, int fg) {
  const int steps = std::max(std::abs(row1 - row0), std::abs(col1 - col0));
  for (int i = 0; i <= steps; ++i) {
    const int row = row0 + (row1 - row0) * i / steps;
    const int col = col0 + (col1 - col0) * i / steps;
    if (OpenCell(At(s, row, col))) {
      Put(s, row, col, "░", fg, -1);
      if (At(s, row, col).bg == fg) At(s, row, col).bg = 0;
    }
  }
}

// Scatters stars over the open black and blue cells of a block of rows.
void Stars(Screen& s, int row0, int row1, int col0, int col1, int density, int seed) {
  static const char* const kStar[] = {"·", "·", "∙", "·", "*", "+", "∙", "·"};
  static const int kStarFg[] = {8, 15, 8, 8, 15, 8, 15, 8};
  for (int row = row0; row <= row1; ++row) {
    for (int col = col0; col <= col1; ++col) {
      Cell& c = At(s, row, col);
      if (c.ch != ' ' || (c.bg != 0 && c.bg != 1)) continue;
      const int h = Hash(col, row, seed);
      if (h < density) Put(s, row, col, kStar[h % 8], kStarFg[h % 8], -1);
    }
  }
}

// ---------------------------------------------------------------------------
// Sprites

// The colours that the letters of a sprite stand for.
struct Paint {
  int body = 8;
  int light = 7;
  int dark = 0;
  int accent = 14;
};

// Colour of one sprite character: a hex digit, a Paint letter, or -1 for ".".
int SpriteColour(char ch, const Paint& paint) {
  switch (ch) {
    case 'B': return paint.body;
    case 'L': return paint.light;
    case 'D': return paint.dark;
    case 'E': return paint.accent;
    case '.': return -1;
    default: return HexValue(ch);
  }
}

using Art = std::vector<std::string_view>;

// Draws a sprite: one text per pixel row, optionally mirrored left to right.
void Sprite(Pixels& p, int x, int y, const Art& rows, const Paint& paint = {},
            bool mirrored = false) {
  int j = y;
  for (std::string_view row : rows) {
    const int n = static_cast<int>(row.size());
    for (int i = 0; i < n; ++i) {
      const int colour = SpriteColour(row[static_cast<size_t>(i)], paint);
      Plot(p, mirrored ? x + n - 1 - i : x + i, j, colour);
    }
    ++j;
  }
}

// clang-format off
const Art kTank = {
    "........LLLLLL..........",
    ".......LLLLLLLBBDDDDDDDD",
    "......BBBBBBBBBB........",
    "..LLLLLLLLLLLLLLLLLLLL..",
    ".BBBBBBBBBBBBBBBBBBBBBB.",
    "DDDDDDDDDDDDDDDDDDDDDDDD",
    "DDLDDDDLDDDDLDDDDLDDDDLD",
    ".DDDDDDDDDDDDDDDDDDDDDD.",
};
// clang-format on

const Art kRobot = {
    "..LLL..", "..EEL..", "...B...", ".LLBBD.", "L.LBB.D",
    "L.LBB.D", "..BBB..", "..B.D..", "..B.D..", ".BB.DD.",
};

const Art kRobotStep = {
    "..LLL..", "..EEL..", "...B...", ".LLBBD.", "L.LBB.D",
    "L.LBB.D", "..BBB..", "..B.D..", ".B...D.", "BB...DD",
};

// clang-format off
const Art kJet = {
    "LL..................",
    "LLL.................",
    "DLLLLLLLLLLLLEELL...",
    "EDBBBBBBBBBBBBBBBBBB",
    "...BBBBBDDDD........",
    "......DDDD..........",
};
// clang-format on

// clang-format off
const Art kTankSmall = {
    "....BBBB........",
    "...BBBBBBBBBBBBB",
    "..BBBBBBBB......",
    "BBBBBBBBBBBBBB..",
    "B.BB.BB.BB.BB.B.",
    ".BBBBBBBBBBBBB..",
};
// clang-format on

const Art kJetSmall = {
    "B.............",
    "BB......BB....",
    "BBBBBBBBBBBBBB",
    "...BBBBB......",
};

// A half dome: light on its left third, dark on the rest.
void Dome(Pixels& p, int cx, int baseY, int rx, int ry, int light, int dark) {
  for (int y = baseY - ry; y <= baseY; ++y) {
    for (int x = cx - rx; x <= cx + rx; ++x) {
      const int dx = (x - cx) * ry;
      const int dy = (y - baseY) * rx;
      if (dx * dx + dy * dy <= rx * rx * ry * ry) {
        Plot(p, x, y, x < cx - rx / 3 ? light : dark);
      }
    }
  }
}

// A triangle standing on its base: lit left half, dark right half.
void Peak(Pixels& p, int cx, int baseY, int halfWidth, int height, int light, int dark) {
  for (int y = 0; y < height; ++y) {
    const int half = halfWidth * (y + 1) / height;
    for (int x = cx - half; x <= cx + half; ++x) {
      Plot(p, x, baseY - height + 1 + y, x <= cx ? light : dark);
    }
  }
}

// A flag on a pole whose foot stands at (x, bottom).
void Flag(Pixels& p, int x, int top, int bottom, int pole, int cloth, int mark) {
  for (int y = top; y <= bottom; ++y) Plot(p, x, y, pole);
  Sprite(p, x + 1, top, {"BBBBBBB", "BBEEBBB", "BBEEBBBB", "BBBBBB"},
         Paint{cloth, cloth, cloth, mark});
}

// A crenellated stone wall; lit on its top row, joints in black.
void Wall(Pixels& p, int x0, int x1, int top, int bottom, int stone, int lit) {
  for (int x = x0; x <= x1; ++x) {
    if ((x - x0) % 4 < 2) Plot(p, x, top, lit);
    Plot(p, x, top + 1, lit);
    for (int y = top + 2; y <= bottom; ++y) {
      const bool joint = (y - top) % 3 == 1 && (x + ((y - top) / 3) * 3) % 6 == 0;
      Plot(p, x, y, joint ? 0 : stone);
    }
  }
}

// A square tower with a lit left edge and two lit windows.
void Tower(Pixels& p, int x, int w, int top, int bottom, int stone, int lit, int window) {
  Wall(p, x, x + w - 1, top, bottom, stone, lit);
  for (int y = top + 2; y <= bottom; ++y) Plot(p, x, y, lit);
  for (int y = top + 4; y + 3 < bottom; y += 5) {
    Plot(p, x + w / 2, y, window);
    Plot(p, x + w / 2, y + 1, window);
  }
}

// A range of hills whose tops wander between two heights.
void Hills(Pixels& p, int bottom, int highest, int lowest, int colour, int seed) {
  for (int x = 0; x < p.w; ++x) {
    const int n = ValueNoise(x, 0, 12, seed) * 2 / 3 + ValueNoise(x, 0, 5, seed + 7) / 3;
    const int top = highest + (lowest - highest) * (255 - n) / 255;
    for (int y = top; y <= bottom; ++y) Plot(p, x, y, colour);
  }
}

// Ground from a row down, in a colour with flecks of a second one.
void Ground(Pixels& p, int from, int colour, int fleck, int seed) {
  for (int y = from; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) Plot(p, x, y, Hash(x, y, seed) < 30 ? fleck : colour);
  }
}

// Rows of pixels in a checkerboard of two colours.
void Checker(Pixels& p, int y, int h, int a, int b) {
  for (int j = y; j < y + h; ++j) {
    for (int x = 0; x < p.w; ++x) Plot(p, x, j, (x + j) % 2 ? b : a);
  }
}

// A see-through picture of w by h pixels.
Pixels Clear(int w, int h) { return NewPixels(w, h, -1); }

// ---------------------------------------------------------------------------
// Big letters

struct Glyph {
  char c;
  std::array<std::string_view, 5> rows;
};

const Glyph kFont[] = {
    {'A', {" ▄████▄ ", "██▀  ▀██", "████████", "██    ██", "██    ██"}},
    {'C', {" ▄██████", "██▀     ", "██      ", "██▄     ", " ▀██████"}},
    {'D', {"██████▄ ", "██   ▀██", "██    ██", "██   ▄██", "██████▀ "}},
    {'E', {"████████", "██      ", "██████  ", "██      ", "████████"}},
    {'F', {"████████", "██      ", "██████  ", "██      ", "██      "}},
    {'G', {" ▄██████", "██▀     ", "██  ▄▄▄▄", "██▄   ██", " ▀██████"}},
    {'I', {"██████", "  ██  ", "  ██  ", "  ██  ", "██████"}},
    {'K', {"██   ▄██", "██ ▄██▀ ", "████▀   ", "██ ▀██▄ ", "██   ▀██"}},
    {'L', {"██      ", "██      ", "██      ", "██      ", "████████"}},
    {'M', {"██▄  ▄██", "███▄▄███", "██ ▀▀ ██", "██    ██", "██    ██"}},
    {'N', {"██▄   ██", "███▄  ██", "██ ▀█▄██", "██   ▀██", "██    ██"}},
    {'O', {" ▄████▄ ", "██▀  ▀██", "██    ██", "██▄  ▄██", " ▀████▀ "}},
    {'R', {"███████▄", "██    ██", "███████▀", "██  ▀█▄ ", "██    ██"}},
    {'T', {"████████", "   ██   ", "   ██   ", "   ██   ", "   ██   "}},
    {'V', {"██    ██", "██    ██", "▀██  ██▀", " ▀████▀ ", "   ▀▀   "}},
    {'W', {"██    ██", "██    ██", "██ ▄▄ ██", "███▀▀███", "██▀  ▀██"}},
    {'Y', {"██    ██", "▀██▄▄██▀", "  ▀██▀  ", "   ██   ", "   ██   "}},
    {'!', {"██", "██", "██", "▀▀", "██"}},
    {' ', {"   ", "   ", "   ", "   ", "   "}},
};

// The glyph of a big letter.
const Glyph& GlyphOf(char c) {
  for (const Glyph& g : kFont) {
    if (g.c == c) return g;
  }
  throw std::runtime_error("no big letter for this character");
}

// Columns that a word of big letters takes, its shadow included.
int BigWidth(std::string_view word) {
  int w = 0;
  for (char c : word) w += TextWidth(GlyphOf(c).rows[0]) + 1;
  return w;
}

// Writes a word in big block letters, one colour per row, with a light
// shade for a shadow below and to the right.
void BigText(Screen& s, int row, int col, std::string_view word, const std::array<int, 5>& colours,
             int shadow) {
  struct Mark {
    int row, col;
    std::string ch;
  };
  std::vector<Mark> marks;
  int x = col;
  for (char c : word) {
    const Glyph& g = GlyphOf(c);
    for (int r = 0; r < 5; ++r) {
      const std::string_view line = g.rows[static_cast<size_t>(r)];
      size_t pos = 0;
      int i = 0;
      while (pos < line.size()) {
        const size_t start = pos;
        const char32_t ch = NextChar(line, pos);
        if (ch != U' ')
          marks.push_back({row + r, x + i, std::string(line.substr(start, pos - start))});
        ++i;
      }
    }
    x += TextWidth(g.rows[0]) + 1;
  }
  for (const Mark& m : marks) {
    if (At(s, m.row + 1, m.col + 1).ch == ' ') Put(s, m.row + 1, m.col + 1, "░", shadow, -1);
  }
  for (const Mark& m : marks)
    Put(s, m.row, m.col, m.ch, colours[static_cast<size_t>(m.row - row)], -1);
}

// Writes a word in big letters centred on the screen.
void BigCentre(Screen& s, int row, std::string_view word, const std::array<int, 5>& colours,
               int shadow) {
  BigText(s, row, (kWidth - BigWidth(word)) / 2, word, colours, shadow);
}
// ---------------------------------------------------------------------------
// Encoding

// One way to show a cell: a byte and the colours it needs (-1: any).
struct Look {
  unsigned char ch;
  int fg;
  int bg;
};

// The ways a cell can be shown: blocks and blanks can swap their colours.
std::vector<Look> LooksOf(const Cell& c) {
  std::vector<Look> v;
  if (c.ch == ' ') {
    v.push_back({' ', -1, c.bg});
    v.push_back({kFull, c.bg, -1});
  } else if (c.ch == kFull) {
    v.push_back({kFull, c.fg, -1});
    if (c.fg < 8) v.push_back({' ', -1, c.fg});
  } else if (c.ch == kUpper || c.ch == kLower) {
    const unsigned char other = c.ch == kUpper ? kLower : kUpper;
    v.push_back({c.ch, c.fg, c.bg});
    if (c.fg < 8) v.push_back({other, c.bg, c.fg});
  } else {
    v.push_back({c.ch, c.fg, c.bg});
  }
  return v;
}

// The colour the terminal holds: foreground 0-15 (bright means bold), background.
struct Pen {
  bool known = false;
  int fg = 7;
  int bg = 0;
};

// Parameters of a colour sequence from the pen to the colours wanted, after
// a reset when asked; empty when nothing changes. Throws when a reset is needed.
// A reset names both colours after it (light grey and black where the look
// leaves one free), so that no cell is left in the terminal's own colours.
std::string ColourParams(const Pen& pen, int fg, int bg, bool reset) {
  if (reset) {
    if (fg < 0) fg = 7;
    if (bg < 0) bg = 0;
  }
  const int curFg = reset ? -1 : pen.fg;
  const int curBg = reset ? -1 : pen.bg;
  std::string p;
  auto add = [&p](const std::string& part) {
    if (!p.empty()) p += ';';
    p += part;
  };
  if (reset) add("0");
  if (fg >= 0) {
    if (fg < 8 && curFg >= 8) throw std::logic_error("bold needs a reset");
    if (fg >= 8 && curFg < 8) add("1");
    if (curFg < 0 || fg % 8 != curFg % 8) add("3" + std::to_string(PcToAnsi[fg % 8]));
  }
  if (bg >= 0 && bg != curBg) add("4" + std::to_string(PcToAnsi[bg]));
  return p;
}

// The shortest colour sequence from the pen to a look; updates the pen.
std::string ChangePen(Pen& pen, int fg, int bg) {
  std::string best;
  bool bestReset = true;
  bool found = false;
  if (pen.known && !(fg >= 0 && fg < 8 && pen.fg >= 8)) {
    best = ColourParams(pen, fg, bg, false);
    bestReset = false;
    found = true;
  }
  const std::string withReset = ColourParams(pen, fg, bg, true);
  if (!found || withReset.size() < best.size()) {
    best = withReset;
    bestReset = true;
  }
  if (bestReset) {
    pen.fg = 7;
    pen.bg = 0;
  }
  if (fg >= 0) pen.fg = fg;
  if (bg >= 0) pen.bg = bg;
  pen.known = true;
  return best.empty() ? std::string() : "\x1B[" + best + "m";
}

// True when a cell shows as nothing on a black line end.
bool Blank(const Cell& c) { return (c.ch == ' ' && c.bg == 0) || (c.ch == kFull && c.fg == 0); }

// The bytes of one row of cells with the fewest colour changes, starting
// from the pen (which is left as the row ends).
std::string EncodeRow(const Cell* cells, int count, Pen& pen) {
  // A path through the row: its length so far, and the step that led here.
  struct Node {
    size_t cost = SIZE_MAX;
    int prev = -1;
    size_t look = 0;
  };
  constexpr int kStates = 16 * 8;
  auto stateOf = [](const Pen& p) { return p.fg * 8 + p.bg; };
  std::vector<std::vector<Look>> looks;
  for (int col = 0; col < count; ++col) looks.push_back(LooksOf(cells[col]));
  // nodes[col + 1][state]: best way to have written cells 0..col ending in state.
  std::vector<std::array<Node, kStates>> nodes(static_cast<size_t>(count + 1));
  const int start = pen.known ? stateOf(pen) : -1;
  for (int col = 0; col < count; ++col) {
    for (int from = -1; from < kStates; ++from) {
      size_t cost = 0;
      Pen p;
      if (col == 0) {
        if (from != start) continue;
        p = pen;
      } else {
        if (from < 0 || nodes[static_cast<size_t>(col)][static_cast<size_t>(from)].cost == SIZE_MAX)
          continue;
        cost = nodes[static_cast<size_t>(col)][static_cast<size_t>(from)].cost;
        p = Pen{true, from / 8, from % 8};
      }
      const std::vector<Look>& options = looks[static_cast<size_t>(col)];
      for (size_t i = 0; i < options.size(); ++i) {
        Pen next = p;
        const size_t total = cost + ChangePen(next, options[i].fg, options[i].bg).size() + 1;
        Node& n = nodes[static_cast<size_t>(col + 1)][static_cast<size_t>(stateOf(next))];
        if (total < n.cost) n = Node{total, from, i};
      }
    }
  }
  if (count == 0) return std::string();
  int state = 0;
  for (int i = 1; i < kStates; ++i) {
    if (nodes[static_cast<size_t>(count)][static_cast<size_t>(i)].cost <
        nodes[static_cast<size_t>(count)][static_cast<size_t>(state)].cost) {
      state = i;
    }
  }
  std::vector<std::pair<int, size_t>> path(static_cast<size_t>(count));
  for (int col = count; col > 0; --col) {
    const Node& n = nodes[static_cast<size_t>(col)][static_cast<size_t>(state)];
    path[static_cast<size_t>(col - 1)] = {n.prev, n.look};
    state = n.prev;
  }
  std::string line;
  for (int col = 0; col < count; ++col) {
    const Look& l = looks[static_cast<size_t>(col)][path[static_cast<size_t>(col)].second];
    line += ChangePen(pen, l.fg, l.bg);
    line += static_cast<char>(l.ch);
  }
  return line;
}

// The screen as ANSI text: one line per row, CR LF after each, colours
// reset at the end.
std::string Encode(const Screen& s) {
  std::string out;
  Pen pen;
  for (int row = 0; row < s.rows; ++row) {
    const Cell* cells = &s.cells[static_cast<size_t>(row * kWidth)];
    int count = kWidth;
    while (count > 0 && Blank(cells[count - 1])) --count;
    std::string line = EncodeRow(cells, count, pen);
    if (pen.known && pen.bg != 0) line += ChangePen(pen, -1, 0);
    if (row == s.rows - 1) line += "\x1B[0m";
    if (line.size() > 255) {
      throw std::runtime_error("screen row " + std::to_string(row) + " takes " +
                               std::to_string(line.size()) + " bytes, over 255");
    }
    out += line;
    out += "\r\n";
  }
  return out;
}

// A text padded with blanks (or cut) to n bytes.
std::string Field(std::string_view text, size_t n, char pad) {
  std::string f(text.substr(0, n));
  f.resize(n, pad);
  return f;
}

// A little-endian number of n bytes.
std::string LittleEndian(uint32_t value, int n) {
  std::string b;
  for (int i = 0; i < n; ++i) b += static_cast<char>((value >> (8 * i)) & 0xFF);
  return b;
}

// The 128-byte SAUCE record describing an ANSI screen.
std::string Sauce(std::string_view title, size_t dataSize, int lines) {
  std::string r = "SAUCE00";
  r += Field(title, 35, ' ');
  r += Field("Gravlok", 20, ' ');
  r += Field("Gravlok", 20, ' ');
  r += kSauceDate;
  r += LittleEndian(static_cast<uint32_t>(dataSize), 4);
  r += static_cast<char>(1);  // data type: character
  r += static_cast<char>(1);  // file type: ANSi
  r += LittleEndian(80, 2);   // width
  r += LittleEndian(static_cast<uint32_t>(lines), 2);
  r += LittleEndian(0, 2);
  r += LittleEndian(0, 2);
  r += static_cast<char>(0);  // comment lines
  r += static_cast<char>(0);  // flags
  r += Field("IBM VGA", 22, '\0');
  return r;
}

// A screen file: the ANSI text, a Ctrl-Z and the SAUCE record.
std::string ScreenFile(const Screen& s, std::string_view title) {
  if (s.rows > kMaxRows) throw std::runtime_error("screen too tall");
  std::string data;
  try {
    data = Encode(s);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string(title) + ": " + e.what());
  }
  const size_t size = data.size();
  data += '\x1A';
  data += Sauce(title, size, s.rows);
  return data;
}

// ---------------------------------------------------------------------------
// The main menu: three base screens

// Night sky over a base: black with stars, a blue glow down to the horizon
// (a short one when asked), dark ground below; the picture spans rows 1 to 12.
void BaseSky(Screen& s, int seed, int groundFg, bool shortGlow) {
  if (!shortGlow) Bands(s, 6, 1, 77, {{"░", 1, 0}, {"▒", 1, 0}});
  Bands(s, 8, 1, 77,
        {{"▓", 1, 0}, {" ", 7, 1}, {" ", 7, 1}, {"▓", groundFg, 0}, {"░", groundFg, 0}});
  Stars(s, 1, 5, 1, 77, 22, seed);
}

// The command legend of the main menu, in the colours of a base level.
void MenuLegend(Screen& s, int row, int keyFg, int textFg) {
  struct Key {
    const char* key;
    const char* name;
    const char* what;
  };
  static const Key kLeft[] = {{"m", "Maps", "look over your land"},
                              {"s", "Status", "your base and army"},
                              {"u", "Upgrade", "build up your base"}};
  static const Key kRight[] = {{"b", "Store", "buy units for war"},
                               {"a", "Attack", "march on a realm"},
                               {"g", "Save and quit", "leave for today"}};
  for (int i = 0; i < 3; ++i) {
    for (int side = 0; side < 2; ++side) {
      const Key& k = side == 0 ? kLeft[i] : kRight[i];
      const int col = side == 0 ? 4 : 41;
      Put(s, row + i, col, std::string("{8}[{f}") + k.key + "{8}]", 8);
      Put(s, row + i, col + 4, k.name, keyFg);
      Put(s, row + i, col + (side == 0 ? 13 : 18), k.what, textFg);
    }
  }
  PutCentre(s, row + 4, "{7}Your command, Warlord?  {8}(type the key in lower case)", 7);
}

// Base level 1: a frontier outpost of a watchtower, a bunker, a tent and a flag.
void OutpostPicture(Screen& s) {
  BaseSky(s, 41, 8, false);
  Pixels p = Clear(77, 24);
  Hills(p, 19, 13, 17, 0, 3);
  Disc(p, 66, 3, 3, 15);
  Plot(p, 65, 2, 7);
  Plot(p, 67, 4, 7);
  Plot(p, 68, 2, 7);
  // Fence along the front.
  for (int x = 0; x < 77; ++x) {
    Plot(p, x, 17, 8);
    if (x % 4 == 0) FillRect(p, x, 16, 1, 4, 8);
  }
  // clang-format off
  Sprite(p, 5, 4,
         {".....c.....", "...88888...", ".888888888.", "..8e8e8e8..", "..8888888..",
          "...7...8...", "...7...8...", "...77.88...", "...7.8.8...", "...78..8...",
          "...7...8...", "..7.....8..", "..7.....8..", ".7.......8.", ".7.......8.",
          "7.........8"});
  // clang-format on
  Dome(p, 33, 19, 11, 6, 7, 8);
  FillRect(p, 26, 16, 15, 1, 0);
  Plot(p, 29, 16, 14);
  Plot(p, 37, 16, 14);
  FillRect(p, 20, 19, 27, 1, 6);
  Sprite(p, 47, 15, {"66666", "6e6e6", "66666", "0000."});
  Flag(p, 52, 4, 19, 7, 4, 14);
  Peak(p, 64, 19, 7, 7, 6, 8);
  FillRect(p, 63, 16, 2, 4, 0);
  Sprite(p, 58, 17, {".e.", "ece", "4c4"});
  Blit(s, p, 1, 1);
  Beam(s, 4, 11, 1, 31, 3);
}

// Base level 2: a walled garrison with two towers, a gate and searchlights.
void GarrisonPicture(Screen& s) {
  BaseSky(s, 42, 8, false);
  Pixels p = Clear(77, 24);
  Hills(p, 19, 12, 16, 0, 11);
  Wall(p, 12, 64, 10, 19, 8, 7);
  for (int x = 16; x < 62; x += 6) {
    if (x < 30 || x > 46) FillRect(p, x, 14, 1, 2, 14);
  }
  Tower(p, 3, 11, 6, 19, 8, 7, 14);
  Tower(p, 63, 11, 6, 19, 8, 7, 14);
  Flag(p, 8, 0, 5, 7, 4, 14);
  Flag(p, 68, 0, 5, 7, 4, 14);
  Sprite(p, 32, 11,
         {"....77777....", "..777666777..", ".77666066677.", ".76666066667.", ".76666066667.",
          ".76666066667.", ".76666066667.", ".76666066667.", ".76666066667."});
  Sprite(p, 30, 12, {"e", "c", "8", "8"});
  Sprite(p, 46, 12, {"e", "c", "8", "8"});
  Sprite(p, 14, 16, kTank, Paint{2, 10, 8, 0});
  Sprite(p, 41, 16, kTank, Paint{2, 10, 8, 0}, true);
  Blit(s, p, 1, 1);
  Beam(s, 3, 8, 1, 30, 3);
  Beam(s, 3, 69, 1, 46, 3);
}

// Base level 3: an iron citadel under a shield, keep, towers and a missile.
void CitadelPicture(Screen& s) {
  BaseSky(s, 43, 8, true);
  for (int col = 2; col <= 76; ++col) {
    const int dx = col - 39;
    const int row = 11 - SquareRoot(std::max(0, 100 * (1369 - dx * dx) / 1369));
    if (OpenCell(At(s, row, col))) Put(s, row, col, "░", 3, -1);
  }
  Pixels p = Clear(77, 24);
  Hills(p, 19, 13, 17, 0, 21);
  Wall(p, 5, 71, 13, 19, 8, 7);
  Tower(p, 1, 8, 8, 19, 8, 7, 14);
  Tower(p, 68, 8, 8, 19, 8, 7, 14);
  Plot(p, 4, 7, 12);
  Plot(p, 71, 7, 12);
  Tower(p, 17, 6, 10, 19, 8, 7, 11);
  Tower(p, 52, 6, 10, 19, 8, 7, 11);
  // The keep, its glass dome and mast.
  Wall(p, 28, 48, 7, 19, 8, 7);
  for (int y = 10; y < 18; y += 3) {
    for (int x = 30; x < 48; x += 3) Plot(p, x, y, 14);
  }
  FillRect(p, 28, 9, 1, 11, 7);
  Dome(p, 38, 7, 8, 4, 11, 3);
  FillRect(p, 38, 0, 1, 3, 7);
  Plot(p, 38, 0, 12);
  // Gate.
  Sprite(p, 35, 14, {"..777..", ".76667.", "7666667", "7666667", "7666667", "7666667"});
  // Missile on its gantry.
  Sprite(p, 59, 2,
         {"..c..8", ".fcf.8", ".fff.8", ".f7f88", ".fff.8", ".f7f.8", ".fff88", ".fff.8", ".f7f.8",
          "8fff88", "8fff.8", "88f8.8"});
  Sprite(p, 9, 9, {"..77.", ".7..7", "7....", ".7...", "..8..", "..8.."});
  Blit(s, p, 1, 1);
  for (int col = 4; col <= 75; col += 8) Put(s, 12, col, "·", 14, -1);
}

// A base screen: the picture of the base and the main-menu legend.
std::string BaseScreen(int level) {
  Screen s = NewScreen(22);
  static const int kFrame[] = {2, 3, 6};
  static const int kName[] = {10, 11, 14};
  static const int kText[] = {7, 7, 7};
  static const char* const kTitle[] = {"Frontier Outpost", "Fortified Garrison", "Iron Citadel"};
  const int i = level - 1;
  if (level == 1) OutpostPicture(s);
  if (level == 2) GarrisonPicture(s);
  if (level == 3) CitadelPicture(s);
  Frame(s, 0, 21, kFrame[i]);
  Caption(s, 0, "Gravlok V1.0", kFrame[i], 15);
  Rule(s, 13, kFrame[i]);
  Caption(s, 13, std::string("Base Level ") + std::to_string(level) + " ─ " + kTitle[i], kFrame[i],
          kName[i]);
  MenuLegend(s, 15, kName[i], kText[i]);
  return ScreenFile(s, std::string("Gravlok - Base Level ") + std::to_string(level));
}

// ---------------------------------------------------------------------------
// The maps of the five lands

const std::array<std::string, 5> kLandNames = {"Ashen Wastes", "Ironwood Vale", "Frostmere Reach",
                                               "Blackwater Marsh", "Crimson Peaks"};

// One step of a land's height scale: up to a height, a shade and its colours.
struct Shade {
  int upTo;
  const char* ch;
  int fg;
  int bg;
};

// How a land looks: its height scale, legend, places and its ruler's base.
struct LandLook {
  int seed;
  std::vector<Shade> shades;
  const char* legend;
  const char* note;
  int baseRow, baseCol;
  std::array<const char*, 3> places;
  std::array<int, 3> placeRow, placeCol;
};

// The look of land 1 to 5.
const LandLook& LandLookOf(int land) {
  static const LandLook kLooks[5] = {
      {101,
       {{70, " ", 7, 4},
        {80, "▒", 12, 4},
        {92, "░", 8, 4},
        {135, "░", 8, 6},
        {165, "▒", 8, 6},
        {190, "▓", 8, 6},
        {215, "█", 8, 0},
        {256, "▓", 8, 7}},
       "{c4}▒▒{7} Lava   {86}░░{7} Ash plain   {8}██{7} Basalt   {87}▓▓{7} Cinder cones",
       "Rivers of fire split the ash. Armour moves slowly here.",
       9,
       50,
       {"Cinder Pass", "Glass Dunes", "The Embers"},
       {3, 11, 13},
       {8, 56, 22}},
      {202,
       {{72, "≈", 9, 1},
        {84, "░", 9, 2},
        {130, "░", 10, 2},
        {160, "▒", 10, 2},
        {182, " ", 7, 2},
        {205, "▒", 8, 2},
        {230, "▒", 8, 6},
        {256, "▓", 8, 6}},
       "{91}≈≈{7} River   {a2}░░{7} Meadow   {82}▒▒{7} Ironwood   {86}▒▒{7} Iron hills",
       "Deep forest hides a whole army. Guard the fords.",
       8,
       24,
       {"Old Ford", "Greywood", "Iron Hills"},
       {2, 12, 13},
       {50, 8, 58}},
      {303,
       {{95, " ", 7, 1},
        {108, "░", 9, 1},
        {120, "▒", 11, 1},
        {150, "░", 15, 3},
        {180, "▒", 15, 3},
        {205, "▓", 15, 3},
        {225, "░", 15, 7},
        {256, "█", 15, 0}},
       "{1}██{7} Deep water   {f3}░░{7} Ice shelf   {f7}░░{7} Glacier   {f}██{7} Snowfield",
       "The lake ice holds tanks, but not for long.",
       6,
       44,
       {"Frostmere", "Whitecrag", "Shiver Bay"},
       {10, 2, 13},
       {8, 56, 30}},
      {404,
       {{90, "░", 8, 1},
        {105, "▒", 8, 1},
        {122, "░", 8, 6},
        {142, "▒", 8, 6},
        {165, "░", 10, 6},
        {190, "▒", 10, 2},
        {215, "░", 10, 2},
        {256, "▓", 14, 6}},
       "{81}░░{7} Black water   {86}▒▒{7} Mud flats   {a2}▒▒{7} Reeds   {e6}▓▓{7} Dry ground",
       "The bog swallows the careless. Robots rust in a week.",
       4,
       58,
       {"Drowned Mill", "Leechfen", "Stilt Town"},
       {12, 3, 9},
       {6, 8, 36}},
      {505,
       {{90, " ", 7, 6},
        {105, "░", 12, 6},
        {120, "▒", 12, 4},
        {140, " ", 7, 4},
        {158, "░", 12, 4},
        {172, "▒", 8, 4},
        {186, "▒", 8, 7},
        {200, "▒", 15, 7},
        {256, "█", 15, 0}},
       "{6}██{7} Valley   {4}██{7} Red slopes   {84}▒▒{7} Cliffs   {f}██{7} High peaks",
       "Only the passes can be held. Jets rule these skies.",
       11,
       28,
       {"Bloodstone", "High Pass", "Redfall"},
       {3, 7, 13},
       {52, 8, 60}},
  };
  return kLooks[land - 1];
}

// A map screen of one land, 1 to 5.
std::string MapScreen(int land) {
  const LandLook& look = LandLookOf(land);
  Screen s = NewScreen(20);
  for (int row = 1; row <= 15; ++row) {
    for (int col = 1; col <= 77; ++col) {
      const int h = Terrain(col * 3 / 2, row * 3, look.seed);
      size_t i = 0;
      while (i + 1 < look.shades.size() && h >= look.shades[i].upTo) ++i;
      Put(s, row, col, look.shades[i].ch, look.shades[i].fg, look.shades[i].bg);
    }
  }
  for (size_t i = 0; i < 3; ++i) {
    Put(s, look.placeRow[i], look.placeCol[i], std::string(" ") + look.places[i] + " ", 15, 0);
  }
  Put(s, look.baseRow, look.baseCol, "▄█▄", 14, 0);
  Put(s, look.baseRow + 1, look.baseCol - 4, " Your Base ", 14, 0);
  Put(s, 1, 72, " N ", 15, 0);
  Put(s, 2, 72, "─┼─", 7, 0);
  Frame(s, 0, 19, 3);
  Caption(s, 0,
          std::string("Land Group ") + std::to_string(land) + " ─ " +
              kLandNames[static_cast<size_t>(land - 1)],
          3, 15);
  Rule(s, 16, 3);
  PutCentre(s, 17, look.legend, 7);
  PutCentre(s, 18, std::string("{b}Scouts report: {3}") + look.note, 11);
  return ScreenFile(s, std::string("Gravlok - Map of Land Group ") + std::to_string(land));
}

// ---------------------------------------------------------------------------
// The store

// The store screen: the seven units, their keys and prices, and the way out.
std::string StoreScreen() {
  Screen s = NewScreen(21);
  Bands(s, 1, 1, 77, {{"░", 8, 0}, {"░", 8, 0}, {"░", 8, 0}, {"░", 8, 0}, {"▓", 8, 0}});
  Pixels p = Clear(77, 10);
  Sprite(p, 2, 2, kTank, Paint{2, 10, 8, 0});
  Sprite(p, 28, 0, kRobot, Paint{8, 15, 8, 12});
  Sprite(p, 36, 0, kRobotStep, Paint{8, 15, 8, 12});
  Sprite(p, 46, 0, kRobot, Paint{13, 15, 8, 11});
  Sprite(p, 54, 1, kJet, Paint{7, 15, 8, 11}, true);
  Sprite(p, 57, 6,
         {"66666.66666.66666", "6e6e6.6e6e6.6e6e6", "66666.66666.66666", "00000.00000.00000"});
  Blit(s, p, 1, 1);
  Frame(s, 0, 20, 5);
  Caption(s, 0, "The War Depot", 5, 15);
  Rule(s, 6, 5);
  Caption(s, 6, "Cash only ─ every key press buys at once", 5, 13);
  Put(s, 7, 4, "Key   Unit", 8);
  Put(s, 7, 49, "Price  You get", 8);
  struct Item {
    const char* name;
    const char* price;
    const char* gets;
    int fg;
  };
  static const Item kItems[] = {
      {"Tx2d Robots", "$10,000", "5 robots per purchase", 12},
      {"S.C.A.R Tanks", "$5,000", "1 heavy battle tank", 13},
      {"3b7 Fighter Jets", "$2,000", "1 fighter jet", 11},
      {"Tss Missle Launchers", "$500", "1 missile launcher", 12},
      {"M16 Machine Guns", "$1,000", "1 machine gun nest", 11},
      {"Trs8-1 Robots", "$20,000", "1 elite war robot", 13},
      {"Gas Grenade Launchers", "$300", "1 grenade launcher", 10},
  };
  for (int i = 0; i < 7; ++i) {
    const int row = 8 + i;
    const Item& item = kItems[i];
    const int nameLen = TextWidth(item.name);
    Put(s, row, 4, std::string("{8}[{f}") + std::to_string(i + 1) + "{8}]", 8);
    Put(s, row, 10, item.name, item.fg);
    Put(s, row, 10 + nameLen, " " + std::string(static_cast<size_t>(37 - nameLen - 2), '.'), 8);
    Put(s, row, 54 - TextWidth(item.price), item.price, 14);
    Put(s, row, 56, item.gets, 7);
  }
  Rule(s, 16, 5);
  Put(s, 17, 4, "{8}[{f}q{8}]{d} Leave the store and go back to your base", 8);
  PutCentre(s, 18, "{5}\"If you can pay for it, I can ship it by nightfall.\"", 5);
  PutCentre(s, 19, "{8}─ Vosk, quartermaster of the five lands", 8);
  return ScreenFile(s, "Gravlok - The War Depot");
}

// ---------------------------------------------------------------------------
// The battle screens

// The frame of a battle screen: a big word on rows 1 to 6, a picture on
// rows 7 to 16 (drawn before), the story on rows 18 to 20.
void BattleFrame(Screen& s, int frameFg, std::string_view caption, int captionFg,
                 std::string_view word, const std::array<int, 5>& colours,
                 const std::array<const char*, 3>& story) {
  BigCentre(s, 1, word, colours, 8);
  Frame(s, 0, 21, frameFg);
  Caption(s, 0, caption, frameFg, captionFg);
  Rule(s, 17, frameFg);
  for (int i = 0; i < 3; ++i) PutCentre(s, 18 + i, story[static_cast<size_t>(i)], 7);
}

// "war.ans": the army marches out at dawn under a red sky.
std::string WarScreen() {
  Screen s = NewScreen(22);
  Stars(s, 1, 6, 1, 77, 10, 61);
  Pixels p = NewPixels(77, 20, 0);
  Checker(p, 4, 2, 0, 4);
  FillRect(p, 0, 6, 77, 2, 4);
  Checker(p, 8, 2, 4, 12);
  FillRect(p, 0, 10, 77, 4, 12);
  Disc(p, 55, 13, 5, 14);
  Disc(p, 55, 13, 3, 15);
  // The enemy stronghold on the horizon.
  Sprite(p, 58, 10,
         {"0.0.............0.0", "000.............000", "000.0.0.0.0.0.0.000",
          "0000000000000000000", "0000000000000000000", "0000000000000000000"});
  Ground(p, 14, 0, 8, 33);
  FillRect(p, 0, 17, 77, 3, 0);
  Sprite(p, 6, 1, kJet, Paint{7, 15, 8, 12});
  Sprite(p, 36, 3, kJet, Paint{7, 15, 8, 12});
  Sprite(p, 1, 12, kTank, Paint{2, 10, 8, 0});
  for (int i = 0; i < 4; ++i) {
    Sprite(p, 26 + i * 6, 8 + (i % 2), i % 2 ? kRobotStep : kRobot, Paint{8, 15, 8, 12});
  }
  Blit(s, p, 7, 1);
  BattleFrame(s, 4, "Gravlok ─ The March", 12, "TO WAR!", {15, 14, 14, 12, 12},
              {"Drums at dawn. The tanks grind forward, jets scream low overhead,",
               "and row on row of robots march in step toward the enemy realm.",
               "{f}There is no turning back now, Warlord."});
  return ScreenFile(s, "Gravlok - To War");
}

// Draws a firework burst of stars round a cell.
void Burst(Screen& s, int row, int col, int fg) {
  static const int kDr[] = {-1, -1, 0, 1, 1, 1, 0, -1};
  static const int kDc[] = {0, 2, 3, 2, 0, -2, -3, -2};
  Put(s, row, col, "*", 15, -1);
  for (int k = 0; k < 8; ++k) Put(s, row + kDr[k], col + kDc[k], k % 2 ? "∙" : "·", fg, -1);
}

// "win.ans": the banner over a taken hill, fireworks in the sky.
std::string WinScreen() {
  Screen s = NewScreen(22);
  Bands(
      s, 10, 1, 77,
      {{"░", 1, 0}, {"▒", 1, 0}, {"▓", 1, 0}, {" ", 7, 1}, {" ", 7, 1}, {" ", 7, 1}, {" ", 7, 1}});
  Burst(s, 8, 10, 12);
  Burst(s, 8, 25, 14);
  Burst(s, 9, 52, 13);
  Burst(s, 8, 67, 11);
  Pixels p = Clear(77, 20);
  Hills(p, 19, 13, 17, 2, 41);
  Peak(p, 38, 19, 26, 10, 10, 2);
  Flag(p, 38, 0, 9, 15, 14, 4);
  Sprite(p, 4, 12, kTank, Paint{7, 15, 8, 0});
  Sprite(p, 50, 12, kTank, Paint{7, 15, 8, 0}, true);
  for (int i = 0; i < 3; ++i)
    Sprite(p, 27 + i * 9, 9 - (i == 1 ? 1 : 0), kRobot, Paint{8, 15, 8, 12});
  Blit(s, p, 7, 1);
  Stars(s, 1, 9, 1, 77, 14, 71);
  BattleFrame(s, 6, "Gravlok ─ Victory", 14, "VICTORY!", {15, 15, 14, 14, 14},
              {"The enemy lines break and scatter before your guns!",
               "Your banner flies over the field, and the realm trembles at your name.",
               "{e}Victory is yours, Warlord. Your army returns home in glory."});
  return ScreenFile(s, "Gravlok - Victory");
}

// "loose.ans": a burning wreck on a dark field under smoke.
std::string LooseScreen() {
  Screen s = NewScreen(22);
  // clang-format off
  Bands(s, 7, 1, 77,
        {{"░", 8, 0}, {"▒", 8, 0}, {"░", 8, 0}, {"░", 4, 0}, {"▒", 4, 0}, {"▓", 4, 0},
         {" ", 7, 4}, {"▒", 12, 4}, {" ", 7, 0}, {" ", 7, 0}});
  // clang-format on
  // Smoke rising from the wreck.
  for (int row = 7; row <= 13; ++row) {
    const int centre = 37 + (13 - row) * (13 - row) / 4;
    const int spread = (14 - row) / 2 + 1;
    for (int col = centre - spread; col <= centre + spread; ++col) {
      const int n = Hash(col, row, 53);
      Put(s, row, col, n < 110 ? "▓" : n < 200 ? "▒" : "░", 8, 0);
    }
  }
  Pixels p = Clear(77, 20);
  Hills(p, 19, 13, 16, 0, 51);
  for (int x = 0; x < 77; ++x) {
    for (int y = 16; y < 20; ++y) {
      if (Hash(x, y, 52) < 22) Plot(p, x, y, 8);
    }
  }
  Sprite(p, 26, 9, kTank, Paint{8, 7, 0, 0});
  FillRect(p, 41, 10, 9, 1, -1);
  Line(p, 41, 10, 47, 15, 8);
  Sprite(p, 32, 4, {"...e....", "..ece.c.", ".ecce.ce", "ec44ecce", "c4cc44c4", ".4444.4."});
  Sprite(p, 62, 13, {"..e..", ".ece.", "c4c4c", ".444."});
  Sprite(p, 10, 15, {".c.", "ece", "444"});
  Line(p, 15, 4, 19, 17, 7);
  Sprite(p, 10, 4, {"44444", "4444.", "444.4", "44..."});
  Sprite(p, 68, 7, kRobotStep, Paint{8, 7, 0, 4}, true);
  Blit(s, p, 7, 1);
  BattleFrame(s, 4, "Gravlok ─ Defeat", 12, "DEFEAT", {12, 12, 12, 4, 4},
              {"Your lines buckle under the enemy's guns. Smoke hides the sun.",
               "Wrecks burn where your tanks stood; the survivors limp home.",
               "{c}This realm will remember the day you lost."});
  return ScreenFile(s, "Gravlok - Defeat");
}

// "noarm.ans": an empty parade ground before empty barracks.
std::string NoArmyScreen() {
  Screen s = NewScreen(22);
  // clang-format off
  Bands(s, 7, 1, 77,
        {{"░", 1, 0}, {"▒", 1, 0}, {"▓", 1, 0}, {" ", 7, 1}, {" ", 7, 1}, {" ", 7, 1},
         {"▒", 6, 0}, {"░", 6, 0}, {"░", 6, 0}, {" ", 7, 0}});
  // clang-format on
  Pixels p = Clear(77, 20);
  Hills(p, 11, 7, 11, 0, 61);
  Sprite(p, 8, 3,
         {"......LLLLLLLLLLLLLLLLLLLLLL......", "....LLLLLLLLLLLLLLLLLLLLLLLLLL....",
          "..LLLLLLLLLLLLLLLLLLLLLLLLLLLLLL..", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
          "B.DD.DD.DD.DD.BBBBBB.DD.DD.DD.DD.B", "B.DD.DD.DD.DD.B6666B.DD.DD.DD.DD.B",
          "BBBBBBBBBBBBBBB6666BBBBBBBBBBBBBBB", "BBBBBBBBBBBBBBB6666BBBBBBBBBBBBBBB",
          "BBBBBBBBBBBBBBB6666BBBBBBBBBBBBBBB"},
         Paint{8, 7, 0, 0});
  FillRect(p, 52, 1, 1, 11, 7);
  Line(p, 53, 2, 53, 9, 8);
  Sprite(p, 62, 11, {".666.", "6.6.6", "66.66", ".666."});
  Sprite(p, 24, 12, {"8.8.8.8.8.8", "88888888888", "8.8.8.8.8.8"});
  Blit(s, p, 7, 1);
  Stars(s, 1, 9, 1, 77, 12, 63);
  BattleFrame(s, 1, "Gravlok ─ No Army", 9, "NO ARMY", {15, 15, 11, 11, 11},
              {"The barracks stand empty. Not a single unit answers the call to arms.",
               "An army cannot march without soldiers, Warlord.",
               "{e}Visit the store {8}[{f}b{8}]{e} from your base and raise an army first."});
  return ScreenFile(s, "Gravlok - No Army");
}

// ---------------------------------------------------------------------------
// The welcome screen

// "welcome.ans": the title over the rim of a world of five lands.
std::string WelcomeScreen() {
  Screen s = NewScreen(22);
  Pixels p = Clear(77, 18);
  static const int kLand[] = {6, 2, 7, 8, 4};
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 77; ++x) {
      const int dx = x - 38;
      const int dy = y - 34;
      const int d = dx * dx * 2 / 5 + dy * dy;
      if (d <= 30 * 30) {
        const int n = Terrain(x * 2, y * 3, 81);
        const int region = std::clamp((x * 4 + Terrain(x, y * 4, 83) - 128) / 64, 0, 4);
        Plot(p, x, y, n > 135 ? kLand[region] : 1);
      } else if (d <= 31 * 31) {
        Plot(p, x, y, 9);
      }
    }
  }
  Disc(p, 66, 2, 2, 7);
  Plot(p, 65, 1, 15);
  Stars(s, 1, 17, 1, 77, 22, 82);
  Blit(s, p, 9, 1);
  BigCentre(s, 2, "GRAVLOK", {15, 14, 14, 12, 12}, 8);
  PutCentre(s, 8, "{8}──═══{f}  V1.0  {8}═══──", 8);
  Frame(s, 0, 21, 1);
  Caption(s, 0, "Welcome, Warlord", 1, 11);
  Rule(s, 18, 1);
  PutCentre(s, 19, "Five lands. Five warlords. Only the strongest army endures.", 11);
  PutCentre(s, 20, "{7}Build your base, buy your army, and march on your rivals.", 7);
  return ScreenFile(s, "Gravlok V1.0 - Welcome");
}

}  // namespace

// The five land names written into lands.dat, land 1 first.
const std::array<std::string, 5>& KitLandNames() { return kLandNames; }

// Every file of the kit by file name, as the bytes to write.
std::map<std::string, std::string> KitFiles() {
  std::map<std::string, std::string> files;
  files["welcome.ans"] = WelcomeScreen();
  for (int level = 1; level <= 3; ++level) {
    files["base" + std::to_string(level) + ".ans"] = BaseScreen(level);
  }
  for (int land = 1; land <= 5; ++land) {
    files["map" + std::to_string(land) + ".ans"] = MapScreen(land);
  }
  files["store.ans"] = StoreScreen();
  files["war.ans"] = WarScreen();
  files["win.ans"] = WinScreen();
  files["loose.ans"] = LooseScreen();
  files["noarm.ans"] = NoArmyScreen();
  std::string lands = "0\r\n";
  for (const std::string& name : kLandNames) lands += name + "\r\n\r\n";
  files["lands.dat"] = lands;
  files["list.dat"] = "";
  files["newday.dat"] =
      "The sun rises over the five lands, and the warlords count their armies.\r\n";
  return files;
}
