// Standard output, error and input for the sysop's commands; folder
// entries, file removal and the process check.
#include "door/platform/shell.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "door/platform/dosfile.h"

void (*ShellOut)(std::string_view text) = RealShellOut;
void (*ShellErr)(std::string_view text) = RealShellErr;
std::optional<std::string> (*ShellLine)() = RealShellLine;

namespace {

// Write all of text to a descriptor, through interruptions; a broken one ends it.
void WriteAllTo(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

// Text on standard output.
void RealShellOut(std::string_view text) { WriteAllTo(STDOUT_FILENO, text); }

// Text on standard error.
void RealShellErr(std::string_view text) { WriteAllTo(STDERR_FILENO, text); }

// A line from standard input, read in blocks up to its line end; what
// follows it in the block is kept for the next line.
std::optional<std::string> RealShellLine() {
  static std::string held;
  for (;;) {
    const std::string::size_type end = held.find('\n');
    if (end != std::string::npos) {
      std::string line = held.substr(0, end);
      held.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (held.empty()) return std::nullopt;
      std::string line;
      line.swap(held);
      return line;
    }
    held.append(buf, static_cast<size_t>(n));
  }
}

// SIGXFSZ ignored: a write beyond the file-size limit fails with EFBIG.
void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

// The entries of a folder.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

// Remove a file.
uint16_t RemoveFile(const std::string& name) {
  if (::unlink(name.c_str()) == 0) return kDosOk;
  return DosErrorFromErrno(errno);
}

// Whether a process of that number runs.
bool ProcessRuns(long pid) {
  if (pid <= 0 || pid > INT32_MAX) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}
