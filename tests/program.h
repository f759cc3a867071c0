// The built program run as a child for end-to-end tests: started in a game
// folder with FOSSIL=stdio (or in local mode), the caller's side on pipes or
// on a pseudo-terminal in the test's hands. Where libfaketime was found at
// configure time the child's clocks and waits run kFakeSpeed times as fast, so
// the game's pauses cost a tenth of their time; every timing the tests check
// is measured on the test's own, real clock.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness.h"

using SteadyClock = std::chrono::steady_clock;

inline constexpr const char* kQuestion = "Have you ever used Gravlok Before? (y/n)";
inline constexpr const char* kMenuMark = "BASE ONE MENU";

// How many times as fast the child's clock runs under libfaketime. Five
// minutes of silence (the inactivity limit) still take 30 s of real time,
// longer than any test waits at a prompt.
constexpr int kFakeSpeed = 10;

// libfaketime for the child (empty: the child runs in real time).
#ifndef GRAVLOK_FAKETIME_LIB
#define GRAVLOK_FAKETIME_LIB ""
#endif

// How many times as fast the child's clock runs: kFakeSpeed, or 1 where
// libfaketime was not found.
inline int ChildClockSpeed() {
  return std::string_view(GRAVLOK_FAKETIME_LIB).empty() ? 1 : kFakeSpeed;
}

// Sets the child's environment to run its clock kFakeSpeed times as fast.
inline void SpeedUpClock() {
  const std::string lib = GRAVLOK_FAKETIME_LIB;
  if (lib.empty()) return;
  ::setenv("LD_PRELOAD", lib.c_str(), 1);
  ::setenv("FAKETIME", ("+0 x" + std::to_string(kFakeSpeed)).c_str(), 1);
  // Under AddressSanitizer its run-time need not come first when preloading.
  const char* asan = ::getenv("ASAN_OPTIONS");
  std::string options = asan != nullptr && *asan != 0 ? std::string(asan) + ":" : "";
  ::setenv("ASAN_OPTIONS", (options + "verify_asan_link_order=0").c_str(), 1);
}

