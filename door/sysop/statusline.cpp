// The sysop's status line on rows 24 and 25 of the local screen, and the
// door information window; both are written straight into the cells.
#include "door/sysop/statusline.h"

#include <string>

#include "door/console/console.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/platform.h"
#include "door/platform/screen.h"
#include "door/base/debuglog.h"
#include "door/base/doorvars.h"
#include "door/sysop/sysop.h"
#include "door/sysop/window.h"

namespace {

constexpr std::size_t kLineMax = 78;
constexpr uint8_t kBarAttr = 0x70;

// The replacement texts of one draw ("~C" is read anew at each use).
struct Replacements {
  std::string timeLeft, security, terminal, baud;
};

// The replacement texts as the door variables stand now.
Replacements CurrentReplacements() {
  Replacements r;
  r.baud = PadRight(FirstWords(ProperName(Door.BaudText), 1) + " Bps", 10);
  r.timeLeft = PadRight(NumberText(Door.TimeLeft) + " Min", 8);
  r.security = PadRight(WordToText(static_cast<uint16_t>(Door.SecurityLevel)), 5);
  r.terminal = Door.AnsiMode ? "[ANSI]" : "      ";
  return r;
}

// Replace the two characters at pos by value; the text stays within 78.
void Splice(std::string& text, std::size_t pos, const std::string& value) {
  text = Cut(text.substr(0, pos) + value + text.substr(pos + 2), kLineMax);
}

// Substitute the placeholders of a working text. The letters are tested in
// the order R, S, C, A, B, each on the text the previous one left; a "~"
// still in place afterwards becomes "?".
std::string Substitute(std::string text, const Replacements& r) {
  text = Cut(text, kLineMax);
  for (;;) {
    std::size_t pos = text.find('~');
    if (pos == std::string::npos) return text;
    auto letterIs = [&](char letter) { return pos + 1 < text.size() && text[pos + 1] == letter; };
    if (letterIs('R')) Splice(text, pos, r.timeLeft);
    if (letterIs('S')) Splice(text, pos, r.security);
    if (letterIs('C')) Splice(text, pos, LeftStr(ClockText(), 5));
    if (letterIs('A')) Splice(text, pos, r.terminal);
    if (letterIs('B')) Splice(text, pos, r.baud);
    if (pos < text.size() && text[pos] == '~') text[pos] = '?';
  }
}

// The door information window's value fields: columns 13 to 40 on the left
// (the right-hand labels start at 42), 54 to 78 on the right (the frame is at 79).
constexpr int16_t kLeftField = 28;
constexpr int16_t kRightField = 25;

// "ON" or "OFF".
const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

}  // namespace

// Fill pages 1 and 2 from the door variables as they are now.
void BuildStatusPages() {
  int16_t spaces = Sub16(Sub16(50, static_cast<int16_t>(Door.UserName.size())),
                         static_cast<int16_t>(Door.UserLocation.size()));
  Sysop.StatusTopLines[0] = ProperName(Door.UserName) + " of " + ProperName(Door.UserLocation) +
                            " at ~B" + Replicate(spaces, ' ') + "[Line " + Door.NodeNumber + "]";
  Sysop.StatusBottomLines[0] = "Security: ~S  Time : ~R     ~A              " +
                               PadLeft(TrimTrailing(LeftStr(Door.ProgramName, 20)), 20);
  Sysop.StatusTopLines[1] = "BBS Name:   " + ProperName(Door.BbsName);
  Sysop.StatusBottomLines[1] = "Sysop Name: " + ProperName(Door.SysopName);
}

// Redraw rows 24 and 25 from the current page; the cursor stays where it was.
// With nobody at the local screen there is nothing to redraw.
void DrawStatusLine() {
  if (!LocalScreenSeen) return;
  const int col = LocalScreen.col;
  const int row = LocalScreen.row;
  while (LocalScreen.row == 24 || LocalScreen.row == 25) KeepAboveStatusLine();
  DrawBox(1, 24, 80, 25, 0, 7, 0);
  const Replacements r = CurrentReplacements();
  Sysop.StatusTopLines[2] = "Program started on: " + Door.StartDate + " at " +
                            LeftStr(Door.StartTime, 5) + "   Current Time : ~C   ~R Left";
  Sysop.StatusBottomLines[2] =
      std::string("Flags:  A:[        ]  B:[        ]  C:[        ]  D:[        ]   [Snoop ") +
      OnOff(Console.Snoop) + "]";
  // A page outside 1-10 has no texts: it shows as a blank bar.
  std::string top, bottom;
  if (Sysop.StatusPage >= 1 && Sysop.StatusPage <= 10) {
    top = Sysop.StatusTopLines[Sysop.StatusPage - 1];
    bottom = Sysop.StatusBottomLines[Sysop.StatusPage - 1];
  }
  WriteAt(2, 24, kBarAttr, Substitute(top, r));
  WriteAt(2, 25, kBarAttr, Substitute(bottom, r));
  LocalScreen.GotoXY(col, row);
}

