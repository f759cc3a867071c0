// The built program run as a child for end-to-end tests: started in a game
// folder with FOSSIL=stdio (or in local mode), the caller's side on pipes or
// on a pseudo-terminal in the test's hands.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left until a deadline (0 when it has passed).
inline int LeftMs(SteadyClock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The program running as a child, its caller's side in the test's hands.
class DoorProcess {
 public:
  ~DoorProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    if (write_ >= 0 && write_ != read_) ::close(write_);
    if (read_ >= 0) ::close(read_);
  }

  // Start with standard input and output on two pipes.
  void StartOnPipes(const std::string& dir, const std::string& program) {
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    Spawn(dir, program, [&] {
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
  void StartOnPty(const std::string& dir, const std::string& program, int master,
                  bool fossil = true) {
    const char* slave = ::ptsname(master);
    ASSERT_NE(slave, nullptr);
    std::string name = slave;
    fossil_ = fossil;
    Spawn(dir, program, [&] {
      int fd = ::open(name.c_str(), O_RDWR);  // the session's controlling terminal
      ::dup2(fd, 0);
      ::dup2(fd, 1);
    });
    write_ = read_ = ::dup(master);
  }

  // Read the caller's bytes until text has come (times times); false when it does not within ms.
  bool WaitFor(const std::string& text, int ms = 30000, int times = 1) {
    auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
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
    auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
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
  void Spawn(const std::string& dir, const std::string& program, Setup setup) {
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::setsid();
      setup();
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::unsetenv("KV_DEBUG");
      if (fossil_)
        ::setenv("FOSSIL", "stdio", 1);
      else
        ::unsetenv("FOSSIL");
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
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
