// The seams between the game, the door and the platform, read from the
// sources: the game reaches the door only through its public header and
// makes no system call of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The text with its comments blanked and the contents of its string and
// character literals emptied; the lines stay where they were.
std::string CodeOnly(const std::string& text) {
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
      for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i)
        if (text[i] == '\\') ++i;
      out += quote;
      ++i;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Each #include of the text: "name" or <name>, with its delimiters.
std::vector<std::string> Includes(const std::string& text) {
  std::vector<std::string> found;
  size_t pos = 0;
  while ((pos = text.find("#include", pos)) != std::string::npos) {
    pos += 8;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    const size_t end = text.find_first_of(">\"\n", pos + 1);
    if (end == std::string::npos) break;
    found.push_back(text.substr(pos, end + 1 - pos));
    pos = end;
  }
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

// What a game source uses past the door's public header, one finding a line.
std::vector<std::string> GameFindings(const std::string& source) {
  std::vector<std::string> findings;
  for (const std::string& inc : Includes(source)) {
    const std::string name = inc.substr(1, inc.size() - 2);
    if (inc[0] == '"') {
      if (name != "door/door.h" && name.rfind("game/", 0) != 0) findings.push_back("includes " + inc);
    } else if (name.find(".h") != std::string::npos ||
               std::find(std::begin(kSystemHeaders), std::end(kSystemHeaders), name) !=
                   std::end(kSystemHeaders)) {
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
  for (const std::string& inc : Includes(source)) {
    if (inc[0] == '<' && inc.find(".h") != std::string::npos) findings.push_back("includes " + inc);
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

}  // namespace