// Milliseconds left until a deadline (0 when it has passed).
inline int LeftMs(SteadyClock::time_point end) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The program running as a child, its caller's side in the test's hands.
class DoorProcess {
 public:
  ~DoorProcess() {
    if (doorPid_ > 0) ::kill(doorPid_, SIGKILL);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {pidfd_, writer_, events_})
      if (fd >= 0) ::close(fd);
    if (write_ >= 0 && write_ != read_) ::close(write_);
    if (read_ >= 0) ::close(read_);
  }

  // Start with standard input and output on two pipes; keepWriter keeps the
  // test a second descriptor of the program's output (the same open file).
  // fossil false: no FOSSIL in the program's environment.
  void StartOnPipes(const std::string& dir, const std::string& program, bool keepWriter = false,
                    bool fossil = true) {
    fossil_ = fossil;
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    Spawn(dir, program, [&] {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
    });
    ::close(in[0]);
    if (keepWriter)
      writer_ = out[1];
    else
      ::close(out[1]);
    write_ = in[1];
    read_ = out[0];
  }

  // Start with the caller on a socket handed over as descriptor fd (standard
  // input and output on /dev/null) and no FOSSIL: the drop file names it.
  void StartOnSocket(const std::string& dir, const std::string& program, int fd) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    fossil_ = false;
    StartWithLine(
        dir, program,
        [&] {
          int null = ::open("/dev/null", O_RDWR);
          ::dup2(null, 0);
          ::dup2(null, 1);
          ::dup2(sv[1], fd);  // the copy stays open across exec
        },
        sv[0]);
    ::close(sv[1]);
  }

  // Start with standard input and output on one end of a socket pair.
  void StartOnStdioSocket(const std::string& dir, const std::string& program) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    Spawn(dir, program, [&] {
      ::dup2(sv[1], 0);
      ::dup2(sv[1], 1);
    });
    ::close(sv[1]);
    write_ = read_ = sv[0];
  }

  // Start on the slave of a pseudo-terminal, which becomes the child's own
  // terminal: the caller's line with FOSSIL=stdio, else the sysop's terminal.
  // With slaveFd, the child's descriptors share that open file of the test's.
  void StartOnPty(const std::string& dir, const std::string& program, int master,
                  bool fossil = true, int slaveFd = -1) {
    const char* slave = ::ptsname(master);
    ASSERT_NE(slave, nullptr);
    std::string name = slave;
    fossil_ = fossil;
    Spawn(dir, program, [&] {
      int fd = slaveFd;
      if (fd < 0)
        fd = ::open(name.c_str(), O_RDWR);  // the session's controlling terminal
      else
        ::ioctl(fd, TIOCSCTTY, 0);
      ::dup2(fd, 0);
      ::dup2(fd, 1);
    });
    write_ = read_ = ::dup(master);
  }

  // Start with FOSSIL set to fossil: setup places the child's descriptors (it
  // runs in the child), and peer is the test's end of the caller's line (-1:
  // none yet, see UsePeer).
  template <typename Setup>
  void StartWithLine(const std::string& dir, const std::string& program, Setup setup,
                     int peer = -1) {
    Spawn(dir, program, setup);
    UsePeer(peer);
  }

  // The test's end of the caller's line from now on (one descriptor for both ways).
  void UsePeer(int fd) { write_ = read_ = fd; }

  // The caller hangs up: the test's end of the line is closed.
  void HangUp() {
    if (write_ >= 0 && write_ != read_) ::close(write_);
    if (read_ >= 0) ::close(read_);
    write_ = read_ = -1;
    open_ = false;
  }

  // The caller stops sending and goes on reading: the writing side of the
  // test's end is shut (a socket) or closed (the pipe to the program's input).
  void HalfClose() {
    if (write_ != read_) {
      ::close(write_);
    } else {
      EXPECT_EQ(::shutdown(write_, SHUT_WR), 0);
    }
    write_ = -1;
  }

  // The caller stops reading and goes on sending: the pipe from the
  // program's output is closed (on a socket there is no such half).
  void StopReading() {
    if (read_ != write_) ::close(read_);
    read_ = -1;
  }

  // Start the sysop's side (no FOSSIL) on a pseudo-terminal under a small
  // job-control shell: the shell leads the session, the program is its
  // foreground job, and the shell reports the job's stops ('S') and
  // continues ('C') on a pipe; the shell's exit code is the program's.
  void StartInJobShell(const std::string& dir, const std::string& program, int master) {
    const char* slave = ::ptsname(master);
    ASSERT_NE(slave, nullptr);
    std::string name = slave;
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    fossil_ = false;
    Spawn(
        dir, "",
        [&] {
          int tty = ::open(name.c_str(), O_RDWR);
          pid_t job = ::fork();
          if (job == 0) {
            ::setpgid(0, 0);
            sigset_t ttou;
            sigemptyset(&ttou);
            sigaddset(&ttou, SIGTTOU);
            ::sigprocmask(SIG_BLOCK, &ttou, nullptr);
            ::tcsetpgrp(tty, ::getpid());
            ::sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
            ::dup2(tty, 0);
            ::dup2(tty, 1);
            return;  // the job goes on to run the program
          }
          ::setpgid(job, job);
          [[maybe_unused]] ssize_t w = ::write(report[1], &job, sizeof job);
          for (;;) {
            int status = 0;
            if (::waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) ::_exit(125);
            char event = WIFSTOPPED(status) ? 'S' : WIFCONTINUED(status) ? 'C' : 0;
            if (event == 0)
              ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            w = ::write(report[1], &event, 1);
          }
        },
        program);
    ::close(report[1]);
    events_ = report[0];
    ASSERT_EQ(::read(events_, &doorPid_, sizeof doorPid_), static_cast<ssize_t>(sizeof doorPid_));
    write_ = read_ = ::dup(master);
  }

  // Wait for the job shell to report an event; false when it does not within ms.
  bool WaitEvent(char event, int ms = 10000) {
    auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      pollfd p{events_, POLLIN, 0};
      if (::poll(&p, 1, LeftMs(end)) <= 0) return false;
      char got = 0;
      if (::read(events_, &got, 1) != 1) return false;
      if (got == event) return true;
    }
  }

  // Fill the program's output pipe (kept with StartOnPipes) until it takes no more.
  void StuffOutput() {
    std::string path = "/proc/self/fd/" + std::to_string(writer_);
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // an open file of its own
    ASSERT_GE(fd, 0);
    char junk[4096] = {};
    while (::write(fd, junk, sizeof junk) > 0) {
    }
    ::close(fd);
  }

  // The test's descriptor of the program's output (StartOnPipes with keepWriter).
  int OutputWriter() const { return writer_; }

  // Read the caller's bytes until text has come (times times); false when it does not within ms.
  bool WaitFor(const std::string& text, int ms = 30000, int times = 1) {
    auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (Count(text) < times) {
      if (!ReadSome(LeftMs(end))) return false;
    }
    return true;
  }

  // Read what the program sends within ms (less when it ends).
  void ReadFor(int ms) {
    auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (LeftMs(end) > 0 && ReadSome(LeftMs(end))) {
    }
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

  // A signal to the program (under a job shell: to the job, not the shell).
  void Signal(int sig) { ::kill(Pid(), sig); }
  // The program's process (under a job shell: the job's).
  pid_t Pid() const { return doorPid_ > 0 ? doorPid_ : pid_; }

  // Wait for the program to end, reading what it still sends unless told not
  // to; its exit code, or -1 when it has not ended within ms.
  int Finish(int ms = 30000, bool readOutput = true) {
    auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (LeftMs(end) > 0) {
      pollfd fds[2] = {{pidfd_, POLLIN, 0}, {read_, POLLIN, 0}};
      if (::poll(fds, open_ && readOutput ? 2 : 1, LeftMs(end)) <= 0) continue;
      if (fds[1].revents) open_ = ReadSome(0);
      if (fds[0].revents & POLLIN) break;
    }
    int status = 0;
    if (::wait4(pid_, &status, WNOHANG, &usage) != pid_) return -1;
    pid_ = -1;
    doorPid_ = -1;
    while (readOutput && open_ && ReadSome(0)) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string seen;               // every byte the caller received
  std::vector<std::string> args;  // the program's arguments after its path
  std::string fossil = "stdio";   // FOSSIL for the program, unless it runs in local mode
  bool realTime = false;          // the program's clock is not sped up
  rusage usage{};                 // the program's resources, once Finish saw it end

  // The CPU time the program used, in milliseconds (after Finish).
  int64_t CpuMs() const {
    auto ms = [](const timeval& t) { return int64_t{t.tv_sec} * 1000 + t.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
  }
  long fileSizeLimit = -1;  // the child's limit on the size of a file it writes (bytes; -1: none)
  std::string localtty;     // LOCALTTY for the program (unset when empty)
  std::string locale = "C.UTF-8";  // LC_ALL for the program: the sysop's terminal's locale
  std::string errorPath;           // where the program's standard error goes (inherited when empty)

 private:
  // Start the program in the folder, in a session of its own (no terminal of
  // the test's), with FOSSIL (fossil) and its standard descriptors from setup.
  // The program is the argument, or (when that is empty) runProgram, which
  // setup may return to only in a process of its own that is to run it.
  template <typename Setup>
  void Spawn(const std::string& dir, std::string program, Setup setup,
             const std::string& runProgram = "") {
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::setsid();
      setup();
      if (program.empty()) program = runProgram;
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      if (fileSizeLimit >= 0) {
        rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
      }
      ::unsetenv("KV_DEBUG");
      ::setenv("LC_ALL", locale.c_str(), 1);
      if (localtty.empty())
        ::unsetenv("LOCALTTY");
      else
        ::setenv("LOCALTTY", localtty.c_str(), 1);
      if (!errorPath.empty()) {
        int err = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, 2);
      }
      if (!realTime) SpeedUpClock();
      if (fossil_)
        ::setenv("FOSSIL", fossil.c_str(), 1);
      else
        ::unsetenv("FOSSIL");
      std::vector<char*> argv{program.data()};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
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

  pid_t pid_ = -1, doorPid_ = -1;
  int pidfd_ = -1, write_ = -1, read_ = -1, writer_ = -1, events_ = -1;
  bool open_ = true;
  bool fossil_ = true;
};

// A new caller answers "n", enrols with a one-word name, that alias and that
// land, answers "y" when asked again and quits with "g" at the main menu
// (menu: a text of its screen).
inline void EnrolAndQuit(DoorProcess& d, const std::string& alias, const std::string& land,
                         const std::string& menu) {
  ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
  d.Send("n");
  ASSERT_TRUE(d.WaitFor("Is your BBS user-name 1 word? (y/n)")) << d.seen;
  d.Send("y");
  ASSERT_TRUE(d.WaitFor("What would you like for an alias?:")) << d.seen;
  d.Send(alias + "\r");
  ASSERT_TRUE(d.WaitFor("Rule Which Land?: (1-5)")) << d.seen;
  d.Send(land);
  ASSERT_TRUE(d.WaitFor(kQuestion, 30000, 2)) << d.seen;
  d.Send("y");
  ASSERT_TRUE(d.WaitFor(menu)) << d.seen;
  d.Send("g");
}

// make install of the built program into a temporary root (DESTDIR), prefix
// /usr/local; make's output in root + "make.out". True when it succeeded.
inline bool MakeInstall(const std::string& root) {
  const std::string make =
      "make -s -C " GRAVLOK_SOURCE_DIR " install BUILD=" GRAVLOK_BUILD_DIR " DESTDIR=" + root +
      " PREFIX=/usr/local > " + root + "make.out 2>&1";
  return std::system(make.c_str()) == 0;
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
  // Whether the terminal is in raw mode now.
  bool Raw() const {
    termios now;
    return ::tcgetattr(slave, &now) == 0 && (now.c_lflag & (ECHO | ICANON)) == 0;
  }
};

// Milliseconds since t0.
inline int64_t MsSince(SteadyClock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t0).count();
}

// A returning player answers the question, reaches the main menu and leaves
// with "g": exit code 0, the last clear screen of the end received, and the
// player file saved.
inline void PlayToTheMenuAndOut(DoorProcess& d, const GameFolder& g) {
  ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
  d.Send("y");
  ASSERT_TRUE(d.WaitFor(kMenuMark)) << d.seen;
  d.Send("g");
  EXPECT_EQ(d.Finish(), 0) << d.seen;
  const std::string clear = "\x1b[2J";
  EXPECT_TRUE(d.seen.size() >= clear.size() &&
              d.seen.compare(d.seen.size() - clear.size(), clear.size(), clear) == 0)
      << d.seen.substr(d.seen.size() > 40 ? d.seen.size() - 40 : 0);
  EXPECT_EQ(g.Lines(DoorSys{}.name + ".dat"), 15);
}
