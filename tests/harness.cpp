// The in-process door harness.
#include "tests/harness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "door/base/doorvars.h"
#include "door/platform/platform.h"
#include "door/platform/screen.h"
#include "door/platform/shell.h"
#include "game/gravlok.h"
#include "game/maintenance.h"

namespace fs = std::filesystem;

namespace {
std::function<void()> currentBody;
void BodyTrampoline() { currentBody(); }
// The harness whose command runs: its standard output, error and input.
DoorHarness* commandHarness = nullptr;

// The program's arguments as a C argv, program path first.
struct Argv {
  std::vector<std::string> store;
  std::vector<char*> ptrs;
  Argv(const std::string& program, const std::vector<std::string>& args) {
    store.push_back(program);
    store.insert(store.end(), args.begin(), args.end());
    for (auto& s : store) ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(store.size()); }
  char** argv() { return ptrs.data(); }
};
}  // namespace

std::string DoorSys::Text(bool lfOnly) const {
  // clang-format off
  const std::string lines[] = {com,      baud,     "8",        "1",
                               baud,     "Y",      "Y",        "Y",
                               "Y",      name,     location,   "555-1212",
                               "555-1212", "NOPASS", std::to_string(security), "1",
                               "12/21/26", std::to_string(minutes * 60), std::to_string(minutes), graphics,
                               "24"};
  // clang-format on
  std::string out;
  for (const auto& l : lines) out += l + (lfOnly ? "\n" : "\r\n");
  return out;
}

DoorHarness::DoorHarness() {
  char tmpl[] = "/tmp/gravlok-test-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir = std::string(tmpl) + "/";
  char buf[4096];
  if (::getcwd(buf, sizeof buf) != nullptr) oldCwd_ = buf;
  LocalScreenSeen = true;  // the tests look at every cell
}

DoorHarness::~DoorHarness() {
  // The services of this world go with it: nothing may reach them afterwards.
  if (gLine == &world.line) gLine = nullptr;
  if (gClock == &world.clock) gClock = nullptr;
  if (gKeyboard == &world.keyboard) gKeyboard = nullptr;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

OutsideFolder::OutsideFolder() {
  char tmpl[] = "/tmp/gravlok-outside-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir = std::string(tmpl) + "/";
}

OutsideFolder::~OutsideFolder() {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A link in the game folder to a file here (made unless the link is to dangle).
void OutsideFolder::Plant(const DoorHarness& h, const std::string& name,
                          const std::optional<std::string>& content) {
  if (content) std::ofstream(dir + name, std::ios::binary) << *content;
  fs::create_symlink(dir + name, h.dir + name);
  planted_[name] = content;
}

// Only the planted files, each as it was planted.
bool OutsideFolder::Untouched() const {
  std::map<std::string, std::optional<std::string>> now;
  for (const auto& [name, content] : planted_) now[name] = std::nullopt;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    now[e.path().filename().string()] = ss.str();
  }
  return now == planted_;
}

void DoorHarness::WriteFile(const std::string& name, const std::string& content) {
  std::ofstream f(dir + name, std::ios::binary);
  f << content;
}

std::string DoorHarness::ReadFile(const std::string& name) const {
  std::ifstream f(dir + name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool DoorHarness::Exists(const std::string& name) const { return fs::exists(dir + name); }

// The temporary files of a process for a file, by the start of their names.
std::vector<std::string> DoorHarness::TempFilesOf(const std::string& name, long pid,
                                                  const std::string& kind) const {
  const std::string start = "." + name + kind + std::to_string(pid) + ".";
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.compare(0, start.size(), start) == 0) found.push_back(n);
  }
  return found;
}

void DoorHarness::InstallKit() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(GRAVLOK_KIT_DIR, ec))
    if (e.is_regular_file())
      fs::copy_file(e.path(), dir + e.path().filename().string(),
                    fs::copy_options::overwrite_existing, ec);
}

void DoorHarness::WritePlayer(const std::string& name, const std::string& alias,
                              const std::string& land, int level, int money, char gift) {
  std::string lines[] = {alias,
                         land,
                         std::to_string(level),
                         "0",
                         "0",
                         std::to_string(money),
                         std::string(1, gift),
                         "1",
                         "0",
                         "0",
                         "0",
                         "0",
                         "0",
                         "0",
                         name};
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  WriteFile(name + ".dat", out);
}

