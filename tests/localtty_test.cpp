// The built program with LOCALTTY: a second terminal for the sysop while the
// caller is on a socket, a terminal nobody reads, a recording file, and names
// that cannot be used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness.h"
#include "tests/program.h"
#include "tests/vt.h"

namespace {

constexpr const char* kQuestion = "Have you ever used Gravlok Before? (y/n)";

// A game folder with the kit, DOOR.SYS and the caller's player file.
struct KitFolder {
  explicit KitFolder(const std::string& com = "COM1:") {
    h.InstallKit();
    DoorSys drop;
    drop.com = com;
    h.WriteFile("DOOR.SYS", drop.Text());
    h.WritePlayer(DoorSys{}.name);
    program = h.dir + "gravlok";
    if (::symlink(GRAVLOK_BINARY, program.c_str()) != 0) ADD_FAILURE() << "symlink";
  }
  DoorHarness h;
  std::string program;
};

// A whole short call on pipes with a LOCALTTY: the question, "y", "g"; the exit code.
int ShortCall(const KitFolder& game, const std::string& localtty,
              const std::string& errorPath = "") {
  DoorProcess door;
  door.localtty = localtty;
  door.errorPath = errorPath;
  door.StartOnPipes(game.h.dir, game.program);
  if (!door.WaitFor(kQuestion)) return -1;
  door.Send("y");
  if (!door.WaitFor("If Gravlok Crashes")) return -1;
  door.Send("g");
  int code = door.Finish();
  EXPECT_EQ(door.seen.find("Normal termination"), std::string::npos);  // the local screen's alone
  return code;
}

// The sysop's second terminal: the test holds its master side.
struct SysopPty {
  int master = -1;
  std::string path, got;
  SysopPty(int cols = 80, int rows = 25) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    path = ::ptsname(master);
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master, TIOCSWINSZ, &ws);
  }
  ~SysopPty() {
    if (master >= 0) ::close(master);
  }
  // Read what the door painted until text has come after position from; false when it does not in
  // time.
  bool WaitFor(const std::string& text, size_t from = 0, int ms = 20000) {
    auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (got.find(text, from) == std::string::npos) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, LeftMs(end)) <= 0) return false;
      char buf[8192];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) return false;
      got.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  // Read whatever more comes within ms.
  void Drain(int ms = 300) { WaitFor(std::string("\x01never\x01"), 0, ms); }
  // Read until the emulator shows text on some row; false when it does not in time.
  bool WaitShown(const std::string& text, int cols, int rows, int ms = 20000) {
    auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      Drain(200);
      auto shown = VtRender("utf8", cols, rows, got);
      if (!shown.empty())
        for (int r = 1; r <= rows; ++r)
          if (shown.back().Row(r).find(text) != std::string::npos) return true;
      if (LeftMs(end) == 0) {
        if (!shown.empty())
          for (int r = 1; r <= rows; ++r)
            ADD_FAILURE() << "row " << r << ": " << shown.back().Row(r);
        return false;
      }
    }
  }
  void Type(const std::string& keys) const {
    ASSERT_EQ(::write(master, keys.data(), keys.size()), (ssize_t)keys.size());
  }
};

