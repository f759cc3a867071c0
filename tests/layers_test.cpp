// The seams between the game, the door and the platform, read from the
// sources: the game reaches the door only through its public header and
// makes no system call of its own, and the door's layers build on each other
// in one direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kSourceDir = GRAVLOK_SOURCE_DIR;

// Calls of the system and the C library that only the platform makes.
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

// Names of the platform's services and state, which the door wraps.
const char* const kPlatformNames[] = {"gClock", "gLine", "gKeyboard", "gPresenter", "LocalScreen",
                                      "errno"};

// Standard headers that reach the system past the door.
const char* const kSystemHeaders[] = {"cerrno",     "csignal", "cstdio",   "fstream", "filesystem",
                                      "iostream",   "thread",  "chrono",   "ctime"};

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
         std::find(std::begin(kSystemHeaders), std::end(kSystemHeaders), name) != std::end(kSystemHeaders);
}

// What a game source uses past the door's public header, one finding a line.
std::vector<std::string> GameFindings(const std::string& source) {
  std::vector<std::string> findings;
  for (const std::string& inc : Includes(CodeOnly(source, /*keepLiterals=*/true))) {
    const std::string name = inc.substr(1, inc.size() - 2);
    if (inc[0] == '"') {
      if (name != "door/door.h" && name.rfind("game/", 0) != 0) findings.push_back("includes " + inc);
    } else if (SystemHeader(name)) {
      findings.push_back("includes " + inc);
    }
  }
  for (const Token& t : Tokens(CodeOnly(source))) {
    if (t.member) continue;
    if (t.call && std::find(std::begin(kSystemCalls), std::end(kSystemCalls), t.name) != std::end(kSystemCalls))
      findings.push_back("calls " + t.name);
    if (std::find(std::begin(kPlatformNames), std::end(kPlatformNames), t.name) != std::end(kPlatformNames))
      findings.push_back("names " + t.name);
  }
  return findings;
}

