// The caller's lines of the real platform against real peers on this
// machine: telnet's decoding and answers, the FOSSIL texts, and every line
// kind on socket pairs, loopback TCP and a pseudo-terminal standing for a
// serial port.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "door/console/keys.h"
#include "door/platform/lines/lines.h"
#include "door/platform/screen.h"
#include "door/platform/tty.h"
#include "door/base/doorvars.h"
#include "tests/harness.h"
#include "tests/peers.h"

namespace {

using namespace telnet;

// Bytes written as a string.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Decode chunks of received bytes: the game's bytes and the answers.
struct Decoded {
  std::string data, reply;
};
Decoded Feed(Telnet& t, const std::vector<std::string>& chunks) {
  Decoded d;
  for (const std::string& c : chunks) {
    std::vector<uint8_t> out(c.size());
    size_t n = t.Decode(reinterpret_cast<const uint8_t*>(c.data()), c.size(), out.data(), d.reply);
    d.data.append(reinterpret_cast<const char*>(out.data()), n);
  }
  return d;
}

// n copies of a text.
std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Every byte of a text as a chunk of its own.
std::vector<std::string> OneByOne(const std::string& s) {
  std::vector<std::string> v;
  for (char c : s) v.emplace_back(1, c);
  return v;
}

// What Debian's telnet client sends at connect after the door's offers, and a
// window-size report.
const std::string kClientHello = B({kIac, kDo, kEcho, kIac, kDo, kSga, kIac, kWill, 31, kIac, kWill,
                                    32, kIac, kWill, 24, kIac, kWill, 39});
const std::string kWindowSize = B({kIac, kSb, 31, 0, 80, 0, 24, kIac, kSe});

TEST(Telnet, NegotiationsAndCommandsNeverReachTheGame) {
  struct Case {
    const char* what;
    bool offer;
    std::vector<std::string> chunks;
    std::string data, reply;
    // clang-format off
  } cases[] = {
      {"plain bytes pass", false, {"abc\x1b[A"}, "abc\x1b[A", ""},
      {"IAC IAC is one 255", false, {B({'a', kIac, kIac, 'b'})}, B({'a', 255, 'b'}), ""},
      {"a request to echo is taken", false, {B({kIac, kDo, kEcho})}, "", B({kIac, kWill, kEcho})},
      {"the answers to the offers are not answered", true, {kClientHello + "y"}, "y",
       B({kIac, kDont, 31, kIac, kDont, 32, kIac, kDont, 24, kIac, kDont, 39})},
      {"a window-size report in the middle of a name", true, {"Sa" + kWindowSize + "m"}, "Sam", ""},
      {"split at every byte", true, OneByOne(kClientHello + "Sa" + kWindowSize + "m\r"), "Sam\r",
       B({kIac, kDont, 31, kIac, kDont, 32, kIac, kDont, 24, kIac, kDont, 39})},
      {"refused once, and no loop", false,
       {B({kIac, kDo, 24, kIac, kWont, 24, kIac, kDont, 24})}, "", B({kIac, kWont, 24})},
      {"the caller's echo is refused", false, {B({kIac, kWill, kEcho})}, "",
       B({kIac, kDont, kEcho})},
      {"8-bit both ways is taken", false, {B({kIac, kDo, kBinary, kIac, kWill, kBinary})}, "",
       B({kIac, kWill, kBinary, kIac, kDo, kBinary})},
      {"echo switched off once", false, {B({kIac, kDo, kEcho, kIac, kDont, kEcho, kIac, kDont, kEcho})},
       "", B({kIac, kWill, kEcho, kIac, kWont, kEcho})},
      {"other commands are dropped", false, {B({'a', kIac, 241, kIac, 249, kIac, 246, kIac, 244, 'b'})},
       "ab", ""},
      {"CR NUL and CR LF are one CR", false, {B({13, 0, 'x', 13, 10, 'y', 13, 13, 0})},
       "\rx\ry\r\r", ""},
      {"CR and its NUL in two reads", false, {"\r", std::string(1, '\0'), "z"}, "\rz", ""},
      {"a sub-negotiation with IAC IAC inside", false,
       {B({kIac, kSb, 24, kIac, kIac, 'q', kIac, kSe, 'k'})}, "k", ""},
      {"a request for what is in force is not answered", false,
       {B({kIac, kDo, kSga, kIac, kDo, kSga, kIac, kWont, kEcho, kIac, kDont, 24})}, "",
       B({kIac, kWill, kSga})},
      {"the offers refused: no answer, and asked again later they are taken", true,
       {B({kIac, kDont, kEcho, kIac, kDont, kSga, kIac, kDo, kEcho})}, "", B({kIac, kWill, kEcho})},
      {"echo taken, switched off and on again", true,
       {B({kIac, kDo, kEcho, kIac, kDont, kEcho, kIac, kDo, kEcho})}, "",
       B({kIac, kWont, kEcho, kIac, kWill, kEcho})},
      {"a refused offer and a refusal of what is off need no answer", true,
       {B({kIac, kWont, kEcho, kIac, kDont, kEcho})}, "", ""},
      {"switched on three times, then refused", false,
       {Times(B({kIac, kWill, kBinary, kIac, kWont, kBinary}), 4)}, "",
       Times(B({kIac, kDo, kBinary, kIac, kDont, kBinary}), 3) + B({kIac, kDont, kBinary})},
      {"what is not supported is refused at each request, never taken", false,
       {B({kIac, kDo, 24, kIac, kDo, 24, kIac, kWill, kEcho, kIac, kWill, kEcho})}, "",
       B({kIac, kWont, 24, kIac, kWont, 24, kIac, kDont, kEcho, kIac, kDont, kEcho})},
  };
  // clang-format on
  for (const Case& c : cases) {
    Telnet t(c.offer);
    t.Start();
    Decoded d = Feed(t, c.chunks);
    EXPECT_EQ(d.data, c.data) << c.what;
    EXPECT_EQ(d.reply, c.reply) << c.what;
  }
}

TEST(Telnet, OffersCharacterModeOnlyWhenAsked) {
  Telnet offering(true), answering(false);
  EXPECT_EQ(offering.Start(), B({kIac, kWill, kEcho, kIac, kWill, kSga}));
  EXPECT_EQ(answering.Start(), "");
  Feed(offering, {kClientHello});
  EXPECT_TRUE(offering.Us(kEcho));
  EXPECT_TRUE(offering.Us(kSga));
  EXPECT_FALSE(offering.Him(31));
  std::string out;
  const uint8_t bytes[] = {'a', 255, 'b', 255};
  Telnet::Encode(bytes, sizeof bytes, out);
  EXPECT_EQ(out, B({'a', 255, 255, 'b', 255, 255}));
}

// The door's telnet layer against a peer, each taking what the other sent,
// until neither has anything to send or a thousand turns have passed; the
// number of turns it took.
template <typename Peer>
int Exchange(Telnet& door, std::string toDoor, Peer&& peer, std::string toPeer = "") {
  for (int turn = 0; turn < 1000; ++turn) {
    if (toDoor.empty() && toPeer.empty()) return turn;
    std::string reply = Feed(door, {toDoor}).reply;
    toDoor = peer(toPeer);
    toPeer = reply;
  }
  return 1000;
}

// The option commands in a stream.
int Commands(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i + 2 < s.size(); ++i)
    if (static_cast<uint8_t>(s[i]) == kIac && static_cast<uint8_t>(s[i + 1]) >= kWill) ++n, i += 2;
  return n;
}

