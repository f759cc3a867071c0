// The real Linux backends on pipes and pseudo-terminals of the test's own:
// the stdio line, the clock's waits, the key decoder, the sysop's keyboard
// and the screen painter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/lines/lines.h"
#include "door/platform/tty.h"
#include "door/base/doorvars.h"
#include "tests/harness.h"

namespace {

// A pipe whose ends are closed with the object.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (::pipe2(fd, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe2";
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (fd[0] >= 0) ::close(fd[0]);
    fd[0] = -1;
  }
  void CloseWrite() {
    if (fd[1] >= 0) ::close(fd[1]);
    fd[1] = -1;
  }
  void Put(const std::string& s) const {
    ASSERT_EQ(::write(fd[1], s.data(), s.size()), (ssize_t)s.size());
  }
};

// A pseudo-terminal pair; the slave is the terminal under test.
struct Pty {
  int master = -1, slave = -1;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      ADD_FAILURE() << "posix_openpt";
      return;
    }
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Pty() {
    CloseMaster();
    if (slave >= 0) ::close(slave);
  }
  void CloseMaster() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  void Type(const std::string& s) const {
    ASSERT_EQ(::write(master, s.data(), s.size()), (ssize_t)s.size());
  }
};

// Block until fd is readable (at most two seconds): a pty passes bytes on a little later.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 2000) == 1;
}

bool Has(uint16_t status, uint16_t bit) { return (status & bit) != 0; }

class StdioLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);
    ClearSignals();
  }
  void TearDown() override { ClearSignals(); }
  Pipe in, out;  // the caller types into in, reads out
};

TEST_F(StdioLineTest, PortOpensOnlyWhenBothDescriptorsAreUsable) {
  int closed = ::dup(in.fd[0]);
  ::close(closed);
  struct Case {
    int inFd, outFd;
    uint8_t function;
    uint16_t expected;
    // clang-format off
  } cases[] = {
      {in.fd[0], out.fd[1], 0x1C, kFossilSignature},
      {in.fd[0], out.fd[1], 0x04, kFossilSignature},
      {in.fd[0], out.fd[1], 0x03, 0},             // not an initialise function
      {in.fd[1], out.fd[1], 0x1C, 0},             // input open for writing only
      {in.fd[0], out.fd[0], 0x1C, 0},             // output open for reading only
      {closed, out.fd[1], 0x1C, 0},               // no input at all
      {in.fd[0], closed, 0x04, 0},                // no output at all
  };
  // clang-format on
  for (const Case& c : cases) {
    DescriptorLine line(StdioLineKind(c.inFd, c.outFd, false));
    EXPECT_EQ(line.Initialise(c.function, 0), c.expected) << c.inFd << " " << c.outFd;
  }
}

TEST_F(StdioLineTest, PortOpensTheOutputNonBlockingUntilRestored) {
  int before = ::fcntl(out.fd[1], F_GETFL);
  DescriptorLine line(StdioLineKind(in.fd[0], out.fd[1], false));
  line.Initialise(0x1C, 0x00FF);  // the probe changes nothing
  EXPECT_FALSE(line.Opened());
  EXPECT_EQ(::fcntl(out.fd[1], F_GETFL), before);
  line.Initialise(0x1C, 0);
  EXPECT_TRUE(line.Opened());
  EXPECT_TRUE(::fcntl(out.fd[1], F_GETFL) & O_NONBLOCK);
  line.RestoreModes();
  EXPECT_EQ(::fcntl(out.fd[1], F_GETFL), before);
}

TEST_F(StdioLineTest, BytesBeforeTheEndArriveBeforeTheCarrierGoes) {
  DescriptorLine line(StdioLineKind(in.fd[0], out.fd[1], false));
  line.Initialise(0x1C, 0);
  uint16_t s = line.Status();
  EXPECT_FALSE(Has(s, kStatusReceived));
  EXPECT_TRUE(Has(s, kStatusCarrier));
  EXPECT_TRUE(Has(s, kStatusTxEmpty));
  in.Put("ab");
  in.CloseWrite();
  s = line.Status();
  EXPECT_TRUE(Has(s, kStatusReceived));
  EXPECT_TRUE(Has(s, kStatusCarrier));
  EXPECT_EQ(line.Receive(), 'a');
  EXPECT_TRUE(Has(line.Status(), kStatusCarrier));  // 'b' is still to come
  EXPECT_EQ(line.Receive(), 'b');
  s = line.Status();
  EXPECT_FALSE(Has(s, kStatusReceived));
  EXPECT_FALSE(Has(s, kStatusCarrier));
}

