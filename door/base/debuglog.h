// The debug log and the clock texts.
#pragma once
#include <string>
#include <string_view>

void DebugLog(std::string_view message);
std::string DateText();
std::string ClockText();
std::string TimeStamp();
