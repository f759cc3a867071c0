// The built program on every kind of line against a real peer: the caller
// hangs up at a key wait, in the middle of a long screen and during a pause;
// a caller who stops reading; telnet callers, scripted and Debian's own
// client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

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
  d.StartWithLine(g.h.dir, g.program, [door] {
    ::dup2(door, 0);
    ::dup2(door, 1);
  }, e.peer);
  e.CloseDoor();
  e.peer = -1;  // the process object has it now
}

// A socket end inherited as descriptor 5, named by FOSSIL.
void StartOnDescriptor(DoorProcess& d, const GameFolder& g, ConnectedEnds& e, const char* kind) {
  int door = e.door;
  d.fossil = std::string(kind) + ":5";
  d.StartWithLine(g.h.dir, g.program, [door] {
    NullStdio();
    ::dup2(door, 5);
  }, e.peer);
  e.CloseDoor();
  e.peer = -1;
}

const LineCase kLines[] = {
    {"stdio_on_pipes", [](DoorProcess& d, const GameFolder& g, Ends&) { d.StartOnPipes(g.h.dir, g.program); }},
    {"stdio_on_a_pseudo_terminal",
     [](DoorProcess& d, const GameFolder& g, Ends& e) {
       d.StartOnPty(g.h.dir, g.program, e.pty.master);
       ::close(e.pty.master);  // the process object keeps its own
       e.pty.master = -1;
     }},
    {"stdio_on_a_socket", [](DoorProcess& d, const GameFolder& g, Ends& e) { StartOnStdioSocket(d, g, e.pair); }},
    {"stdio_on_tcp_telnet", [](DoorProcess& d, const GameFolder& g, Ends& e) { StartOnStdioSocket(d, g, e.tcp); }},
    {"fd_N", [](DoorProcess& d, const GameFolder& g, Ends& e) { StartOnDescriptor(d, g, e.pair, "fd"); }},
    {"socket_N", [](DoorProcess& d, const GameFolder& g, Ends& e) { StartOnDescriptor(d, g, e.tcp, "socket"); }},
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

class Hangup : public ::testing::TestWithParam<HangupCase> {};

// The caller hangs up: the door ends with code 1 within a second, logs it,
// and leaves the player file as it was.
TEST_P(Hangup, EndsTheDoorAtOnceWithNothingLost) {
  const HangupCase& c = GetParam();
  GameFolder g;
  if (c.moment == Moment::kLongScreen) {
    std::string big;
    while (big.size() < (2u << 20)) big += "\x1b[1;33;44m\xdb\xb2\xb1 WELCOME TO THE TEST \xb0\x1b[0m\r\n";
    g.h.WriteFile("welcome.ans", big);
  }
  const std::string player = DoorSys{}.name + ".dat";
  const std::string before = g.h.ReadFile(player);
  Ends ends;
  DoorProcess d;
  d.realTime = c.moment == Moment::kPause;  // the welcome's six seconds, in real time
  ASSERT_NO_FATAL_FAILURE(c.line->start(d, g, ends));
  ASSERT_TRUE(d.WaitFor(c.moment == Moment::kKeyWait ? kQuestion : "WELCOME TO THE TEST")) << d.seen;
  auto t0 = SteadyClock::now();
  d.HangUp();
  EXPECT_EQ(d.Finish(5000), 1);
  EXPECT_LT(MsSince(t0), 1000);
  EXPECT_NE(g.h.ReadFile("ERROR001.ERR").find("Carrier Lost"), std::string::npos);
  EXPECT_EQ(g.h.ReadFile(player), before);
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

}  // namespace
