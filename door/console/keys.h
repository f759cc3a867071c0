// Key input, hotkeys and the watchdogs of the clock tick.
#pragma once
#include <cstdint>

#include "door/base/doorvars.h"
#include "door/base/text.h"
#include "door/platform/platform.h"

struct HotkeySlot {
  Str<2> Key;  // empty: a free slot
  Hook Handler = nullptr;
};
inline constexpr int kHotkeySlots = 20;

void TimeSlice();
// What a wait for a key waits for besides the key: the 5-second slot or only the minute.
WaitFor KeyWait();

// The key input's variables.
struct KeyVars {
  bool ExtendedKey = false;
  bool KeyFromLocal = false;
  bool WaitingForKey = false;
  uint8_t InactivityLimit = 5;
  uint8_t InactivityLeft = 5;
  uint16_t LastMinuteStamp = 0;
  uint16_t LastSlot = 0;
  HotkeySlot SysopKeys[kHotkeySlots];  // slot n at index n - 1
  HotkeySlot UserKeys[kHotkeySlots];
  bool SysopKeysOn = false;
  bool UserKeysOn = false;
  // Runs while GetKey waits for a key.
  Hook IdleProc = TimeSlice;
};

char GetKey();
char RawKey();
void DoorTick();
void MinuteTick();
bool IsUserKey(char ch);
// Gives the processor back while a key wait goes on: blocks until input
// arrives or the next 5-second slot of the clock begins.
void TimeSlice();

void LoadKeyState();
