// The program's entry: the real platform, then the door program.
#include "door/door.h"
#include "game/gravlok.h"

// Run the door on the real platform and hand back its exit code.
int main(int argc, char** argv) {
  InstallRealPlatform();
  int code = GravlokProgram(argc, argv);
  RestoreRealPlatform();
  return code;
}
