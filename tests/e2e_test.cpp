// The built program end to end: started in a game folder with FOSSIL=stdio,
// the caller on pipes or on a pseudo-terminal, real signals, and the game's
// pauses (six seconds after the welcome) on a clock sped up by libfaketime.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "door/base/doorvars.h"
#include "tests/harness.h"
#include "tests/program.h"

namespace {

TEST(EndToEnd, ReturningPlayerLeavesWithGOverPipes) {
  GameFolder g;
  DoorProcess d;
  d.StartOnPipes(g.h.dir, g.program);
  ASSERT_TRUE(d.WaitFor("WELCOME TO THE TEST")) << d.seen;
  PlayToTheMenuAndOut(d, g);
}

TEST(EndToEnd, CallerOnAPseudoTerminalIsServedRawAndTheModeComesBack) {
  GameFolder g;
  TestPty pty;
  ASSERT_GE(pty.slave, 0);
  ASSERT_TRUE(pty.before.c_lflag & ECHO);
  {
    DoorProcess d;
    d.StartOnPty(g.h.dir, g.program, pty.master);
    ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
    d.Send("\x01");  // not an answer: asked again, and a cooked terminal would echo "^A"
    ASSERT_TRUE(d.WaitFor(kQuestion, 30000, 2)) << d.seen;
    d.Send("y");
    ASSERT_TRUE(d.WaitFor(kMenuMark)) << d.seen;
    d.Send("g");
    EXPECT_EQ(d.Finish(), 0) << d.seen;
    EXPECT_EQ(d.seen.find("\x1b[?25l"), std::string::npos);  // no local screen painted on the line
    EXPECT_EQ(d.seen.find("^A"), std::string::npos);
    EXPECT_EQ(d.seen.find('\x01'), std::string::npos);
  }
  pty.ExpectModeAsBefore();
  EXPECT_EQ(g.Lines(DoorSys{}.name + ".dat"), 15);
}

TEST(EndToEnd, LocalModePaintsAndReadsTheSysopsTerminal) {
  GameFolder g(true, "COM0:");
  TestPty pty;
  ASSERT_GE(pty.slave, 0);
  {
    DoorProcess d;
    d.StartOnPty(g.h.dir, g.program, pty.master, /*fossil=*/false);
    ASSERT_TRUE(d.WaitFor("\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"))
        << d.seen;  // the box corner, as UTF-8
    ASSERT_TRUE(d.WaitFor("Before?")) << d.seen;
    d.Send("y");
    ASSERT_TRUE(d.WaitFor("MENU")) << d.seen;
    d.Send("g");
    EXPECT_EQ(d.Finish(), 0) << d.seen;
    // The cursor shown at the end, then the terminal's Alt-key modes put back.
    const std::string end = "\x1b[?25h\x1b[?1036;1039r";
    ASSERT_GE(d.seen.size(), end.size());
    EXPECT_EQ(d.seen.substr(d.seen.size() - end.size()), end);
  }
  pty.ExpectModeAsBefore();
}

TEST(EndToEnd, MissingDoorSysEndsWithCodeFourAndItsLog) {
  GameFolder g(false);
  DoorProcess d;
  d.StartOnPipes(g.h.dir, g.program);
  EXPECT_EQ(d.Finish(), 4) << d.seen;
  EXPECT_NE(g.h.ReadFile("ERROR001.ERR").find("Cannot Find Door.Sys"), std::string::npos);
}

// A save beyond the file-size limit: the failed write is the run-time
// error of a failed write, logged, with the old file kept and no temporary
// file left (the limit's signal killed the door with none of that).
TEST(EndToEnd, SaveBeyondTheFileSizeLimitIsAWriteError) {
  GameFolder g;
  const std::string name = DoorSys{}.name;
  g.h.WritePlayer(name, std::string(250, 'A'));
  const std::string before = g.h.ReadFile(name + ".dat");
  ASSERT_GT(before.size(), 250u);
  DoorProcess d;
  d.fileSizeLimit = 250;  // the error log fits, the player file does not
  d.StartOnPipes(g.h.dir, g.program);
  ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
  d.Send("y");
  ASSERT_TRUE(d.WaitFor(kMenuMark)) << d.seen;
  d.Send("g");
  EXPECT_EQ(d.Finish(), 101) << d.seen;
  EXPECT_NE(g.h.ReadFile("ERROR001.LOG").find("I/O ERROR : Disk write error"), std::string::npos);
  EXPECT_EQ(g.h.ReadFile(name + ".dat"), before);
  for (const auto& e : std::filesystem::directory_iterator(g.h.dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(EndToEnd, SigtermAtTheQuestionIsCarrierLoss) {
  GameFolder g;
  std::string before = g.h.ReadFile(DoorSys{}.name + ".dat");
  DoorProcess d;
  d.StartOnPipes(g.h.dir, g.program);
  ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
  auto t0 = SteadyClock::now();
  d.Signal(SIGTERM);
  int code = d.Finish(10000);
  auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t0).count();
  EXPECT_EQ(code, 1) << d.seen;
  EXPECT_LT(took, 2000);
  EXPECT_NE(g.h.ReadFile("ERROR001.ERR").find("Carrier Lost"), std::string::npos);
  EXPECT_EQ(g.h.ReadFile(DoorSys{}.name + ".dat"), before);
}

// Debian's strace, which shows the order of the program's file calls.
constexpr const char* kStrace = "/usr/bin/strace";

// The file calls of an strace log that make a save durable, in their order:
// for each rename, whether the renamed file's new content was flushed
// (fsync or fdatasync of a descriptor opened on it, before that descriptor
// was closed) and whether a flush of a folder's descriptor followed it.
struct TracedRename {
  std::string from, to;
  bool contentFlushed = false, folderFlushedAfter = false;
};
std::vector<TracedRename> TracedRenames(const std::string& log) {
  static const std::regex openCall(R"re(^openat\([^"]*"([^"]*)", ([A-Z_|]+).*\)\s+= ([0-9]+)$)re");
  static const std::regex syncCall(R"re(^f(?:data)?sync\(([0-9]+)\)\s+= 0$)re");
  static const std::regex closeCall(R"re(^close\(([0-9]+)\))re");
  static const std::regex renameCall(
      R"re(^rename(?:at2?)?\([^"]*"([^"]*)", [^"]*"([^"]*)".*\)\s+= 0$)re");
  std::map<int, std::pair<std::string, bool>> opened;  // descriptor: path, a folder
  std::set<std::string> flushed;
  std::vector<TracedRename> renames;
  std::istringstream in(log);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, m, openCall)) {
      opened[std::stoi(m[3])] = {m[1], m[2].str().find("O_DIRECTORY") != std::string::npos};
    } else if (std::regex_match(line, m, syncCall)) {
      auto it = opened.find(std::stoi(m[1]));
      if (it == opened.end()) continue;
      if (it->second.second) {
        for (TracedRename& r : renames) r.folderFlushedAfter = true;
      } else {
        flushed.insert(it->second.first);
      }
    } else if (std::regex_search(line, m, closeCall)) {
      opened.erase(std::stoi(m[1]));
    } else if (std::regex_match(line, m, renameCall)) {
      renames.push_back({m[1], m[2], flushed.count(m[1]) > 0, false});
      flushed.erase(m[1]);
    }
  }
  return renames;
}

