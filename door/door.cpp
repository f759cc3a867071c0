// The door's public procedures that stand in front of the platform: pauses,
// the clock and the local screen.
#include "door/door.h"

#include "door/platform/screen.h"

// Pause through the installed clock.
void Pause(uint32_t ms) { gClock->Pause(ms); }

// The installed clock's reading.
DateTime ClockNow() { return gClock->Now(); }

// Move the local screen's cursor.
void LocalGotoXY(int column, int row) { LocalScreen.GotoXY(column, row); }

// The local screen's cursor row.
int LocalWhereY() { return LocalScreen.row; }

// Write text on the local screen.
void LocalPrint(std::string_view text) { LocalScreen.Write(text); }
