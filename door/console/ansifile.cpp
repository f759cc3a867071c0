// Display of ANSI screen files: each line of the file to the caller and
// through the local mirror, with a line end after it.
#include "door/console/ansifile.h"

#include <cstdint>
#include <string>

#include "door/console/output.h"
#include "door/platform/dosfile.h"
#include "door/platform/exitchain.h"
#include "door/base/text.h"

// Show a screen file to the caller and on the local screen. DOS marks the
// file read-only while it is shown and archive-only afterwards; Linux files
// keep their permissions, so both steps are left out.
void ShowAnsiFile(const std::string& name) {
  std::string path = ResolveName(Cut(name, kMaxText));
  ScreenFile reader;
  uint16_t code = reader.Open(path);
  // A screen at a symbolic link is refused: the error log names it.
  if (reader.Refused()) RunError(code);
  if (code != kDosOk) {
    WriteLine(0, 14, 0, "Error :" + WordToText(code) + " File Not Found...");
    return;
  }
  ClearScreen();
  for (;;) {
    const bool end = reader.Eof();
    if (reader.Failed()) RunError(kIoReadError);
    if (end) break;
    const std::string_view line = reader.ReadLine(kMaxText);
    if (reader.Failed()) RunError(kIoReadError);
    SendString(line);
    NewLine();
  }
}
