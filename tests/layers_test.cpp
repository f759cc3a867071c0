// The seams between the game, the door and the platform, read from the
// sources: the game reaches the door only through its public header and
// makes no system call of its own, and the door's layers build on each other
// in one direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kSourceDir = GRAVLOK_SOURCE_DIR;

// Calls of the system and the C library that only the platform makes.
// clang-format off
const char* const kSystemCalls[] = {
    "open",      "openat",   "close",    "read",      "write",     "pread",     "pwrite",
    "lseek",     "ftruncate", "fsync",   "fdatasync", "rename",    "unlink",    "stat",
    "lstat",     "fstat",    "fchmod",   "chmod",     "flock",     "fcntl",     "ioctl",
    "getpid",    "getcwd",   "chdir",    "access",    "readlink",  "opendir",   "readdir",
    "closedir",  "mkdir",    "rmdir",    "poll",      "select",    "dup",       "dup2",
    "pipe",      "fork",     "execv",    "execvp",    "kill",      "raise",     "signal",
    "sigaction", "sleep",    "usleep",   "nanosleep", "getenv",    "setenv",    "fopen",
    "fread",     "fwrite",   "fclose",   "fileno",    "fgets",     "tcgetattr", "tcsetattr",
    "isatty",    "time",     "gettimeofday", "clock_gettime", "localtime_r", "socket",
    "connect",   "accept",   "exit",     "_exit",     "abort",     "system",
};
// clang-format on

// Names of the platform's services and state, which the door wraps.
const char* const kPlatformNames[] = {"gClock",     "gLine",       "gKeyboard",
                                      "gPresenter", "LocalScreen", "errno"};

// Standard headers that reach the system past the door.
const char* const kSystemHeaders[] = {"cerrno",   "csignal", "cstdio", "fstream", "filesystem",
                                      "iostream", "thread",  "chrono", "ctime"};

// The whole content of a file, or an empty text when it cannot be read.
std::string ReadSource(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text with its comments blanked, and the contents of its string and
// character literals emptied unless keepLiterals (the names of includes are
// read from those); the lines stay where they were.
std::string CodeOnly(const std::string& text, bool keepLiterals = false) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      end = end == std::string::npos ? text.size() : end + 2;
      for (; i < end; ++i)
        if (text[i] == '\n') out += '\n';
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      out += quote;
      for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i) {
        if (keepLiterals) out += text[i];
        if (text[i] == '\\' && i + 1 < text.size()) {
          ++i;
          if (keepLiterals) out += text[i];
        }
      }
      out += quote;
      ++i;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Each #include of the text: "name" or <name>, with its delimiters, also