int DoorHarness::Run(const std::vector<std::string>& args, bool withLine) {
  Argv a(dir + "gravlok", args);
  world.Install(withLine);
  ClearSignals();
  if (::chdir(dir.c_str()) != 0) throw std::runtime_error("chdir failed");
  int code = GravlokProgram(a.argc(), a.argv());
  if (!oldCwd_.empty() && ::chdir(oldCwd_.c_str()) != 0)
    throw std::runtime_error("chdir back failed");
  return code;
}

int DoorHarness::RunMain(const std::function<void()>& body, const std::vector<std::string>& args,
                         bool withLine) {
  Argv a(dir + "gravlok", args);
  world.Install(withLine);
  ClearSignals();
  currentBody = body;
  if (::chdir(dir.c_str()) != 0) throw std::runtime_error("chdir failed");
  int code = RunDoor(a.argc(), a.argv(), BodyTrampoline);
  if (!oldCwd_.empty() && ::chdir(oldCwd_.c_str()) != 0)
    throw std::runtime_error("chdir back failed");
  currentBody = nullptr;
  return code;
}

int DoorHarness::RunCommand(const std::vector<std::string>& args) {
  Argv a(dir + "gravlok", args);
  commandHarness = this;
  ShellOut = [](std::string_view text) { commandHarness->shellOut.append(text); };
  ShellErr = [](std::string_view text) { commandHarness->shellErr.append(text); };
  ShellLine = []() -> std::optional<std::string> {
    auto& typed = commandHarness->shellTyped;
    if (typed.empty()) return std::nullopt;
    std::string line = typed.front();
    typed.erase(typed.begin());
    return line;
  };
  if (::chdir(dir.c_str()) != 0) throw std::runtime_error("chdir failed");
  int code = SysopCommand(a.argc(), a.argv());
  if (!oldCwd_.empty() && ::chdir(oldCwd_.c_str()) != 0)
    throw std::runtime_error("chdir back failed");
  ShellOut = RealShellOut;
  ShellErr = RealShellErr;
  ShellLine = RealShellLine;
  commandHarness = nullptr;
  return code;
}

std::string DoorHarness::Row(int r) const { return LocalScreen.RowText(r); }

std::string DoorHarness::Screen() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= TextScreen::kRows; ++r) rows.push_back(LocalScreen.RowText(r));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) out += (i ? "\n" : "") + rows[i];
  return out;
}

std::string RowColours(const TextScreen& screen, int r) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int c = 1; c <= TextScreen::kCols; ++c) {
    const uint8_t attr = screen.At(c, r).attr;
    if (c > 1) out += ' ';
    out += kHex[attr >> 4];
    out += screen.At(c, r).ch == ' ' ? '.' : kHex[attr & 0x0F];
  }
  return out;
}

std::string Esc(const std::string& afterEsc) { return "\x1b" + afterEsc; }

std::string CrLf(const Lines& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1))
    ++n;
  return n;
}

bool InOrder(const std::string& text, const Lines& needles) {
  size_t pos = 0;
  for (const auto& n : needles) {
    pos = text.find(n, pos);
    if (pos == std::string::npos) return false;
    pos += n.size();
  }
  return true;
}

std::vector<Lines> CallerScreens(const std::string& sent) {
  std::vector<Lines> screens;
  size_t ff = sent.find('\f');
  while (ff != std::string::npos) {
    size_t next = sent.find('\f', ff + 1);
    std::string body =
        sent.substr(ff + 1, next == std::string::npos ? std::string::npos : next - ff - 1);
    Lines lines;
    size_t pos = 0;
    while (pos < body.size()) {
      size_t end = body.find("\r\n", pos);
      if (end == std::string::npos) {
        lines.push_back(body.substr(pos));
        break;
      }
      lines.push_back(body.substr(pos, end - pos));
      pos = end + 2;
    }
    screens.push_back(lines);
    ff = next;
  }
  return screens;
}

Lines SplitCrLf(const std::string& text) {
  Lines lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

PlayerRecord NewRecord(const std::string& alias, const std::string& caller) {
  PlayerRecord r;
  r.Alias = alias;
  r.LandKey = "land1";
  r.BaseLevel = 1;
  r.Money = 10000;
  r.GiftFlag = 't';
  r.TxRobots = 1;
  r.CallerName = caller;
  return r;
}
