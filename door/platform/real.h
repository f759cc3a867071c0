// The real Linux platform: the system clock, the caller's line chosen by the
// environment variable FOSSIL, the sysop's terminal as local keyboard and
// screen, and the signals.
#pragma once

// Install the real services (gClock, gLine, gKeyboard, gPresenter, signals).
void InstallRealPlatform();
// Put every terminal and descriptor back as it was; safe to call twice.
void RestoreRealPlatform();