TEST_F(StdioLineTest, BrokenOutputLosesTheCarrier) {
  DescriptorLine line(StdioLineKind(in.fd[0], out.fd[1], false));
  line.Initialise(0x1C, 0);
  out.CloseRead();
  EXPECT_TRUE(line.Transmit('x'));  // taken: the bytes of a lost line go nowhere
  EXPECT_FALSE(Has(line.Status(), kStatusCarrier));
  const uint8_t block[3] = {'a', 'b', 'c'};
  EXPECT_EQ(line.WriteBlock(block, 3), 3);
}

// The largest block one FOSSIL block call hands over: more than a line holds back.
constexpr uint16_t kBiggestBlock = 0xFFFF;

// Fill a pipe until a write would block.
void FillPipe(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  char junk[4096] = {};
  while (::write(fd, junk, sizeof junk) > 0) {
  }
  ::fcntl(fd, F_SETFL, flags);
}

// A caller who stops reading and goes: the output stays full and broken. A
// lost line takes everything, so nothing waits for it to empty.
TEST_F(StdioLineTest, FullOutputThatBreaksTakesEverything) {
  DescriptorLine line(StdioLineKind(in.fd[0], out.fd[1], false));
  line.Initialise(0x1C, 0);
  FillPipe(out.fd[1]);
  EXPECT_FALSE(Has(line.Status(), kStatusTxEmpty));
  out.CloseRead();
  uint16_t s = line.Status();
  EXPECT_FALSE(Has(s, kStatusCarrier));
  EXPECT_TRUE(Has(s, kStatusTxEmpty));
  EXPECT_TRUE(line.Transmit('x'));
}

// The same in the door: a new line to such a caller ends the call as carrier
// lost, not after a minute as a transmit time-out.
TEST_F(StdioLineTest, DoorSendingToAFullBrokenOutputEndsAsCarrierLost) {
  DescriptorLine line(StdioLineKind(in.fd[0], out.fd[1], false));
  FillPipe(out.fd[1]);
  out.CloseRead();
  DoorHarness h;
  int64_t spent = 0;
  int code = h.RunMain([&] {
    Door.LocalMode = false;
    Door.OutputBuffered = false;
    gLine = &line;
    line.Initialise(0x1C, 0);
    int64_t t0 = h.world.now_ms;
    NewLine();
    spent = h.world.now_ms - t0;
    DoorTick();
  });
  gLine = nullptr;  // the line goes with this test
  EXPECT_EQ(code, 1);
  EXPECT_LT(spent, 5000);
}

// After SIGHUP or SIGTERM the caller is gone: a full output takes everything,
// so that nothing (the exit routine included) waits on it.
TEST_F(StdioLineTest, HangupSignalMakesAFullOutputTakeEverything) {
  DescriptorLine line(StdioLineKind(in.fd[0], out.fd[1], false));
  line.Initialise(0x1C, 0);
  FillPipe(out.fd[1]);
  const uint8_t block[3] = {'a', 'b', 'c'};
  const std::vector<uint8_t> big(kBiggestBlock, 'z');
  EXPECT_EQ(line.WriteBlock(big.data(), kBiggestBlock), 0);  // more than the line holds back
  EXPECT_EQ(line.WriteBlock(block, 3), 0);
  NoteHangup();
  EXPECT_EQ(line.WriteBlock(block, 3), 3);
  EXPECT_TRUE(line.Transmit('x'));
  EXPECT_TRUE(Has(line.Status(), kStatusTxEmpty));
}

TEST_F(StdioLineTest, PartialWritesReportWhatTheKernelTook) {
  ASSERT_GE(::fcntl(out.fd[1], F_SETPIPE_SZ, 4096), 0);
  int room = ::fcntl(out.fd[1], F_GETPIPE_SZ);
  DescriptorLine line(StdioLineKind(in.fd[0], out.fd[1], false));
  line.Initialise(0x04, 0);
  std::vector<uint8_t> big(kBiggestBlock, 'z');
  EXPECT_EQ(line.WriteBlock(big.data(), kBiggestBlock), room);
  EXPECT_EQ(line.WriteBlock(big.data(), kBiggestBlock), 0);
  EXPECT_FALSE(line.Transmit('y'));
  uint16_t s = line.Status();
  EXPECT_FALSE(Has(s, kStatusTxEmpty));
  EXPECT_TRUE(Has(s, kStatusCarrier));
  std::vector<char> sink(room);
  ASSERT_EQ(::read(out.fd[0], sink.data(), sink.size()), room);
  EXPECT_TRUE(Has(line.Status(), kStatusTxEmpty));
  EXPECT_TRUE(line.Transmit('y'));  // held back until the next write or wait
  line.Push();
  EXPECT_EQ(::read(out.fd[0], sink.data(), 1), 1);
  EXPECT_EQ(sink[0], 'y');
}

