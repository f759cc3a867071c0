// The caller's line: a 1 MB colour-dense ANSI screen shown to a reading TCP
// peer on loopback, through the whole door (the writers, the clock tick on
// the system clock, telnet's encoding, the local mirror).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "door/console/ansifile.h"
#include "door/console/output.h"
#include "door/platform/lines.h"
#include "door/platform/screen.h"
#include "door/runtime/doorvars.h"
#include "door/runtime/startup.h"
#include "door/sysop/statusline.h"
#include "tests/peers.h"

namespace {

// A screen file of about 1 MB: lines of at most 255 bytes, a colour change
// every one to three characters, now and then a cursor move.
std::string ColourDenseScreen() {
  const char* colours[] = {"\x1b[0;1;31;40m", "\x1b[1;33m", "\x1b[0;34;47m", "\x1b[36m",
                           "\x1b[0;1;5;32;44m", "\x1b[m", "\x1b[1;37;41m", "\x1b[0;35m"};
  const char* blocks[] = {"\xdb", "\xb2\xb1", "\xdc\xdf\xdb", "\xb0", "/\\", "\xdb\xdb"};
  std::string screen;
  unsigned n = 0;
  for (int row = 0; screen.size() < (1u << 20); ++row) {
    std::string line;
    if (row % 5 == 0) line += "\x1b[" + std::to_string(row % 23 + 1) + ";1H";
    for (;;) {
      std::string piece = std::string(colours[n % 8]) + blocks[n % 6];
      if (n % 17 == 0) piece += "\x1b[2C";
      ++n;
      if (line.size() + piece.size() + 2 > 255) break;
      line += piece;
    }
    screen += line + "\r\n";
  }
  return screen;
}

// A peer that reads everything the door sends until told to stop.
struct ReadingPeer {
  explicit ReadingPeer(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~ReadingPeer() {
    stop_ = true;
    thread_.join();
  }
  std::atomic<size_t> received{0};

 private:
  void Run() {
    char buf[65536];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      received += static_cast<size_t>(n);
    }
  }
  int fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The screen through ShowAnsiFile to a caller on an inherited TCP socket
// (fd:N: telnet), on the system clock, mirrored on the local screen.
void BM_AnsiScreenToTcpPeer(benchmark::State& state) {
  const std::string path = "/tmp/gravlok-line-bench.ans";
  const std::string screen = ColourDenseScreen();
  std::ofstream(path, std::ios::binary) << screen;
  TcpPair tcp;
  ReadingPeer peer(tcp.peer);
  WaitSources sources;
  RealClock clock(sources);
  NoKeyboard keyboard;
  DescriptorLine line(FdLineKind(tcp.door, /*socket=*/false));
  line.Initialise(0x1C, 0);
  LoadDoorState();
  gClock = &clock;
  gLine = &line;
  gKeyboard = &keyboard;
  gPresenter = nullptr;
  LocalMode = false;
  AnsiMode = true;
  Snoop = true;
  StatusLineOn = false;
  OutputBuffered = false;
  TimeLeft = 999;
  for (auto _ : state) ShowAnsiFile(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(screen.size()));
  gLine = nullptr;
  std::remove(path.c_str());
}
BENCHMARK(BM_AnsiScreenToTcpPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
