// The sysop's status line on rows 24 and 25, and the door information window.
#pragma once
#include <cstdint>

#include "door/base/text.h"

// The status line's variables.
struct StatusVars {
  uint8_t StatusPage = 1;
  bool StatusLineOn = false;
  Str<78> StatusTopLines[10];  // page n at index n - 1
  Str<78> StatusBottomLines[10];
};

void DrawStatusLine();
void BuildStatusPages();
void SelectStatusPage(uint8_t page);
void DoorInfoWindow();
// Keep the cursor above the status line: scroll rows 1 to 23 when it has
// reached row 24.
void KeepAboveStatusLine();
// Register the status line's hooks in the console.
void RegisterStatusLineHooks();

void LoadStatusState();