// where blanks or tabs stand around the "#" or after "include".
std::vector<std::string> Includes(const std::string& text) {
  static const std::regex include(R"([ \t]*#[ \t]*include[ \t]*("[^"]*"|<[^>]*>)[\s\S]*)");
  std::vector<std::string> found;
  std::istringstream lines(text);
  std::smatch m;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_match(line, m, include)) found.push_back(m[1]);
  return found;
}

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifiers of the code with a flag: followed by "(" (a call) and not
// reached through "." or "->" (a member).
struct Token {
  std::string name;
  bool call = false;
  bool member = false;
};
std::vector<Token> Tokens(const std::string& code) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < code.size()) {
    if (!IdentChar(code[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < code.size() && IdentChar(code[i])) ++i;
    if (std::isdigit(static_cast<unsigned char>(code[start]))) continue;  // a number
    Token t{code.substr(start, i - start)};
    size_t before = start;
    while (before > 0 && code[before - 1] == ' ') --before;
    t.member = (before >= 1 && code[before - 1] == '.') ||
               (before >= 2 && code.compare(before - 2, 2, "->") == 0);
    size_t after = i;
    while (after < code.size() && code[after] == ' ') ++after;
    t.call = after < code.size() && code[after] == '(';
    tokens.push_back(t);
  }
  return tokens;
}

// Whether a header in <> reaches the system: a C or system header, or one
// of the standard library's files, streams, threads and clocks.
bool SystemHeader(const std::string& name) {
  return name.find(".h") != std::string::npos ||
         std::find(std::begin(kSystemHeaders), std::end(kSystemHeaders), name) !=
             std::end(kSystemHeaders);
}

// What a game source uses past the door's public header, one finding a line.
std::vector<std::string> GameFindings(const std::string& source) {
  std::vector<std::string> findings;
  for (const std::string& inc : Includes(CodeOnly(source, /*keepLiterals=*/true))) {
    const std::string name = inc.substr(1, inc.size() - 2);
    if (inc[0] == '"') {
      if (name != "door/door.h" && name.rfind("game/", 0) != 0)
        findings.push_back("includes " + inc);
    } else if (SystemHeader(name)) {
      findings.push_back("includes " + inc);
    }
  }
  for (const Token& t : Tokens(CodeOnly(source))) {
    if (t.member) continue;
    if (t.call && std::find(std::begin(kSystemCalls), std::end(kSystemCalls), t.name) !=
                      std::end(kSystemCalls))
      findings.push_back("calls " + t.name);
    if (std::find(std::begin(kPlatformNames), std::end(kPlatformNames), t.name) !=
        std::end(kPlatformNames))
      findings.push_back("names " + t.name);
  }
  return findings;
}

// The system calls and system headers of a source.
std::vector<std::string> SystemFindings(const std::string& source) {
  std::vector<std::string> findings;
  for (const std::string& inc : Includes(CodeOnly(source, /*keepLiterals=*/true))) {
    if (inc[0] == '<' && SystemHeader(inc.substr(1, inc.size() - 2)))
      findings.push_back("includes " + inc);
  }
  for (const Token& t : Tokens(CodeOnly(source))) {
    if (!t.member && t.call &&
        std::find(std::begin(kSystemCalls), std::end(kSystemCalls), t.name) !=
            std::end(kSystemCalls))
      findings.push_back("calls " + t.name);
  }
  return findings;
}

// The C++ sources and headers of a folder of the tree.
std::vector<std::filesystem::path> SourcesIn(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kSourceDir / folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".cpp" || ext == ".h") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The door's layers, lowest first, each a folder of door/: a file includes
// only door files of its own layer or a lower one; a higher layer reaches
// down, and where a lower one must call up, the higher one registers a hook.
enum Layer { kCodec, kPlatform, kBase, kConsole, kSysop, kSession, kApi };
const char* const kLayerNames[] = {"codec", "platform", "base", "console",
                                   "sysop", "session",  "api"};

// The folders of the layers. The lines are a folder of the platform's own;
// the public header and what stands behind it are door/ itself.
// clang-format off
const std::map<std::string, Layer> kLayerFolders = {
    {"door/codec", kCodec},         // pure translators: bytes in, events out
    {"door/platform", kPlatform},   // the stand-ins for DOS, the FOSSIL driver, the keyboard and the screen
    {"door/platform/lines", kPlatform},
    {"door/base", kBase},           // texts, the door variables, termination and the debug log
    {"door/console", kConsole},     // output, the line, keys, line input, screen files, video detection
    {"door/sysop", kSysop},         // the window layer, the status line and the sysop chat
    {"door/session", kSession},     // the start-up and the drop file
    {"door", kApi},                 // the door's public face
};
// clang-format on

// The layer of a door file, read from its folder; none for a folder that is no layer.
std::optional<Layer> LayerOf(const std::string& file) {
  const auto found = kLayerFolders.find(std::filesystem::path(file).parent_path().generic_string());
  if (found == kLayerFolders.end()) return std::nullopt;
  return found->second;
}

// The files of a tree, by their paths from its top.
using Tree = std::set<std::string>;

// The file of the tree an include reaches, as the compiler looks for it: a
// name in "" beside the including file first, then from the top of the tree.
std::string IncludedFile(const Tree& tree, const std::string& file, const std::string& inc) {
  const std::filesystem::path name = inc.substr(1, inc.size() - 2);
  if (inc[0] == '"') {
    const std::string beside =
        (std::filesystem::path(file).parent_path() / name).lexically_normal().generic_string();
    if (tree.count(beside) != 0) return beside;
  }
  return name.lexically_normal().generic_string();
}

// The includes of a door file that run the wrong way or reach a file with no layer.
std::vector<std::string> LayerFindings(const Tree& tree, const std::string& file,
                                       const std::string& source) {
  std::vector<std::string> findings;
  const std::optional<Layer> own = LayerOf(file);
  if (!own) return {file + " has no layer"};
  for (const std::string& inc : Includes(CodeOnly(source, /*keepLiterals=*/true))) {
    const std::string name = IncludedFile(tree, file, inc);
    if (name.rfind("door/", 0) != 0) continue;
    const std::optional<Layer> target = LayerOf(name);
    if (!target) {
      findings.push_back(file + " includes " + name + ", which has no layer");
    } else if (*target > *own) {
      findings.push_back(file + " (" + kLayerNames[*own] + ") includes " + name + " (" +
                         kLayerNames[*target] + ")");
    }
  }
  return findings;
}

// The checker on small pieces of code: what it must find and what it must let pass.
TEST(LayersTest, GameCheckFindsWhatGoesPastTheDoor) {
  struct Case {
    const char* code;
    const char* finding;  // "" when the code is allowed
  };
  const Case cases[] = {
      {"#include \"door/door.h\"\n#include \"game/gamefiles.h\"\n#include <string>\n", ""},
      {"#include \"door/platform/platform.h\"\n", "includes \"door/platform/platform.h\""},
      {"#include \"door/console/output.h\"\n", "includes \"door/console/output.h\""},
      {"# include \"door/console/output.h\"\n", "includes \"door/console/output.h\""},
      {"#include\t\"door/platform/platform.h\"\n", "includes \"door/platform/platform.h\""},
      {"#include <unistd.h>\n", "includes <unistd.h>"},
      {"#include <cstdio>\n", "includes <cstdio>"},
      {"int fd = ::open(path, 0);\n", "calls open"},
      {"if (fsync (fd) != 0) return;\n", "calls fsync"},
      {"std::rename(a, b);\n", "calls rename"},
      {"gClock->Pause(3000);\n", "names gClock"},
      {"LocalScreen.GotoXY(1, 2);\n", "names LocalScreen"},
      {"if (errno == EINTR) return;\n", "names errno"},
      {"f.Close();\nf.close();\nreader->read(buf);\n", ""},
      {"// rename(temp, target) replaces it\n/* ::open(x) */\n", ""},
      {"Say(15, \"open(the door)\");\nchar c = '(';\n", ""},
      {"ReadLine(255);\nReplaceFile(name, out);\nopened(1);\n", ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found = GameFindings(c.code);
    if (c.finding[0] == '\0') {
      EXPECT_TRUE(found.empty()) << c.code << Joined(found);
    } else {
      EXPECT_EQ(found, std::vector<std::string>{c.finding}) << c.code;
    }
  }
}

// The door's check on small pieces of code: system headers and calls are
// found, the standard library's own headers and member calls pass.
TEST(LayersTest, SystemCheckFindsHeadersAndCallsOfTheSystem) {
  struct Case {
    const char* code;
    const char* finding;  // "" when the code is allowed
  };
  const Case cases[] = {
      {"#include <string>\n#include <array>\n#include \"door/platform/dosfile.h\"\n", ""},
      {"#include <unistd.h>\n", "includes <unistd.h>"},
      {"#include <fstream>\nstd::ifstream in(path);\n", "includes <fstream>"},
      {"#include <filesystem>\nbool there = std::filesystem::exists(path);\n",
       "includes <filesystem>"},
      {"#include <cstdio>\n", "includes <cstdio>"},
      {"int fd = ::open(path, 0);\n", "calls open"},
      {"f.Close();\nreader->read(buf);\n", ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found = SystemFindings(c.code);
    if (c.finding[0] == '\0') {
      EXPECT_TRUE(found.empty()) << c.code << Joined(found);
    } else {
      EXPECT_EQ(found, std::vector<std::string>{c.finding}) << c.code;
    }
  }
}

// Every source of the game reaches the door through its public header alone.
TEST(LayersTest, GameSeesOnlyTheDoorsPublicHeader) {
  const std::vector<std::filesystem::path> files = SourcesIn("game");
  // main, start-up, files, enrolment, commands, battle and random: header and source each.
  EXPECT_GE(files.size(), 13u);
  for (const auto& path : files) {
    const std::string source = ReadSource(path);
    ASSERT_FALSE(source.empty()) << path;
    EXPECT_EQ(Joined(GameFindings(source)), "") << path;
  }
}

// Above the platform the door makes no system call: files, the clock and the
// terminals are the platform's.
TEST(LayersTest, OnlyThePlatformCallsTheSystem) {
  for (const auto& [folder, layer] : kLayerFolders) {
    if (layer == kPlatform) continue;
    const std::vector<std::filesystem::path> files = SourcesIn(folder);
    EXPECT_FALSE(files.empty()) << folder;
    for (const auto& path : files) EXPECT_EQ(Joined(SystemFindings(ReadSource(path))), "") << path;
  }
  EXPECT_NE(Joined(SystemFindings(ReadSource(kSourceDir / "door/platform/sharedfile.cpp"))), "");
}

// The layer check on a small tree: an include that runs up, one of a file
// with no layer, and a file of its own with no layer are found; includes
// down, within a layer, of the standard library and in comments pass.
TEST(LayersTest, LayerCheckFindsIncludesThatRunTheWrongWay) {
  // clang-format off
  const Tree tree = {"door/codec/k.h",    "door/platform/p.h", "door/platform/lines/l.h", "door/base/t.h",
                     "door/console/o.cpp", "door/console/o.h",  "door/sysop/s.h",          "door/session/u.h",
                     "door/door.h",        "door/extra/x.h"};
  // clang-format on
  struct Case {
    const char* file;
    const char* source;
    const char* finding;  // "" when it passes
  };
  const Case cases[] = {
      {"door/console/o.cpp",
       "#include \"door/console/o.h\"\n#include <string>\n#include \"door/extra/x.h\"\n"
       "#include \"door/platform/p.h\"\n// #include \"door/sysop/s.h\"\n",
       "door/console/o.cpp includes door/extra/x.h, which has no layer"},
      {"door/console/o.cpp", "#include \"door/console/o.h\"\n#include \"door/platform/p.h\"\n", ""},
      {"door/console/o.cpp", "#include \"door/codec/k.h\"\n#include \"door/base/t.h\"\n", ""},
      {"door/base/t.cpp", "#include \"door/console/o.h\"\n",
       "door/base/t.cpp (base) includes door/console/o.h (console)"},
      {"door/console/o.cpp", "#include \"door/sysop/s.h\"\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
      {"door/sysop/s.cpp", "#include \"door/session/u.h\"\n",
       "door/sysop/s.cpp (sysop) includes door/session/u.h (session)"},
      {"door/session/u.cpp", "#include \"door/door.h\"\n",
       "door/session/u.cpp (session) includes door/door.h (api)"},
      {"door/door.cpp", "#include \"door/session/u.h\"\n#include \"door/console/o.h\"\n", ""},
      // The codec is below everything: it includes no other layer.
      {"door/codec/k.cpp", "#include \"door/platform/p.h\"\n",
       "door/codec/k.cpp (codec) includes door/platform/p.h (platform)"},
      // The lines are the platform's own folder: they and the platform include each other.
      {"door/platform/lines/l.cpp", "#include \"door/platform/p.h\"\n#include \"door/codec/k.h\"\n",
       ""},
      {"door/platform/p.cpp", "#include \"door/platform/lines/l.h\"\n", ""},
      {"door/platform/lines/l.cpp", "#include \"door/base/t.h\"\n",
       "door/platform/lines/l.cpp (platform) includes door/base/t.h (base)"},
      {"door/extra/new.cpp", "#include \"door/platform/p.h\"\n", "door/extra/new.cpp has no layer"},
      {"door/console/more/new.cpp", "#include \"door/platform/p.h\"\n",
       "door/console/more/new.cpp has no layer"},
      // The compiler finds these too: from the top of the tree in <>, and
      // beside the including file first in "".
      {"door/console/o.cpp", "#include <door/sysop/s.h>\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
      {"door/console/o.cpp", "#include \"../sysop/s.h\"\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
      {"door/base/t.cpp", "#include \"../console/o.h\"\n",
       "door/base/t.cpp (base) includes door/console/o.h (console)"},
      {"door/platform/lines/l.cpp", "#include \"../../console/o.h\"\n",
       "door/platform/lines/l.cpp (platform) includes door/console/o.h (console)"},
      {"door/console/o.cpp", "#include \"door/console/../sysop/s.h\"\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
      {"door/console/o.cpp",
       "#include \"o.h\"\n#include \"../../door/platform/p.h\"\n#include <string>\n", ""},
      {"door/console/o.cpp", "  #  include \"door/sysop/s.h\"\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
      {"door/console/o.cpp", "#include\t<door/sysop/s.h>\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found = LayerFindings(tree, c.file, c.source);
    if (c.finding[0] == '\0') {
      EXPECT_TRUE(found.empty()) << c.source << Joined(found);
    } else {
      EXPECT_EQ(found, std::vector<std::string>{c.finding}) << c.source;
    }
  }
}

// Every file of the door lies in a layer's folder and includes only its own
// layer and those below; every layer's folder is there.
TEST(LayersTest, DoorFoldersBuildOnEachOtherOneWay) {
  Tree files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir / "door")) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".cpp" || ext == ".h")
      files.insert(std::filesystem::relative(entry.path(), kSourceDir).generic_string());
  }
  for (const std::string& file : files)
    EXPECT_EQ(Joined(LayerFindings(files, file, ReadSource(kSourceDir / file))), "");
  for (const auto& [folder, layer] : kLayerFolders)
    EXPECT_TRUE(std::filesystem::is_directory(kSourceDir / folder))
        << folder << " is gone: drop its row";
}

// The public header, with everything it includes in turn, reaches no header
// of the platform, so that a door program sees the door's procedures and
// not the services under them.
TEST(LayersTest, PublicHeaderReachesNoPlatformHeader) {
  Tree files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir / "door"))
    files.insert(std::filesystem::relative(entry.path(), kSourceDir).generic_string());
  std::vector<std::string> open = {"door/door.h"};
  Tree reached;
  while (!open.empty()) {
    const std::string file = open.back();
    open.pop_back();
    if (!reached.insert(file).second) continue;
    for (const std::string& inc :
         Includes(CodeOnly(ReadSource(kSourceDir / file), /*keepLiterals=*/true))) {
      const std::string name = IncludedFile(files, file, inc);
      if (files.count(name) != 0) open.push_back(name);
    }
  }
  EXPECT_GT(reached.size(), 2u);
  for (const std::string& file : reached)
    EXPECT_NE(LayerOf(file), kPlatform) << "door/door.h reaches " << file;
}

// The codec's translators keep no state of the program: their compiled
// objects hold no object in a writable section, only code and constant tables
// (read-only, also where the loader relocates them).
TEST(LayersTest, CodecHoldsNoGlobals) {
  const std::filesystem::path objects =
      std::filesystem::path(GRAVLOK_BUILD_DIR) / "CMakeFiles/gravlok_door.dir/door/codec";
  static const std::regex writable(R"( O (\.data|\.bss|\.tbss|\.tdata)(\.|\s))");
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(objects)) {
    if (entry.path().extension() != ".o") continue;
    ++seen;
    const std::string command = "objdump -t -C '" + entry.path().string() + "'";
    FILE* dump = popen(command.c_str(), "r");
    ASSERT_NE(dump, nullptr);
    char line[1024];
    while (std::fgets(line, sizeof line, dump) != nullptr) {
      const std::string row = line;
      if (row.find(".data.rel.ro") != std::string::npos || row.find("DW.ref.") != std::string::npos)
        continue;
      if (row.find("__asan") != std::string::npos || row.find("__ubsan") != std::string::npos)
        continue;
      EXPECT_FALSE(std::regex_search(row, writable)) << entry.path() << ": " << row;
    }
    ASSERT_EQ(pclose(dump), 0) << command;
  }
  EXPECT_GE(seen, 2) << objects;
}

}  // namespace
