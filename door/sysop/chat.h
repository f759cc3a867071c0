// Sysop chat: the sysop breaks in and types with the caller on one shared
// chat line shown on both screens.
#pragma once
#include <cstdint>

#include "door/base/text.h"

inline constexpr std::size_t kChatWrapLimit = 65;

// The chat's variables.
struct ChatVars {
  Str<79> ChatLine;  // what both sides typed on the current screen line
};

void SysopChat();
void ChatLoop();
void ChatWrap(uint8_t colour);