// Two of the door's telnet layers back to back, one offering character
// mode, each then changing its mind about options: the exchange settles
// within a few turns, both agree on every option, and a queued opposite
// request goes out only once the first has its answer.
TEST(Telnet, TwoDoorLayersSettle) {
  Telnet a(true), b(false);
  std::string sent;
  auto bTakes = [&](const std::string& in) {
    std::string reply = Feed(b, {in}).reply;
    sent += reply;
    return reply;
  };
  EXPECT_LE(Exchange(a, "", bTakes, a.Start()), 3);
  EXPECT_TRUE(a.Us(kSga));
  EXPECT_TRUE(b.Him(kSga));
  EXPECT_FALSE(a.Us(kEcho));  // the other door layer does not let the caller echo
  EXPECT_FALSE(b.Him(kEcho));

  struct Change {
    bool ours;
    uint8_t option;
    bool on;
  };
  const Change changes[] = {{true, kBinary, true},  {true, kBinary, false},  {true, kBinary, true},
                            {false, kBinary, true}, {false, kBinary, false}, {true, kSga, false},
                            {true, kSga, true}};
  std::string asked;
  for (const Change& c : changes) a.Ask(c.ours, c.option, c.on, asked);
  // Only the first of each run goes out; the rest waits for the answer.
  EXPECT_EQ(asked, B({kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kWont, kSga}));
  sent.clear();
  EXPECT_LE(Exchange(a, "", bTakes, asked), 5);
  EXPECT_LE(Commands(sent), 6) << Commands(sent);
  for (uint8_t option : {kBinary, kEcho, kSga}) {
    EXPECT_EQ(a.Us(option), b.Him(option)) << int(option);
    EXPECT_EQ(a.Him(option), b.Us(option)) << int(option);
  }
  EXPECT_TRUE(a.Us(kBinary));    // on, off, on: on
  EXPECT_FALSE(a.Him(kBinary));  // on, off: off
  EXPECT_TRUE(a.Us(kSga));       // off, on: on
}

