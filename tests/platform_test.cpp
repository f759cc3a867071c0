// The shared platform pieces: the exit chain, DOS-style files, the local
// screen's teletype, the fake clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "door/platform/dosfile.h"
#include "door/platform/exitchain.h"
#include "tests/fakes/fake.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "tests/harness.h"

namespace {

int chainCalls = 0;
void SecondProc() { ++chainCalls; }
void FirstProc() {
  ++chainCalls;
  ExitProc = SecondProc;
  Halt(10);  // a halt inside an exit procedure ends it; the chain goes on
}

TEST(ExitChain, RunsEveryProcedureOnceAndKeepsTheLastCode) {
  chainCalls = 0;
  ExitProc = FirstProc;
  int code = RunProgram([] { Halt(3); });
  EXPECT_EQ(chainCalls, 2);
  EXPECT_EQ(code, 10);
  EXPECT_EQ(ExitProc, nullptr);
}

TEST(ExitChain, RunErrorCarriesModuleAndLine) {
  ExitProc = nullptr;
  LocalScreen.Reset();
  int code = RunProgram([] { RunError(106); });
  EXPECT_EQ(code, 106);
  EXPECT_TRUE(ErrorAddr.set);
  EXPECT_EQ(ErrorAddr.segment, ModuleNumber(__FILE__));
  // Nobody cleared the location, so the platform reports it.
  EXPECT_NE(LocalScreen.RowText(1).find("Runtime error 106 at "), std::string::npos);
}

int exitRuns = 0;
void CountExit() { ++exitRuns; }

TEST(ExitChain, AnExceptionIsARunTimeErrorAndTheChainStillRuns) {
  const std::pair<void (*)(), int> cases[] = {
      {[] { throw std::bad_alloc(); }, 203},
      {[] { (void)std::string("ab").substr(5); }, 201},
      {[] { throw std::runtime_error("x"); }, 217},
  };
  for (const auto& [body, code] : cases) {
    exitRuns = 0;
    ExitProc = CountExit;
    EXPECT_EQ(RunProgram(body), code);
    EXPECT_EQ(exitRuns, 1);
    EXPECT_TRUE(ErrorAddr.set);
  }
}

TEST(ExitChain, ModuleNumbersAreKnownByBaseName) {
  EXPECT_EQ(ModuleNumber("/x/y/exitchain.cpp"), 1);
  EXPECT_GT(ModuleNumber("game/gravlok.cpp"), 0);
  EXPECT_EQ(ModuleNumber("nothing.cpp"), 0);
}

// Every source of the door and the game, read from its folder, has a module
// number of its own, so that a run-time error in it is logged where it happened.
TEST(ExitChain, EverySourceHasAModuleNumberOfItsOwn) {
  std::map<uint16_t, std::string> byNumber;
  int sources = 0;
  const std::filesystem::path root = GRAVLOK_SOURCE_DIR;
  for (const char* folder : {"door", "game"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      if (entry.path().extension() != ".cpp") continue;
      ++sources;
      const std::string file = entry.path().string();
      const uint16_t number = ModuleNumber(file.c_str());
      EXPECT_NE(number, 0) << file << " is missing from kModules";
      auto [it, fresh] = byNumber.emplace(number, file);
      if (number != 0) {
        EXPECT_TRUE(fresh) << file << " shares module " << number << " with " << it->second;
      }
    }
  }
  EXPECT_GT(sources, 30);
}

class FileTest : public ::testing::Test {
 protected:
  DoorHarness h;
};

TEST_F(FileTest, NamesAreFoundWhateverTheirLetterCase) {
  h.WriteFile("Door.Sys", "x");
  EXPECT_EQ(ResolveName(h.dir + "DOOR.SYS"), h.dir + "Door.Sys");
  EXPECT_EQ(ResolveName(h.dir + "door.sys"), h.dir + "Door.Sys");
  EXPECT_EQ(ResolveName(h.dir + "missing.dat"), h.dir + "missing.dat");
  EXPECT_TRUE(EntryExists(h.dir + "DOOR.SYS"));
  h.WriteFile("DOOR.SYS", "y");  // an exact match wins
  EXPECT_EQ(ResolveName(h.dir + "DOOR.SYS"), h.dir + "DOOR.SYS");
}

TEST_F(FileTest, OpenErrorsAreDosNumbers) {
  TextReader f;
  EXPECT_EQ(ReadTextFile(h.dir + "missing.dat", f), kDosFileNotFound);
  EXPECT_EQ(ReadTextFile(h.dir + "nodir/x.dat", f), kDosFileNotFound);
  EXPECT_EQ(ReadTextFile(h.dir, f), kDosAccessDenied);  // a directory
}

TEST_F(FileTest, LinesEndWithCrLfLfOrCrAndCtrlZEndsTheFile) {
  h.WriteFile("t.txt", "one\r\ntwo\nthree\rfour\x1ahidden\r\n");
  TextReader f;
  ASSERT_EQ(ReadTextFile(h.dir + "t.txt", f), 0);
  EXPECT_EQ(f.ReadLine(), "one");
  EXPECT_EQ(f.ReadLine(), "two");
  EXPECT_EQ(f.ReadLine(), "three");
  EXPECT_EQ(f.ReadLine(), "four");
  EXPECT_TRUE(f.Eof());
  EXPECT_EQ(f.ReadLine(), "");
}

TEST_F(FileTest, LongLinesAreCutAndTheirRestSkipped) {
  h.WriteFile("t.txt", std::string(25, 'a') + "\r\nnext\r\n");
  TextReader f;
  ASSERT_EQ(ReadTextFile(h.dir + "t.txt", f), 0);
  EXPECT_EQ(f.ReadLine(20), std::string(20, 'a'));
  EXPECT_EQ(f.ReadLine(), "next");
}

TEST_F(FileTest, NumberLines) {
  struct Case {
    const char* text;
    int16_t value;
    bool ok;
  };
  // clang-format off
  const Case cases[] = {
      {"-100\r\n", -100, true},  {"  \t42 rest\r\n", 42, true}, {"\r\n7\r\n", 7, true},
      {"32767\r\n", 32767, true}, {"-32768\r\n", -32768, true}, {"32768\r\n", 0, false},
      {"12a\r\n", 0, false},     {"-\r\n", 0, false},          {"", 0, true},
  };
  // clang-format on
  for (const auto& c : cases) {
    h.WriteFile("n.txt", c.text);
    TextReader f;
    ASSERT_EQ(ReadTextFile(h.dir + "n.txt", f), 0);
    bool ok = !c.ok;
    EXPECT_EQ(f.ReadNumberLine(ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  // The rest of the number's line is skipped.
  h.WriteFile("n.txt", "5 x y\r\nnext\r\n");
  TextReader f;
  ASSERT_EQ(ReadTextFile(h.dir + "n.txt", f), 0);
  bool ok;
  f.ReadNumberLine(ok);
  EXPECT_EQ(f.ReadLine(), "next");
}

TEST(LocalScreenTeletype, WrapsScrollsAndActsOnControls) {
  TextScreen s;
  s.GotoXY(80, 25);
  s.attr = 0x1E;
  s.Put('A');  // the last cell: wraps and scrolls
  EXPECT_EQ(s.row, 25);
  EXPECT_EQ(s.col, 1);
  EXPECT_EQ(s.At(80, 24).ch, 'A');
  EXPECT_EQ(s.At(80, 24).attr, 0x1E);
  s.Write("ab\bc\r\x07");
  EXPECT_EQ(s.RowText(25), "ac");
  EXPECT_EQ(s.col, 1);
  EXPECT_EQ(s.bells, 1u);
  s.GotoXY(81, 1);  // ignored
  EXPECT_EQ(s.row, 25);
}

// A fake world puts back the services it found when it goes: a world
// installed inside it gives them back to it, and installing twice keeps what
// was there before the first install.
TEST(FakeWorldTest, PutsBackTheServicesItFound) {
  Clock* const clock = gClock;
  Line* const line = gLine;
  Keyboard* const keyboard = gKeyboard;
  ScreenPresenter* const presenter = gPresenter;
  auto* const getEnvVar = GetEnvVar;
  auto* const systemRandom = SystemRandom;
  auto* const useLine = UseLine;
  {
    FakeWorld outer;
    outer.env["WHO"] = "outer";
    outer.randomNumber = 1;
    outer.Install();
    outer.Install();
    {
      FakeWorld inner;
      inner.env["WHO"] = "inner";
      inner.randomNumber = 2;
      inner.Install(/*withLine=*/false);
      EXPECT_EQ(gLine, nullptr);
      UseLine("fd:3");
      EXPECT_EQ(gLine, &inner.line);
      EXPECT_EQ(GetEnvVar("WHO"), "inner");
    }
    EXPECT_EQ(gClock, &outer.clock);
    EXPECT_EQ(gLine, &outer.line);
    EXPECT_EQ(gKeyboard, &outer.keyboard);
    EXPECT_EQ(GetEnvVar("WHO"), "outer");
    EXPECT_EQ(SystemRandom(), 1u);
    UseLine("fd:4");
    EXPECT_EQ(outer.usedLine, "fd:4");
  }
  EXPECT_EQ(gClock, clock);
  EXPECT_EQ(gLine, line);
  EXPECT_EQ(gKeyboard, keyboard);
  EXPECT_EQ(gPresenter, presenter);
  EXPECT_EQ(GetEnvVar, getEnvVar);
  EXPECT_EQ(SystemRandom, systemRandom);
  EXPECT_EQ(UseLine, useLine);
}

TEST(FakeClockTest, WaitsJumpToInputOrTimeout) {
  FakeWorld w;
  w.Install();
  w.Caller("x", 1500);
  w.Caller("y", 1500);
  gClock->Wait(1000, false);  // the port is not open yet: the line is not watched
  EXPECT_EQ(w.now_ms, 1000);
  ASSERT_EQ(gLine->Initialise(0x1C, 0), kFossilSignature);
  w.refuseTransmit = true;
  gClock->Wait(5000, true);  // a wait for output watches only the output
  EXPECT_EQ(w.now_ms, 6000);
  w.refuseTransmit = false;
  w.now_ms = 0;
  gClock->Wait(5000, false);
  EXPECT_EQ(w.now_ms, 1500);
  gClock->Wait(5000, false);  // the byte is there: no wait
  EXPECT_EQ(w.now_ms, 1500);
  EXPECT_EQ(gLine->Receive(), 'x');
  gClock->Wait(5000, false);
  EXPECT_EQ(w.now_ms, 3000);
  EXPECT_EQ(gLine->Receive(), 'y');
  gClock->Wait(3500, false);
  EXPECT_EQ(w.now_ms, 6500);
  gClock->Pause(250);
  EXPECT_EQ(w.now_ms, 6750);
  DateTime t = gClock->Now();
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 36);
  EXPECT_EQ(t.hundredths, 75);
  EXPECT_EQ(MsToNextSlot(t), 3250u);
  EXPECT_EQ(MsToNextSecond(t), 250u);
}

TEST(FakeClockTest, DatesRollOver) {
  FakeWorld w;
  w.start = {2026, 12, 31, 23, 59, 59, 0};
  DateTime t = w.At(1000);
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
}

}  // namespace
