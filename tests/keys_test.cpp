// Key input, the sysop's keys, the hotkey tables and the watchdogs of the
// clock tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "door/console/console.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "door/base/termination.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"
#include "tests/harness.h"

namespace {

constexpr int64_t kMinute = 60000;
const std::string kAltC("\0.", 2);  // character 0, 46
const std::string kCtrlT("\x14");

// What the hooks and handlers saw; the hooks are plain routines, so they
// report through these.
struct Seen {
  FakeWorld* world = nullptr;
  int ticks = 0;
  int idles = 0;
  int sysopCalls = 0;
  int userCalls = 0;
  std::vector<int16_t> lowTime;                 // TimeLeft at each LowTimeHook
  std::vector<std::pair<int, size_t>> minutes;  // clock minute and bells sent, at each MinuteHook
  int64_t exitAt = -1;                          // fake time when the exit routine ran
  bool localAtExit = false;
  size_t sentAtExit = 0;
  std::string nested;  // keys a handler read itself
};
Seen seen;

size_t Bells(const std::string& s) {
  return static_cast<size_t>(std::count(s.begin(), s.end(), '\a'));
}

void CountTick() { ++seen.ticks; }
void CountIdle() {
  ++seen.idles;
  TimeSlice();
}
void SysopHandler() { ++seen.sysopCalls; }
void UserHandler() { ++seen.userCalls; }
void NoteLowTime() { seen.lowTime.push_back(Door.TimeLeft); }
void NoteMinute() { seen.minutes.emplace_back(gClock->Now().minute, Bells(seen.world->sent)); }
void NoteExit() {
  seen.exitAt = seen.world->now_ms;
  seen.localAtExit = Door.LocalMode;
  seen.sentAtExit = seen.world->sent.size();
}
// A handler that reads a key of its own, its table switched off meanwhile.
void ReadingHandler() {
  Console.SysopKeysOn = false;
  seen.nested.push_back(GetKey());
  Console.SysopKeysOn = true;
}

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = Seen{};
    seen.world = &h.world;
  }
  void TearDown() override { ClearSignals(); }

  // Runs body as the door program with the recording hooks in place.
  int Run(const std::function<void()>& body) {
    return h.RunMain([&] {
      Door.TickHook = CountTick;
      Door.MinuteHook = NoteMinute;
      Door.LowTimeHook = NoteLowTime;
      Door.ExitHook = NoteExit;
      Door.TimeLeft = 60;
      body();
    });
  }

  DoorHarness h;
};

TEST_F(KeysTest, TickCountsSlotsAndMinutesByClockChanges) {
  EXPECT_EQ(Run([] {
              DoorTick();  // 10:00:30: the stamps start at 0
              EXPECT_EQ(Door.TimeLeft, 59);
              EXPECT_EQ(seen.ticks, 1);
              DoorTick();
              gClock->Pause(4990);  // 10:00:34.99, still the same slot
              DoorTick();
              EXPECT_EQ(seen.ticks, 1);
              gClock->Pause(10);  // 10:00:35.00
              DoorTick();
              DoorTick();
              EXPECT_EQ(seen.ticks, 2);
              EXPECT_EQ(Door.TimeLeft, 59);
              gClock->Pause(25000);  // 10:01:00
              DoorTick();
              EXPECT_EQ(Door.TimeLeft, 58);
              EXPECT_EQ(seen.ticks, 3);
              gClock->Pause(5 * kMinute);  // five minutes without a tick cost one
              DoorTick();
              EXPECT_EQ(Door.TimeLeft, 57);
              EXPECT_EQ(seen.ticks, 4);
            }),
            0);
}