// A peer that changes its mind about every option it knows and answers the
// door's answers: the exchange ends within a few commands per option, on a
// door layer that offers character mode and on one that only answers.
TEST(Telnet, APeerThatChangesItsMindGetsABoundedExchange) {
  for (bool offer : {true, false}) {
    Telnet door(offer);
    MindChangingPeer peer;
    std::string first = door.Start();
    std::string opening = peer.Opening();
    int turns = Exchange(
        door, opening, [&](const std::string& in) { return peer.Take(in); }, first);
    EXPECT_LT(turns, 20) << offer;
    // Each side of each option the peer named: at most three switches on,
    // as many off and one refusal.
    const int options = static_cast<int>(std::size(MindChangingPeer::kKnown)) + 1;
    EXPECT_LE(peer.commands, options * 2 * (2 * kMaxSwitchesOn + 1)) << offer;
    // Afterwards a request for what is in force gets no answer.
    EXPECT_EQ(Feed(door, {B({kIac, door.Us(kEcho) ? kDo : kDont, kEcho})}).reply, "") << offer;
  }
}

// What a peer has received (waiting 100 ms for the first bytes).
std::string Drain(int fd) {
  std::string got;
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, got.empty() ? 100 : 20) == 1) {
    char buf[4096];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

void Put(int fd, const std::string& s) {
  ASSERT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size()));
}

// Bytes the door reads from the line within two seconds, up to n of them.
std::string ReadLine(DescriptorLine& line, size_t n) {
  std::string got;
  for (int tries = 0; tries < 200 && got.size() < n; ++tries) {
    if (line.Status() & kStatusReceived) {
      got += static_cast<char>(line.Receive());
    } else {
      LineWatch w = line.Watch();
      pollfd p{w.readFd, POLLIN, 0};
      ::poll(&p, 1, 10);
    }
  }
  return got;
}

bool Carrier(DescriptorLine& line) { return (line.Status() & kStatusCarrier) != 0; }

// Send a block of the game's bytes through the line, and what it holds back.
void Write(DescriptorLine& line, const std::string& s) {
  EXPECT_EQ(
      line.WriteBlock(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint16_t>(s.size())),
      s.size());
  line.Push();
}

class LineKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);
    ClearSignals();
    LocalScreen.Clear();
  }
  void TearDown() override { ClearSignals(); }
};

