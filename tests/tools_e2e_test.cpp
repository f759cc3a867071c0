// The sysop's tools on the built and on the installed program: --help and
// --version before anything of the door runs, an unknown switch, the
// maintenance commands in a game folder, the manual page and Synchronet's
// installer file, a /P path that is not there.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/maintenance.h"
#include "tests/harness.h"
#include "tests/program.h"

namespace fs = std::filesystem;

namespace {

// What a command run by the shell left: its exit code, standard output and error.
struct Ran {
  int code = -1;
  std::string out, err;
};

// Run a command line in a folder through the shell, its standard input from
// input, its output and error caught in files of the scratch folder.
Ran Shell(const std::string& dir, const std::string& command, DoorHarness& scratch,
          const std::string& input = "") {
  scratch.WriteFile("in.txt", input);
  const std::string line = "cd '" + dir + "' && env -u FOSSIL -u LOCALTTY " + command + " < " +
                           scratch.dir + "in.txt > " + scratch.dir + "out.txt 2> " + scratch.dir +
                           "err.txt";
  const int status = std::system(line.c_str());
  Ran r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = scratch.ReadFile("out.txt");
  r.err = scratch.ReadFile("err.txt");
  return r;
}

// The names of a folder's files.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ToolsProgram, HelpAndVersionTouchNothingWithOrWithoutADropFile) {
  for (const bool withDrop : {false, true}) {
    DoorHarness game, scratch;
    if (withDrop) game.WriteFile("DOOR.SYS", DoorSys().Text());
    const std::vector<std::string> before = Names(game.dir);
    for (const char* ask : {"--help", "-h", "'/?'", "--version"}) {
      const Ran r = Shell(game.dir, std::string(GRAVLOK_BINARY) + " /N5 " + ask, scratch);
      EXPECT_EQ(r.code, 0) << ask;
      EXPECT_EQ(r.out, std::string(ask) == "--version" ? "Gravlok V1.0\n" : UsageText()) << ask;
      EXPECT_EQ(r.err, "") << ask;
      EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << ask;
    }
    EXPECT_EQ(Names(game.dir), before);
    EXPECT_FALSE(fs::exists(fs::path(GRAVLOK_BINARY).parent_path() / "ERROR005.ERR"));
  }
}

TEST(ToolsProgram, AnUnknownSwitchSaysSoAndExitsTwo) {
  DoorHarness game, scratch;
  game.WriteFile("DOOR.SYS", DoorSys().Text());
  const Ran r = Shell(game.dir, std::string(GRAVLOK_BINARY) + " /N6 --frobnicate", scratch);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "gravlok: unknown switch --frobnicate (gravlok --help lists the switches)\n");
  EXPECT_EQ(Names(game.dir), std::vector<std::string>{"DOOR.SYS"});
  EXPECT_FALSE(fs::exists(fs::path(GRAVLOK_BINARY).parent_path() / "ERROR006.ERR"));
}