// The system calls and system headers of a source.
std::vector<std::string> SystemFindings(const std::string& source) {
  std::vector<std::string> findings;
  for (const std::string& inc : Includes(CodeOnly(source, /*keepLiterals=*/true))) {
    if (inc[0] == '<' && SystemHeader(inc.substr(1, inc.size() - 2))) findings.push_back("includes " + inc);
  }
  for (const Token& t : Tokens(CodeOnly(source))) {
    if (!t.member && t.call &&
        std::find(std::begin(kSystemCalls), std::end(kSystemCalls), t.name) != std::end(kSystemCalls))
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

// The door's layers, lowest first. A file includes only door files of its own
// layer or a lower one; a higher layer reaches down, and where a lower one
// must call up, the higher one registers a hook.
enum Layer { kPlatform, kBase, kConsole, kSysop, kStartup };
const char* const kLayerNames[] = {"platform", "base", "console", "sysop", "start-up"};

// Every file of door/ and its layer.
const std::map<std::string, Layer> kDoorLayers = {
    // The stand-ins for DOS, the FOSSIL driver, the keyboard and the screen.
    {"door/platform/clock_real.cpp", kPlatform},
    {"door/platform/cp437.h", kPlatform},
    {"door/platform/dosfile.cpp", kPlatform},
    {"door/platform/dosfile.h", kPlatform},
    {"door/platform/exitchain.cpp", kPlatform},
    {"door/platform/exitchain.h", kPlatform},
    {"door/platform/fake.cpp", kPlatform},
    {"door/platform/fake.h", kPlatform},
    {"door/platform/keyboard_tty.cpp", kPlatform},
    {"door/platform/line.cpp", kPlatform},
    {"door/platform/line_fd.cpp", kPlatform},
    {"door/platform/line_listen.cpp", kPlatform},
    {"door/platform/line_select.cpp", kPlatform},
    {"door/platform/line_serial.cpp", kPlatform},
    {"door/platform/line_stdio.cpp", kPlatform},
    {"door/platform/line_tcp.cpp", kPlatform},
    {"door/platform/lines.h", kPlatform},
    {"door/platform/platform.cpp", kPlatform},
    {"door/platform/platform.h", kPlatform},
    {"door/platform/real.cpp", kPlatform},
    {"door/platform/real.h", kPlatform},
    {"door/platform/screen.cpp", kPlatform},
    {"door/platform/screen.h", kPlatform},
    {"door/platform/screen_tty.cpp", kPlatform},
    {"door/platform/telnet.cpp", kPlatform},
    {"door/platform/telnet.h", kPlatform},
    {"door/platform/sharedfile.cpp", kPlatform},
    {"door/platform/sharedfile.h", kPlatform},
    {"door/platform/tty.cpp", kPlatform},
    {"door/platform/tty.h", kPlatform},
    // Texts, the door variables, termination and the debug log.
    {"door/runtime/text.cpp", kBase},
    {"door/runtime/text.h", kBase},
    {"door/runtime/doorvars.h", kBase},
    {"door/runtime/debuglog.cpp", kBase},
    {"door/runtime/debuglog.h", kBase},
    {"door/runtime/termination.cpp", kBase},
    {"door/runtime/termination.h", kBase},
    // Output, the line, keys, line input, screen files, video detection.
    {"door/console/ansi.cpp", kConsole},
    {"door/console/ansi.h", kConsole},
    {"door/console/ansifile.cpp", kConsole},
    {"door/console/ansifile.h", kConsole},
    {"door/console/console.h", kConsole},
    {"door/console/fossil.cpp", kConsole},
    {"door/console/fossil.h", kConsole},
    {"door/console/keys.cpp", kConsole},
    {"door/console/keys.h", kConsole},
    {"door/console/lineinput.cpp", kConsole},
    {"door/console/lineinput.h", kConsole},
    {"door/console/output.cpp", kConsole},
    {"door/console/output.h", kConsole},
    {"door/console/utf8.cpp", kConsole},
    {"door/console/utf8.h", kConsole},
    {"door/console/video.cpp", kConsole},
    {"door/console/video.h", kConsole},
    // The window layer, the status line and the sysop chat.
    {"door/sysop/chat.cpp", kSysop},
    {"door/sysop/chat.h", kSysop},
    {"door/sysop/statusline.cpp", kSysop},
    {"door/sysop/statusline.h", kSysop},
    {"door/sysop/sysop.h", kSysop},
    {"door/sysop/window.cpp", kSysop},
    {"door/sysop/window.h", kSysop},
    // The start-up, the drop file and the door's public face.
    {"door/runtime/dropfile.cpp", kStartup},
    {"door/runtime/dropfile.h", kStartup},
    {"door/runtime/startup.cpp", kStartup},
    {"door/runtime/startup.h", kStartup},
    {"door/door.cpp", kStartup},
    {"door/door.h", kStartup},
};

// The file of the tree an include reaches, as the compiler looks for it: a
// name in "" beside the including file first, then from the top of the tree.
std::string IncludedFile(const std::map<std::string, Layer>& layers, const std::string& file,
                         const std::string& inc) {
  const std::filesystem::path name = inc.substr(1, inc.size() - 2);
  if (inc[0] == '"') {
    const std::string beside = (std::filesystem::path(file).parent_path() / name).lexically_normal().generic_string();
    if (layers.count(beside) != 0 || std::filesystem::exists(kSourceDir / beside)) return beside;
  }
  return name.lexically_normal().generic_string();
}

// The includes of a door file that run the wrong way or reach a file with no layer.
std::vector<std::string> LayerFindings(const std::map<std::string, Layer>& layers, const std::string& file,
                                       const std::string& source) {
  std::vector<std::string> findings;
  const auto own = layers.find(file);
  if (own == layers.end()) return {file + " has no layer"};
  for (const std::string& inc : Includes(CodeOnly(source, /*keepLiterals=*/true))) {
    const std::string name = IncludedFile(layers, file, inc);
    if (name.rfind("door/", 0) != 0) continue;
    const auto target = layers.find(name);
    if (target == layers.end()) {
      findings.push_back(file + " includes " + name + ", which has no layer");
    } else if (target->second > own->second) {
      findings.push_back(file + " (" + kLayerNames[own->second] + ") includes " + name + " (" +
                         kLayerNames[target->second] + ")");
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
      {"#include <filesystem>\nbool there = std::filesystem::exists(path);\n", "includes <filesystem>"},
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
  for (const char* folder : {"door", "door/runtime", "door/console", "door/sysop"}) {
    const std::vector<std::filesystem::path> files = SourcesIn(folder);
    EXPECT_FALSE(files.empty()) << folder;
    for (const auto& path : files) EXPECT_EQ(Joined(SystemFindings(ReadSource(path))), "") << path;
  }
  EXPECT_NE(Joined(SystemFindings(ReadSource(kSourceDir / "door/platform/sharedfile.cpp"))), "");
}

// The layer check on a small table: an include that runs up, one of a file
// with no layer, and a file of its own with no layer are found; includes
// down, within a layer, of the standard library and in comments pass.
TEST(LayersTest, LayerCheckFindsIncludesThatRunTheWrongWay) {
  const std::map<std::string, Layer> layers = {
      {"door/platform/p.h", kPlatform}, {"door/runtime/t.cpp", kBase}, {"door/console/o.cpp", kConsole},
      {"door/console/o.h", kConsole},   {"door/sysop/s.h", kSysop}};
  struct Case {
    const char* file;
    const char* source;
    const char* finding;  // "" when it passes
  };
  const Case cases[] = {
      {"door/console/o.cpp",
       "#include \"door/console/o.h\"\n#include <string>\n#include \"door/runtime/t.h\"\n"
       "#include \"door/platform/p.h\"\n// #include \"door/sysop/s.h\"\n",
       "door/console/o.cpp includes door/runtime/t.h, which has no layer"},
      {"door/console/o.cpp", "#include \"door/console/o.h\"\n#include \"door/platform/p.h\"\n", ""},
      {"door/runtime/t.cpp", "#include \"door/console/o.h\"\n",
       "door/runtime/t.cpp (base) includes door/console/o.h (console)"},
      {"door/console/o.cpp", "#include \"door/sysop/s.h\"\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
      {"door/console/new.cpp", "#include \"door/platform/p.h\"\n", "door/console/new.cpp has no layer"},
      // The compiler finds these too: from the top of the tree in <>, and
      // beside the including file first in "".
      {"door/console/o.cpp", "#include <door/sysop/s.h>\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
      {"door/console/o.cpp", "#include \"../sysop/s.h\"\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
      {"door/runtime/t.cpp", "#include \"../console/o.h\"\n",
       "door/runtime/t.cpp (base) includes door/console/o.h (console)"},
      {"door/console/o.cpp", "#include \"door/console/../sysop/s.h\"\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
      {"door/console/o.cpp", "#include \"o.h\"\n#include \"../../door/platform/p.h\"\n#include <string>\n", ""},
      {"door/console/o.cpp", "  #  include \"door/sysop/s.h\"\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
      {"door/console/o.cpp", "#include\t<door/sysop/s.h>\n",
       "door/console/o.cpp (console) includes door/sysop/s.h (sysop)"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found = LayerFindings(layers, c.file, c.source);
    if (c.finding[0] == '\0') {
      EXPECT_TRUE(found.empty()) << c.source << Joined(found);
    } else {
      EXPECT_EQ(found, std::vector<std::string>{c.finding}) << c.source;
    }
  }
}

// Every file of the door has a layer and includes only its own layer and
// those below; every file in the table is there.
TEST(LayersTest, DoorFoldersBuildOnEachOtherOneWay) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir / "door")) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".cpp" || ext == ".h")
      files.push_back(std::filesystem::relative(entry.path(), kSourceDir).generic_string());
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files)
    EXPECT_EQ(Joined(LayerFindings(kDoorLayers, file, ReadSource(kSourceDir / file))), "");
  for (const auto& [file, layer] : kDoorLayers)
    EXPECT_TRUE(std::binary_search(files.begin(), files.end(), file)) << file << " is gone: drop its row";
}

}  // namespace