// Each text of FOSSIL that names nothing usable: the port never opens, and
// the local screen says why.
TEST_F(LineKinds, TextsThatNameNothingUsableSayWhy) {
  EXPECT_EQ(MakeLine(std::nullopt), nullptr);
  EXPECT_EQ(MakeLine(""), nullptr);
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  int closedPort = FreePort();
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  struct Case {
    std::string text, why;
  } cases[] = {
      {"fd:abc", "FOSSIL=fd:abc: not a descriptor number"},
      {"fd:-1", "FOSSIL=fd:-1: not a descriptor number"},
      {"fd:9999", "FOSSIL=fd:9999: descriptor 9999 is not open"},
      {"fd:" + std::to_string(pipeFds[0]),
       "descriptor " + std::to_string(pipeFds[0]) + " is not open for reading and writing"},
      {"socket:" + std::to_string(null), "is not a socket"},
      {"tcp:127.0.0.1:" + std::to_string(closedPort), "Connection refused"},
      {"tcp:localhost", "not HOST:PORT"},
      {"tcp:127.0.0.1:99999", "not HOST:PORT"},
      {"listen:0", "not a port number"},
      {"/nonexistent/ttyS9", "/nonexistent/ttyS9: No such file or directory"},
      {"/dev/null", "/dev/null: not a serial device"},
      {"serial", "/dev/ttyS250: "},
      {"telnet", "FOSSIL=telnet: names no kind of line"},
  };
  for (const Case& c : cases) {
    LocalScreen.Clear();
    auto line = MakeLine(c.text);
    ASSERT_NE(line, nullptr) << c.text;
    EXPECT_EQ(line->Initialise(0x1C, 0x00FF), kFossilSignature) << c.text;  // a driver is there
    EXPECT_EQ(line->Initialise(0x1C, 250), 0) << c.text;
    EXPECT_NE(LocalScreen.RowText(1).find(c.why), std::string::npos)
        << c.text << ": " << LocalScreen.RowText(1);
    EXPECT_EQ(line->Initialise(0x1C, 250), 0) << c.text;  // said once
    EXPECT_EQ(LocalScreen.RowText(2), "");
  }
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  ::close(null);
}

// fd:N on a socket pair is raw: bytes both ways as they are, and the peer's
// going is a hang-up.
TEST_F(LineKinds, InheritedDescriptorIsRawUnlessTcp) {
  SocketPair s;
  auto line = MakeLine("fd:" + std::to_string(s.door));
  ASSERT_EQ(line->Initialise(0x1C, 0), kFossilSignature);
  EXPECT_EQ(line->Protocol(), nullptr);
  EXPECT_EQ(Drain(s.peer), "");  // nothing offered
  Write(*line, B({'a', 255, 'b'}));
  EXPECT_EQ(Drain(s.peer), B({'a', 255, 'b'}));
  Put(s.peer, B({255, 253, 1}));
  EXPECT_EQ(ReadLine(*line, 3), B({255, 253, 1}));
  s.ClosePeer();
  EXPECT_FALSE(Carrier(*line));
  EXPECT_TRUE(line->Gone());

  TcpPair t;
  auto tcp = MakeLine("fd:" + std::to_string(t.door));
  ASSERT_EQ(tcp->Initialise(0x1C, 0), kFossilSignature);
  ASSERT_NE(tcp->Protocol(), nullptr);
  EXPECT_EQ(Drain(t.peer), "");  // the BBS has negotiated: nothing offered
}

// socket:N speaks telnet and offers character mode; the client's answers are
// not answered again, 255 goes doubled.
TEST_F(LineKinds, TelnetSocketOffersCharacterMode) {
  SocketPair s;
  auto line = MakeLine("socket:" + std::to_string(s.door));
  ASSERT_EQ(line->Initialise(0x04, 0), kFossilSignature);
  EXPECT_EQ(Drain(s.peer), B({kIac, kWill, kEcho, kIac, kWill, kSga}));
  Put(s.peer,
      B({kIac, kDo, kEcho, kIac, kDo, kSga}) + "y" + kWindowSize + "\r" + std::string(1, '\0'));
  EXPECT_EQ(ReadLine(*line, 2), "y\r");
  EXPECT_EQ(Drain(s.peer), "");
  EXPECT_TRUE(line->Transmit(255));
  Write(*line, B({'x', 255}));
  EXPECT_EQ(Drain(s.peer), B({255, 255, 'x', 255, 255}));
}

