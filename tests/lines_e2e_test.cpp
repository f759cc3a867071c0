// The built program on every kind of line against a real peer: the caller
// hangs up at a key wait, in the middle of a long screen and during a pause;
// a caller who stops reading; telnet callers, scripted and Debian's own
// client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "door/codec/telnet.h"
#include "tests/harness.h"
#include "tests/peers.h"
#include "tests/program.h"

namespace {

// The caller's ends that one start of the door needs.
struct Ends {
  TestPty pty;
  SocketPair pair;
  TcpPair tcp;
  TcpListener listener;
};

// Put /dev/null on standard input and output (in the child).
void NullStdio() {
  int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(null, 1);
}

// One line kind: how the door is started on it with the caller's end in the
// test's hands.
struct LineCase {
  const char* name;
  std::function<void(DoorProcess&, const GameFolder&, Ends&)> start;
};

// A socket end as the child's standard input and output.
void StartOnStdioSocket(DoorProcess& d, const GameFolder& g, ConnectedEnds& e) {
  int door = e.door;
  d.StartWithLine(
      g.h.dir, g.program,
      [door] {
        ::dup2(door, 0);
        ::dup2(door, 1);
      },
      e.peer);
  e.CloseDoor();
  e.peer = -1;  // the process object has it now
}

// A socket end inherited as descriptor fd, named by FOSSIL; descriptor 0 is
// standard output as well, as socat's EXEC hands a door its socket.
void StartOnDescriptor(DoorProcess& d, const GameFolder& g, ConnectedEnds& e, const char* kind,
                       int fd = 5) {
  int door = e.door;
  d.fossil = std::string(kind) + ":" + std::to_string(fd);
  d.StartWithLine(
      g.h.dir, g.program,
      [door, fd] {
        NullStdio();
        if (fd == 0) ::dup2(door, 1);
        ::dup2(door, fd);
        ::fcntl(fd, F_SETFD, 0);  // inherited, also when it was fd already
      },
      e.peer);
  e.CloseDoor();
  e.peer = -1;
}

const LineCase kLines[] = {
    {"stdio_on_pipes",
     [](DoorProcess& d, const GameFolder& g, Ends&) { d.StartOnPipes(g.h.dir, g.program); }},
    {"stdio_on_a_pseudo_terminal",
     [](DoorProcess& d, const GameFolder& g, Ends& e) {
       d.StartOnPty(g.h.dir, g.program, e.pty.master);
       ::close(e.pty.master);  // the process object keeps its own
       e.pty.master = -1;
     }},
    {"stdio_on_a_socket",
     [](DoorProcess& d, const GameFolder& g, Ends& e) { StartOnStdioSocket(d, g, e.pair); }},
    {"stdio_on_tcp_telnet",
     [](DoorProcess& d, const GameFolder& g, Ends& e) { StartOnStdioSocket(d, g, e.tcp); }},
    {"fd_N",
     [](DoorProcess& d, const GameFolder& g, Ends& e) { StartOnDescriptor(d, g, e.pair, "fd"); }},
    {"socket_N", [](DoorProcess& d, const GameFolder& g,
                    Ends& e) { StartOnDescriptor(d, g, e.tcp, "socket"); }},
    {"fd_0", [](DoorProcess& d, const GameFolder& g,
                Ends& e) { StartOnDescriptor(d, g, e.pair, "fd", 0); }},
    {"socket_0_as_socat_serves_it", [](DoorProcess& d, const GameFolder& g,
                                       Ends& e) { StartOnDescriptor(d, g, e.pair, "socket", 0); }},
    {"tcp_host_port",
     [](DoorProcess& d, const GameFolder& g, Ends& e) {
       d.fossil = "tcp:127.0.0.1:" + std::to_string(e.listener.port);
       d.StartWithLine(g.h.dir, g.program, NullStdio);
       int bbs = e.listener.Accept();
       ASSERT_GE(bbs, 0);
       d.UsePeer(bbs);
     }},
    {"listen_port",
     [](DoorProcess& d, const GameFolder& g, Ends&) {
       int port = FreePort();
       d.fossil = "listen:" + std::to_string(port);
       d.StartWithLine(g.h.dir, g.program, NullStdio);
       int caller = ConnectLoopback(port, 10000);
       ASSERT_GE(caller, 0);
       d.UsePeer(caller);
     }},
    {"serial_device",
     [](DoorProcess& d, const GameFolder& g, Ends& e) {
       d.fossil = ::ptsname(e.pty.master);
       d.StartWithLine(g.h.dir, g.program, NullStdio, e.pty.master);
       e.pty.master = -1;
     }},
};

// Where the caller hangs up.
enum class Moment { kKeyWait, kLongScreen, kPause };

struct HangupCase {
  const LineCase* line;
  Moment moment;
};

// The caller goes at the moment of the case, as end has it: the door ends
// with code 1 within a second, logs it, and leaves the player file as it was.
void ExpectTheEndOfAHangup(const HangupCase& c, void (DoorProcess::*end)()) {
  GameFolder g;
  if (c.moment == Moment::kLongScreen) {
    std::string big;
    while (big.size() < (2u << 20))
      big += "\x1b[1;33;44m\xdb\xb2\xb1 WELCOME TO THE TEST \xb0\x1b[0m\r\n";
    g.h.WriteFile("welcome.ans", big);
  }
  const std::string player = DoorSys{}.name + ".dat";
  const std::string before = g.h.ReadFile(player);
  Ends ends;
  DoorProcess d;
  d.realTime = c.moment == Moment::kPause;  // the welcome's six seconds, in real time
  ASSERT_NO_FATAL_FAILURE(c.line->start(d, g, ends));
  ASSERT_TRUE(d.WaitFor(c.moment == Moment::kKeyWait ? kQuestion : "WELCOME TO THE TEST"))
      << d.seen;
  auto t0 = SteadyClock::now();
  (d.*end)();
  EXPECT_EQ(d.Finish(5000), 1);
  EXPECT_LT(MsSince(t0), 1000);
  EXPECT_NE(g.h.ReadFile("ERROR001.ERR").find("Carrier Lost"), std::string::npos);
  EXPECT_EQ(g.h.ReadFile(player), before);
}

class Hangup : public ::testing::TestWithParam<HangupCase> {};

// The caller hangs up.
TEST_P(Hangup, EndsTheDoorAtOnceWithNothingLost) {
  ExpectTheEndOfAHangup(GetParam(), &DoorProcess::HangUp);
}

std::vector<HangupCase> AllHangups() {
  std::vector<HangupCase> v;
  for (const LineCase& l : kLines)
    for (Moment m : {Moment::kKeyWait, Moment::kLongScreen, Moment::kPause}) v.push_back({&l, m});
  return v;
}

std::string HangupName(const ::testing::TestParamInfo<HangupCase>& info) {
  const char* moment[] = {"at_a_key_wait", "in_a_long_screen", "during_a_pause"};
  return std::string(info.param.line->name) + "_" + moment[static_cast<int>(info.param.moment)];
}

INSTANTIATE_TEST_SUITE_P(EveryLine, Hangup, ::testing::ValuesIn(AllHangups()), HangupName);

// The hang-ups on line kinds of the program's standard input that a caller
// can close for sending alone.
std::vector<HangupCase> HalfCloses() {
  const std::set<std::string> standardInput = {"stdio_on_pipes", "stdio_on_a_socket",
                                               "stdio_on_tcp_telnet", "fd_0",
                                               "socket_0_as_socat_serves_it"};
  std::vector<HangupCase> v;
  for (const HangupCase& c : AllHangups())
    if (standardInput.count(c.line->name) > 0) v.push_back(c);
  return v;
}

class HalfClose : public ::testing::TestWithParam<HangupCase> {};

// The caller closes his sending side and goes on reading (a socket shut for
// writing, the writer of the input pipe closed): the end of a hang-up too.
TEST_P(HalfClose, EndsTheDoorAsAHangup) {
  ExpectTheEndOfAHangup(GetParam(), &DoorProcess::HalfClose);
}

INSTANTIATE_TEST_SUITE_P(StandardInput, HalfClose, ::testing::ValuesIn(HalfCloses()), HangupName);

// A caller on pipes who stops reading while the door waits for his key (the
// reader of its output gone, its input still open): the end of a hang-up
// too, at once, although the door has nothing to write.
TEST(StoppedReader, EndsTheDoorAsAHangupAtOnce) {
  for (const HangupCase& c : AllHangups()) {
    if (std::string(c.line->name) != "stdio_on_pipes" || c.moment != Moment::kKeyWait) continue;
    ExpectTheEndOfAHangup(c, &DoorProcess::StopReading);
    return;
  }
  FAIL() << "no stdio_on_pipes line";
}

class Plays : public ::testing::TestWithParam<const LineCase*> {};

// A returning player plays from the question to the main menu and leaves
// with "g": exit code 0 and the player file saved.
TEST_P(Plays, FromTheQuestionToTheMenuAndOut) {
  GameFolder g;
  Ends ends;
  DoorProcess d;
  ASSERT_NO_FATAL_FAILURE(GetParam()->start(d, g, ends));
  PlayToTheMenuAndOut(d, g);
  EXPECT_FALSE(g.h.Exists("ERROR001.ERR"));
}

std::vector<const LineCase*> AllLines() {
  std::vector<const LineCase*> v;
  for (const LineCase& l : kLines) v.push_back(&l);
  return v;
}

INSTANTIATE_TEST_SUITE_P(EveryLine, Plays, ::testing::ValuesIn(AllLines()),
                         [](const ::testing::TestParamInfo<const LineCase*>& info) {
                           return std::string(info.param->name);
                         });

}  // namespace

