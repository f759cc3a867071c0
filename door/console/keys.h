// Key input, hotkeys and the watchdogs of the clock tick.
#pragma once
#include <cstdint>

#include "door/runtime/doorvars.h"
#include "door/runtime/text.h"

struct HotkeySlot {
  Str<2> Key;             // empty: a free slot
  Hook Handler = nullptr;
};
inline constexpr int kHotkeySlots = 20;

extern bool ExtendedKey;
extern bool KeyFromLocal;
extern bool WaitingForKey;
extern uint8_t InactivityLimit;
extern uint8_t InactivityLeft;
extern uint16_t LastMinuteStamp;
extern uint16_t LastSlot;
extern HotkeySlot SysopKeys[kHotkeySlots];  // slot n at index n - 1
extern HotkeySlot UserKeys[kHotkeySlots];
extern bool SysopKeysOn;
extern bool UserKeysOn;
// Runs while GetKey waits for a key (start value: TimeSlice).
extern Hook IdleProc;

char GetKey();
char RawKey();
void DoorTick();
void MinuteTick();
bool IsUserKey(char ch);
// Gives the processor back while a key wait goes on: blocks until input
// arrives or the next 5-second slot of the clock begins.
void TimeSlice();

void LoadKeyState();