// A saved file's new content is on the disk before it takes the file's name,
// and the new name follows it there: a crash of the machine at any moment
// leaves the old file or the new one, never an empty one.
TEST(EndToEnd, SavedContentReachesTheDiskBeforeItsNewName) {
  if (::access(kStrace, X_OK) != 0)
    GTEST_SKIP() << "Debian's strace is not installed (.ci/run installs it)";
  GameFolder g;
  const std::string trace = g.h.dir + "strace.log";
  // The leak check of a sanitized build cannot run under a tracer.
  std::string options = "verify_asan_link_order=0:detect_leaks=0";
  if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr && *asan != 0)
    options = std::string(asan) + ":" + options;
  DoorProcess d;
  d.args = {"-o", trace,
            "-E", "ASAN_OPTIONS=" + options,
            "-e", "trace=openat,fsync,fdatasync,close,rename,renameat,renameat2",
            "--", g.program};
  d.StartOnPipes(g.h.dir, kStrace);
  PlayToTheMenuAndOut(d, g);
  const std::vector<TracedRename> renames = TracedRenames(g.h.ReadFile("strace.log"));
  const std::string player = DoorSys{}.name + ".dat";
  EXPECT_TRUE(std::any_of(renames.begin(), renames.end(), [&](const TracedRename& r) {
    return std::filesystem::path(r.to).filename() == player;
  })) << g.h.ReadFile("strace.log");
  for (const TracedRename& r : renames) {
    EXPECT_TRUE(r.contentFlushed) << r.from << " renamed to " << r.to
                                  << " before its content was flushed";
    EXPECT_TRUE(r.folderFlushedAfter) << r.to << ": its folder was not flushed after the rename";
  }
}

