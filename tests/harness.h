// Runs the whole door in-process on the fake platform, in a temporary game
// folder: scripted caller and sysop keys, then the exit code, the caller's
// bytes, the local screen and the files are there to be examined.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/fakes/fake.h"
#include "tests/internals.h"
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
  // The temporary files a process left for a file of the folder: "." + the
  // file's name + kind + the process number + "." + a random part.
  std::vector<std::string> TempFilesOf(const std::string& name, long pid,
                                       const std::string& kind = ".tmp") const;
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

  // Runs the sysop's command of these arguments as the program "gravlok" in
  // the game folder, standard output and error caught in shellOut and
  // shellErr, the lines of shellTyped as standard input. Returns the exit code.
  int RunCommand(const std::vector<std::string>& args);
  std::string shellOut, shellErr;
  std::vector<std::string> shellTyped;

  // A row of the local screen, trailing blanks removed.
  std::string Row(int r) const;
  // The whole local screen, rows joined with "\n", trailing blank rows removed.
  std::string Screen() const;

 private:
  std::string oldCwd_;
};

// A folder outside the game folder, removed with the object, and symbolic
// links planted in the game folder that point into it: at a name, a link to
// the file of the same name here, which holds content, or does not exist
// (nullopt: the link dangles).
class OutsideFolder {
 public:
  OutsideFolder();
  ~OutsideFolder();
  OutsideFolder(const OutsideFolder&) = delete;
  OutsideFolder& operator=(const OutsideFolder&) = delete;
  void Plant(const DoorHarness& h, const std::string& name,
             const std::optional<std::string>& content);
  // The folder holds what was planted and nothing else: nothing written
  // through a link, nothing created.
  bool Untouched() const;
  std::string dir;  // with a trailing "/"

 private:
  std::map<std::string, std::optional<std::string>> planted_;
};

// A new player's record, as enrolment leaves it.
PlayerRecord NewRecord(const std::string& alias, const std::string& caller = "DAVE");

// Battles worked out by hand, for tests that seed a run with them. A draw of
// n steps the seed (seed * 134775813 + 1, mod 2^32) and gives step * n / 2^32,
// rounded down; a small seed k steps first to 134775813 * k + 1. A battle
// draws its outcome (from a score of 23 it is won when Random(10) >= 3, a step
// of at least 0.3 * 2^32 = 1288490188.8; below 23 when Random(5) >= 4, a step
// of at least 0.8 * 2^32 = 3435973836.8), then the defender's seven losses
// (Random(6) each), then the attacker's seven (Random of one more than the
// largest loss: 7, 10, 7, 8, 7, 6, 10 after a lost battle, 5, 7, 4, 6, 5, 5, 4
// after a won one).
struct WorkedBattle {
  uint32_t seed;
  std::array<int16_t, 7> defender, attacker;  // the losses, in unit order
};
// Seed 0, lost at any score: outcome step 1; defender 134775814 -> 0,
// 3698175007 -> 5, 870078620 -> 1, 1172187917 -> 1, 2884733762 -> 4,
// 1368768587 -> 1, 694906232 -> 0; attacker 1598751577 -> 2 (of 7),
// 1828254910 -> 4 (of 10), 352239543 -> 0, 2039224980 -> 3, 303092965 -> 0,
// 3611442298 -> 5 (of 6), 256513635 -> 0.
inline constexpr WorkedBattle kLostAtSeed0 = {0, {0, 5, 1, 1, 4, 1, 0}, {2, 4, 0, 3, 0, 5, 0}};
// Seed 26, won at any score: outcome step 3504171139; defender 2588841616 -> 3,
// 3182112977 -> 4, 134985750 -> 0, 2748706927 -> 3, 2124344876 -> 2,
// 1028216541 -> 1, 2720048722 -> 3; attacker 3270870939 -> 3 (of 5),
// 2106561032 -> 3 (of 7), 1264187945 -> 1 (of 4), 4144432846 -> 5 (of 6),
// 420829703 -> 0, 2282642980 -> 2, 569534133 -> 0 (of 4).
inline constexpr WorkedBattle kWonAtSeed26 = {26, {3, 4, 0, 3, 2, 1, 3}, {3, 3, 1, 5, 0, 2, 0}};

// The colours of a row of a screen, cell by cell: each cell's attribute as
// two hex digits (background with blink, foreground), a blank between
// cells; a blank cell shows no foreground, so "." stands for it.
std::string RowColours(const TextScreen& screen, int r);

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

// Another node's hold on a player, as that node's program takes it.
struct OtherNode {
  int lock = -1;
  bool held = false;
  OtherNode(const DoorHarness& h, const std::string& name) {
    LockKey(h.dir + "inplay.lck", name, lock, held);
  }
  ~OtherNode() { UnlockKey(lock); }
  OtherNode(const OtherNode&) = delete;
  OtherNode& operator=(const OtherNode&) = delete;
};
