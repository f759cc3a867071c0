// The sysop layer's variables in one place: the window layer, the status
// line and the chat. Each part's start values are its default member
// initialisers, so a reset is one assignment.
#pragma once
#include "door/sysop/chat.h"
#include "door/sysop/statusline.h"
#include "door/sysop/window.h"

struct SysopState : WindowVars, StatusVars, ChatVars {};
inline SysopState Sysop;
