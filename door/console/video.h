// Video and multitasker detection at start-up.
#pragma once
#include <cstdint>
#include <string>

#include "door/runtime/text.h"

extern uint16_t AdapterSegment;
extern uint16_t VideoSegment;
extern uint16_t VideoOffset;
extern bool CheckSnow;
extern bool DesqviewPresent;
extern Str<30> NetwareText;

void InitVideo();
uint8_t Get_Video_Mode();
bool EGAVGASystem();
void DetectMultitasker();

// Clears the detection results.
void ClearDetection();
