// The console layer's variables in one place: output, the FOSSIL line, the
// local ANSI interpreter, keys, line input, the video detection and the
// UTF-8 translation and the caller's key sequences. Each part's start values are its default member
// initialisers, so a reset is one assignment.
#pragma once
#include "door/console/ansi.h"
#include "door/console/callerkeys.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/lineinput.h"
#include "door/console/output.h"
#include "door/console/utf8.h"
#include "door/console/video.h"

struct ConsoleState : OutputVars,
                      FossilVars,
                      AnsiVars,
                      KeyVars,
                      LineInputVars,
                      VideoVars,
                      Utf8Vars,
                      CallerKeyVars {};
inline ConsoleState Console;