TEST_F(KeysTest, SilentWaitRingsAtTheFourthMinuteChangeAndEndsAtTheFifth) {
  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "RawKey" : "GetKey");
    DoorHarness fresh;
    seen = Seen{};
    seen.world = &fresh.world;
    int code = fresh.RunMain([raw] {
      Door.MinuteHook = NoteMinute;
      Door.ExitHook = NoteExit;
      Door.TimeLeft = 60;
      Door.LocalMode = false;
      DoorTick();  // the first tick's minute, outside the wait
      if (raw)
        RawKey();
      else
        GetKey();
    });
    EXPECT_EQ(code, kTermInactivity);
    // The hook runs before the bell of its minute: the warning bell came at
    // 10:04, the three bells and the end at 10:05.
    EXPECT_EQ(seen.minutes, (std::vector<std::pair<int, size_t>>{
                                {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}}));
    EXPECT_EQ(fresh.world.sent.substr(0, 4), "\a\a\a\a");
    EXPECT_EQ(Bells(fresh.world.sent), 4u);
    EXPECT_EQ(seen.exitAt, 4 * kMinute + 30000 + 1000);  // 10:05:00 and the 1000 ms pause
  }
}

TEST_F(KeysTest, CtrlTIsNeverReturnedAndRestartsTheInactivityCount) {
  h.world.Caller(kCtrlT, 3 * kMinute + 15000);  // 10:03:45, after three minute changes
  EXPECT_EQ(Run([] {
              Door.LocalMode = false;
              Console.UserKeys[0] = {kCtrlT, UserHandler};
              Console.UserKeysOn = true;
              GetKey();
              ADD_FAILURE() << "GetKey returned";
            }),
            kTermInactivity);
  EXPECT_EQ(seen.userCalls, 1);
  // Five fresh minute changes after the Ctrl-T: the bell at 10:07, the end at 10:08.
  ASSERT_EQ(seen.minutes.size(), 9u);
  EXPECT_EQ(seen.minutes[7], (std::pair<int, size_t>{7, 0}));
  EXPECT_EQ(seen.minutes[8], (std::pair<int, size_t>{8, 1}));
  EXPECT_EQ(Bells(h.world.sent), 4u);
}

TEST_F(KeysTest, LocalModeHasNoInactivityTimeoutButCountsTime) {
  h.world.Sysop("x", 10 * kMinute);
  EXPECT_EQ(Run([] {
              Console.IdleProc = CountIdle;
              EXPECT_EQ(GetKey(), 'x');
              // The first tick and ten minute changes.
              EXPECT_EQ(Door.TimeLeft, 60 - 11);
            }),
            0);
  EXPECT_EQ(h.world.sent, "");
  EXPECT_GT(seen.idles, 0);
}

TEST_F(KeysTest, TimeRunningOutCallsLowTimeHookAndEndsWithCode2) {
  struct Case {
    int16_t start;
    std::vector<int16_t> lowTime;
    int64_t endAt;
  };
  const Case cases[] = {
      {1, {0}, 0},                          // the first tick already uses up the time
      {2, {1, 0}, 30000},                   // 10:01:00
      {4, {2, 1, 0}, 2 * kMinute + 30000},  // 10:03:00
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    DoorHarness fresh;
    seen = Seen{};
    seen.world = &fresh.world;
    int16_t start = c.start;
    EXPECT_EQ(fresh.RunMain([start] {
      Door.LowTimeHook = NoteLowTime;
      Door.ExitHook = NoteExit;
      Door.TimeLeft = start;
      GetKey();  // local mode: the time limit applies all the same
    }),
              kTermTimeLimit);
    EXPECT_EQ(seen.lowTime, c.lowTime);
    EXPECT_EQ(seen.exitAt, c.endAt);
  }
}

TEST_F(KeysTest, CarrierLostDuringAWaitEndsWithCode1) {
  h.world.carrierDropAt = 90000;
  EXPECT_EQ(Run([] {
              Door.LocalMode = false;
              GetKey();
            }),
            kTermCarrierLost);
  EXPECT_EQ(seen.exitAt, 90000);
  EXPECT_TRUE(seen.localAtExit);
  EXPECT_EQ(h.world.sent, "");
}

