// The termination mechanism: Halt and RunError unwind to RunProgram, which
// runs the chain of exit procedures and hands back the exit code.
#include "door/platform/exitchain.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "door/platform/screen.h"

ExitProcedure ExitProc = nullptr;
uint16_t ExitCode = 0;
ErrorLocation ErrorAddr;
std::string ErrorDetail;
bool ExitInProgress = false;

namespace {

// Thrown by Halt and RunError; caught only by RunProgram.
struct ProgramEnd {};

// Source modules by base name, numbered for the error locations. Every
// source of the door and the game is here (a test holds it); a new one is
// added at the end so that the numbers in old logs keep their meaning.
constexpr const char* kModules[] = {
    "exitchain.cpp",   "platform.cpp",  "dosfile.cpp",    "screen.cpp",       "fake.cpp",
    "real.cpp",        "startup.cpp",   "text.cpp",       "dropfile.cpp",     "termination.cpp",
    "debuglog.cpp",    "output.cpp",    "fossil.cpp",     "ansi.cpp",         "keys.cpp",
    "lineinput.cpp",   "ansifile.cpp",  "video.cpp",      "window.cpp",       "statusline.cpp",
    "gravlok.cpp",     "gamefiles.cpp", "enrol.cpp",      "commands.cpp",     "battle.cpp",
    "random.cpp",      "main.cpp",      "clock_real.cpp", "keyboard_tty.cpp", "line_stdio.cpp",
    "screen_tty.cpp",  "tty.cpp",       "sharedfile.cpp", "utf8.cpp",         "chat.cpp",
    "door.cpp",        "line.cpp",      "line_fd.cpp",    "line_listen.cpp",  "line_select.cpp",
    "line_serial.cpp", "line_tcp.cpp",  "telnet.cpp",     "keydecoder.cpp",   "textreader.cpp",
    "ansiparse.cpp",   "shell.cpp",     "bulletin.cpp",   "maintenance.cpp",  "droplayouts.cpp",
    "callerkeys.cpp",  "sgr.cpp",       "charset.cpp",
};

// A run-time error for an exception that reached the termination mechanism:
// out of memory 203, an index out of range 201, anything else 217.
void ExceptionError(const std::exception& e) {
  ExitCode = dynamic_cast<const std::bad_alloc*>(&e)      ? 203
             : dynamic_cast<const std::out_of_range*>(&e) ? 201
                                                          : 217;
  ErrorAddr = {true, 0, 0};
}

// The platform's own report of a run-time error left unhandled.
void ReportRunError() {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %u at %04X:%04X.\r\n", ExitCode,
                ErrorAddr.segment, ErrorAddr.offset);
  LocalScreen.Write(line);
  if (!ErrorDetail.empty()) LocalScreen.Write(ErrorDetail + "\r\n");
}

}  // namespace

// The module number of a source file, by its base name.
uint16_t ModuleNumber(const char* file) {
  const char* base = std::strrchr(file, '/');
  base = base ? base + 1 : file;
  for (size_t i = 0; i < sizeof kModules / sizeof kModules[0]; ++i)
    if (std::strcmp(base, kModules[i]) == 0) return static_cast<uint16_t>(i + 1);
  return 0;
}

// End the program with a termination code.
void Halt(uint16_t code) {
  ExitCode = code;
  ErrorAddr = {};
  throw ProgramEnd{};
}

// End the program with a run-time error at the place of the call.
void RunError(uint16_t code, SourcePlace where) {
  ExitCode = code;
  ErrorAddr = {true, ModuleNumber(where.file), static_cast<uint16_t>(where.line)};
  throw ProgramEnd{};
}

// Run the body, then the chain of exit procedures.
int RunProgram(void (*body)()) {
  ExitCode = 0;
  ErrorAddr = {};
  ErrorDetail.clear();
  ExitInProgress = false;
  try {
    body();
  } catch (const ProgramEnd&) {
  } catch (const std::exception& e) {
    ExceptionError(e);
  }
  ExitInProgress = true;
  while (ExitProc != nullptr) {
    ExitProcedure p = ExitProc;
    ExitProc = nullptr;
    try {
      p();
    } catch (const ProgramEnd&) {
    } catch (const std::exception& e) {
      ExceptionError(e);
    }
  }
  if (ErrorAddr.set) ReportRunError();
  ExitInProgress = false;
  return ExitCode & 0xFF;
}
