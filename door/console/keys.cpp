// Key input from the caller and the local keyboard, the sysop's keys, the
// hotkey tables, and the clock tick with its watchdogs.
#include "door/console/keys.h"

#include <cstdint>
#include <string>

#include "door/console/callerkeys.h"
#include "door/console/console.h"
#include "door/console/fossil.h"
#include "door/console/output.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "door/base/termination.h"

namespace {

constexpr char kBell = 7;
constexpr uint8_t kF1 = 59;
constexpr uint8_t kF10 = 68;
constexpr uint8_t kAltD = 32;

// Call a hook unless it is empty.
void Call(Hook h) {
  if (h != nullptr) h();
}

// A key from the local keyboard; an extended key gives its second code and sets ExtendedKey.
char ReadLocalKey() {
  uint8_t ch = gKeyboard->ReadKey();
  if (ch == 0) {
    ch = gKeyboard->ReadKey();
    Console.ExtendedKey = true;
  }
  return static_cast<char>(ch);
}

// Whether a key waits on the local keyboard.
bool LocalKeyWaiting() { return gKeyboard != nullptr && gKeyboard->KeyWaiting(); }

// Whether a caller's character waits and the line is in use.
bool LineKeyWaiting() { return CharWaiting() && !Door.LocalMode; }

// The sysop's function keys and the Snoop toggle, by the second code.
void SysopKey(uint8_t code) {
  if (code >= kF1 && code <= kF10) {
    Console.SelectStatusPageHook(static_cast<uint8_t>(code - kF1 + 1));
  } else if (code == kAltD) {
    Console.Snoop = Door.LocalMode ? true : !Console.Snoop;
    Console.DrawStatusLineHook();
  }
}

// Run the handler of the first slot of a table holding the key text; true when one did.
bool RunHotkey(const HotkeySlot (&table)[kHotkeySlots], const std::string& keyText) {
  for (const HotkeySlot& slot : table) {
    if (!slot.Key.empty() && slot.Key == keyText) {
      Call(slot.Handler);
      return true;
    }
  }
  return false;
}

}  // namespace

// One key from either side; sysop keys and hotkeys are handled here and never returned.
char GetKey() {
  char key = 0;
  Console.ExtendedKey = false;
  while (key == 0) {
    DoorTick();
    std::string keyText;
    Console.InactivityLeft = Console.InactivityLimit;
    do {
      Console.WaitingForKey = true;
      DoorTick();
      Console.WaitingForKey = false;
      Call(Console.IdleProc);
    } while (!LineKeyWaiting() && !LocalKeyWaiting());
    Console.KeyFromLocal = LocalKeyWaiting();
    if (Console.KeyFromLocal) {
      char ch = static_cast<char>(gKeyboard->ReadKey());
      if (ch == 0) {
        uint8_t code = gKeyboard->ReadKey();
        keyText = std::string(1, '\0') + static_cast<char>(code);
        Console.ExtendedKey = true;
        SysopKey(code);
        key = 0;
        Console.ExtendedKey = false;
      } else if (Console.UserKeysOn && IsUserKey(ch)) {
        keyText = std::string(1, ch);
      } else {
        return ch;
      }
    } else {
      key = RawKey();
      if (Console.UserKeysOn && IsUserKey(key)) {
        keyText = std::string(1, key);
        Console.ExtendedKey = true;
      } else {
        return key;
      }
    }
    if (Console.KeyFromLocal && Console.SysopKeysOn && RunHotkey(Console.SysopKeys, keyText)) {
      key = 0;
      Console.ExtendedKey = false;
    }
    if (Console.UserKeysOn && RunHotkey(Console.UserKeys, keyText)) {
      key = 0;
      Console.ExtendedKey = false;
    }
  }
  return key;
}