TEST_F(KeysTest, CarrierLostDuringOutputEndsInsideTheWrite) {
  h.world.carrierDropAfterBytes = 10;
  std::string all;
  for (int i = 0; i < 100; ++i) all += "line " + std::to_string(i) + "\r\n";
  bool finished = false;
  EXPECT_EQ(Run([&] {
              Door.LocalMode = false;
              for (int i = 0; i < 100; ++i) WriteLine(0, 7, 0, "line " + std::to_string(i));
              finished = true;
            }),
            kTermCarrierLost);
  EXPECT_FALSE(finished);
  EXPECT_TRUE(seen.localAtExit);
  // Nothing after the loss: the stream stops within the second line.
  const std::string& sent = h.world.sent;
  EXPECT_GE(sent.size(), 10u);
  EXPECT_LE(sent.size(), 16u);
  EXPECT_EQ(sent, all.substr(0, sent.size()));
}

TEST_F(KeysTest, HangupIsCarrierLossEvenInLocalModeAndBreakIs255) {
  EXPECT_EQ(Run([] {
              NoteHangup();
              GetKey();
            }),
            kTermCarrierLost);
  EXPECT_TRUE(seen.localAtExit);
  EXPECT_EQ(seen.exitAt, 0);

  DoorHarness other;
  EXPECT_EQ(other.RunMain([] {
    NoteBreak();
    DoorTick();
  }),
            kTermBreak);
}

// The exit routine's own writes and waits run no watchdog.
void TickWhileExiting() {
  gClock->Pause(3 * kMinute);
  NoteHangup();
  DoorTick();
  seen.lowTime.push_back(Door.TimeLeft);
}

TEST_F(KeysTest, NoWatchdogWhileTheProgramEnds) {
  EXPECT_EQ(h.RunMain([] {
    Door.TickHook = CountTick;
    Door.TimeLeft = 2;
    DoorTick();
    Door.ExitHook = TickWhileExiting;
    Terminate(kTermNormal);
  }),
            kTermNormal);
  EXPECT_EQ(seen.lowTime, std::vector<int16_t>{1});
  EXPECT_EQ(seen.ticks, 1);
}

TEST_F(KeysTest, SlotsCallTickHookOncePerSlotDuringAWait) {
  h.world.Sysop("k", 28000);  // 10:00:58
  EXPECT_EQ(Run([] { EXPECT_EQ(GetKey(), 'k'); }), 0);
  // The slots of 10:00:30, 35, 40, 45, 50 and 55.
  EXPECT_EQ(seen.ticks, 6);
}

struct HotkeyCase {
  const char* name;
  bool fromLocal;
  std::string bytes;
  bool sysopOn, userOn;
  std::string returned;
  int sysopCalls, userCalls;
};

TEST_F(KeysTest, HotkeysSysopKeysAndOrdinaryKeys) {
  const std::string nulDot("\0.", 2);
  const HotkeyCase cases[] = {
      {"Alt-C local", true, kAltC, true, true, "", 1, 0},
      {"Alt-C local, table off", true, kAltC, false, true, "", 0, 0},
      {"Alt-C bytes from the caller", false, nulDot, true, true, nulDot, 0, 0},
      {"Ctrl-T caller", false, kCtrlT, true, true, "", 0, 1},
      {"Ctrl-T local", true, kCtrlT, true, true, "", 0, 1},
      {"Ctrl-T caller, table off", false, kCtrlT, true, false, kCtrlT, 0, 0},
      {"Ctrl-T local, table off", true, kCtrlT, true, false, kCtrlT, 0, 0},
      {"case as typed, caller", false, "aA", true, true, "aA", 0, 0},
      {"case as typed, local", true, "aA", true, true, "aA", 0, 0},
      {"caller cursor keys", false, "\x1b[A\x1bOB", true, true, "", 0, 0},
      {"local cursor, Home, End, Alt-X", true, std::string("\0H\0G\0O\0-", 8), true, true, "", 0,
       0},
  };
  for (const HotkeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness fresh;
    seen = Seen{};
    if (c.fromLocal)
      fresh.world.Sysop(c.bytes + "z", 1000);
    else
      fresh.world.Caller(c.bytes + "z", 1000);
    std::string got;
    bool extendedSeen = false;
    EXPECT_EQ(fresh.RunMain([&] {
      Door.TimeLeft = 60;
      if (!c.fromLocal) Door.LocalMode = false;
      Console.SysopKeys[0] = {kAltC, SysopHandler};
      Console.UserKeys[0] = {kCtrlT, UserHandler};
      Console.SysopKeysOn = c.sysopOn;
      Console.UserKeysOn = c.userOn;
      for (char k = GetKey(); k != 'z'; k = GetKey()) {
        got.push_back(k);
        extendedSeen = extendedSeen || Console.ExtendedKey;
      }
    }),
              0);
    EXPECT_EQ(got, c.returned);
    EXPECT_FALSE(extendedSeen);
    EXPECT_EQ(seen.sysopCalls, c.sysopCalls);
    EXPECT_EQ(seen.userCalls, c.userCalls);
  }
}

