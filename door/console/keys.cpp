// Key input from the caller and the local keyboard, the sysop's keys, the
// hotkey tables, and the clock tick with its watchdogs.
#include "door/console/keys.h"

#include <cstdint>
#include <string>

#include "door/console/fossil.h"
#include "door/console/output.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"
#include "door/runtime/doorvars.h"
#include "door/runtime/termination.h"

bool ExtendedKey = false;
bool KeyFromLocal = false;
bool WaitingForKey = false;
uint8_t InactivityLimit = 5;
uint8_t InactivityLeft = 5;
uint16_t LastMinuteStamp = 0;
uint16_t LastSlot = 0;
HotkeySlot SysopKeys[kHotkeySlots];
HotkeySlot UserKeys[kHotkeySlots];
bool SysopKeysOn = false;
bool UserKeysOn = false;
Hook IdleProc = TimeSlice;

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
    ExtendedKey = true;
  }
  return static_cast<char>(ch);
}

// Whether a key waits on the local keyboard.
bool LocalKeyWaiting() { return gKeyboard != nullptr && gKeyboard->KeyWaiting(); }

// Whether a caller's character waits and the line is in use.
bool LineKeyWaiting() { return CharWaiting() && !LocalMode; }

// The sysop's function keys and the Snoop toggle, by the second code.
void SysopKey(uint8_t code) {
  if (code >= kF1 && code <= kF10) {
    SelectStatusPageHook(static_cast<uint8_t>(code - kF1 + 1));
  } else if (code == kAltD) {
    Snoop = LocalMode ? true : !Snoop;
    DrawStatusLineHook();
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
  ExtendedKey = false;
  while (key == 0) {
    DoorTick();
    std::string keyText;
    InactivityLeft = InactivityLimit;
    do {
      WaitingForKey = true;
      DoorTick();
      WaitingForKey = false;
      Call(IdleProc);
    } while (!LineKeyWaiting() && !LocalKeyWaiting());
    KeyFromLocal = LocalKeyWaiting();
    if (KeyFromLocal) {
      char ch = static_cast<char>(gKeyboard->ReadKey());
      if (ch == 0) {
        uint8_t code = gKeyboard->ReadKey();
        keyText = std::string(1, '\0') + static_cast<char>(code);
        ExtendedKey = true;
        SysopKey(code);
        key = 0;
        ExtendedKey = false;
      } else if (UserKeysOn && IsUserKey(ch)) {
        keyText = std::string(1, ch);
      } else {
        return ch;
      }
    } else {
      key = RawKey();
      if (UserKeysOn && IsUserKey(key)) {
        keyText = std::string(1, key);
        ExtendedKey = true;
      } else {
        return key;
      }
    }
    if (KeyFromLocal && SysopKeysOn && RunHotkey(SysopKeys, keyText)) {
      key = 0;
      ExtendedKey = false;
    }
    if (UserKeysOn && RunHotkey(UserKeys, keyText)) {
      key = 0;
      ExtendedKey = false;
    }
  }
  return key;
}

// One key from either side, waiting if there is none; no sysop keys, no hotkeys.
char RawKey() {
  if (LineKeyWaiting()) {
    DoorTick();
    return FossilReadChar(ComPort);
  }
  if (LocalKeyWaiting()) {
    DoorTick();
    return ReadLocalKey();
  }
  InactivityLeft = InactivityLimit;
  char result = 0;
  for (;;) {
    WaitingForKey = true;
    DoorTick();
    bool read = false;
    if (LocalKeyWaiting()) {
      result = ReadLocalKey();
      read = true;
    }
    if (read || LineKeyWaiting()) break;
    WaitForEvent(WaitFor::kInput);
  }
  if (LineKeyWaiting()) {
    // The caller's character wins; a local key of the same pass is dropped,
    // and with it the extended flag it set.
    result = FossilReadChar(ComPort);
    ExtendedKey = false;
  }
  WaitingForKey = false;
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
    LocalMode = true;
    Terminate(kTermCarrierLost);
  }
  if (BreakPending()) Terminate(kTermBreak);
  DateTime now = gClock->Now();
  uint16_t slot = static_cast<uint16_t>((now.minute * 60 + now.second) / 5);
  if (slot != LastSlot) {
    LastSlot = slot;
    Call(TickHook);
    if (StatusLineShown()) DrawStatusLineHook();
  }
  uint16_t stamp = static_cast<uint16_t>(now.hour * 60 + now.minute);
  if (stamp != LastMinuteStamp) {
    LastMinuteStamp = stamp;
    MinuteTick();
  }
  if (!LocalMode && !CarrierDetect()) {
    LocalMode = true;
    Terminate(kTermCarrierLost);
  }
}

// The once-a-minute work: time left, its hooks, the time limit and inactivity.
void MinuteTick() {
  TimeLeft = Sub16(TimeLeft, 1);
  Call(MinuteHook);
  if (StatusLineShown()) DrawStatusLineHook();
  if (TimeLeft < 3) Call(LowTimeHook);
  if (TimeLeft < 1) {
    Terminate(kTermTimeLimit);
  } else if (!LocalMode && WaitingForKey) {
    InactivityLeft = static_cast<uint8_t>(InactivityLeft - 1);
    if (InactivityLeft == 1) SendChar(kBell);
    if (InactivityLeft == 0) {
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
  WaitForEvent(WaitFor::kInput);
}

// Whether the character is the key text of any user hotkey slot, enabled or not.
bool IsUserKey(char ch) {
  const std::string text(1, ch);
  for (const HotkeySlot& slot : UserKeys)
    if (slot.Key == text) return true;
  return false;
}

// Start values at program load.
void LoadKeyState() {
  ExtendedKey = false;
  KeyFromLocal = false;
  WaitingForKey = false;
  InactivityLimit = 5;
  InactivityLeft = 5;
  LastMinuteStamp = 0;
  LastSlot = 0;
  for (HotkeySlot& slot : SysopKeys) slot = HotkeySlot{};
  for (HotkeySlot& slot : UserKeys) slot = HotkeySlot{};
  SysopKeysOn = false;
  UserKeysOn = false;
}