// Scroll rows 1 to 23 up once the cursor has reached row 24.
void KeepAboveStatusLine() {
  int col = LocalScreen.col;
  if (LocalScreen.row < 24) return;
  ScrollRegionUp(1, 1, 80, 23);
  LocalScreen.GotoXY(1, 23);
  LocalScreen.Put(13);
  LocalScreen.Put(10);
  LocalScreen.GotoXY(col, 23);
}

// Show a page; page 10 switches the bar off and blanks its rows.
void SelectStatusPage(uint8_t page) {
  if (!Sysop.StatusLineOn) Sysop.StatusLineOn = true;
  Sysop.StatusPage = page;
  if (page == 10) {
    Sysop.StatusLineOn = false;
    const int col = LocalScreen.col;
    const int row = LocalScreen.row;
    LocalScreen.GotoXY(1, 24);
    LocalScreen.ClearToEol();
    LocalScreen.GotoXY(1, 25);
    LocalScreen.ClearToEol();
    LocalScreen.GotoXY(col, row);
  }
  if (Sysop.StatusLineOn) DrawStatusLine();
}

// The framed summary of caller, line and door settings, shown for a moment.
void DoorInfoWindow() {
  const uint8_t white = MakeAttr(15, 0);
  const uint8_t label = MakeAttr(14, 0);
  const uint8_t value = MakeAttr(2, 0);
  // Each value cut to its field, so that it never runs over a label or the frame.
  auto LeftValue = [&](uint8_t row, std::string_view text) {
    WriteAt(13, row, value, LeftStr(text, kLeftField));
  };
  auto RightValue = [&](uint8_t row, std::string_view text) {
    WriteAt(54, row, value, LeftStr(text, kRightField));
  };
  LocalScreen.Clear();
  ExplodeBox(1, 2, 79, 14, 15, 0, 2);
  WriteAt(5, 2, white, "\xB9");
  WriteAt(6, 2, MakeAttr(12, 0), " REDodi 4.1 ");
  WriteAt(18, 2, white, "\xCC");

  const std::string& baud = Door.BaudText;
  std::size_t space = baud.find(' ');
  std::string baudWord =
      space == std::string::npos ? std::string() : LeftStr(baud.substr(0, space), 6);

  WriteAt(3, 4, label, "User:");
  LeftValue(4, Door.UserName);
  WriteAt(3, 5, label, "Location:");
  LeftValue(5, Door.UserLocation);
  WriteAt(3, 6, label, "Baud:");
  LeftValue(6, baudWord);
  WriteAt(3, 7, label, "Security:");
  LeftValue(7, WordToText(static_cast<uint16_t>(Door.SecurityLevel)));
  WriteAt(3, 8, label, "Time:");
  LeftValue(8, NumberText(Door.TimeLeft));
  WriteAt(3, 9, label, "A-Flags:");
  WriteAt(3, 10, label, "B-Flags:");
  WriteAt(3, 11, label, "C-Flags:");
  WriteAt(3, 12, label, "D-Flags:");

  WriteAt(42, 4, label, "BBS Type:");
  WriteAt(42, 5, label, "Buffers:");
  RightValue(5, OnOff(Door.OutputBuffered));
  WriteAt(42, 6, label, "Sysop Keys:");
  RightValue(6, OnOff(Console.SysopKeysOn));
  WriteAt(42, 7, label, "User Keys:");
  RightValue(7, OnOff(Console.UserKeysOn));
  WriteAt(42, 8, label, "Local Mode:");
  RightValue(8, OnOff(Door.LocalMode));
  WriteAt(42, 9, label, "Exit Path:");
  WriteAt(42, 10, label, "Start Time:");
  RightValue(10, Door.StartTime);
  WriteAt(42, 11, label, "Start Date:");
  RightValue(11, Door.StartDate);
  WriteAt(42, 12, label, "Node:");
  RightValue(12, Door.DropNode);

  gClock->Pause(500);
  if (Door.DebugOn) gClock->Pause(3000);
  LocalScreen.Clear();
}

// The status line's variables back to their start values.
void LoadStatusState() { static_cast<StatusVars&>(Sysop) = {}; }

// The console keeps clear of the status line, redraws it and selects its
// pages through these.
void RegisterStatusLineHooks() {
  Console.StatusLineShown = [] { return Sysop.StatusLineOn; };
  Console.KeepAboveStatusLineHook = KeepAboveStatusLine;
  Console.DrawStatusLineHook = DrawStatusLine;
  Console.SelectStatusPageHook = SelectStatusPage;
}
