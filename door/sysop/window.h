// The window layer: draws straight into the local screen's cells.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/platform/screen.h"

// The window layer's variables.
struct WindowVars {
  int32_t ExplodeDelay = 100;
};

using RegionBuffer = std::vector<Cell>;

uint8_t MakeAttr(uint8_t fore, uint8_t back);
void WriteAt(uint8_t column, uint8_t row, uint8_t attr, std::string_view text);
void WriteCharsAt(uint8_t column, uint8_t row, std::string_view text);
void SaveRegion(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, RegionBuffer& buffer);
void RestoreRegion(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const RegionBuffer& buffer);
void CopyRegion(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t column, uint8_t row);
void ScrollRegionUp(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
std::string CharRun(uint8_t count, char ch);
void FillRegion(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t fore, uint8_t back);
void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t fore, uint8_t back,
               uint8_t style);
void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t fore, uint8_t back,
             uint8_t style);
void ExplodeBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t fore, uint8_t back,
                uint8_t style);
