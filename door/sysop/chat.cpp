// Sysop chat: Alt-C on the local keyboard starts it, Esc there ends it. Both
// sides type into one chat line, the sysop in light green and the caller in
// light cyan, with a word wrap at 65 characters.
#include "door/sysop/chat.h"

#include <string>

#include "door/console/console.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/screen.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"

namespace {

constexpr uint8_t kSysopColour = 10;   // light green
constexpr uint8_t kCallerColour = 11;  // light cyan
constexpr uint8_t kNoticeColour = 14;  // yellow
constexpr char kEsc = 27;
constexpr char kCr = 13;
constexpr char kBackspace = 8;
constexpr char kDelete = 127;  // what most telnet clients send for Backspace

// One key of either side, in that side's colour.
void ChatKey(char key, uint8_t colour) {
  if (key == kCr) {
    NewLine();
    Sysop.ChatLine = "";
  } else if (key == kBackspace || key == kDelete) {
    EraseChar(' ');
    std::string line = Sysop.ChatLine;
    if (!line.empty()) line.pop_back();
    Sysop.ChatLine = line;
  } else if (key >= 32 && key <= 126) {
    Sysop.ChatLine = Sysop.ChatLine.str() + key;
    if (Sysop.ChatLine.size() > kChatWrapLimit)
      ChatWrap(colour);
    else
      WriteText(0, colour, 0, std::string(1, key));
  }
  if (LocalScreen.row == 24 || LocalScreen.row == 25) KeepAboveStatusLine();
}

}  // namespace

// A whole chat, from the announcement to the redraw of the status line.
void SysopChat() {
  Console.SysopKeysOn = false;
  CursorTo(23, 1);
  WriteLine(0, kNoticeColour, 0, " SYSOP Breaking In For Chat...." + std::string(47, ' '));
  KeepAboveStatusLine();
  NewLine();
  Sysop.ChatLine = "";
  ChatLoop();
  LocalScreen.Put(' ');
  NewLine();
  WriteText(0, kNoticeColour, 0, " SYSOP leaving Chat... ");
  Console.SysopKeysOn = true;
  DrawStatusLine();
}

// The keys of both sides until the sysop presses Esc; the caller's Esc and
// other control keys do nothing.
void ChatLoop() {
  for (;;) {
    char key = GetKey();
    if (Console.KeyFromLocal) {
      if (key == kEsc) return;
      ChatKey(key, kSysopColour);
      Console.KeyFromLocal = false;
    } else {
      ChatKey(key, kCallerColour);
    }
  }
}

// The chat line has grown past the limit with its newest character, which
// is not written yet: the last partial word moves with it to a new line. A
// line without a space breaks at the limit, the newest character starting
// the new line.
void ChatWrap(uint8_t colour) {
  std::string line = Sysop.ChatLine;
  std::size_t space = line.rfind(' ');
  std::string word =
      space == std::string::npos ? line.substr(line.size() - 1) : line.substr(space + 1);
  if (space != std::string::npos)
    for (std::size_t i = 0; i < word.size(); ++i) EraseChar(' ');
  NewLine();
  WriteText(0, colour, 0, word);
  Sysop.ChatLine = word;
}
