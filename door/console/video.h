// Video and multitasker detection at start-up.
#pragma once
#include <cstdint>
#include <string>

#include "door/base/text.h"

// The video detection's results.
struct VideoVars {
  uint16_t AdapterSegment = 0;
  bool CheckSnow = false;
};

void InitVideo();
uint8_t Get_Video_Mode();
bool EGAVGASystem();
void DetectMultitasker();

// Clears the detection results.
void ClearDetection();