// Block until a file is renamed into dir (at most ms); false when none is.
bool WaitForRenameInto(int watch, int ms) {
  pollfd p{watch, POLLIN, 0};
  if (::poll(&p, 1, ms) != 1) return false;
  char events[4096];
  return ::read(watch, events, sizeof events) > 0;
}

// SIGTERM ends the door at once (the BBS kills it 250 ms later) wherever it
// is; the bound here is generous, a fault shows as seconds or as never.
TEST(EndToEnd, SigtermEndsTheDoorAtOnceWhereverItIs) {
  struct Case {
    const char* where;
    std::string welcome;
    std::function<void(DoorProcess&, GameFolder&)> reach;  // brings the door there
    int code;
  } cases[] = {
      {"in the six-second pause after the welcome", "WELCOME TO THE TEST\r\n",
       [](DoorProcess& d, GameFolder&) { ASSERT_TRUE(d.WaitFor("WELCOME TO THE TEST")) << d.seen; },
       1},
      {"in a large output to a full pipe nobody reads",
       "WELCOME TO THE TEST\r\n" + std::string(300000, 'x'),
       [](DoorProcess& d, GameFolder&) { ASSERT_TRUE(d.WaitFor("WELCOME TO THE TEST")) << d.seen; },
       1},
      {"in the exit routine's output to a full pipe", "WELCOME TO THE TEST\r\n",
       [](DoorProcess& d, GameFolder& g) {
         ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
         d.Send("y");
         ASSERT_TRUE(d.WaitFor(kMenuMark)) << d.seen;
         int watch = ::inotify_init1(IN_CLOEXEC);
         ASSERT_GE(::inotify_add_watch(watch, g.h.dir.c_str(), IN_MOVED_TO), 0);
         d.Send("g");
         bool saved = WaitForRenameInto(watch, 30000);  // the last step before the exit routine
         ::close(watch);
         ASSERT_TRUE(saved);
         d.StuffOutput();  // the line stalls before the exit routine clears the screen
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    GameFolder g;
    g.h.WriteFile("welcome.ans", c.welcome);
    DoorProcess d;
    d.StartOnPipes(g.h.dir, g.program, /*keepWriter=*/true);
    c.reach(d, g);
    if (::testing::Test::HasFatalFailure()) return;
    auto t0 = SteadyClock::now();
    d.Signal(SIGTERM);
    EXPECT_EQ(d.Finish(5000, /*readOutput=*/false), c.code);
    EXPECT_LT(MsSince(t0), 1000);
  }
}

// Every signal that ends the door (a hang-up, the sysop's break once the
// welcome pause is over, any other whose default ends a process) leaves the
// caller's terminal and the descriptors of standard input and output as they were.
TEST(EndToEnd, EveryEndingSignalPutsTheTerminalAndTheDescriptorsBack) {
  for (int sig : {SIGTERM, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(sig);
    GameFolder g;
    TestPty pty;
    ASSERT_GE(pty.slave, 0);
    int flags = ::fcntl(pty.slave, F_GETFL);
    DoorProcess d;
    d.StartOnPty(g.h.dir, g.program, pty.master, /*fossil=*/true, pty.slave);
    ASSERT_TRUE(d.WaitFor("WELCOME TO THE TEST")) << d.seen;
    ASSERT_TRUE(pty.Raw());
    ASSERT_TRUE(::fcntl(pty.slave, F_GETFL) & O_NONBLOCK);
    d.Signal(sig);
    EXPECT_EQ(d.Finish(15000), sig == SIGTERM ? 1 : sig == SIGQUIT ? 255 : 128 + sig);
    pty.ExpectModeAsBefore();
    EXPECT_EQ(::fcntl(pty.slave, F_GETFL), flags);
  }
}

// A stop of the sysop's terminal job: the shell gets its terminal back as it
// was; on the way back the door takes raw mode again and paints anew. A shell
// that resets the terminal while the job is stopped (here: after SIGSTOP,
// which the door cannot see) changes nothing.
TEST(EndToEnd, StopAndContinueOnTheSysopsTerminal) {
  for (int stop : {SIGTSTP, SIGSTOP}) {
    SCOPED_TRACE(stop);
    GameFolder g(true, "COM0:");
    TestPty pty;
    ASSERT_GE(pty.slave, 0);
    {
      DoorProcess d;
      d.StartInJobShell(g.h.dir, g.program, pty.master);
      ASSERT_TRUE(d.WaitFor("Before?")) << d.seen;
      ASSERT_TRUE(pty.Raw());
      int paints = d.Count("\x1b[2J");
      d.Signal(stop);
      ASSERT_TRUE(d.WaitEvent('S'));
      if (stop == SIGTSTP) pty.ExpectModeAsBefore();
      ::tcsetattr(pty.slave, TCSANOW, &pty.before);  // what a shell does with its terminal
      d.Signal(SIGCONT);
      ASSERT_TRUE(d.WaitEvent('C'));
      EXPECT_TRUE(d.WaitFor("\x1b[2J", 5000, paints + 1)) << "painted anew";
      EXPECT_TRUE(pty.Raw());
      d.Send("y");
      ASSERT_TRUE(d.WaitFor("MENU")) << d.seen;
      d.Send("g");
      EXPECT_EQ(d.Finish(), 0) << d.seen;
    }
    pty.ExpectModeAsBefore();
  }
}

// A sysop's terminal that takes no more output (a stalled connection) does
// not keep the door from going at SIGTERM.
TEST(EndToEnd, SigtermWhileTheSysopsTerminalIsStalled) {
  GameFolder g(true, "COM0:");
  TestPty pty;
  ASSERT_GE(pty.slave, 0);
  {
    DoorProcess d;
    d.StartOnPty(g.h.dir, g.program, pty.master, /*fossil=*/false);
    ASSERT_TRUE(d.WaitFor("Before?")) << d.seen;
    ASSERT_EQ(::tcflow(pty.slave, TCOOFF), 0);
    auto t0 = SteadyClock::now();
    d.Signal(SIGTERM);
    EXPECT_EQ(d.Finish(5000), 1);
    EXPECT_LT(MsSince(t0), 1000);
    ::tcflow(pty.slave, TCOON);
  }
  pty.ExpectModeAsBefore();
}

// A caller who hangs up as soon as the result line comes (on pipes, the
// built program) leaves both sides' losses in their files, whatever the
// outcome (after a lost battle both kept their armies).
TEST(EndToEnd, HangUpAtTheBattlesResultKeepsItsLosses) {
  GameFolder g;
  for (const char* screen : {"war.ans", "win.ans", "loose.ans"})
    g.h.WriteFile(screen, "SCREEN\r\n");
  g.h.WriteFile("list.dat", "DAVE\r\nEve\r\n");
  const Lines nines(7, "9");
  for (const std::string name : {"DAVE", "Eve"}) {
    Lines rec = {name == "Eve" ? "Raven" : "Blaze",
                 name == "Eve" ? "land2" : "land1",
                 "1",
                 "0",
                 "0",
                 "10000",
                 "t"};
    rec.insert(rec.end(), nines.begin(), nines.end());
    rec.push_back(name);
    g.h.WriteFile(name + ".dat", CrLf(rec));
  }
  const std::string daveBefore = g.h.ReadFile("DAVE.dat"), eveBefore = g.h.ReadFile("Eve.dat");
  DoorProcess d;
  d.StartOnPipes(g.h.dir, g.program);
  for (const auto& [wait, key] : std::vector<std::pair<std::string, std::string>>{
           {kQuestion, "y"}, {kMenuMark, "a"}, {"Attack Menu", "2"}, {"Which Realm?", "2"}}) {
    ASSERT_TRUE(d.WaitFor(wait)) << d.seen;
    d.Send(key);
  }
  ASSERT_TRUE(d.WaitFor("And The Result Is")) << d.seen;
  d.HangUp();
  EXPECT_EQ(d.Finish(), 1);
  // Seven draws of nothing come once in 280,000 battles for the defender,
  // and less often for the attacker.
  EXPECT_NE(g.h.ReadFile("Eve.dat"), eveBefore);
  EXPECT_NE(g.h.ReadFile("DAVE.dat"), daveBefore);
  EXPECT_EQ(SplitCrLf(g.h.ReadFile("DAVE.dat")).size(), 15u);
}

}  // namespace
