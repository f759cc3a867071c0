// The sysop's status line on rows 24 and 25, and the door information window.
#pragma once
#include <cstdint>

#include "door/runtime/text.h"

extern uint8_t StatusPage;
extern bool StatusLineOn;
extern Str<78> StatusTopLines[10];     // page n at index n - 1
extern Str<78> StatusBottomLines[10];

void DrawStatusLine();
void BuildStatusPages();
void SelectStatusPage(uint8_t page);
void DoorInfoWindow();

void LoadStatusState();
