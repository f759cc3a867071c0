// The fake platform for tests: a clock that moves only when the door pauses
// or waits, a line and a keyboard fed from scripts with stretches of fake time
// between the keys, and the caller's byte stream captured.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "door/platform/platform.h"

class FakeWorld;
class ScreenPresenter;

// The services installed when it was made (gClock, gLine, gKeyboard,
// gPresenter, GetEnvVar, SystemRandom, UseLine and the fake world they
// belong to), put back when it goes: whoever puts services of its own in
// place leaves the next one what it found.
class ServicesGuard {
 public:
  ServicesGuard();
  ~ServicesGuard();
  ServicesGuard(const ServicesGuard&) = delete;
  ServicesGuard& operator=(const ServicesGuard&) = delete;

 private:
  Clock* clock_;
  Line* line_;
  Keyboard* keyboard_;
  ScreenPresenter* presenter_;
  std::optional<std::string> (*getEnvVar_)(const std::string&);
  uint32_t (*systemRandom_)();
  void (*useLine_)(std::string_view);
  FakeWorld* world_;
};

class FakeClock : public Clock {
 public:
  explicit FakeClock(FakeWorld& w) : w_(w) {}
  DateTime Now() override;
  void Pause(uint32_t ms) override;
  void Wait(uint32_t ms, bool wantWrite) override;

 private:
  FakeWorld& w_;
};

class FakeLine : public Line {
 public:
  explicit FakeLine(FakeWorld& w) : w_(w) {}
  uint16_t Initialise(uint8_t function, uint16_t dx) override;
  uint16_t Status() override;
  uint8_t Receive() override;
  bool Transmit(uint8_t ch) override;
  uint16_t WriteBlock(const uint8_t* data, uint16_t count) override;
  void FlowControl(uint8_t mask) override;
  // No descriptors: the fake clock's wait jumps to the script's next byte.
  LineWatch Watch() const override { return {}; }
  bool Holding() const override;
  bool Gone() const override;
  void Drop() override;
  // Watched by a wait: the port is open and the caller there.
  bool InUse() const;

 private:
  FakeWorld& w_;
};

class FakeKeyboard : public Keyboard {
 public:
  explicit FakeKeyboard(FakeWorld& w) : w_(w) {}
  bool KeyWaiting() override;
  uint8_t ReadKey() override;

 private:
  FakeWorld& w_;
};

// One scripted byte and the fake time from which it is there to be read.
struct ScriptedByte {
  int64_t at_ms;
  uint8_t ch;
};

class FakeWorld {
 public:
  FakeWorld();
  // An installed world leaves no platform pointer at its parts behind.
  ~FakeWorld();

  // Fake time in milliseconds since the start date below.
  int64_t now_ms = 0;
  DateTime start{2026, 12, 22, 10, 0, 30, 0};

  // The caller: bytes typed, bytes received.
  std::deque<ScriptedByte> callerInput;
  std::string sent;  // every byte the caller was sent
  // A terminal on the caller's side, shown every byte the line takes (none: nobody looks).
  std::function<void(uint8_t)> onSent;
  bool carrier = true;
  std::optional<int64_t> carrierDropAt;         // carrier gone from this fake time on
  std::optional<size_t> carrierDropAfterBytes;  // carrier gone once this many bytes were sent
  uint16_t blockLimit = 0xFFFF;                 // most bytes one block write takes
  bool refuseTransmit = false;                  // the driver refuses every single byte
  bool txEmpty = true;
  // Which initialise functions answer with the signature, and whether the port is taken.
  bool answers1C = true, answers04 = true, acceptsPort = true;
  uint8_t flowControlMask = 0;
  int flowControlCalls = 0;
  int initialiseCalls = 0;
  int waits = 0;          // the clock's waits for input or room
  int statusLooks = 0;    // the line's status asked for
  bool portOpen = false;  // a port was initialised: waits watch the line

  // The sysop's keyboard.
  std::deque<ScriptedByte> localKeys;

  // The environment the door sees.
  std::map<std::string, std::string> env;
  // What the system's random source gives.
  uint32_t randomNumber = 0x5EED1234u;
  // The FOSSIL text of the line the door put in place (UseLine), which
  // installs the fake line; empty when it put none.
  std::string usedLine;

  // Scripting: after ms more milliseconds of fake time (counted from the
  // previous scripted byte of the same side), these bytes arrive.
  void Caller(const std::string& bytes, int64_t after_ms = 0);
  void Sysop(const std::string& bytes, int64_t after_ms = 0);
  // An extended key of the local keyboard (character 0 and the code).
  void SysopExtended(uint8_t code, int64_t after_ms = 0);

  // The clock reading at a fake time.
  DateTime At(int64_t ms) const;
  // Earliest fake time at which scripted input is still to come, if any.
  std::optional<int64_t> NextInputTime() const;
  bool CarrierUp() const;

  FakeClock clock{*this};
  FakeLine line{*this};
  FakeKeyboard keyboard{*this};

  // Install as the platform (gClock, gLine, gKeyboard, GetEnvVar, SystemRandom); withLine
  // false leaves no line driver installed. The services found at the first
  // install are put back when the world goes (worlds go in the reverse order
  // of their first installs).
  void Install(bool withLine = true);

 private:
  int64_t lastCaller_ = 0, lastSysop_ = 0;
  // Last, so that it puts the services back before the world's parts go.
  std::optional<ServicesGuard> previous_;
};