TEST_F(KeysTest, KeyInBothTablesRunsBothAndHandlersMayReadKeys) {
  h.world.Sysop(kAltC + "kz", 1000);
  EXPECT_EQ(Run([] {
              Console.SysopKeys[2] = {kAltC, ReadingHandler};
              Console.UserKeys[0] = {kAltC, UserHandler};
              Console.SysopKeysOn = true;
              Console.UserKeysOn = true;
              EXPECT_EQ(GetKey(), 'z');
            }),
            0);
  EXPECT_EQ(seen.nested, "k");
  EXPECT_EQ(seen.userCalls, 1);
}

TEST_F(KeysTest, FunctionKeysPageTheStatusLine) {
  struct Step {
    uint8_t code;
    bool on;
    uint8_t page;
  };
  const Step steps[] = {{68, false, 10}, {59, true, 1},   {60, true, 2},
                        {67, true, 9},   {68, false, 10}, {60, true, 2}};
  for (const Step& s : steps) {
    h.world.SysopExtended(s.code, 1000);
    h.world.Sysop("x");
  }
  EXPECT_EQ(Run([&] {
              Sysop.StatusLineOn = true;
              Sysop.StatusPage = 1;
              for (const Step& s : steps) {
                SCOPED_TRACE(static_cast<int>(s.code));
                EXPECT_EQ(GetKey(), 'x');
                EXPECT_EQ(Sysop.StatusLineOn, s.on);
                EXPECT_EQ(Sysop.StatusPage, s.page);
              }
            }),
            0);
}

TEST_F(KeysTest, AltDTogglesSnoopAndStaysOnInLocalMode) {
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "local" : "caller");
    DoorHarness fresh;
    for (int i = 0; i < 2; ++i) {
      fresh.world.SysopExtended(32, 1000);
      fresh.world.Sysop("x");
    }
    std::vector<bool> snoop;
    EXPECT_EQ(fresh.RunMain([&] {
      Door.LocalMode = local;
      Door.TimeLeft = 60;
      for (int i = 0; i < 2; ++i) {
        GetKey();
        snoop.push_back(Console.Snoop);
      }
    }),
              0);
    EXPECT_EQ(snoop, local ? (std::vector<bool>{true, true}) : (std::vector<bool>{false, true}));
  }
}

TEST_F(KeysTest, RawKeyWaitsWithoutIdleProcAndGivesExtendedCodes) {
  h.world.Caller("c", 20000);
  h.world.SysopExtended(72, 25000);
  h.world.SysopExtended(59, 5000);
  h.world.Caller("d", 10000);  // the same moment as F1
  EXPECT_EQ(Run([] {
              Door.LocalMode = false;
              Console.IdleProc = CountIdle;
              EXPECT_EQ(RawKey(), 'c');
              EXPECT_FALSE(Console.ExtendedKey);
              EXPECT_EQ(seen.ticks, 5);  // slots 30, 35, 40, 45, 50 while it waited
              EXPECT_EQ(RawKey(), 72);
              EXPECT_TRUE(Console.ExtendedKey);
              Console.ExtendedKey = false;
              // A local key and a caller's key in the same pass: the caller's wins.
              EXPECT_EQ(RawKey(), 'd');
              EXPECT_FALSE(Console.ExtendedKey);
              EXPECT_FALSE(Console.WaitingForKey);
            }),
            0);
  EXPECT_EQ(seen.idles, 0);
  EXPECT_TRUE(h.world.localKeys.empty());
}

