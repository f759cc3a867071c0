// The built program end to end: started in a game folder with FOSSIL=stdio,
// the caller on pipes or on a pseudo-terminal, real time and real signals.
// Each call takes the game's real pauses (six seconds after the welcome).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "tests/harness.h"
#include "tests/program.h"

namespace {

constexpr const char* kQuestion = "Have you ever used Gravlok Before? (y/n)";
constexpr const char* kMenuMark = "BASE ONE MENU";


// A game folder: DOOR.SYS, small screens, newday.dat, the caller's player file,
// and the program linked in as "gravlok" (its logs go beside it).
class GameFolder {
 public:
  explicit GameFolder(bool withDoorSys = true, const std::string& com = "COM1:") {
    DoorSys drop;
    drop.com = com;
    if (withDoorSys) h.WriteFile("DOOR.SYS", drop.Text());
    h.WriteFile("welcome.ans", "\xc9\xcd\xbb WELCOME TO THE TEST\r\n");
    h.WriteFile("base1.ans", std::string(kMenuMark) + "\r\n");
    h.WriteFile("newday.dat", "1\r\n");
    h.WritePlayer(DoorSys{}.name);
    program = h.dir + "gravlok";
    if (::symlink(GRAVLOK_BINARY, program.c_str()) != 0) ADD_FAILURE() << "symlink";
  }
  // The number of lines of a file.
  int Lines(const std::string& name) const {
    std::string text = h.ReadFile(name);
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
  }
  DoorHarness h;
  std::string program;
};

// A pseudo-terminal for a child, with a slave descriptor kept to read its mode.
struct TestPty {
  int master = -1, slave = -1;
  termios before{};
  TestPty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) ::tcgetattr(slave, &before);
  }
  ~TestPty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  // The terminal's mode is the one it had before the child.
  void ExpectModeAsBefore() const {
    termios after;
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
  }
};

TEST(EndToEnd, ReturningPlayerLeavesWithGOverPipes) {
  GameFolder g;
  DoorProcess d;
  d.StartOnPipes(g.h.dir, g.program);
  ASSERT_TRUE(d.WaitFor("WELCOME TO THE TEST")) << d.seen;
  ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
  d.Send("y");
  ASSERT_TRUE(d.WaitFor(kMenuMark)) << d.seen;
  d.Send("g");
  EXPECT_EQ(d.Finish(), 0) << d.seen;
  EXPECT_EQ(g.Lines(DoorSys{}.name + ".dat"), 15);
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
    ASSERT_TRUE(d.WaitFor("\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97")) << d.seen;  // the box corner, as UTF-8
    ASSERT_TRUE(d.WaitFor("Before?")) << d.seen;
    d.Send("y");
    ASSERT_TRUE(d.WaitFor("MENU")) << d.seen;
    d.Send("g");
    EXPECT_EQ(d.Finish(), 0) << d.seen;
    EXPECT_EQ(d.seen.substr(d.seen.size() - 6), "\x1b[?25h");  // the cursor shown at the end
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

TEST(EndToEnd, SigtermAtTheQuestionIsCarrierLoss) {
  GameFolder g;
  std::string before = g.h.ReadFile(DoorSys{}.name + ".dat");
  DoorProcess d;
  d.StartOnPipes(g.h.dir, g.program);
  ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
  auto t0 = SteadyClock::now();
  d.Signal(SIGTERM);
  int code = d.Finish(10000);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t0).count();
  EXPECT_EQ(code, 1) << d.seen;
  EXPECT_LT(took, 2000);
  EXPECT_NE(g.h.ReadFile("ERROR001.ERR").find("Carrier Lost"), std::string::npos);
  EXPECT_EQ(g.h.ReadFile(DoorSys{}.name + ".dat"), before);
}

}  // namespace
