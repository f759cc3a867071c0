// Ending the program: a termination code or a run-time error ends it through
// one path, the chain of exit procedures, which runs before the exit code is
// handed back. The whole door runs inside RunProgram.
#pragma once
#include <cstdint>
#include <string>

#include "door/codec/doortypes.h"

using ExitProcedure = Hook;

// Head of the chain of exit procedures; RunProgram takes it, clears it and
// calls it, again and again, until the head stays empty.
extern ExitProcedure ExitProc;
// The program's exit code: the termination code or the run-time error number.
extern uint16_t ExitCode;

// Where a run-time error happened: empty for a termination. The segment is the
// number of the source module (see ModuleNumber), the offset its line.
struct ErrorLocation {
  bool set = false;
  uint16_t segment = 0;
  uint16_t offset = 0;
};
extern ErrorLocation ErrorAddr;

// What the platform knows of a run-time error beyond its number, as a line
// for the error report ("" for most): the file it refused to open, and why.
extern std::string ErrorDetail;

// True while the exit procedures run.
extern bool ExitInProgress;

// End the program with a termination code.
[[noreturn]] void Halt(uint16_t code);

// End the program with a run-time error at the place of the call.
[[noreturn]] void RunError(uint16_t code, SourcePlace where = {});

// The module number of a source file, by its base name (0 when unknown).
uint16_t ModuleNumber(const char* file);

// Run body as the program: on its return, a Halt or a RunError, run the chain
// of exit procedures; then report a run-time error left in ErrorAddr the way
// the platform does, and return the exit code (low 8 bits as the process sees it).
int RunProgram(void (*body)());
