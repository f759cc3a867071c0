// The local screen painted on terminals of every size, through a terminal
// that stops taking bytes, and into a recording; each paint is rendered by
// an emulator we did not write.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "door/platform/screen.h"
#include "door/platform/tty.h"
#include "tests/vt.h"

namespace {

// A picture whose rows say their number, the status rows in grey, the cursor on a row.
TextScreen Labelled(int cursorRow, const std::string& tag = "row") {
  TextScreen s;
  for (int r = 1; r <= 23; ++r) {
    s.GotoXY(1, r);
    s.Write(tag + " " + std::to_string(r));
  }
  for (int r = 24; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) s.At(c, r) = Cell{' ', 0x70};
  std::string status[] = {" STATUS TOP", " STATUS BOTTOM"};
  for (int i = 0; i < 2; ++i)
    for (size_t c = 0; c < status[i].size(); ++c)
      s.At(static_cast<int>(c) + 1, 24 + i).ch = static_cast<uint8_t>(status[i][c]);
  s.GotoXY(7, cursorRow);
  return s;
}

// A terminal of a size the test sets, keeping what it was sent.
struct Terminal {
  int cols = 80, rows = 25;
  long room = -1;  // bytes it takes before it is full; -1: no limit
  std::string got;
  TtyPresenter presenter{
      [this](std::string_view s) -> long {
        size_t n = room < 0 ? s.size() : std::min<size_t>(s.size(), static_cast<size_t>(room));
        if (room >= 0) room -= static_cast<long>(n);
        got.append(s.substr(0, n));
        return static_cast<long>(n);
      },
      [this](int& c, int& r) {
        c = cols;
        r = rows;
        return true;
      }};
};

TEST(LocalScreenSizes, WhatEachTerminalShows) {
  REQUIRE_VT();
  struct Case {
    int cols, rows, cursorRow;
    std::vector<std::string> expect;  // the terminal's rows from the top
  };
  auto rows = [](int from, int to) {
    std::vector<std::string> v;
    for (int r = from; r <= to; ++r) v.push_back("row " + std::to_string(r));
    return v;
  };
  auto with = [](std::vector<std::string> v, std::vector<std::string> more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  const std::vector<std::string> status = {" STATUS TOP", " STATUS BOTTOM"};
  const Case cases[] = {
      {80, 25, 23, with(rows(1, 23), status)},
      {80, 24, 23, with(rows(2, 23), status)},
      {80, 24, 5, with(rows(1, 22), status)},
      {80, 20, 10, with(rows(1, 18), status)},
      {132, 50, 23, with(with(rows(1, 23), status), std::vector<std::string>(25, ""))},
      {60, 20, 23, with({"local screen needs 80 columns"}, std::vector<std::string>(19, ""))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " cursor on row " +
                 std::to_string(c.cursorRow));
    Terminal t;
    t.cols = c.cols;
    t.rows = c.rows;
    t.presenter.Present(Labelled(c.cursorRow));
    auto shown = VtRender("utf8", c.cols, c.rows, t.got);
    ASSERT_EQ(shown.size(), 1u);
    std::vector<std::string> got;
    for (int r = 1; r <= c.rows; ++r) got.push_back(shown[0].Row(r));
    EXPECT_EQ(got, c.expect);
    if (c.cols >= 80) {
      // The cursor is where the picture has it; the status rows keep their colours.
      EXPECT_EQ(shown[0].cursorCol, 7);
      EXPECT_EQ(
          shown[0].text[shown[0].cursorRow - 1].substr(0, 4 + std::to_string(c.cursorRow).size()),
          "row " + std::to_string(c.cursorRow));
      int statusRow = c.rows >= 25 ? 24 : c.rows - 1;
      EXPECT_EQ(shown[0].attrs[statusRow - 1][40], 0x70);
    }
  }
}

TEST(LocalScreenSizes, ResizeInTheMiddleOfAScreen) {
  REQUIRE_VT();
  Terminal t;
  t.presenter.Present(Labelled(23, "old"));
  std::vector<std::string> events;
  // 80 x 24 now, while the screen is being rewritten.
  t.rows = 24;
  events.push_back("size=80x24@" + std::to_string(t.got.size()));
  t.presenter.Present(Labelled(23, "new"));
  events.push_back("show@" + std::to_string(t.got.size()));
  t.cols = 132;
  t.rows = 50;
  events.push_back("size=132x50@" + std::to_string(t.got.size()));
  t.presenter.Present(Labelled(12, "big"));
  auto shown = VtRender("utf8", 80, 25, t.got, events);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Row(1), "new 2");
  EXPECT_EQ(shown[0].Row(22), "new 23");
  EXPECT_EQ(shown[0].Row(23), " STATUS TOP");
  EXPECT_EQ(shown[0].Row(24), " STATUS BOTTOM");
  EXPECT_EQ(shown[1].Row(1), "big 1");
  EXPECT_EQ(shown[1].Row(23), "big 23");
  EXPECT_EQ(shown[1].Row(25), " STATUS BOTTOM");
  EXPECT_EQ(shown[1].Row(26), "");
  EXPECT_EQ(shown[1].cursorRow, 12);
}

// A terminal that stops taking bytes holds nothing up: the redraws meanwhile
// are dropped, and once it takes bytes again the whole picture comes.
TEST(LocalScreenStall, RedrawsDroppedThenTheWholePictureAgain) {
  REQUIRE_VT();
  Terminal t;
  t.presenter.Present(Labelled(23, "one"));
  t.room = 100;
  t.presenter.Present(Labelled(23, "two"));
  EXPECT_TRUE(t.presenter.Stalled());
  size_t stalledAt = t.got.size();
  for (int i = 0; i < 50; ++i) t.presenter.Present(Labelled(23, "x" + std::to_string(i)));
  EXPECT_EQ(t.got.size(), stalledAt);  // nothing more was offered successfully
  t.room = -1;
  TextScreen last = Labelled(9, "three");
  last.At(40, 9) = Cell{0xDB, 0x1E};
  t.presenter.Present(last);
  EXPECT_FALSE(t.presenter.Stalled());
  auto shown = VtRender("utf8", 80, 25, t.got);
  ASSERT_EQ(shown.size(), 1u);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(shown[0].text[r - 1], LocalRowGlyphs(last, r)) << "row " << r;
    for (int c = 1; c <= 80; ++c)
      EXPECT_EQ(shown[0].attrs[r - 1][c - 1], last.At(c, r).attr & 0x7F);
  }
  // The whole picture was sent again, not only what changed: also the status rows.
  EXPECT_NE(t.got.find("STATUS TOP", stalledAt), std::string::npos);
  EXPECT_EQ(shown[0].cursorCol, 7);
  EXPECT_EQ(shown[0].cursorRow, 9);
}