TEST(Localtty, SecondTerminalWhileTheCallerIsOnASocket) {
  REQUIRE_VT();
  KitFolder game;
  SysopPty sysop(80, 24);
  ASSERT_FALSE(sysop.path.empty());
  DoorProcess door;
  door.localtty = sysop.path;
  door.StartOnStdioSocket(game.h.dir, game.program);
  ASSERT_TRUE(door.WaitFor(kQuestion));
  ASSERT_TRUE(sysop.WaitShown("Have you ever used", 80, 24));

  // F2 in the xterm form, then Alt-D and F3 in the VT220 form.
  size_t mark = sysop.got.size();
  sysop.Type("\x1bOQ");
  ASSERT_TRUE(sysop.WaitFor("BBS Name:", mark));
  mark = sysop.got.size();
  sysop.Type(
      "\x1b"
      "d\x1b[13~");
  ASSERT_TRUE(sysop.WaitFor("OFF]", mark));
  auto shown = VtRender("utf8", 80, 24, sysop.got);
  ASSERT_FALSE(shown.empty());
  // On 80 x 24 both status rows are there, at the bottom.
  EXPECT_NE(shown.back().Row(23).find("Program started on:"), std::string::npos);
  EXPECT_NE(shown.back().Row(24).find("[Snoop OFF]"), std::string::npos);
  mark = sysop.got.size();
  sysop.Type(
      "\x1b"
      "d\x1bOP");
  ASSERT_TRUE(sysop.WaitFor("Security:", mark));

  // A chat both ways; the sysop's Esc ends it.
  sysop.Type(
      "\x1b"
      "c");
  ASSERT_TRUE(door.WaitFor("SYSOP Breaking In For Chat"));
  int os = door.Count("o");
  sysop.Type("hello");
  ASSERT_TRUE(door.WaitFor("o", 20000, os + 1));
  door.Send("hey");
  ASSERT_TRUE(sysop.WaitShown("hellohey", 80, 24));
  sysop.Type("\x1b");
  ASSERT_TRUE(door.WaitFor("SYSOP leaving Chat..."));
  door.Send("y");
  ASSERT_TRUE(door.WaitFor("If Gravlok Crashes"));
  door.Send("g");
  EXPECT_EQ(door.Finish(), 0);

  // The caller got no byte of the local screen.
  for (const char* local : {"BBS Name:", "[Snoop", "Program started on", "\x1b[?25", "\x1b[0;97"})
    EXPECT_EQ(door.seen.find(local), std::string::npos) << local;
  // The last picture stays, the cursor below it.
  sysop.Drain();
  shown = VtRender("utf8", 80, 24, sysop.got);
  ASSERT_FALSE(shown.empty());
  std::string all;
  for (int r = 1; r <= 24; ++r) all += shown.back().Row(r) + "\n";
  EXPECT_NE(all.find("Gravlok V1.0 - Terminate - Normal termination"), std::string::npos) << all;
  int messageRow = 0;
  for (int r = 1; r <= 24; ++r)
    if (shown.back().Row(r).find("Terminate") != std::string::npos) messageRow = r;
  EXPECT_EQ(shown.back().cursorRow, messageRow + 1);
  EXPECT_EQ(shown.back().cursorCol, 1);
}

// A local terminal that takes nothing never holds the call: the caller gets
// every screen, and a hang-up ends the door at once. Once the terminal is
// read again, it gets the whole picture.
TEST(Localtty, TerminalNobodyReadsHoldsNothing) {
  REQUIRE_VT();
  KitFolder game;
  SysopPty sysop;
  DoorProcess door;
  door.localtty = sysop.path;
  door.StartOnStdioSocket(game.h.dir, game.program);
  ASSERT_TRUE(door.WaitFor(kQuestion));
  door.Send("y");
  ASSERT_TRUE(door.WaitFor("If Gravlok Crashes"));
  // The main menu screen comes whole.
  std::string base = game.h.ReadFile("base1.ans");
  std::string tail = base.substr(base.size() > 400 ? base.size() - 400 : 0, 60);
  ASSERT_TRUE(door.WaitFor(tail.substr(0, tail.find('\x1a'))));
  // Read again: the door paints the whole picture of the menu.
  sysop.Drain(1500);
  auto shown = VtRender("utf8", 80, 25, sysop.got);
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().Row(24).find("Dave of Springfield"), std::string::npos)
      << shown.back().Row(24);
  EXPECT_EQ(shown.back().Row(1).find("Have you ever"), std::string::npos);
  // Stop reading again; the caller hangs up in the middle of the stall.
  door.Send("s");
  auto t0 = SteadyClock::now();
  door.HangUp();
  EXPECT_EQ(door.Finish(10000), 1);
  EXPECT_LT(SteadyClock::now() - t0, std::chrono::seconds(3));
}

TEST(Localtty, RecordingFile) {
  REQUIRE_VT();
  KitFolder game;
  EXPECT_EQ(ShortCall(game, game.h.dir + "screen.rec"), 0);
  std::string rec = game.h.ReadFile("screen.rec");
  auto shown = VtRender("utf8", 80, 25, rec);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().Row(2), "Gravlok V1.0 - Terminate - Normal termination");
  // A second run appends its own picture.
  EXPECT_EQ(ShortCall(game, game.h.dir + "screen.rec"), 0);
  EXPECT_GT(game.h.ReadFile("screen.rec").size(), rec.size() + 1000);
}