// While its writes take everything, the line answers the carrier and room
// from its own state (it looked a moment ago); a write the output refuses
// makes it look again.
TEST_F(StdioLineTest, KnownStatusLooksAgainOnlyAfterAShortWrite) {
  DescriptorLine line(StdioLineKind(in.fd[0], out.fd[1], false));
  line.Initialise(0x1C, 0);
  EXPECT_TRUE(Has(line.Status(), kStatusTxEmpty));  // the look: room
  FillPipe(out.fd[1]);                              // behind the line's back
  uint16_t s = line.KnownStatus();
  EXPECT_TRUE(Has(s, kStatusTxEmpty));
  EXPECT_TRUE(Has(s, kStatusCarrier));
  const std::vector<uint8_t> big(kBiggestBlock, 'z');
  EXPECT_EQ(line.WriteBlock(big.data(), kBiggestBlock), 0);
  s = line.KnownStatus();
  EXPECT_FALSE(Has(s, kStatusTxEmpty));
  EXPECT_TRUE(Has(s, kStatusCarrier));
}

// A caller whose output breaks while the line trusts its state is gone with
// the next write: the bytes held back are pushed out before any wait.
TEST_F(StdioLineTest, BrokenOutputIsSeenByTheNextWrite) {
  DescriptorLine line(StdioLineKind(in.fd[0], out.fd[1], false));
  line.Initialise(0x1C, 0);
  EXPECT_TRUE(Has(line.Status(), kStatusCarrier));
  out.CloseRead();
  EXPECT_TRUE(line.Transmit('x'));  // held back
  line.Push();
  EXPECT_FALSE(Has(line.KnownStatus(), kStatusCarrier));
  EXPECT_TRUE(line.Gone());
}

// A screen's lines and line ends leave in writes of at least 32 KB: on a
// socket that keeps each write as one packet, every packet but the last
// holds 32 KB or more, and together they are the screen.
TEST(DescriptorLineHold, AScreenLeavesInWritesOf32KbOrMore) {
  std::signal(SIGPIPE, SIG_IGN);
  ClearSignals();
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv), 0);
  int size = 1 << 20;
  ::setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  ::setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  std::string want;
  {
    DescriptorLine line(FdLineKind(sv[0], /*socket=*/false));
    ASSERT_EQ(line.Initialise(0x1C, 0), kFossilSignature);
    const std::string row(250, '\xdb');
    for (int i = 0; i < 600; ++i) {
      ASSERT_EQ(line.WriteBlock(reinterpret_cast<const uint8_t*>(row.data()), 250), 250);
      ASSERT_EQ(line.WriteBlock(reinterpret_cast<const uint8_t*>("\r\n"), 2), 2);
      want += row + "\r\n";
    }
    line.Push();
  }
  std::vector<size_t> packets;
  std::string got;
  std::vector<char> buf(1 << 17);
  for (ssize_t n; (n = ::recv(sv[1], buf.data(), buf.size(), MSG_DONTWAIT)) > 0;) {
    packets.push_back(static_cast<size_t>(n));
    got.append(buf.data(), static_cast<size_t>(n));
  }
  ::close(sv[0]);
  ::close(sv[1]);
  EXPECT_EQ(got, want);
  ASSERT_GE(packets.size(), 2u);
  for (size_t i = 0; i + 1 < packets.size(); ++i) EXPECT_GE(packets[i], 32u * 1024) << i;
}

TEST_F(StdioLineTest, HangupSignalDropsTheCarrier) {
  DescriptorLine line(StdioLineKind(in.fd[0], out.fd[1], false));
  line.Initialise(0x1C, 0);
  EXPECT_TRUE(Has(line.Status(), kStatusCarrier));
  NoteHangup();
  EXPECT_FALSE(Has(line.Status(), kStatusCarrier));
}

