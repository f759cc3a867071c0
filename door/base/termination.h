// Termination codes, the exit procedure, the door program's exit routine and
// the error logs.
#pragma once
#include <cstdint>
#include <string>

#include "door/platform/exitchain.h"
#include "door/base/doorvars.h"
#include "door/base/termcodes.h"

// End the door with a termination code.
[[noreturn]] void Terminate(uint8_t code);

// The door layer's exit procedure; runs once at every end.
void DoorExitProc();
// The door program's exit routine (ExitHook).
void Trapexit();
void ShowTermination(uint8_t code);
std::string TerminationLogText(uint16_t code);
std::string RunErrorText(uint16_t code);
// A report of one line in the error log of the node the door runs as.
void LogReport(const std::string& text);