TEST(LocalScreenFarewell, CursorBelowThePictureWithoutScrolling) {
  REQUIRE_VT();
  struct Case {
    int rows;
    bool status;
    int cursorRow;      // where the terminal's cursor is left
    std::string first;  // the terminal's first row then
  };
  const Case cases[] = {{25, false, 24, "row 1"},
                        {26, true, 26, "row 1"},
                        {50, true, 26, "row 1"},
                        {25, true, 25, "row 1"},
                        {24, true, 24, "row 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + (c.status ? " rows, status line" : " rows"));
    Terminal t;
    t.rows = c.rows;
    TextScreen s = Labelled(23);
    if (!c.status)
      for (int r = 24; r <= 25; ++r)
        for (int col = 1; col <= 80; ++col) s.At(col, r) = Cell{};
    t.presenter.Present(s);
    t.presenter.Finish();
    t.presenter.Flush();
    EXPECT_EQ(t.presenter.FarewellNow(),
              t.got.substr(t.got.size() - t.presenter.FarewellNow().size()));
    // A shell's next line would start on the cursor's row.
    auto shown = VtRender("utf8", 80, c.rows, t.got + "$ ");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].cursorRow, c.cursorRow);
    EXPECT_EQ(shown[0].Row(1), c.first);
    EXPECT_EQ(shown[0].Row(c.cursorRow), "$");
    if (c.status && c.rows > 25) {
      EXPECT_EQ(shown[0].Row(25), " STATUS BOTTOM");
    }
  }
}