namespace {

// The CPU time a running process has used so far, in milliseconds.
int64_t CpuMsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  stat >> ns;
  return ns < 0 ? -1 : ns / 1000000;
}

// A caller who stops reading in the middle of a long screen: the door waits
// without spinning, gives him up with code 7 after a minute of its clock
// (six seconds of the test's on the sped-up clock) and is gone right after.
TEST(StalledCaller, CostsNoCpuAndEndsWithCodeSeven) {
  GameFolder g;
  std::string big;
  while (big.size() < (4u << 20))
    big += "\x1b[1;36;40m\xb0\xb1\xb2\xdb WELCOME TO THE TEST \xdb\xb2\xb1\xb0\r\n";
  g.h.WriteFile("welcome.ans", big);
  SocketPair s;
  int small = 4096;
  ::setsockopt(s.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ::setsockopt(s.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  DoorProcess d;
  StartOnDescriptor(d, g, s, "fd");
  ASSERT_TRUE(d.WaitFor("WELCOME TO THE TEST")) << d.seen;
  ::usleep(300000);  // the door fills the line and waits
  auto t0 = SteadyClock::now();
  int64_t cpu0 = CpuMsOf(d.Pid());
  ASSERT_GE(cpu0, 0);
  const int speed = ChildClockSpeed();
  EXPECT_EQ(d.Finish(200000 / speed, /*readOutput=*/false), 7);
  int64_t waited = MsSince(t0);
  EXPECT_LT(d.CpuMs() - cpu0, 50) << "over " << waited << " ms";
  // 61 changes of the clock's second, and no second minute.
  EXPECT_GT(waited, 50000 / speed);
  EXPECT_LT(waited, 75000 / speed);
  EXPECT_NE(g.h.ReadFile("ERROR001.ERR").find("CTS Timeout"), std::string::npos);
}

}  // namespace

namespace {

constexpr uint8_t kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDo = 253;

// Bytes written as a string.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// The data of a telnet stream: a doubled 255 is one 255, and the three-byte
// option commands (WILL, WONT, DO, DONT) are left out.
std::string TelnetData(const std::string& stream) {
  std::string data;
  for (size_t i = 0; i < stream.size(); ++i) {
    if (static_cast<uint8_t>(stream[i]) != kIac || i + 1 >= stream.size()) {
      data += stream[i];
    } else if (static_cast<uint8_t>(stream[i + 1]) == kIac) {
      data += stream[++i];
    } else if (static_cast<uint8_t>(stream[i + 1]) >= kWill) {
      i += 2;
    } else {
      ++i;
    }
  }
  return data;
}

// A telnet caller's program on a socket the BBS hands over (socket:N): the
// client's negotiations at connect, a window-size report split over two
// writes in the middle of the alias, and an Enter as CR NUL leave no trace in
// the keys or the files; a 255 of a screen reaches the caller doubled.
TEST(TelnetCaller, NegotiationsNeverBecomeKeysOrBytesInAFile) {
  GameFolder g;
  g.h.InstallKit();
  g.h.WriteFile("welcome.ans", "\xc9\xcd\xbb WELCOME TO THE TEST \xff\r\n");
  DoorSys drop;
  drop.name = "Zoe";
  g.h.WriteFile("DOOR.SYS", drop.Text());
  TcpPair t;
  DoorProcess d;
  StartOnDescriptor(d, g, t, "socket");
  ASSERT_TRUE(d.WaitFor(B({kIac, kWill, 1, kIac, kWill, 3}))) << d.seen;
  d.Send(
      B({kIac, kDo, 1, kIac, kDo, 3, kIac, kWill, 31, kIac, kWill, 24, kIac, kSb, 31, 0, 80, 0}));
  d.Send(B({24, kIac, kSe}));
  ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
  // The door's refusals may come in the middle of the screen's line.
  EXPECT_NE(TelnetData(d.seen).find("WELCOME TO THE TEST \xff\r\n"), std::string::npos) << d.seen;
  d.Send("n");
  ASSERT_TRUE(d.WaitFor("Is your BBS user-name 1 word? (y/n)")) << d.seen;
  d.Send("y");
  ASSERT_TRUE(d.WaitFor("What would you like for an alias?:")) << d.seen;
  d.Send("Sa" + B({kIac, kSb, 31, 0}));
  d.Send(B({100, 0, 30, kIac, kSe}) + "m\r" + std::string(1, '\0'));
  ASSERT_TRUE(d.WaitFor("Rule Which Land?: (1-5)")) << d.seen;
  d.Send("2");
  ASSERT_TRUE(d.WaitFor(kQuestion, 30000, 2)) << d.seen;
  d.Send("y");
  ASSERT_TRUE(d.WaitFor("Base Level 1")) << d.seen;
  d.Send("g");
  EXPECT_EQ(d.Finish(), 0) << d.seen;
  // Each negotiation the door does not support was refused once.
  EXPECT_EQ(d.Count(B({kIac, 254, 31})), 1);
  EXPECT_EQ(d.Count(B({kIac, 254, 24})), 1);
  EXPECT_EQ(g.h.ReadFile("Zoe.dat").substr(0, 5), "Sam\r\n");
  const std::string lands = g.h.ReadFile("lands.dat");
  EXPECT_NE(lands.find("\r\nSam\r\n"), std::string::npos) << lands;
  for (const char* file : {"Zoe.dat", "lands.dat", "list.dat"})
    for (char c : g.h.ReadFile(file))
      EXPECT_TRUE(c == '\r' || c == '\n' || (c >= ' ' && c < 127))
          << file << " holds byte " << int(uint8_t(c));
}

// The kinds of line that speak telnet: those of every line above, and fd:N
// on a TCP socket.
std::vector<LineCase> TelnetLines() {
  std::vector<LineCase> v;
  for (const LineCase& l : kLines)
    for (const char* name : {"stdio_on_a_socket", "stdio_on_tcp_telnet", "socket_N", "listen_port"})
      if (std::string(l.name) == name) v.push_back(l);
  v.push_back({"fd_N_on_tcp", [](DoorProcess& d, const GameFolder& g, Ends& e) {
                 StartOnDescriptor(d, g, e.tcp, "fd");
               }});
  return v;
}

// A line kind in a test's name and report.
void PrintTo(const LineCase& l, std::ostream* os) { *os << l.name; }

class MindChangingCaller : public ::testing::TestWithParam<LineCase> {};

// A caller whose program changes its mind about every option it knows and
// answers the door's answers, for two seconds of the test's clock: the door
// sends it no more than a few commands an option (a door that answers every
// change keeps that exchange going with tens of thousands a second), and the
// caller then plays to the main menu and out.
TEST_P(MindChangingCaller, GetsABoundedExchangeAndPlaysOn) {
  GameFolder g;
  Ends ends;
  DoorProcess d;
  ASSERT_NO_FATAL_FAILURE(GetParam().start(d, g, ends));
  MindChangingPeer peer;
  d.Send(peer.Opening());
  // The peer answers until a second after the question has come.
  size_t taken = 0;
  auto end = SteadyClock::now() + std::chrono::seconds(30);
  for (bool asked = false; LeftMs(end) > 0;) {
    d.ReadFor(std::min(LeftMs(end), 20));
    if (!asked && d.Count(kQuestion) > 0) {
      asked = true;
      end = SteadyClock::now() + std::chrono::seconds(1);
    }
    std::string answers = peer.Take(d.seen.substr(taken));
    taken = d.seen.size();
    if (!answers.empty()) d.Send(answers);
  }
  const int options = static_cast<int>(std::size(MindChangingPeer::kKnown)) + 1;
  EXPECT_LE(peer.commands, options * 2 * (2 * telnet::kMaxSwitchesOn + 1));
  PlayToTheMenuAndOut(d, g);
  EXPECT_FALSE(g.h.Exists("ERROR001.ERR"));
}

INSTANTIATE_TEST_SUITE_P(EveryTelnetLine, MindChangingCaller, ::testing::ValuesIn(TelnetLines()),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                           return std::string(info.param.name);
                         });

// Whether a loopback port is listened on, within ten seconds (the kernel's
// table of TCP sockets says so without connecting).
bool Listening(int port) {
  char want[16];
  std::snprintf(want, sizeof want, ":%04X", port);
  for (int i = 0; i < 500; ++i) {
    std::ifstream table("/proc/net/tcp");
    std::string sl, local, remote, state, rest;
    std::getline(table, rest);
    while (table >> sl >> local >> remote >> state && std::getline(table, rest))
      if (local.size() > 5 && local.substr(local.size() - 5) == want && state == "0A") return true;
    ::usleep(20000);
  }
  return false;
}

// Debian's telnet client on a pseudo-terminal, connecting to the door's own
// port (listen:PORT): the door's offers put it in character mode, so single
// key presses play from the question to the main menu and out.
TEST(TelnetCaller, DebiansTelnetClientPlaysInCharacterMode) {
  const char* client = "/usr/bin/telnet";
  if (::access(client, X_OK) != 0) GTEST_SKIP() << "Debian's telnet is not installed";
  GameFolder g;
  int port = FreePort();
  DoorProcess door;
  door.fossil = "listen:" + std::to_string(port);
  door.StartWithLine(g.h.dir, g.program, NullStdio);
  ASSERT_TRUE(Listening(port));
  TestPty pty;
  DoorProcess telnet;
  telnet.realTime = true;
  telnet.args = {"127.0.0.1", std::to_string(port)};
  ASSERT_NO_FATAL_FAILURE(telnet.StartOnPty(g.h.dir, client, pty.master, /*fossil=*/false));
  ASSERT_TRUE(telnet.WaitFor(kQuestion)) << telnet.seen;
  telnet.Send("y");
  ASSERT_TRUE(telnet.WaitFor(kMenuMark)) << telnet.seen;
  telnet.Send("g");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(telnet.Finish(), 0);
  EXPECT_EQ(g.Lines(DoorSys{}.name + ".dat"), 15);
}

}  // namespace