TEST(Localtty, NamesThatCannotServeAreReportedAndTheDoorGoesOn) {
  struct Case {
    const char* what;
    std::string localtty;
    std::string reported;  // "" when nothing is
  };
  KitFolder game;
  const Case cases[] = {
      {"none", "none", ""},
      {"a folder that does not exist", game.h.dir + "no/such/file", "No such file or directory"},
      {"a folder", game.h.dir, "neither a terminal nor a regular file"},
      {"not a terminal", "/dev/null", "not a terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShortCall(game, c.localtty, game.h.dir + "stderr.txt"), 0);
    std::string err = game.h.ReadFile("stderr.txt");
    if (c.reported.empty()) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(Count(err, "\n"), 1u) << err;
      EXPECT_NE(err.find("LOCALTTY=" + c.localtty + ": " + c.reported), std::string::npos) << err;
    }
  }
}

// The terminal the door runs in as the sysop's: a resize (SIGWINCH) lays the
// picture out for the new size.
TEST(Localtty, ResizeOfTheDoorsOwnTerminal) {
  REQUIRE_VT();
  KitFolder game("COM0:");
  SysopPty sysop(80, 25);
  DoorProcess door;
  door.StartOnPty(game.h.dir, game.program, sysop.master, /*fossil=*/false);
  ASSERT_TRUE(sysop.WaitShown("Have you ever used", 80, 25));
  EXPECT_TRUE(sysop.WaitShown("Security:", 80, 25));
  size_t mark = sysop.got.size();
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 24;
  ASSERT_EQ(::ioctl(sysop.master, TIOCSWINSZ, &ws), 0);
  ASSERT_TRUE(sysop.WaitFor("\x1b[2J", mark));
  sysop.Drain();
  auto shown = VtRender("utf8", 80, 24, sysop.got.substr(mark));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().Row(1), kQuestion);
  EXPECT_NE(shown.back().Row(23).find("Dave of Springfield"), std::string::npos)
      << shown.back().Row(23);
  EXPECT_NE(shown.back().Row(24).find("Security:"), std::string::npos) << shown.back().Row(24);
  sysop.Type("y");
  sysop.WaitShown("If Gravlok Crashes", 80, 24);
  sysop.Type("g");
  EXPECT_EQ(door.Finish(20000, /*readOutput=*/false), 0);
}

// A LOCALTTY that names the caller's own terminal is refused: the caller
// never gets the local screen.
TEST(Localtty, TheCallersOwnTerminalIsRefused) {
  KitFolder game;
  SysopPty caller;
  DoorProcess door;
  door.localtty = caller.path;
  door.errorPath = game.h.dir + "stderr.txt";
  door.StartOnPty(game.h.dir, game.program, caller.master);
  ASSERT_TRUE(door.WaitFor(kQuestion));
  door.Send("y");
  ASSERT_TRUE(door.WaitFor("If Gravlok Crashes"));
  door.Send("g");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_NE(game.h.ReadFile("stderr.txt")
                .find("LOCALTTY=" + caller.path + ": the caller's line is on it"),
            std::string::npos);
  for (const char* local : {"\x1b[?25", "Program started on", "Normal termination"})
    EXPECT_EQ(door.seen.find(local), std::string::npos) << local;
}

// The door started from the sysop's terminal with the caller on a socket:
// the terminal closing (its SIGHUP) costs only the local screen, and the
// call goes on to its normal end.
TEST(Localtty, TheDoorsOwnTerminalClosingUnderASocketCaller) {
  KitFolder game;
  SysopPty sysop(80, 25);
  ASSERT_FALSE(sysop.path.empty());
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  DoorProcess door;
  door.fossil = "socket:3";
  const std::string slave = sysop.path;
  door.StartWithLine(
      game.h.dir, game.program,
      [&] {
        int fd = ::open(slave.c_str(), O_RDWR);  // the session's controlling terminal
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::dup2(sv[1], 3);
      },
      sv[0]);
  ::close(sv[1]);
  ASSERT_TRUE(door.WaitFor(kQuestion));
  ASSERT_TRUE(sysop.WaitFor("Have you ever used"));
  ::close(sysop.master);
  sysop.master = -1;
  door.Send("y");
  ASSERT_TRUE(door.WaitFor("If Gravlok Crashes"));
  door.Send("g");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_FALSE(game.h.Exists("ERROR001.ERR"));
}