// One key from either side, waiting if there is none; no sysop keys, no hotkeys.
char RawKey() {
  if (LineKeyWaiting()) {
    DoorTick();
    return FossilReadChar(Door.ComPort);
  }
  if (LocalKeyWaiting()) {
    DoorTick();
    return ReadLocalKey();
  }
  Console.InactivityLeft = Console.InactivityLimit;
  char result = 0;
  for (;;) {
    Console.WaitingForKey = true;
    DoorTick();
    bool read = false;
    if (LocalKeyWaiting()) {
      result = ReadLocalKey();
      read = true;
    }
    if (read || LineKeyWaiting()) break;
    WaitForEvent(KeyWait(), MsToCallerKeyDeadline());
  }
  if (LineKeyWaiting()) {
    // The caller's character wins; a local key of the same pass is dropped,
    // and with it the extended flag it set.
    result = FossilReadChar(Door.ComPort);
    Console.ExtendedKey = false;
  }
  Console.WaitingForKey = false;
  DoorTick();
  return result;
}

// The clock tick: the 5-second slot, the minute and the carrier. Does nothing
// while the program is ending, so that no watchdog ends it a second time. A
// hang-up signal counts as carrier loss even in local mode; the sysop's break
// ends the call with code 255.
void DoorTick() {
  if (ExitInProgress) return;
  if (HangupPending()) {
    Door.LocalMode = true;
    Terminate(kTermCarrierLost);
  }
  if (BreakPending()) Terminate(kTermBreak);
  DateTime now = gClock->Now();
  uint16_t slot = static_cast<uint16_t>((now.minute * 60 + now.second) / 5);
  if (slot != Console.LastSlot) {
    Console.LastSlot = slot;
    Call(Door.TickHook);
    if (Console.StatusLineShown()) Console.DrawStatusLineHook();
  }
  uint16_t stamp = static_cast<uint16_t>(now.hour * 60 + now.minute);
  if (stamp != Console.LastMinuteStamp) {
    Console.LastMinuteStamp = stamp;
    MinuteTick();
  }
  if (!Door.LocalMode && !CarrierDetect()) {
    Door.LocalMode = true;
    Terminate(kTermCarrierLost);
  }
}

// The once-a-minute work: time left, its hooks, the time limit and inactivity.
void MinuteTick() {
  Door.TimeLeft = Sub16(Door.TimeLeft, 1);
  Call(Door.MinuteHook);
  if (Console.StatusLineShown()) Console.DrawStatusLineHook();
  if (Door.TimeLeft < 3) Call(Door.LowTimeHook);
  if (Door.TimeLeft < 1) {
    Terminate(kTermTimeLimit);
  } else if (!Door.LocalMode && Console.WaitingForKey) {
    Console.InactivityLeft = static_cast<uint8_t>(Console.InactivityLeft - 1);
    if (Console.InactivityLeft == 1) SendChar(kBell);
    if (Console.InactivityLeft == 0) {
      SendChar(kBell);
      SendChar(kBell);
      SendChar(kBell);
      gClock->Pause(1000);
      Terminate(kTermInactivity);
    }
  }
}

// Give the processor back until input arrives or the next 5-second slot
// begins; a byte the door already holds needs no wait.
void TimeSlice() {
  if (FossilHeldByte()) return;
  WaitForEvent(KeyWait(), MsToCallerKeyDeadline());
}

// What a wait for a key waits for besides the key: the next 5-second slot
// when the clock tick has work there (a tick hook, or anybody at the local
// screen: its status line, a resize of its terminal), else only the next
// minute.
WaitFor KeyWait() {
  const bool slotWork = (Door.TickHook != NoHook && Door.TickHook != nullptr) || LocalScreenSeen;
  return slotWork ? WaitFor::kInput : WaitFor::kInputQuiet;
}

// Whether the character is the key text of any user hotkey slot, enabled or not.
bool IsUserKey(char ch) {
  const std::string text(1, ch);
  for (const HotkeySlot& slot : Console.UserKeys)
    if (slot.Key == text) return true;
  return false;
}

// The key input's variables back to their start values.
void LoadKeyState() { static_cast<KeyVars&>(Console) = {}; }
