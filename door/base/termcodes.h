// The termination codes: the reasons a door program ends, which are also its
// exit codes.
#pragma once
#include <cstdint>

inline constexpr uint8_t kTermNormal = 0;
inline constexpr uint8_t kTermCarrierLost = 1;
inline constexpr uint8_t kTermTimeLimit = 2;
inline constexpr uint8_t kTermInactivity = 3;
inline constexpr uint8_t kTermNoDropFile = 4;
inline constexpr uint8_t kTermNoExitInfo = 5;
inline constexpr uint8_t kTermDirectory = 6;
inline constexpr uint8_t kTermTransmit = 7;
inline constexpr uint8_t kTermRaxit = 8;
inline constexpr uint8_t kTermFileLock = 9;
inline constexpr uint8_t kTermLoggedOff = 10;
// The drop file names a port and no line driver is there, or the one the
// FOSSIL variable names cannot be used; no other end has this exit code.
inline constexpr uint8_t kTermNoLineDriver = 11;
inline constexpr uint8_t kTermBreak = 255;