TEST(StdioLinePty, TerminalGoesRawAndComesBack) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  termios before;
  ASSERT_EQ(::tcgetattr(pty.slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ECHO);
  {
    DescriptorLine line(StdioLineKind(pty.slave, pty.slave, false));
    ASSERT_EQ(line.Initialise(0x1C, 0), kFossilSignature);
    termios raw;
    ASSERT_EQ(::tcgetattr(pty.slave, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | INLCR | IGNCR));
    EXPECT_FALSE(raw.c_oflag & OPOST);
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // CR reaches the door as CR and nothing is echoed.
    pty.Type("y\r");
    ASSERT_TRUE(Readable(pty.slave));
    ASSERT_TRUE(Has(line.Status(), kStatusReceived));
    EXPECT_EQ(line.Receive(), 'y');
    if (!line.Buffered()) line.Status();
    EXPECT_EQ(line.Receive(), '\r');
    pollfd p{pty.master, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 50), 0);
  }
  termios after;
  ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST(StdioLinePty, HangupOfTheOtherEndLosesTheCarrier) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  DescriptorLine line(StdioLineKind(pty.slave, pty.slave, false));
  ASSERT_EQ(line.Initialise(0x04, 0), kFossilSignature);
  EXPECT_TRUE(Has(line.Status(), kStatusCarrier));
  pty.CloseMaster();
  EXPECT_FALSE(Has(line.Status(), kStatusCarrier));
}

class RealClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenWakePipe();
    DrainWake();
    ClearSignals();
  }
  void TearDown() override { ClearSignals(); }
  // Milliseconds a call takes.
  template <typename F>
  static int64_t Took(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count();
  }
  // The door's line on the two pipes, opened and in place for the clock.
  void OpenLine() {
    line.Initialise(0x1C, 0);
    gLine = &line;
  }
  ServicesGuard services;  // the line and the presenter each test puts in place go with it
  Pipe in, out;
  DescriptorLine line{StdioLineKind(in.fd[0], out.fd[1], false)};
  WaitSources sources;
  RealClock clock{sources};
};

// Single bytes the line holds back (an echo, a line end) go out before the
// door blocks in any wait or pause, and not before.
TEST_F(RealClockTest, HeldBackBytesGoOutBeforeEveryWait) {
  OpenLine();
  pollfd p{out.fd[0], POLLIN, 0};
  char got[4] = {};
  for (auto wait : {+[](RealClock& c) { c.Wait(0, false); }, +[](RealClock& c) { c.Wait(0, true); },
                    +[](RealClock& c) { c.Pause(0); }}) {
    ASSERT_TRUE(line.Transmit('e'));
    EXPECT_EQ(::poll(&p, 1, 0), 0);  // held back
    wait(clock);
    ASSERT_EQ(::poll(&p, 1, 0), 1);
    EXPECT_EQ(::read(out.fd[0], got, sizeof got), 1);
    EXPECT_EQ(got[0], 'e');
  }
}

// A presenter that counts its pictures.
struct CountingPresenter : ScreenPresenter {
  int pictures = 0;
  void Present(const TextScreen&) override { ++pictures; }
};

// While the output waits for room, the local screen is painted at most every
// 40 ms: a wait soon after a picture paints nothing and ends when the next
// one is due (not when the line has room), and the wait after it paints. A
// wait for input always paints.
TEST_F(RealClockTest, WaitsForRoomPaintTheLocalScreenAtMostEveryFortyMs) {
  OpenLine();
  CountingPresenter counter;
  gPresenter = &counter;
  FillPipe(out.fd[1]);  // a wait for room would block until its deadline
  // A local screen with bytes waiting and room for them again.
  static Pipe screen;
  sources.stalledScreen = [] { return screen.fd[1]; };
  clock.Wait(0, false);
  EXPECT_EQ(counter.pictures, 1);
  clock.Wait(0, false);
  EXPECT_EQ(counter.pictures, 2);  // input waits paint every time
  EXPECT_LT(Took([&] { clock.Wait(3000, true); }), 1500);
  EXPECT_EQ(counter.pictures, 2);
  // The waits go on being cut until the next picture is due, each waiting
  // until then (not ended at once by the screen's room); the one that
  // paints waits its whole time for room (300 ms).
  int waits = 0;
  EXPECT_LT(Took([&] {
              for (; counter.pictures == 2 && waits < 1000; ++waits) clock.Wait(300, true);
            }),
            1500);
  EXPECT_EQ(counter.pictures, 3);
  EXPECT_LE(waits, 3);
}

