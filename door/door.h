// The door's public face for a door program: colour output, keys and
// hotkeys, line input, screen files, pauses and the clock, the local screen,
// the drop file, termination and run-time errors, the game's files, and the
// door variables. A door program includes this header and nothing else of
// the door.
#pragma once
#include <cstdint>
#include <string_view>

#include "door/console/ansifile.h"
#include "door/console/console.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/lineinput.h"
#include "door/console/output.h"
#include "door/platform/dosfile.h"
#include "door/platform/platform.h"
#include "door/platform/real.h"
#include "door/platform/sharedfile.h"
#include "door/base/doorvars.h"
#include "door/session/startup.h"
#include "door/session/dropfile.h"
#include "door/base/termination.h"
#include "door/base/text.h"
#include "door/sysop/chat.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"

// Pause for ms milliseconds (a hang-up ends the pause early).
void Pause(uint32_t ms);
// The local date and time of day, now.
DateTime ClockNow();
// Move the local screen's cursor to a column and a row (both from 1);
// nothing is sent to the caller.
void LocalGotoXY(int column, int row);
// The row of the local screen's cursor (from 1).
int LocalWhereY();
// Text on the local screen only, as the PC's teletype writes it (a bell
// rings the local speaker); the caller is sent nothing.
void LocalPrint(std::string_view text);