// A key wait wakes at every 5-second slot only while the slot has work: a
// tick hook, or somebody at the local screen (the status line is drawn for
// him); else at the minutes alone, which still count down the time and the
// inactivity.
TEST_F(KeysTest, AKeyWaitWithNothingAtTheSlotWakesOnlyAtTheMinutes) {
  struct Case {
    bool tickHook, statusLine, screenSeen;
    WaitFor want;
  };
  const Case cases[] = {
      {false, false, false, WaitFor::kInputQuiet}, {true, false, false, WaitFor::kInput},
      {false, true, false, WaitFor::kInputQuiet},  {false, true, true, WaitFor::kInput},
      {false, false, true, WaitFor::kInput},
  };
  for (const Case& c : cases) {
    DoorHarness k;
    k.RunMain([&] {
      Door.TickHook = c.tickHook ? CountTick : NoHook;
      Console.StatusLineShown = c.statusLine ? +[] { return true; } : +[] { return false; };
      LocalScreenSeen = c.screenSeen;
      EXPECT_EQ(KeyWait(), c.want) << c.tickHook << c.statusLine << c.screenSeen;
    });
    LocalScreenSeen = true;
  }
  // From 10:00:30 to a key at 10:03:00: woken at 10:01, 10:02 and by the key.
  h.world.Caller("k", 150000);
  EXPECT_EQ(Run([] {
              Door.LocalMode = false;
              Door.TickHook = NoHook;
              LocalScreenSeen = false;
              DoorTick();
              seen.minutes.clear();
              const int waits = seen.world->waits;
              EXPECT_EQ(RawKey(), 'k');
              EXPECT_EQ(seen.world->waits - waits, 3);
              EXPECT_EQ(seen.minutes.size(), 3u);
              EXPECT_EQ(Door.TimeLeft, 56);
              LocalScreenSeen = true;
            }),
            0);
}

TEST_F(KeysTest, IsUserKeyLooksAtEverySlotEnabledOrNot) {
  EXPECT_EQ(Run([] {
              Console.UserKeys[19] = {"q", UserHandler};
              Console.UserKeysOn = false;
              EXPECT_TRUE(IsUserKey('q'));
              EXPECT_FALSE(IsUserKey('Q'));
              EXPECT_FALSE(IsUserKey('\0'));  // free slots hold no key
            }),
            0);
}

TEST_F(KeysTest, LoadKeyStateClearsEverything) {
  Console.SysopKeys[4] = {"a", UserHandler};
  Console.UserKeys[7] = {"b", UserHandler};
  Console.SysopKeysOn = Console.UserKeysOn = Console.ExtendedKey = Console.KeyFromLocal =
      Console.WaitingForKey = true;
  Console.InactivityLimit = Console.InactivityLeft = 1;
  Console.LastMinuteStamp = Console.LastSlot = 7;
  LoadKeyState();
  EXPECT_TRUE(Console.SysopKeys[4].Key.empty());
  EXPECT_EQ(Console.SysopKeys[4].Handler, nullptr);
  EXPECT_TRUE(Console.UserKeys[7].Key.empty());
  EXPECT_FALSE(Console.SysopKeysOn || Console.UserKeysOn || Console.ExtendedKey ||
               Console.KeyFromLocal || Console.WaitingForKey);
  EXPECT_EQ(Console.InactivityLimit, 5);
  EXPECT_EQ(Console.InactivityLeft, 5);
  EXPECT_EQ(Console.LastMinuteStamp, 0);
  EXPECT_EQ(Console.LastSlot, 0);
}

}  // namespace