// stdio on a socket is telnet, answering only: a TCP socket, and the socket
// pair that socat's EXEC gives a door it serves on a TCP port. stdio:raw is
// raw there.
TEST_F(LineKinds, StandardIoOnASocket) {
  TcpPair t;
  SocketPair s;
  for (const ConnectedEnds* e :
       {static_cast<const ConnectedEnds*>(&t), static_cast<const ConnectedEnds*>(&s)}) {
    DescriptorLine line(StdioLineKind(e->door, e->door, /*raw=*/false));
    ASSERT_EQ(line.Initialise(0x1C, 0), kFossilSignature);
    EXPECT_EQ(Drain(e->peer), "");
    Put(e->peer, B({kIac, kDo, kEcho}) + "n");
    EXPECT_EQ(ReadLine(line, 1), "n");
    EXPECT_EQ(Drain(e->peer), B({kIac, kWill, kEcho}));
  }

  TcpPair r;
  DescriptorLine raw(StdioLineKind(r.door, r.door, /*raw=*/true));
  ASSERT_EQ(raw.Initialise(0x1C, 0), kFossilSignature);
  Put(r.peer, B({kIac, kDo, kEcho}));
  EXPECT_EQ(ReadLine(raw, 3), B({kIac, kDo, kEcho}));
}

// tcp:HOST:PORT connects when the port is opened; the connection is raw.
TEST_F(LineKinds, ConnectsBackToAWaitingBbs) {
  TcpListener listener;
  auto line = MakeLine("tcp:127.0.0.1:" + std::to_string(listener.port));
  ASSERT_EQ(line->Initialise(0x1C, 0x00FF), kFossilSignature);
  EXPECT_LT(listener.Accept(100), 0);  // not yet connected: the port is not open
  ASSERT_EQ(line->Initialise(0x1C, 0), kFossilSignature);
  int bbs = listener.Accept();
  ASSERT_GE(bbs, 0);
  Write(*line, B({'o', 'k', 255}));
  EXPECT_EQ(Drain(bbs), B({'o', 'k', 255}));
  Put(bbs, "g");
  EXPECT_EQ(ReadLine(*line, 1), "g");
  ::close(bbs);
  EXPECT_FALSE(Carrier(*line));
}

// listen:PORT takes the first caller (who may connect before the door opens
// its port) and offers character mode; a second caller is not taken.
TEST_F(LineKinds, ListensForTheFirstCaller) {
  int port = FreePort();
  auto line = MakeLine("listen:" + std::to_string(port));
  ASSERT_NE(line, nullptr);
  int caller = ConnectLoopback(port);
  ASSERT_GE(caller, 0);
  ASSERT_EQ(line->Initialise(0x1C, 0), kFossilSignature);
  EXPECT_NE(LocalScreen.RowText(1).find("Waiting for a caller on 127.0.0.1 port"),
            std::string::npos);
  EXPECT_EQ(Drain(caller), B({kIac, kWill, kEcho, kIac, kWill, kSga}));
  EXPECT_LT(ConnectLoopback(port), 0);
  ::close(caller);
  EXPECT_FALSE(Carrier(*line));
}

// A listening line gives up its wait for a caller on a hang-up signal.
TEST_F(LineKinds, WaitForACallerEndsOnAHangupSignal) {
  auto line = MakeLine("listen:127.0.0.1:" + std::to_string(FreePort()));
  NoteHangup();
  EXPECT_EQ(line->Initialise(0x1C, 0), 0);
  EXPECT_NE(LocalScreen.RowText(2).find("no caller came"), std::string::npos)
      << LocalScreen.RowText(2);
}

