// The local screen painted on the sysop's terminal: code page 437 as UTF-8,
// PC attributes as colours, and after the first time only the changed cells.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "door/platform/tty.h"

namespace {

// Every byte as itself, for a terminal that shows code page 437.
constexpr std::array<char, 256> MakeBytes() {
  std::array<char, 256> b{};
  for (int i = 0; i < 256; ++i) b[static_cast<size_t>(i)] = static_cast<char>(i);
  return b;
}
constexpr std::array<char, 256> kCp437Bytes = MakeBytes();

// The first of the locale variables that is set, empty when none is.
std::string_view FirstSet(std::initializer_list<const char*> values) {
  for (const char* v : values)
    if (v != nullptr && *v != 0) return v;
  return {};
}

}  // namespace

// SGR of an attribute: bright foregrounds as 90 to 97, blink as 5.
std::string AttributeSgr(uint8_t attr) { return std::string(AttributeSgrOf(attr)); }

// The same, from a table made once (the painter's per-cell path).
std::string_view AttributeSgrOf(uint8_t attr) {
  static const auto table = [] {
    std::array<std::string, 256> t;
    for (int a = 0; a < 256; ++a) {
      int fore = a & 15, back = (a >> 4) & 7;
      int foreCode = fore < 8 ? 30 + PcToAnsi[fore] : 90 + PcToAnsi[fore - 8];
      char buf[48];
      std::snprintf(buf, sizeof buf, "\x1b[0;%s%d;%dm", (a & 0x80) ? "5;" : "", foreCode,
                    40 + PcToAnsi[back]);
      t[static_cast<size_t>(a)] = buf;
    }
    return t;
  }();
  return table[attr];
}

// The character set of the locale the environment names.
LocalCharset CharsetOfLocale(const char* lcAll, const char* lcCtype, const char* lang) {
  std::string_view locale = FirstSet({lcAll, lcCtype, lang});
  size_t dot = locale.find('.');
  std::string codeset;
  if (dot != std::string_view::npos)
    for (char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1))
      if (c != '-' && c != '_')
        codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (codeset == "utf8") return LocalCharset::kUtf8;
  if (codeset == "cp437" || codeset == "ibm437" || codeset == "437") return LocalCharset::kCp437;
  return LocalCharset::kPlain;
}

// How a character of the screen goes to this terminal.
std::string_view TtyPresenter::Glyph(uint8_t ch) const {
  if (charset_ == LocalCharset::kUtf8) return Cp437Glyph(ch);
  if (charset_ == LocalCharset::kCp437 && ch >= 0x20 && ch != 0x7F) return {&kCp437Bytes[ch], 1};
  return Cp437Plain(ch);
}

// The terminal's size: a terminal that cannot tell is taken as 80 x 25.
void TtyPresenter::Resize(int cols, int rows) {
  if (cols <= 0 || rows <= 0) {
    cols = TextScreen::kCols;
    rows = TextScreen::kRows;
  }
  if (cols == cols_ && rows == rows_) return;
  cols_ = cols;
  rows_ = rows;
  painted_ = false;
}

// Choose the picture rows that a short terminal shows above the status rows:
// from the top while the cursor is among them, else those that end at the
// cursor's row.
void TtyPresenter::PlaceWindow(int cursorRow) {
  int text = rows_ - 2;
  int row = cursorRow > 23 ? 23 : cursorRow;
  top_ = rows_ >= kMaxRows || text < 1 || row <= text ? 1 : row - text + 1;
}

// The picture row a terminal row shows (both from 1); 0 for none.
int TtyPresenter::PictureRow(int termRow) const {
  if (rows_ >= kMaxRows) return termRow <= kMaxRows ? termRow : 0;
  int status = rows_ < 2 ? rows_ : 2;
  int text = rows_ - status;
  if (termRow > text) return kMaxRows - (rows_ - termRow);
  return top_ + termRow - 1;
}

