// The FOSSIL functions on the fake line: opening, the local-mode answers,
// Enter as one CR, and the transmit time-out.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "door/console/console.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "tests/fakes/fake.h"
#include "door/platform/platform.h"
#include "door/base/doorvars.h"
#include "door/base/termination.h"
#include "tests/harness.h"

namespace {

FakeWorld* world = nullptr;
int64_t exitAt = -1;
void NoteExit() { exitAt = world->now_ms; }

// The fake line, except that single bytes are refused until a fake time.
class RefusingLine : public Line {
 public:
  RefusingLine(FakeWorld& w, int64_t until) : w_(w), until_(until) {}
  uint16_t Initialise(uint8_t f, uint16_t dx) override { return w_.line.Initialise(f, dx); }
  uint16_t Status() override { return w_.line.Status(); }
  uint8_t Receive() override { return w_.line.Receive(); }
  bool Transmit(uint8_t ch) override {
    ++tries;
    return w_.now_ms >= until_ && w_.line.Transmit(ch);
  }
  uint16_t WriteBlock(const uint8_t* d, uint16_t n) override { return w_.line.WriteBlock(d, n); }
  void FlowControl(uint8_t mask) override { w_.line.FlowControl(mask); }
  LineWatch Watch() const override { return w_.line.Watch(); }
  bool Holding() const override { return w_.line.Holding(); }
  bool Gone() const override { return w_.line.Gone(); }
  void Drop() override { w_.line.Drop(); }
  int tries = 0;

 private:
  FakeWorld& w_;
  int64_t until_;
};

class FossilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = &h.world;
    exitAt = -1;
  }
  void TearDown() override { ClearSignals(); }
  DoorHarness h;
};

