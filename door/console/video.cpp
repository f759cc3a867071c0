// Video and multitasker detection at start-up. Linux has no video BIOS: the
// local screen is always a colour text screen without snow, found at the
// colour adapter's address, and the probes answer as a VGA would.
#include "door/console/video.h"

#include <cstdint>
#include <string>

#include "door/platform/platform.h"
#include "door/console/console.h"
#include "door/base/debuglog.h"
#include "door/base/text.h"

namespace {
constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColorSegment = 0xB800;
constexpr uint8_t kColorTextMode = 3;
constexpr uint8_t kMonoTextMode = 7;
}  // namespace

// The current video mode: always colour text mode 3.
uint8_t Get_Video_Mode() {
  DebugLog("Get_Video_Mode Begin");
  uint8_t mode = kColorTextMode;
  DebugLog("Get_Video_Mode End - " + NumberText(mode));
  return mode;
}

// Whether a VGA, MCGA or EGA answers: the VGA probe does.
bool EGAVGASystem() {
  DebugLog("EGAVGASystem Begin");
  DebugLog("VGA Detected");
  return true;
}

// Where the text screen is and whether its writes need snow avoidance.
void InitVideo() {
  DebugLog("InitVideo Begin");
  if (Get_Video_Mode() == kMonoTextMode) {
    Console.AdapterSegment = kMonoSegment;
    Console.CheckSnow = false;
    DebugLog("MonoChrome Video Detected");
  } else {
    Console.AdapterSegment = kColorSegment;
    Console.CheckSnow = !EGAVGASystem();
    DebugLog("Color Video Detected");
  }
  DebugLog("InitVideo End");
}

// The DOS version, and the multitaskers and network shells beside it. Linux
// has neither DESQview nor a NetWare shell to ask, so those probes are left
// out, and no "Checking For DesqView" line is logged.
void DetectMultitasker() {
  DosVersionInfo v = DosVersion();
  if (v.major == 20) {
    DebugLog("Detected OS/2 " + NumberText(v.major / 10) + "." + NumberText(v.minor) +
             " Dos Session");
  } else {
    DebugLog("Detected DOS V" + NumberText(v.major) + "." + NumberText(v.minor));
  }
}

// Clear the detection results.
void ClearDetection() { static_cast<VideoVars&>(Console) = {}; }
