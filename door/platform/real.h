// The real Linux platform: the system clock, the caller's line chosen by the
// environment variable FOSSIL, the sysop's terminal as local keyboard and
// screen, and the signals.
#pragma once
#include <string_view>

// Install the real services (gClock, gLine, gKeyboard, gPresenter, signals).
void InstallRealPlatform();
// Put every terminal and descriptor back as it was; safe to call twice.
void RestoreRealPlatform();
// Put the line named by a FOSSIL text in place of the one chosen at start-up,
// before the door opens its port (a drop file that names the caller's
// descriptor: "socket:N", "fd:N").
void UseRealLine(std::string_view fossil);