TEST(ToolsProgram, APathThatIsNotThereIsNamedInTheLog) {
  GameFolder g(/*withDoorSys=*/false);
  DoorProcess d;
  d.args = {"/Pno/such/node"};
  d.StartOnPipes(g.h.dir, g.program);
  EXPECT_EQ(d.Finish(), 4);
  const std::string log = g.h.ReadFile("ERROR001.ERR");
  EXPECT_NE(log.find("   Cannot Find Door.Sys\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("   Drop file path not found : no/such/node\r\n"), std::string::npos) << log;
}

// A file that cannot be written (the file-size limit of ulimit -f) ends a
// command with a message and exit code 3; the old file stays whole, no
// temporary file is left and no log is written.
TEST(ToolsProgram, AFailedWriteIsSaidAndLeavesTheOldFile) {
  DoorHarness game, scratch;
  const std::string lands =
      CrLf({"3", "North", "", "East", "", "South", "", "West", "", "Mid", ""});
  game.WriteFile("lands.dat", lands);
  game.WriteFile("list.dat", "");
  ASSERT_EQ(::symlink(GRAVLOK_BINARY, (game.dir + "gravlok").c_str()), 0);
  // Its standard error through a pipe, which the limit does not cut.
  const Ran r =
      Shell(game.dir,
            "bash -c 'set -o pipefail; (ulimit -f 0; exec ./gravlok --check --repair) 2>&1 | "
            "cat >&2'",
            scratch);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "gravlok: writing lands.dat failed: I/O ERROR : Disk write error\n");
  EXPECT_EQ(game.ReadFile("lands.dat"), lands);
  EXPECT_EQ(Names(game.dir), (std::vector<std::string>{"gravlok", "lands.dat", "list.dat"}));
}

// The README's minimal DOOR.SYS for trying the door without a BBS: its
// commands, run by the shell in a folder of their own, write a drop file
// that a call plays from.
TEST(ToolsProgram, TheReadmesDoorSysPlays) {
  std::ifstream in(GRAVLOK_SOURCE_DIR "/README.md", std::ios::binary);
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t start = readme.find("    mkdir -p /tmp/node1\n");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("\n\n", start);
  std::string commands = readme.substr(start, end - start);
  GameFolder g(/*withDoorSys=*/false);
  const std::string node = g.h.dir + "node1";
  for (std::size_t at; (at = commands.find("/tmp/node1")) != std::string::npos;)
    commands.replace(at, 10, node);
  DoorHarness scratch;
  scratch.WriteFile("readme.sh", commands + "\n");
  const Ran made = Shell(g.h.dir, "sh " + scratch.dir + "readme.sh", scratch);
  ASSERT_EQ(made.code, 0) << commands << made.err;
  EXPECT_EQ(SplitCrLf(g.h.ReadFile("node1/DOOR.SYS")).size(), 21u);
  DoorProcess d;
  d.args = {"/P" + node};
  d.StartOnPipes(g.h.dir, g.program);
  PlayToTheMenuAndOut(d, g);
}

// The [prog:] command line of the kit's install-xtrn.ini.
std::string InstallerCommand(const std::string& ini) {
  std::istringstream in(ini);
  std::string line;
  bool prog = false;
  while (std::getline(in, line)) {
    if (line.rfind("[", 0) == 0) prog = line.rfind("[prog:", 0) == 0;
    if (prog && line.rfind("cmd = ", 0) == 0) return line.substr(6);
  }
  return "";
}

// make install into a temporary root: the manual page and the kit with its
// installer file; a game folder made from the installed kit, where the
// installed program's commands work and the installer's command line plays
// a call from a node's DOOR.SYS.
TEST(ToolsInstall, TheInstalledProgramItsManualPageAndItsInstallerFile) {
  DoorHarness root, scratch;
  ASSERT_TRUE(MakeInstall(root.dir)) << root.ReadFile("make.out");
  const std::string prefix = root.dir + "usr/local/";
  const std::string page = root.ReadFile("usr/local/share/man/man6/gravlok.6");
  for (const char* word : {".TH GRAVLOK 6", "--players", "--remove", "--check", "--repair",
                           "--new-game", "--bulletin", "FOSSIL", "LOCALTTY", "KV_DEBUG", "OUTBUFF",
                           "RASEM", "EXIT STATUS", "DORINFO", "CHAIN.TXT", "scores.ans"}) {
    std::string roff = word;
    for (std::size_t at = 0; (at = roff.find('-', at)) != std::string::npos; at += 2)
      roff.insert(at, "\\");
    EXPECT_NE(page.find(roff), std::string::npos) << word;
  }

  DoorHarness game;
  for (const auto& e : fs::directory_iterator(prefix + "share/gravlok"))
    fs::copy_file(e.path(), game.dir + e.path().filename().string());
  ASSERT_EQ(::symlink((prefix + "bin/gravlok").c_str(), (game.dir + "gravlok").c_str()), 0);

  // The installer's command line, %# the node and %N its folder.
  std::string command = InstallerCommand(game.ReadFile("install-xtrn.ini"));
  ASSERT_FALSE(command.empty());
  EXPECT_LE(command.size(), 63u);
  ASSERT_EQ(::mkdir((game.dir + "node1").c_str(), 0755), 0);
  command.replace(command.find("%#"), 2, "1");
  command.replace(command.find("%N"), 2, game.dir + "node1");
  DoorSys drop;
  drop.name = "Zoe";
  game.WriteFile("node1/DOOR.SYS", drop.Text());
  std::istringstream words(command);
  std::string program, word;
  words >> program;
  DoorProcess d;
  while (words >> word) d.args.push_back(word);
  d.StartOnPipes(game.dir, program);
  EnrolAndQuit(d, "Sparrow", "2", "Base Level 1");
  if (HasFatalFailure()) return;
  EXPECT_EQ(d.Finish(), 0) << d.seen;
  EXPECT_NE(game.ReadFile("scores.txt").find("Sparrow"), std::string::npos)
      << game.ReadFile("scores.txt");

  const std::string gravlok = "./gravlok";
  Ran r = Shell(game.dir, gravlok + " --players", scratch);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Sparrow               Zoe                   2 "), std::string::npos)
      << r.out;

  // A hand edit: the count wrong and a list line without a file.
  std::string lands = game.ReadFile("lands.dat");
  lands.replace(0, 1, "4");
  game.WriteFile("lands.dat", lands);
  game.WriteFile("list.dat", game.ReadFile("list.dat") + "Ghost\r\n");
  r = Shell(game.dir, gravlok + " --check", scratch);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            "found: list.dat line 2 names Ghost, who has no player file\n"
            "found: the count in lands.dat is 4, its rulers are 1\n");
  r = Shell(game.dir, gravlok + " --check --repair", scratch);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  r = Shell(game.dir, gravlok + " --check", scratch);
  EXPECT_EQ(r.code, 0) << r.out;

  r = Shell(game.dir, gravlok + " --new-game", scratch, "no\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(game.Exists("Zoe.dat"));
  r = Shell(game.dir, gravlok + " --new-game", scratch, "yes\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(prefix + "bin/../share/gravlok/"), std::string::npos) << r.out;
  EXPECT_FALSE(game.Exists("Zoe.dat"));
  EXPECT_EQ(game.ReadFile("lands.dat"), root.ReadFile("usr/local/share/gravlok/lands.dat"));
  r = Shell(game.dir, gravlok + " --remove Zoe", scratch);
  EXPECT_EQ(r.code, 3);
  EXPECT_FALSE(game.Exists("ERROR001.ERR"));
  EXPECT_FALSE(game.Exists("ERROR001.LOG"));
}

}  // namespace