// The sysop's Alt keys from xterm in a UTF-8 locale: the door asks for Alt
// as Esc and a letter (and puts the mode back at its end); a terminal that
// sends Alt-C as U+00E3 all the same starts the chat too, and no Alt key
// reaches the game's input.
TEST(Localtty, AltKeysInBothFormsOfXterm) {
  REQUIRE_VT();
  KitFolder game("COM0:");
  ::unlink((game.h.dir + DoorSys{}.name + ".dat").c_str());  // a new player, who types an alias
  SysopPty sysop(80, 25);
  DoorProcess door;
  door.StartOnPty(game.h.dir, game.program, sysop.master, /*fossil=*/false);
  ASSERT_TRUE(sysop.WaitFor("Have you ever used"));
  const std::string ask = "\x1b[?1036;1039s\x1b[?1036;1039h";
  ASSERT_NE(sysop.got.find(ask), std::string::npos);
  EXPECT_LT(sysop.got.find(ask), sysop.got.find("\x1b[2J"));  // before the first picture
  for (const std::string& altC : {std::string("\xc3\xa3"), std::string{'\x1b', 'c'}}) {
    size_t mark = sysop.got.size();
    sysop.Type(altC);
    ASSERT_TRUE(sysop.WaitFor("SYSOP Breaking In", mark));
    sysop.Type("\xc3\xa4\x1b");  // Alt-D as U+00E4, then Esc ends the chat
    ASSERT_TRUE(sysop.WaitFor("SYSOP leaving", mark));
  }
  for (const auto& [key, next] : std::vector<std::pair<std::string, std::string>>{
           {"n", "1 word?"},
           {"y", "alias?:"},
           {"\xc3\xa4\xc3\xaaok\r", "Rule Which Land"},  // Alt-D, Alt-J
           {"3", "Next Question"},
           {"y", "If Gravlok Crashes"}}) {
    sysop.Type(key);
    ASSERT_TRUE(sysop.WaitShown(next, 80, 25)) << next;
  }
  sysop.Type("g");
  EXPECT_EQ(door.Finish(20000, /*readOutput=*/false), 0);
  sysop.Drain();
  Lines player = SplitCrLf(game.h.ReadFile("Dave.dat"));
  ASSERT_FALSE(player.empty());
  EXPECT_EQ(player[0], "ok");
  EXPECT_NE(sysop.got.rfind("\x1b[?1036;1039r"), std::string::npos);
  EXPECT_GT(sysop.got.rfind("\x1b[?1036;1039r"), sysop.got.rfind("SYSOP leaving"));
}

// In the C locale the sysop's terminal gets plain ASCII: the art's lines and
// blocks as + - | #, no byte above 127.
TEST(Localtty, TheCLocaleGetsPlainStandIns) {
  REQUIRE_VT();
  KitFolder game("COM0:");
  SysopPty sysop(80, 25);
  DoorProcess door;
  door.locale = "C";
  door.StartOnPty(game.h.dir, game.program, sysop.master, /*fossil=*/false);
  ASSERT_TRUE(sysop.WaitShown("Have you ever used", 80, 25));
  sysop.Type("y");
  ASSERT_TRUE(sysop.WaitShown("If Gravlok Crashes", 80, 25));
  sysop.Type("g");
  EXPECT_EQ(door.Finish(20000, /*readOutput=*/false), 0);
  sysop.Drain();
  EXPECT_NE(sysop.got.find("+-----"), std::string::npos);
  EXPECT_NE(sysop.got.find("###"), std::string::npos);
  for (size_t i = 0; i < sysop.got.size(); ++i)
    ASSERT_LT(static_cast<unsigned char>(sysop.got[i]), 0x80) << sysop.got.substr(i, 20);
}

}  // namespace