// Every cell is drawn in its own colours from the first paint on, also on a
// terminal whose own colours are black on white.
TEST(LocalScreenColours, EveryCellNamedFromTheFirstPaint) {
  REQUIRE_VT();
  TextScreen s = Labelled(23);
  s.At(80, 1) = Cell{'e', 0x07};
  s.At(40, 10) = Cell{0xDB, 0x1E};
  Terminal t;
  t.presenter.Present(s);
  auto shown = VtRender("utf8:light", 80, 25, t.got);
  ASSERT_EQ(shown.size(), 1u);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(shown[0].attrs[r - 1][c - 1], s.At(c, r).attr) << "column " << c << ", row " << r;
}

// The characters as the terminal's locale shows them: UTF-8, the PC's own
// bytes, or plain stand-ins that every terminal shows.
TEST(LocalScreenCharsets, GlyphsBytesOrStandIns) {
  REQUIRE_VT();
  struct Case {
    LocalCharset charset;
    const char* emulator;
    std::string row;
  };
  const Case cases[] = {
      {LocalCharset::kUtf8, "utf8", "\u2554\u2550\u2557 caf\u00e9 \u2591\u2588 \u00bd \u263a!"},
      {LocalCharset::kCp437, "bbs", "\u2554\u2550\u2557 caf\u00e9 \u2591\u2588 \u00bd @!"},
      {LocalCharset::kPlain, "utf8", "+-+ cafe ## 2 @!"},
  };
  TextScreen s;
  const uint8_t text[] = {0xC9, 0xCD, 0xBB, ' ', 'c',  'a', 'f',  0x82,
                          ' ',  0xB0, 0xDB, ' ', 0xAB, ' ', 0x01, '!'};
  for (size_t i = 0; i < sizeof text; ++i) s.At(static_cast<int>(i) + 1, 1) = Cell{text[i], 0x07};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emulator + std::string(" ") + c.row);
    Terminal t;
    t.presenter.SetCharset(c.charset);
    t.presenter.Present(s);
    auto shown = VtRender(c.emulator, 80, 25, t.got);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Row(1), c.row);
    bool ascii = std::all_of(t.got.begin(), t.got.end(), [](char ch) { return (ch & 0x80) == 0; });
    EXPECT_EQ(ascii, c.charset == LocalCharset::kPlain);
  }
}

TEST(LocalScreenCharsets, OfTheLocale) {
  struct Case {
    const char *lcAll, *lcCtype, *lang;
    LocalCharset charset;
  };
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", LocalCharset::kUtf8},
      {nullptr, nullptr, "C.utf8", LocalCharset::kUtf8},
      {"", "de_DE.UTF-8@euro", "C", LocalCharset::kUtf8},
      {"C", nullptr, "en_US.UTF-8", LocalCharset::kPlain},
      {"POSIX", nullptr, nullptr, LocalCharset::kPlain},
      {nullptr, nullptr, nullptr, LocalCharset::kPlain},
      {nullptr, nullptr, "en_US.ISO-8859-1", LocalCharset::kPlain},
      {nullptr, nullptr, "en_US", LocalCharset::kPlain},
      {"en_US.CP437", nullptr, nullptr, LocalCharset::kCp437},
      {nullptr, "C.IBM437", nullptr, LocalCharset::kCp437},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharsetOfLocale(c.lcAll, c.lcCtype, c.lang), c.charset)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
}

}  // namespace