// Each wait below would block for a minute if it did not wake; it must wake at once.
TEST_F(RealClockTest, WaitWakesOnInputAndOnSignals) {
  OpenLine();
  in.Put("k");
  EXPECT_LT(Took([&] { clock.Wait(3000, false); }), 1500);
  ASSERT_TRUE(Has(line.Status(), kStatusReceived));
  EXPECT_LT(Took([&] { clock.Wait(3000, false); }), 1500);  // a buffered byte ends it at once
  EXPECT_EQ(line.Receive(), 'k');
  EXPECT_LT(Took([&] { clock.Wait(3000, true); }), 1500);  // the output has room
  WakeFromSignal();
  EXPECT_LT(Took([&] { clock.Wait(3000, false); }), 1500);
  NoteHangup();
  EXPECT_LT(Took([&] { clock.Pause(3000); }), 1500);
}

// After a hang-up the door reads the line no more (it is in local mode while
// it ends): a byte left in the line's buffer must not end every wait at once.
TEST_F(RealClockTest, UnreadByteOfAGoneCallerDoesNotEndWaits) {
  OpenLine();
  in.Put("kk");
  ASSERT_TRUE(Has(line.Status(), kStatusReceived));
  EXPECT_EQ(line.Receive(), 'k');
  ASSERT_TRUE(line.Buffered());
  NoteHangup();
  EXPECT_GE(Took([&] { clock.Wait(300, false); }), 250);
}

// A presenter that stands for a signal arriving while the screen is painted:
// the wake-up is used up by the painting.
struct SignalWhilePainting : ScreenPresenter {
  void Present(const TextScreen&) override {
    WakeFromSignal();
    DrainWake();
  }
};

// A wait ends at once when a signal came while it painted the screen, though
// the painting used up the wake-up.
TEST_F(RealClockTest, SignalWhilePaintingEndsTheWait) {
  SignalWhilePainting presenter;
  gPresenter = &presenter;
  int64_t wait = Took([&] { clock.Wait(3000, false); });
  int64_t writeWait = Took([&] { clock.Wait(3000, true); });
  EXPECT_LT(wait, 1500);
  EXPECT_LT(writeWait, 1500);
}

TEST_F(RealClockTest, NowIsTheLocalTimeOfDay) {
  time_t t = ::time(nullptr);
  tm local;
  ::localtime_r(&t, &local);
  DateTime now = clock.Now();
  EXPECT_EQ(now.year, local.tm_year + 1900);
  EXPECT_EQ(now.month, local.tm_mon + 1);
  EXPECT_LE(now.hundredths, 99);
  EXPECT_LE(now.hour, 23);
}

// Bytes that reach the decoder after a gap of fake milliseconds.
struct Piece {
  int64_t gapMs;
  std::string bytes;
};

// The keys a decoder gives for pieces of input, and after waitMs more.
std::vector<uint8_t> Decode(const std::vector<Piece>& pieces, int64_t waitMs) {
  KeyDecoder d;
  int64_t now = 1000;
  for (const Piece& p : pieces) {
    now += p.gapMs;
    for (char c : p.bytes) d.Feed(static_cast<uint8_t>(c), now);
  }
  d.Expire(now + waitMs);
  return {d.keys.begin(), d.keys.end()};
}