// The answers of a serial driver, set by the test.
bool fakeDcd = true, fakeQueueEmpty = true;
bool FakeDcd(int) { return fakeDcd; }
bool FakeQueueEmpty(int) { return fakeQueueEmpty; }

// A serial port on a pseudo-terminal: raw 8N1, no hang-up on close, CTS/RTS
// flow control; the carrier is DCD and "transmit buffer empty" the driver's
// queue; the port is left as the door set it.
TEST_F(LineKinds, SerialPortOnAPseudoTerminal) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  std::string path = ::ptsname(master);
  int watcher = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios tio;
  ASSERT_EQ(::tcgetattr(watcher, &tio), 0);
  tio.c_cflag |= HUPCL | CLOCAL;
  ASSERT_EQ(::tcsetattr(watcher, TCSANOW, &tio), 0);
  fakeDcd = fakeQueueEmpty = true;
  {
    auto line = std::make_unique<DescriptorLine>(SerialLineKind(path, {FakeDcd, FakeQueueEmpty}));
    ASSERT_EQ(line->Initialise(0x1C, 0), kFossilSignature);
    ASSERT_EQ(::tcgetattr(watcher, &tio), 0);
    EXPECT_FALSE(tio.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(tio.c_cflag & (HUPCL | CLOCAL | PARENB | CSTOPB));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    line->FlowControl(0x02);
    EXPECT_EQ(line->FlowMask(), 0x02);
    Write(*line, B({'A', 255, '\n'}));
    EXPECT_EQ(Drain(master), B({'A', 255, '\n'}));  // raw: no telnet, no output processing
    Put(master, "q\r");
    EXPECT_EQ(ReadLine(*line, 2), "q\r");
    EXPECT_TRUE(line->Status() & kStatusTxEmpty);
    fakeQueueEmpty = false;
    EXPECT_FALSE(line->Status() & kStatusTxEmpty);
    EXPECT_TRUE(Carrier(*line));
    fakeDcd = false;
    EXPECT_FALSE(Carrier(*line));
    EXPECT_TRUE(line->Gone());
  }
  ASSERT_EQ(::tcgetattr(watcher, &tio), 0);
  EXPECT_FALSE(tio.c_lflag & ICANON);  // left initialised, not reset
  EXPECT_FALSE(tio.c_cflag & HUPCL);
  ::close(watcher);
  ::close(master);
}

// A wait for room on a serial port whose queue still drains: the output has
// room, so polling for it would end at once, and the door's wait for an empty
// transmit buffer would spin until the queue is out. The wait sleeps instead,
// for a little while, and once the queue is empty it ends at once.
TEST_F(LineKinds, WaitForAnEmptySerialQueueSleeps) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  fakeDcd = true;
  fakeQueueEmpty = false;
  DescriptorLine line(SerialLineKind(::ptsname(master), {FakeDcd, FakeQueueEmpty}));
  ASSERT_EQ(line.Initialise(0x1C, 0), kFossilSignature);
  OpenWakePipe();
  DrainWake();
  WaitSources sources;
  RealClock clock(sources);
  Line* saved = gLine;
  gLine = &line;
  auto took = [&] {
    auto t0 = std::chrono::steady_clock::now();
    clock.Wait(1000, /*wantWrite=*/true);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 t0)
        .count();
  };
  int64_t draining = took();
  fakeQueueEmpty = true;
  int64_t empty = took();
  gLine = saved;
  fakeQueueEmpty = true;
  ::close(master);
  EXPECT_GE(draining, 2000);
  EXPECT_LT(draining, 100000);
  EXPECT_LT(empty, 2000);
}

// The other end of a serial pseudo-terminal going is a hang-up too.
TEST_F(LineKinds, SerialHangupOfTheOtherEnd) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  auto line = MakeLine(std::string(::ptsname(master)));
  ASSERT_EQ(line->Initialise(0x1C, 0), kFossilSignature);
  EXPECT_TRUE(Carrier(*line));
  ::close(master);
  EXPECT_FALSE(Carrier(*line));
}

}  // namespace