TEST_F(FossilTest, OpenFossilProbesThenOpensThePort) {
  struct Case {
    const char* name;
    bool local, withLine, answers1C, answers04, acceptsPort;
    bool active;
    uint16_t function;
    int calls;
  };
  const Case cases[] = {
      {"local mode", true, true, true, true, true, true, 0, 0},
      {"1Ch driver", false, true, true, true, true, true, 0x1C, 2},
      {"driver answering only 04h", false, true, false, true, true, true, 0x04, 3},
      {"port refused", false, true, true, true, false, false, 0x1C, 2},
      {"answers neither", false, true, false, false, true, false, 0x04, 3},
      {"no driver", false, false, true, true, true, false, 0x04, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness fresh;
    fresh.world.answers1C = c.answers1C;
    fresh.world.answers04 = c.answers04;
    fresh.world.acceptsPort = c.acceptsPort;
    bool result = !c.active;
    EXPECT_EQ(fresh.RunMain(
                  [&] {
                    Door.LocalMode = c.local;
                    Door.ComPort = 1;
                    result = OpenFossil();
                  },
                  {}, c.withLine),
              0);
    EXPECT_EQ(result, c.active);
    EXPECT_EQ(Console.FossilActive, c.active);
    EXPECT_EQ(Console.FossilInitFunction, c.function);
    EXPECT_EQ(fresh.world.initialiseCalls, c.calls);
  }
}

TEST_F(FossilTest, FlowControlOnlyWithoutOutputBuffering) {
  struct Case {
    bool local, buffered;
    int calls;
  };
  for (const Case& c : {Case{false, false, 1}, Case{false, true, 0}, Case{true, false, 0}}) {
    SCOPED_TRACE(std::to_string(c.local) + std::to_string(c.buffered));
    DoorHarness fresh;
    EXPECT_EQ(fresh.RunMain([&] {
      Door.LocalMode = c.local;
      Door.OutputBuffered = c.buffered;
      EXPECT_TRUE(OpenFossil());
    }),
              0);
    EXPECT_EQ(fresh.world.flowControlCalls, c.calls);
    EXPECT_EQ(fresh.world.flowControlMask, c.calls ? 0x02 : 0);
  }
}

TEST_F(FossilTest, LocalModeAnswersWithoutTheDriver) {
  h.world.Caller("abc");
  h.world.carrier = false;
  h.world.txEmpty = false;
  h.world.refuseTransmit = true;
  EXPECT_EQ(h.RunMain([] {
    EXPECT_TRUE(Door.LocalMode);
    EXPECT_TRUE(CarrierDetect());
    EXPECT_FALSE(CharWaiting());
    EXPECT_TRUE(OutputEmpty());
    EXPECT_EQ(FossilReadChar(Door.ComPort), '\0');
    SendChar('x');
    SetFlowControl();
  }),
            0);
  EXPECT_EQ(h.world.callerInput.size(), 3u);
  EXPECT_EQ(h.world.sent, "");
  EXPECT_EQ(h.world.flowControlCalls, 0);
  EXPECT_EQ(h.world.now_ms, 0);
}

TEST_F(FossilTest, LineStatusBits) {
  h.world.Caller("a", 1000);
  EXPECT_EQ(h.RunMain([] {
    Door.LocalMode = false;
    EXPECT_TRUE(CarrierDetect());
    EXPECT_TRUE(OutputEmpty());
    EXPECT_FALSE(CharWaiting());
    gClock->Pause(1000);
    EXPECT_TRUE(CharWaiting());
    world->txEmpty = false;
    world->carrier = false;
    EXPECT_FALSE(OutputEmpty());
    EXPECT_FALSE(CarrierDetect());
    EXPECT_EQ(FossilReadChar(Door.ComPort), 'a');
    EXPECT_FALSE(CharWaiting());
  }),
            0);
}

TEST_F(FossilTest, EnterAsCrLfOrCrNulIsOneCr) {
  struct Case {
    std::string typed, read;
  };
  const Case cases[] = {
      {"\r\nx", "\rx"},
      {std::string("\r\0x", 3), "\rx"},
      {"\nx", "\nx"},  // a lone LF stays a LF
      {"x\n", "x\n"},
      {"\r\r\n", "\r\r"},
      {"\r\n\n", "\r\n"},  // only the byte right after the CR
      {std::string("\r\0\0", 3), std::string("\r\0", 2)},
      {"\rx\n", "\rx\n"},
      {"\r\n", "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.typed));
    DoorHarness fresh;
    fresh.world.Caller(c.typed);
    std::string read;
    EXPECT_EQ(fresh.RunMain([&] {
      Door.LocalMode = false;
      while (CharWaiting()) read.push_back(FossilReadChar(Door.ComPort));
    }),
              0);
    EXPECT_EQ(read, c.read);
    EXPECT_TRUE(fresh.world.callerInput.empty());
  }
}

TEST_F(FossilTest, LfArrivingLaterAfterTheCrIsDroppedToo) {
  h.world.Caller("\r");
  h.world.Caller("\n", 200);
  h.world.Caller("y", 3000);
  EXPECT_EQ(h.RunMain([] {
    Door.LocalMode = false;
    Door.TimeLeft = 60;
    EXPECT_EQ(GetKey(), '\r');
    EXPECT_EQ(GetKey(), 'y');
  }),
            0);
}

struct SendCase {
  const char* name;
  int64_t refuseUntil;  // fake ms; max = for ever
  int exitCode;
  int64_t endAt;  // fake time at the end (or at the exit routine)
  std::string sent;
};

TEST_F(FossilTest, SendCharTimesOutAfterMoreThan60SecondChanges) {
  const int64_t never = std::numeric_limits<int64_t>::max();
  const SendCase cases[] = {
      {"taken at once", 0, 0, 0, "x"},
      {"taken at the 60th change", 60000, 0, 60000, "x"},
      {"taken at the 61st change", 61000, kTermTransmit, 61000, "x"},
      {"refused for ever", never, kTermTransmit, 61000, ""},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness fresh;
    world = &fresh.world;
    exitAt = -1;
    RefusingLine line(fresh.world, c.refuseUntil);
    int code = fresh.RunMain([&] {
      Door.ExitHook = NoteExit;
      Door.LocalMode = false;
      gLine = &line;
      SendChar('x');
      exitAt = fresh.world.now_ms;
    });
    gLine = nullptr;  // the line of this case ends with it
    EXPECT_EQ(code, c.exitCode);
    EXPECT_EQ(exitAt, c.endAt);
    EXPECT_EQ(fresh.world.sent, c.sent);
    if (c.refuseUntil == 0) {
      EXPECT_EQ(line.tries, 1);
    }
  }
}

TEST_F(FossilTest, WaitForAnEmptyTransmitBufferIsBoundedToo) {
  h.world.txEmpty = false;
  h.world.refuseTransmit = true;
  EXPECT_EQ(h.RunMain([] {
    Door.ExitHook = NoteExit;
    Door.LocalMode = false;
    SendChar('x');
  }),
            kTermTransmit);
  EXPECT_EQ(exitAt, 61000);

  // With OUTBUFF the buffer is not waited for.
  DoorHarness other;
  other.world.txEmpty = false;
  EXPECT_EQ(other.RunMain([] {
    Door.LocalMode = false;
    Door.OutputBuffered = true;
    SendChar('x');
  }),
            0);
  EXPECT_EQ(other.world.sent, "x");
  EXPECT_EQ(other.world.now_ms, 0);
}

TEST_F(FossilTest, HangupDropsARefusedCharacterAndTheNextTickEnds) {
  h.world.refuseTransmit = true;
  bool sendReturned = false;
  EXPECT_EQ(h.RunMain([&] {
    Door.ExitHook = NoteExit;
    Door.LocalMode = false;
    NoteHangup();
    SendChar('x');
    sendReturned = true;
    DoorTick();
  }),
            kTermCarrierLost);
  EXPECT_TRUE(sendReturned);
  EXPECT_EQ(exitAt, 0);
  EXPECT_EQ(h.world.sent, "");
}

// A clock that counts its readings; should the door read it over and over
// without waiting, it moves the fake time on by itself so that the loop ends.
class CountingClock : public Clock {
 public:
  explicit CountingClock(FakeWorld& w) : w_(w) {}
  DateTime Now() override {
    if (++readings % 1000 == 0) w_.now_ms += 1000;
    return w_.clock.Now();
  }
  void Pause(uint32_t ms) override { w_.clock.Pause(ms); }
  void Wait(uint32_t ms, bool wantWrite) override { w_.clock.Wait(ms, wantWrite); }
  int readings = 0;

 private:
  FakeWorld& w_;
};

TEST_F(FossilTest, AByteReadAheadIsNotHeldOnceTheLineIsGivenUp) {
  h.world.Caller("\rx");
  h.world.Sysop("k", 20000);
  CountingClock clock(h.world);
  char got = 0;
  EXPECT_EQ(h.RunMain([&] {
    Door.LocalMode = false;
    Door.TimeLeft = 60;
    EXPECT_EQ(FossilReadChar(Door.ComPort), '\r');
    EXPECT_TRUE(CharWaiting());  // the x is read ahead while looking for a LF
    EXPECT_TRUE(FossilHeldByte());
    Door.LocalMode = true;  // from now on nothing is read from the line
    EXPECT_FALSE(FossilHeldByte());
    gClock = &clock;
    got = GetKey();  // the key wait blocks instead of polling
    gClock = &h.world.clock;
  }),
            0);
  EXPECT_EQ(got, 'k');
  EXPECT_EQ(h.world.now_ms, 20000);
  EXPECT_LT(clock.readings, 100);
}

TEST_F(FossilTest, WriteBlockReportsWhatTheDriverTook) {
  h.world.blockLimit = 3;
  EXPECT_EQ(h.RunMain([] {
    Door.LocalMode = false;
    EXPECT_EQ(FossilWriteBlock("hello"), 3);
  }),
            0);
  EXPECT_EQ(h.world.sent, "hel");
}

}  // namespace

namespace {

// A caller who stops reading in the middle of a screen: the block writes give
// him up after more than 60 changes of the clock's second (with OUTBUFF as
// without), and the exit routine then takes the line as dead: no form feed,
// no pauses, and the message on the local screen.
TEST(TransmitTimeout, BlockWritesToACallerWhoStopsReadingEndWithCodeSeven) {
  for (bool outbuff : {false, true}) {
    SCOPED_TRACE(outbuff ? "OUTBUFF=ON" : "OUTBUFF unset");
    DoorHarness h;
    int64_t stalledAt = -1;
    int code = h.RunMain([&] {
      Door.ExitHook = Trapexit;
      Door.LocalMode = false;
      Door.OutputBuffered = outbuff;
      h.world.blockLimit = 0;
      stalledAt = h.world.now_ms;
      SendString("a screen the caller never reads");
    });
    EXPECT_EQ(code, kTermTransmit);
    EXPECT_GE(h.world.now_ms - stalledAt, 60000);
    EXPECT_LE(h.world.now_ms - stalledAt, 61000);
    EXPECT_EQ(h.world.sent.find('\x0c'), std::string::npos);
    EXPECT_NE(h.Screen().find("Character Transmit Timeout"), std::string::npos) << h.Screen();
    EXPECT_NE(h.ReadFile("ERROR001.ERR").find("CTS Timeout"), std::string::npos);
  }
}

// The pauses of the exit routine wait for nobody once the caller has hung up.
TEST(TransmitTimeout, ExitRoutineSkipsItsPausesForAGoneCaller) {
  struct Case {
    const char* what;
    bool hangUp;
    int code;
    int64_t exitMs;
  } cases[] = {
      {"caller there", false, kTermTimeLimit, 3000},
      {"caller gone", true, kTermCarrierLost, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorHarness h;
    int64_t endAt = -1;
    int code = h.RunMain([&] {
      Door.ExitHook = Trapexit;
      Door.LocalMode = false;
      if (c.hangUp) h.world.carrier = false;
      endAt = h.world.now_ms;
      if (!c.hangUp) Terminate(kTermTimeLimit);
      DoorTick();
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(h.world.now_ms - endAt, c.exitMs);
  }
}

}  // namespace