// The terminal row that shows a picture row; 0 when none does.
int TtyPresenter::TerminalRow(int pictureRow) const {
  for (int t = 1; t <= rows_ && t <= kMaxRows; ++t)
    if (PictureRow(t) == pictureRow) return t;
  return 0;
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

// The bytes that bring the terminal from what it shows to this screen. A
// short run of unchanged cells between changed ones is written over when
// that is shorter than moving the cursor past it.
std::string TtyPresenter::Render(const TextScreen& screen) {
  std::string out;
  out.reserve(painted_ && !whole_ ? 256 : 32768);
  bool first = !painted_;
  if (first) {
    // Light grey on black named, not the terminal's own colours, from the clear on.
    out = std::string(AttributeSgrOf(0x07)) + "\x1b[H\x1b[2J";
    shownAttr_ = 0x07;
    termCol_ = termRow_ = 1;
    cursorCol_ = cursorRow_ = 0;
  }
  painted_ = true;
  if (cols_ < TextScreen::kCols) {
    if (first) out += kNarrowNotice.substr(0, static_cast<size_t>(cols_));
    return out;
  }
  bool all = first || whole_;
  whole_ = false;
  PlaceWindow(screen.row);
  size_t start = out.size();
  int shownRows = rows_ < kMaxRows ? rows_ : kMaxRows;
  for (int t = 1; t <= shownRows; ++t) {
    const Cell* row = screen.cells[PictureRow(t) - 1];
    Cell* shown = shown_[t - 1];
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      const Cell& cell = row[c - 1];
      if (!all && cell == shown[c - 1]) continue;
      if (out.size() == start) out += "\x1b[?25l";
      // Up to three unchanged cells just ahead of the cursor, in its colour
      // and plain ASCII, cost less written than skipped.
      if (termRow_ == t && termCol_ > 0 && termCol_ < c && c - termCol_ <= 3) {
        bool cheap = true;
        for (int k = termCol_; k < c && cheap; ++k)
          cheap = row[k - 1].attr == shownAttr_ && row[k - 1].ch >= 0x20 && row[k - 1].ch < 0x7F;
        if (cheap) {
          for (int k = termCol_; k < c; ++k) out += static_cast<char>(row[k - 1].ch);
          termCol_ = c;
        }
      }
      MoveTo(out, c, t);
      if (cell.attr != shownAttr_) out += AttributeSgrOf(cell.attr);
      out += Glyph(cell.ch);
      shown[c - 1] = cell;
      shownAttr_ = cell.attr;
      // After the last column the terminal waits to wrap: place the next cell anew.
      termCol_ = c < TextScreen::kCols ? c + 1 : 0;
      termRow_ = c < TextScreen::kCols ? t : 0;
    }
  }
  bool drew = out.size() > start;
  int cursorRow = TerminalRow(screen.row);
  if (cursorRow > 0 && (drew || screen.col != cursorCol_ || cursorRow != cursorRow_)) {
    MoveTo(out, screen.col, cursorRow);
    cursorCol_ = screen.col;
    cursorRow_ = cursorRow;
  }
  if (drew) out += "\x1b[?25h";
  if (screen.bells > bells_) out += '\a';
  bells_ = screen.bells;
  return out;
}

// Offer the waiting bytes until the terminal takes no more.
bool TtyPresenter::Flush() {
  while (!pending_.empty()) {
    long n = dead_ ? -1 : sink_(pending_);
    if (n < 0) {
      dead_ = true;
      pending_.clear();
      return false;
    }
    if (n == 0) return false;
    pending_.erase(0, static_cast<size_t>(n));
  }
  return true;
}

// Paint the screen: what changed, all of it after Invalidate or a resize.
// While the terminal has not taken the last paint the redraw is dropped (the
// cells are kept in the screen), and once it has, the whole picture is
// painted again.
void TtyPresenter::Present(const TextScreen& screen) {
  if (dead_) return;
  if (stale_) {
    stale_ = 0;
    painted_ = false;
  }
  int cols = 0, rows = 0;
  if (size_ && size_(cols, rows)) Resize(cols, rows);
  if (!Flush()) {
    whole_ = !dead_;
    return;
  }
  pending_ = Render(screen);
  Flush();
  std::string bytes = FarewellBytes();
  farewellLen_ = 0;
  std::memcpy(farewell_, bytes.data(), bytes.size());
  farewellLen_ = bytes.size();
}

// Default colours, the cursor shown in column 1 of the row below the last
// used one; a picture that reaches the terminal's last row gives that row up.
std::string TtyPresenter::FarewellBytes() const {
  if (!painted_) return "";
  int last = 1;
  if (cols_ >= TextScreen::kCols) {
    last = 0;
    int shownRows = rows_ < kMaxRows ? rows_ : kMaxRows;
    for (int t = 1; t <= shownRows; ++t)
      for (const Cell& cell : shown_[t - 1])
        if (cell.ch != ' ' || (cell.attr & 0x70) != 0) last = t;
  }
  char buf[64];
  if (last < rows_)
    std::snprintf(buf, sizeof buf, "\x1b[0m\x1b[%d;1H\x1b[?25h", last + 1);
  else
    std::snprintf(buf, sizeof buf, "\x1b[0m\x1b[%d;1H\x1b[2K\x1b[?25h", rows_);
  return buf;
}

// Queue the farewell behind whatever still waits.
void TtyPresenter::Finish() {
  if (!dead_) pending_ += FarewellBytes();
}
