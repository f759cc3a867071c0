// The built program as a BBS starts it: nodes with drop files of their own
// (/P), and a game folder made from an installed kit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/program.h"

namespace fs = std::filesystem;

namespace {

const char kMenu[] = "Base Level 1";

// The money line (line 6) of a player file.
std::string MoneyOf(const DoorHarness& h, const std::string& name) {
  Lines lines = SplitCrLf(h.ReadFile(name + ".dat"));
  return lines.size() > 5 ? lines[5] : "";
}

// Two nodes started together, each with its own drop-file folder, one game
// folder: each plays as its own caller and saves that caller's file. Twenty
// game folders at once, so that the starts race.
TEST(BbsNodes, EachNodeReadsItsOwnDropFile) {
  constexpr int kTrials = 20;
  struct Node {
    std::string name;
    int money;
  };
  const Node nodes[2] = {{"ALICE", 1000}, {"BOB", 2000}};
  std::vector<std::unique_ptr<DoorHarness>> folders;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (int t = 0; t < kTrials; ++t) {
    auto h = std::make_unique<DoorHarness>();
    h->InstallKit();
    ASSERT_EQ(::symlink(GRAVLOK_BINARY, (h->dir + "gravlok").c_str()), 0);
    for (int n = 0; n < 2; ++n) {
      const std::string folder = "node " + std::to_string(n + 1);
      ASSERT_EQ(::mkdir((h->dir + folder).c_str(), 0755), 0);
      DoorSys drop;
      drop.name = nodes[n].name;
      h->WriteFile(folder + "/DOOR.SYS", drop.Text());
      h->WritePlayer(nodes[n].name, "Blaze" + std::to_string(n), "land" + std::to_string(n + 1), 1,
                     nodes[n].money, 'f');
    }
    folders.push_back(std::move(h));
  }
  for (int t = 0; t < kTrials; ++t) {
    for (int n = 0; n < 2; ++n) {
      auto d = std::make_unique<DoorProcess>();
      d->args = {"/N" + std::to_string(n + 1),
                 "/P" + folders[t]->dir + "node " + std::to_string(n + 1)};
      d->StartOnPipes(folders[t]->dir, folders[t]->dir + "gravlok");
      doors.push_back(std::move(d));
    }
  }
  // Every caller answers "y", gets the gift and the menu, and quits with "g".
  for (auto& d : doors) ASSERT_TRUE(d->WaitFor(kQuestion)) << d->seen;
  for (auto& d : doors) d->Send("y");
  for (auto& d : doors) ASSERT_TRUE(d->WaitFor(kMenu)) << d->seen;
  for (auto& d : doors) d->Send("g");
  for (int t = 0; t < kTrials; ++t) {
    for (int n = 0; n < 2; ++n) {
      EXPECT_EQ(doors[static_cast<size_t>(2 * t + n)]->Finish(), 0) << t << " " << n;
      // The gift of 5000 was saved into this node's caller's file.
      EXPECT_EQ(MoneyOf(*folders[t], nodes[n].name), std::to_string(nodes[n].money + 5000))
          << t << " " << n;
    }
    EXPECT_FALSE(folders[t]->Exists("ERROR001.ERR")) << t;
  }
}

// A game folder with the program linked in, the kit's screens and a
// returning player, its DOOR.SYS naming that port.
void GameFolder(DoorHarness& h, const std::string& com) {
  h.InstallKit();
  DoorSys drop;
  drop.com = com;
  h.WriteFile("DOOR.SYS", drop.Text());
  h.WritePlayer(drop.name);
  ASSERT_EQ(::symlink(GRAVLOK_BINARY, (h.dir + "gravlok").c_str()), 0);
}

// FOSSIL naming a line puts the caller on it, even with a DOOR.SYS for COM0.
TEST(BbsLines, FossilWinsOverALocalDropFile) {
  DoorHarness h;
  ASSERT_NO_FATAL_FAILURE(GameFolder(h, "COM0:"));
  DoorProcess d;
  d.StartOnPipes(h.dir, h.dir + "gravlok");
  ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
  d.Send("y");
  ASSERT_TRUE(d.WaitFor(kMenu)) << d.seen;
  d.Send("g");
  EXPECT_EQ(d.Finish(), 0) << d.seen;
}

// A DOOR.SYS naming a port with no FOSSIL set: code 11 and its log line,
// nothing to the caller.
// The same for a DOOR32.SYS whose socket handle is no open descriptor, and
// for one with handle -1 (as ENiGMA½ writes it), whose log also names the
// FOSSIL setting that would serve the caller.
TEST(BbsLines, NoLineDriverIsNoNormalEnd) {
  for (const char* handle : {"", "987", "-1"}) {
    DoorHarness h;
    ASSERT_NO_FATAL_FAILURE(GameFolder(h, "COM1:"));
    if (*handle != '\0') {
      ::unlink((h.dir + "DOOR.SYS").c_str());
      h.WriteFile("DOOR32.SYS",
                  CrLf({"2", handle, "38400", "BBS", "1", "DAVE", "Dave", "10", "60", "1", "1"}));
    }
    DoorProcess d;
    d.StartOnPipes(h.dir, h.dir + "gravlok", false, /*fossil=*/false);
    EXPECT_EQ(d.Finish(), 11) << d.seen;
    EXPECT_EQ(d.seen, "");
    const std::string log = h.ReadFile("ERROR001.ERR");
    EXPECT_EQ(Count(log, "   Fossil not installed\r\n"), 1u) << handle << log;
    EXPECT_EQ(Count(log, "FOSSIL=stdio serves a caller on standard I/O"),
              std::string(handle) == "-1" ? 1u : 0u)
        << handle << log;
  }
}

// A DOOR32.SYS handing over a socket (comm type 2, its handle) with no
// FOSSIL set: the caller plays on that socket.
TEST(BbsLines, Door32HandsOverTheCallersSocket) {
  constexpr int kHandle = 9;
  DoorHarness h;
  ASSERT_NO_FATAL_FAILURE(GameFolder(h, "COM1:"));
  ::unlink((h.dir + "DOOR.SYS").c_str());
  h.WriteFile("DOOR32.SYS", CrLf({"2", std::to_string(kHandle), "38400", "Test BBS", "1", "DAVE",
                                  "Dave", "10", "60", "1", "1"}));
  DoorProcess d;
  d.StartOnSocket(h.dir, h.dir + "gravlok", kHandle);
  ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
  d.Send("y");
  ASSERT_TRUE(d.WaitFor(kMenu)) << d.seen;
  d.Send("g");
  EXPECT_EQ(d.Finish(), 0) << d.seen;
  EXPECT_FALSE(h.Exists("ERROR001.ERR"));
}

// make install into a temporary root; a game folder made from the installed
// kit, the installed program linked in; a new caller enrols and reaches the
// main menu.
TEST(BbsInstall, AGameFolderFromTheInstalledKitPlays) {
  DoorHarness root;
  ASSERT_TRUE(MakeInstall(root.dir)) << root.ReadFile("make.out");
  const std::string prefix = root.dir + "usr/local/";
  ASSERT_TRUE(fs::exists(prefix + "bin/gravlok"));

  DoorHarness game;
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(prefix + "share/gravlok")) {
    fs::copy_file(e.path(), game.dir + e.path().filename().string());
    ++files;
  }
  EXPECT_EQ(files, 18u);
  DoorSys drop;
  drop.name = "Zoe";
  game.WriteFile("DOOR.SYS", drop.Text());
  ASSERT_EQ(::symlink((prefix + "bin/gravlok").c_str(), (game.dir + "gravlok").c_str()), 0);

  DoorProcess d;
  d.StartOnPipes(game.dir, game.dir + "gravlok");
  EnrolAndQuit(d, "Sparrow", "3", kMenu);
  if (HasFatalFailure()) return;
  EXPECT_EQ(d.Finish(), 0) << d.seen;
  EXPECT_EQ(SplitCrLf(game.ReadFile("Zoe.dat")).at(1), "land3");
}

}  // namespace
