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

#include "bench/art.h"
#include "door/console/ansifile.h"
#include "door/console/console.h"
#include "door/console/output.h"
#include "door/platform/lines/lines.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "door/session/startup.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"
#include "tests/peers.h"

namespace {

// A screen file of about 1 MB of colour-dense ANSI art.
std::string ColourDenseScreen() {
  std::string screen;
  for (const std::string& line : ColourDenseLines(4200)) screen += line;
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
  Door.LocalMode = false;
  Door.AnsiMode = true;
  Console.Snoop = true;
  Sysop.StatusLineOn = false;
  Door.OutputBuffered = false;
  Door.TimeLeft = 999;
  for (auto _ : state) ShowAnsiFile(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(screen.size()));
  gLine = nullptr;
  std::remove(path.c_str());
}
BENCHMARK(BM_AnsiScreenToTcpPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
