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

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kQuestion = "Have you ever used Gravlok Before? (y/n)";
constexpr const char* kMenuMark = "BASE ONE MENU";

// Milliseconds left until a deadline (0 when it has passed).
int LeftMs(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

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

// The program running as a child, its caller's side in the test's hands.
class Door {
 public:
  ~Door() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    if (write_ >= 0 && write_ != read_) ::close(write_);
    if (read_ >= 0) ::close(read_);
  }

  // Start with standard input and output on two pipes.
  void StartOnPipes(const GameFolder& g) {
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    Spawn(g, [&] {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
    });
    ::close(in[0]);
    ::close(out[1]);
    write_ = in[1];
    read_ = out[0];
  }

  // Start on the slave of a pseudo-terminal, which becomes the child's own
  // terminal: the caller's line with FOSSIL=stdio, else the sysop's terminal.
  void StartOnPty(const GameFolder& g, int master, bool fossil = true) {
    const char* slave = ::ptsname(master);
    ASSERT_NE(slave, nullptr);
    std::string name = slave;
    fossil_ = fossil;
    Spawn(g, [&] {
      int fd = ::open(name.c_str(), O_RDWR);  // the session's controlling terminal
      ::dup2(fd, 0);
      ::dup2(fd, 1);
    });
    write_ = read_ = ::dup(master);
  }

  // Read the caller's bytes until text has come (times times); false when it does not within ms.
  bool WaitFor(const std::string& text, int ms = 30000, int times = 1) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Count(text) < times) {
      if (!ReadSome(LeftMs(end))) return false;
    }
    return true;
  }

  // How often text was received.
  int Count(const std::string& text) const {
    int n = 0;
    for (size_t at = seen.find(text); at != std::string::npos; at = seen.find(text, at + 1)) ++n;
    return n;
  }

  // The caller types.
  void Send(const std::string& bytes) {
    ASSERT_EQ(::write(write_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  void Signal(int sig) { ::kill(pid_, sig); }

  // Wait for the program to end, reading what it still sends; its exit code,
  // or -1 when it has not ended within ms.
  int Finish(int ms = 30000) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (LeftMs(end) > 0) {
      pollfd fds[2] = {{pidfd_, POLLIN, 0}, {read_, POLLIN, 0}};
      if (::poll(fds, open_ ? 2 : 1, LeftMs(end)) <= 0) continue;
      if (fds[1].revents) open_ = ReadSome(0);
      if (fds[0].revents & POLLIN) break;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return -1;
    pid_ = -1;
    while (open_ && ReadSome(0)) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string seen;  // every byte the caller received

 private:
  // Start the program in the folder, in a session of its own (no terminal of
  // the test's), with FOSSIL=stdio and its standard descriptors from setup.
  template <typename Setup>
  void Spawn(const GameFolder& g, Setup setup) {
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::setsid();
      setup();
      if (::chdir(g.h.dir.c_str()) != 0) ::_exit(126);
      if (fossil_)
        ::setenv("FOSSIL", "stdio", 1);
      else
        ::unsetenv("FOSSIL");
      ::execl(g.program.c_str(), g.program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    ASSERT_GE(pidfd_, 0);
  }

  // Read what the program sent within ms; false at its end or when nothing came.
  bool ReadSome(int ms) {
    pollfd p{read_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char buf[4096];
    ssize_t n = ::read(read_, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int pidfd_ = -1, write_ = -1, read_ = -1;
  bool open_ = true;
  bool fossil_ = true;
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
  Door d;
  d.StartOnPipes(g);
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
    Door d;
    d.StartOnPty(g, pty.master);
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
    Door d;
    d.StartOnPty(g, pty.master, /*fossil=*/false);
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
  Door d;
  d.StartOnPipes(g);
  EXPECT_EQ(d.Finish(), 4) << d.seen;
  EXPECT_NE(g.h.ReadFile("ERROR001.ERR").find("Cannot Find Door.Sys"), std::string::npos);
}

TEST(EndToEnd, SigtermAtTheQuestionIsCarrierLoss) {
  GameFolder g;
  std::string before = g.h.ReadFile(DoorSys{}.name + ".dat");
  Door d;
  d.StartOnPipes(g);
  ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
  auto t0 = Clock::now();
  d.Signal(SIGTERM);
  int code = d.Finish(10000);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
  EXPECT_EQ(code, 1) << d.seen;
  EXPECT_LT(took, 2000);
  EXPECT_NE(g.h.ReadFile("ERROR001.ERR").find("Carrier Lost"), std::string::npos);
  EXPECT_EQ(g.h.ReadFile(DoorSys{}.name + ".dat"), before);
}

}  // namespace
