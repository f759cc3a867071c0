// The program's entry: the sysop's commands, or the real platform and then
// the door program.
#include "door/door.h"
#include "game/gravlok.h"
#include "game/maintenance.h"

// Run the sysop's command, or the door on the real platform, and hand back
// its exit code. A sysop's command touches neither the terminal nor the logs.
int main(int argc, char** argv) {
  if (IsSysopCommand(argc, argv)) return SysopCommand(argc, argv);
  InstallRealPlatform();
  int code = GravlokProgram(argc, argv);
  RestoreRealPlatform();
  return code;
}