TEST(KeyDecoder, TurnsTerminalKeysIntoPcKeys) {
  using V = std::vector<uint8_t>;
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    int64_t waitMs;  // fake time after the last piece
    V keys;
    // clang-format off
  } cases[] = {
      {"plain keys", {{0, "aZ\r"}}, 0, {'a', 'Z', 13}},
      {"Backspace sends DEL", {{0, "\x7f"}}, 0, {8}},
      {"Ctrl-@", {{0, std::string(1, '\0')}}, 0, {0, 3}},
      {"F1 xterm", {{0, "\x1bOP"}}, 0, {0, 59}},
      {"F4 xterm", {{0, "\x1bOS"}}, 0, {0, 62}},
      {"F5 to F10 xterm", {{0, "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}}, 0,
       {0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
      {"F1 to F4 VT220", {{0, "\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}}, 0, {0, 59, 0, 60, 0, 61, 0, 62}},
      {"F1 to F5 linux console", {{0, "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}}, 0,
       {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
      {"F1 to F4 as CSI P to S", {{0, "\x1b[P\x1b[Q\x1b[R\x1b[S"}}, 0, {0, 59, 0, 60, 0, 61, 0, 62}},
      {"Alt-C Alt-D", {{0, "\x1b" "c\x1b" "d"}}, 0, {0, 46, 0, 32}},
      {"Alt-Shift-C", {{0, "\x1b" "C"}}, 0, {0, 46}},
      {"Alt-A Alt-Z Alt-M", {{0, "\x1b" "a\x1bz\x1bm"}}, 0, {0, 30, 0, 44, 0, 50}},
      {"Alt-1", {{0, "\x1b" "1"}}, 0, {0, 120}},
      {"8-bit meta Alt-D then a key", {{0, "\xe4q"}}, 0, {0, 32, 'q'}},
      {"8-bit meta Alt-C alone, after 100 ms", {{0, "\xe3"}}, 101, {0, 46}},
      {"8-bit meta Alt-C not before its time", {{0, "\xe3"}}, 100, {}},
      {"8-bit meta Alt-A, Alt-Shift-A, Alt-Z", {{0, "\xe1\xc1\xfa"}}, 101, {0, 30, 0, 30, 0, 44}},
      {"cursor keys", {{0, "\x1b[A\x1b[B\x1b[C\x1b[D"}}, 0, {0, 72, 0, 80, 0, 77, 0, 75}},
      {"application cursor", {{0, "\x1bOA\x1bOD"}}, 0, {0, 72, 0, 75}},
      {"Home End", {{0, "\x1b[H\x1b[4~\x1b[1~\x1bOF"}}, 0, {0, 71, 0, 79, 0, 71, 0, 79}},
      {"PgUp PgDn Ins Del", {{0, "\x1b[5~\x1b[6~\x1b[2~\x1b[3~"}}, 0, {0, 73, 0, 81, 0, 82, 0, 83}},
      {"F1 split in three within 100 ms", {{0, "\x1b"}, {100, "["}, {60, "11"}, {99, "~"}}, 0, {0, 59}},
      {"F10 split after ESC [", {{0, "\x1b["}, {50, "21~"}}, 0, {0, 68}},
      {"Alt-C split", {{0, "\x1b"}, {100, "c"}}, 0, {0, 46}},
      {"a gap over 100 ms: Esc, then the letters", {{0, "\x1b"}, {101, "OP"}}, 0, {27, 'O', 'P'}},
      {"a gap over 100 ms inside a CSI: the begun part is dropped", {{0, "\x1b[1"}, {150, "1~"}}, 0,
       {'1', '~'}},
      {"lone Esc after 100 ms", {{0, "\x1b"}}, 101, {27}},
      {"lone Esc not before its time", {{0, "\x1b"}}, 100, {}},
      {"Esc twice", {{0, "\x1b\x1b"}}, 101, {27, 27}},
      {"Esc then a sequence", {{0, "\x1b\x1b[A"}}, 0, {27, 0, 72}},
      {"unknown sequence dropped whole", {{0, "\x1b[99~x"}}, 0, {'x'}},
      {"modified key dropped whole", {{0, "\x1b[1;5Ax"}}, 0, {'x'}},
      {"unknown Alt key dropped", {{0, "\x1b\x01y"}}, 0, {'y'}},
      {"a control byte cuts a sequence", {{0, "\x1b[1\r"}}, 0, {13}},
      {"UTF-8 as code page 437", {{0, "ü╔\u00A0"}}, 0, {0x81, 0xC9, 0xFF}},
      {"UTF-8 split within 100 ms", {{0, "\xc3"}, {80, "\xbc"}}, 0, {0x81}},
      {"8-bit meta in UTF-8: Alt-C, Alt-D, Alt-Shift-A, Alt-I", {{0, "ãäÁé"}}, 0,
       {0, 46, 0, 32, 0, 30, 0, 23}},
      {"8-bit meta in UTF-8 split", {{0, "\xc3"}, {80, "\xa3"}}, 0, {0, 46}},
      {"once the terminal sends Alt with Esc, é and ä are letters",
       {{0, "\x1b[?1036;1$y\xc3"}, {80, "\xa9ä\x1b" "c"}}, 0, {0x82, 0x84, 0, 46}},
      {"a terminal that keeps 8-bit meta: still Alt keys", {{0, "\x1b[?1036;2$yä"}}, 0,
       {0, 32}},
      {"UTF-8 without a code page 437 character", {{0, "€x"}}, 0, {'x'}},
      {"a broken UTF-8 character", {{0, "\xe2\x95y"}}, 0, {'y'}},
      {"an overlong sequence is dropped whole", {{0, "\x1b[11111111111111111111~q"}}, 0, {'q'}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(Decode(c.pieces, c.waitMs), c.keys) << c.what;
}

class TtyKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearSignals();
    gLine = nullptr;  // a line left by an earlier test may be gone: the waits here have none
  }
  void TearDown() override {
    ClearSignals();
    LocalScreenSeen = true;  // a terminal that went is no longer the local screen
  }
  static bool LocalOnly() { return true; }
};

TEST_F(TtyKeyboardTest, ReadsDecodedKeysAndNoticesTheTerminalGoing) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  SysopTerminal term;
  term.Adopt(::dup(pty.slave));
  ASSERT_TRUE(term.alive);
  termios raw;
  ASSERT_EQ(::tcgetattr(pty.slave, &raw), 0);
  EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON));
  TtyKeyboard kb(term, LocalOnly);
  EXPECT_FALSE(kb.KeyWaiting());
  pty.Type("\x1b[21~q");
  ASSERT_TRUE(Readable(pty.slave));
  ASSERT_TRUE(kb.KeyWaiting());
  std::vector<uint8_t> got;
  while (kb.KeyWaiting()) got.push_back(kb.ReadKey());
  EXPECT_EQ(got, (std::vector<uint8_t>{0, 68, 'q'}));
  pty.CloseMaster();
  EXPECT_FALSE(kb.KeyWaiting());
  EXPECT_FALSE(term.alive);
  EXPECT_EQ(kb.Fd(), -1);
  EXPECT_TRUE(HangupPending());  // in local mode the sysop's terminal is the caller
}

// A door continued in the background neither waits on nor reads the sysop's
// terminal (a read there would stop it again); the keys typed meanwhile are
// there once it is in the foreground again.
TEST_F(TtyKeyboardTest, InTheBackgroundTheTerminalIsNotRead) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  SysopTerminal term;
  term.Adopt(::dup(pty.slave));
  TtyKeyboard kb(term, LocalOnly);
  term.background = 1;
  pty.Type("q");
  ASSERT_TRUE(Readable(pty.slave));
  EXPECT_EQ(kb.Fd(), -1);
  EXPECT_FALSE(kb.KeyWaiting());
  EXPECT_TRUE(Readable(pty.slave));  // still unread
  term.background = 0;
  EXPECT_EQ(kb.Fd(), term.fd);
  ASSERT_TRUE(kb.KeyWaiting());
  EXPECT_EQ(kb.ReadKey(), 'q');
}

int64_t fakeMs = 0;
int64_t FakeMs() { return fakeMs; }

// A sequence split over reads on the real terminal, timed on a fake clock;
// the clock's wait ends when a begun sequence is overdue.
TEST_F(TtyKeyboardTest, SplitSequencesAndALoneEscOnTheFakeClock) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  SysopTerminal term;
  term.Adopt(::dup(pty.slave));
  TtyKeyboard kb(term, LocalOnly, FakeMs);
  fakeMs = 5000;
  auto typed = [&](const std::string& bytes) {
    pty.Type(bytes);
    ASSERT_TRUE(Readable(pty.slave));
  };
  typed("\x1b[");
  EXPECT_FALSE(kb.KeyWaiting());
  EXPECT_EQ(kb.MsToDeadline(), 101);
  fakeMs += 100;
  typed("2");
  EXPECT_FALSE(kb.KeyWaiting());
  fakeMs += 90;
  typed("1~");
  std::vector<uint8_t> got;
  while (kb.KeyWaiting()) got.push_back(kb.ReadKey());
  EXPECT_EQ(got, (std::vector<uint8_t>{0, 68}));
  EXPECT_EQ(kb.MsToDeadline(), -1);

  typed("\x1b");
  EXPECT_FALSE(kb.KeyWaiting());
  fakeMs += 60;
  EXPECT_EQ(kb.MsToDeadline(), 41);
  EXPECT_FALSE(kb.KeyWaiting());
  fakeMs += 41;
  EXPECT_EQ(kb.MsToDeadline(), 0);
  // The wait watches the keyboard and ends at once when its sequence is overdue.
  OpenWakePipe();
  DrainWake();
  WaitSources sources{&kb};
  RealClock clock(sources);
  Keyboard* saved = gKeyboard;
  gKeyboard = &kb;
  auto t0 = std::chrono::steady_clock::now();
  clock.Wait(60000, false);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  gKeyboard = saved;
  ASSERT_TRUE(kb.KeyWaiting());
  EXPECT_EQ(kb.ReadKey(), 27);
  EXPECT_FALSE(kb.KeyWaiting());
}

// The terminal's going noticed first by the screen painter counts the same.
TEST_F(TtyKeyboardTest, TerminalGoneOnAWriteIsAHangupToo) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  SysopTerminal term;
  term.Adopt(::dup(pty.slave));
  ASSERT_TRUE(term.alive);
  TtyKeyboard kb(term, LocalOnly);
  pty.CloseMaster();
  EXPECT_EQ(term.Offer("painted"), -1);
  EXPECT_FALSE(kb.KeyWaiting());
  EXPECT_TRUE(HangupPending());
}

// A painter whose output is collected.
struct Painted {
  std::vector<std::string> writes;
  bool ok = true;
  int offers = 0;
  TtyPresenter presenter{[this](std::string_view s) -> long {
    ++offers;
    if (!ok) return -1;
    writes.emplace_back(s);
    return static_cast<long>(s.size());
  }};
};

TEST(TtyPresenter, FirstPaintClearsAndDrawsEverything) {
  TextScreen s;
  s.At(1, 1) = Cell{0xC9, 0x1F};
  s.At(80, 25) = Cell{0xBC, 0x07};
  s.GotoXY(5, 3);
  Painted p;
  p.presenter.Present(s);
  ASSERT_EQ(p.writes.size(), 1u);
  const std::string& w = p.writes[0];
  EXPECT_EQ(w.rfind("\x1b[0;37;40m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(w.find("\x1b[0;97;44m╔\x1b[0;37;40m "), std::string::npos);
  EXPECT_NE(w.find("╝"), std::string::npos);
  EXPECT_EQ(w.substr(w.size() - 12), "\x1b[3;5H\x1b[?25h");
}

TEST(TtyPresenter, RedrawsOnlyWhatChanged) {
  TextScreen s;
  Painted p;
  p.presenter.Present(s);
  s.At(10, 5) = Cell{'X', 0x1E};
  s.At(11, 5) = Cell{0xDB, 0x1E};
  p.presenter.Present(s);
  ASSERT_EQ(p.writes.size(), 2u);
  EXPECT_EQ(p.writes[1], "\x1b[?25l\x1b[5;10H\x1b[0;93;44mX█\x1b[1;1H\x1b[?25h");
  p.presenter.Present(s);  // nothing changed: nothing written
  EXPECT_EQ(p.writes.size(), 2u);
  s.GotoXY(2, 2);
  p.presenter.Present(s);
  ASSERT_EQ(p.writes.size(), 3u);
  EXPECT_EQ(p.writes[2], "\x1b[2;2H");
  s.bells += 3;
  p.presenter.Present(s);
  ASSERT_EQ(p.writes.size(), 4u);
  EXPECT_EQ(p.writes[3], "\a");
}

TEST(TtyPresenter, LastColumnIsFollowedByAFreshPlacement) {
  TextScreen s;
  Painted p;
  p.presenter.Present(s);
  s.At(80, 2) = Cell{'a', 0x07};
  s.At(1, 3) = Cell{'b', 0x07};
  p.presenter.Present(s);
  EXPECT_EQ(p.writes[1], "\x1b[?25l\x1b[2;80Ha\x1b[3;1Hb\x1b[1;1H\x1b[?25h");
}

TEST(TtyPresenter, StopsWhenTheTerminalIsGone) {
  TextScreen s;
  Painted p;
  p.ok = false;
  p.presenter.Present(s);
  s.At(1, 1) = Cell{'z', 0x07};
  p.presenter.Present(s);
  EXPECT_EQ(p.offers, 1);
  EXPECT_TRUE(p.presenter.Gone());
}

TEST(TtyPresenter, AttributesAndGlyphs) {
  struct {
    uint8_t attr;
    const char* sgr;
  } colours[] = {
      {0x07, "\x1b[0;37;40m"}, {0x1F, "\x1b[0;97;44m"}, {0x8C, "\x1b[0;5;91;40m"},
      {0x4E, "\x1b[0;93;41m"}, {0x62, "\x1b[0;32;43m"}, {0x39, "\x1b[0;94;46m"},
  };
  for (const auto& c : colours) EXPECT_EQ(AttributeSgr(c.attr), c.sgr) << int(c.attr);
  struct {
    uint8_t ch;
    const char* glyph;
  } glyphs[] = {{0xC9, "╔"}, {0xCD, "═"}, {0x01, "☺"}, {0x7F, "⌂"}, {0xDB, "█"},
                {'A', "A"},  {0xE1, "ß"}, {0x00, " "}, {0xB0, "░"}, {0xFF, "\u00A0"}};
  for (const auto& g : glyphs) EXPECT_EQ(Cp437Glyph(g.ch), g.glyph) << int(g.ch);
}

}  // namespace
