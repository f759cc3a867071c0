// Runs the whole door in-process on the fake platform, in a temporary game
// folder: scripted caller and sysop keys, then the exit code, the caller's
// bytes, the local screen and the files are there to be examined.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "door/platform/fake.h"
#include "door/platform/screen.h"
#include "game/gamefiles.h"

// A DOOR.SYS in the GAP/PCBoard layout.
struct DoorSys {
  std::string com = "COM1:";
  std::string baud = "2400";
  std::string name = "DAVE";
  std::string location = "SPRINGFIELD";
  int security = 10;
  int minutes = 60;
  std::string graphics = "GR";
  // The 21 lines, each ended with CR LF (or LF alone when lfOnly).
  std::string Text(bool lfOnly = false) const;
};

class DoorHarness {
 public:
  DoorHarness();
  ~DoorHarness();

  FakeWorld world;
  std::string dir;  // the game folder, with a trailing "/"; the current directory during a run

  void WriteFile(const std::string& name, const std::string& content);
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Copies the kit's screens and data files into the game folder.
  void InstallKit();
  // A returning player's file with the usual new-player values.
  void WritePlayer(const std::string& name, const std::string& alias = "Blaze",
                   const std::string& land = "land1", int level = 1, int money = 10000,
                   char gift = 't');

  // Runs the game as the program "gravlok" in the game folder with these
  // arguments. Returns the exit code.
  int Run(const std::vector<std::string>& args = {}, bool withLine = true);
  // Runs body as the door program's main routine (after the door layer's own
  // start-up, without reading a drop file). Returns the exit code.
  int RunMain(const std::function<void()>& body, const std::vector<std::string>& args = {},
              bool withLine = true);

  // A row of the local screen, trailing blanks removed.
  std::string Row(int r) const;
  // The whole local screen, rows joined with "\n", trailing blank rows removed.
  std::string Screen() const;

 private:
  std::string oldCwd_;
};

// A new player's record, as enrolment leaves it.
PlayerRecord NewRecord(const std::string& alias, const std::string& caller = "DAVE");

// The battle's random generator, written out independently of the game, to
// predict its draws.
struct Lcg {
  uint32_t seed;
  uint16_t Next(uint16_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint16_t>((static_cast<uint64_t>(seed) * n) >> 32);
  }
};

// A byte string written with escapes: "\x1b[0;1;37;40m" and so on.
std::string Esc(const std::string& afterEsc);

using Lines = std::vector<std::string>;

// Lines joined with CR LF, each ended by one.
std::string CrLf(const Lines& lines);
// The CR LF lines of a text (a last line without CR LF counts too).
Lines SplitCrLf(const std::string& text);
// How often needle occurs in text.
size_t Count(const std::string& text, const std::string& needle);
// Whether the needles occur in text in this order.
bool InOrder(const std::string& text, const Lines& needles);
// The caller's screens: the stream cut at every form feed (text before the
// first one dropped), each screen as its CR LF lines.
std::vector<Lines> CallerScreens(const std::string& sent);

// A clock that passes the time on to another and keeps a copy of the local
// screen at every pause.
class SnapshotClock : public Clock {
 public:
  explicit SnapshotClock(Clock& inner) : inner_(inner) {}
  DateTime Now() override { return inner_.Now(); }
  void Pause(uint32_t ms) override {
    pauses.push_back(ms);
    shots.push_back(LocalScreen);
    inner_.Pause(ms);
  }
  void Wait(uint32_t ms, bool wantWrite) override { inner_.Wait(ms, wantWrite); }

  std::vector<uint32_t> pauses;
  std::vector<TextScreen> shots;

 private:
  Clock& inner_;
};
