// Files the DOS way on Linux.
#include "door/platform/dosfile.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {
// The end-of-file mark of DOS text files.
constexpr int kCtrlZ = 26;
}  // namespace

// DOS error number for a C errno value.
uint16_t DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return kDosOk;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyFiles;
    case EBADF:
      return 6;
    // A full disk, a full quota and the file-size limit fail a write.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kIoWriteError;
    default:
      return kDosAccessDenied;
  }
}

// Whether two file names are one, letter case ignored.
bool SameFileName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The path to open for a name, letter case ignored when there is no exact match.
std::string ResolveName(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return path;
  std::string::size_type slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string prefix = slash == std::string::npos ? "" : dir;
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return path;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return path;
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (SameFileName(e->d_name, base)) {
      found = prefix + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found.empty() ? path : found;
}

// Whether a directory entry of that name exists.
bool EntryExists(const std::string& path) {
  struct stat st;
  return ::lstat(ResolveName(path).c_str(), &st) == 0;
}

// Whether the path names a directory (a link to one counts).
bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TextFile::~TextFile() {
  if (f_ != nullptr) std::fclose(f_);
}

namespace {

// Open a file; a directory is refused as DOS refuses it.
uint16_t OpenWith(std::FILE*& f, const std::string& path, const char* mode) {
  errno = 0;
  f = std::fopen(path.c_str(), mode);
  if (f == nullptr) return DosErrorFromErrno(errno);
  struct stat st;
  if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    f = nullptr;
    return kDosAccessDenied;
  }
  return kDosOk;
}

}  // namespace

// Open for reading.
uint16_t TextFile::OpenRead(const std::string& path, bool ctrlZEnds) {
  eof_ = false;
  ctrlZEnds_ = ctrlZEnds;
  return OpenWith(f_, ResolveName(path), "rb");
}

// The next byte without taking it; -1 at the end (a Ctrl-Z may end the file).
int TextFile::Peek() {
  if (eof_ || f_ == nullptr) return -1;
  int c = std::getc(f_);
  if (c == EOF || (c == kCtrlZ && ctrlZEnds_)) {
    eof_ = true;
    return -1;
  }
  std::ungetc(c, f_);
  return c;
}

// The next byte; -1 at the end.
int TextFile::Get() {
  int c = Peek();
  if (c >= 0) std::getc(f_);
  return c;
}

// End of file.
bool TextFile::Eof() { return Peek() < 0; }

// The rest of the current line, cut to max characters; the line end skipped.
std::string TextFile::ReadLine(size_t max) {
  std::string s;
  for (;;) {
    int c = Get();
    if (c < 0) break;
    if (c == '\n') break;
    if (c == '\r') {
      if (Peek() == '\n') Get();
      break;
    }
    if (s.size() < max) s.push_back(static_cast<char>(c));
  }
  return s;
}

// A signed 16-bit number on its line.
int16_t TextFile::ReadNumberLine(bool& ok) {
  ok = true;
  int c = Peek();
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    Get();
    c = Peek();
  }
  if (c < 0) return 0;
  std::string token;
  while (c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
    token.push_back(static_cast<char>(Get()));
    c = Peek();
  }
  ReadLine(0);
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (i == token.size()) {
    ok = false;
    return 0;
  }
  long value = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') {
      ok = false;
      return 0;
    }
    value = value * 10 + (token[i] - '0');
    if (value > 32768) {
      ok = false;
      return 0;
    }
  }
  if (negative) value = -value;
  if (value > 32767) {
    ok = false;
    return 0;
  }
  return static_cast<int16_t>(value);
}

// Close.
bool TextFile::Close() {
  if (f_ == nullptr) return true;
  bool ok = std::fclose(f_) == 0;
  f_ = nullptr;
  return ok;
}

// The program's own file, from /proc/self/exe.
std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The current directory.
std::string CurrentDirectory() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

// Whether path is a directory that this process may enter.
bool EnterableDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

ScreenFile::~ScreenFile() {
  if (f_ != nullptr) std::fclose(f_);
}

// Open a screen file, with the DOS error numbers of a failed open.
uint16_t ScreenFile::Open(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    int err = errno;
    std::string::size_type slash = path.rfind('/');
    struct stat dir;
    if (err == ENOENT && slash != std::string::npos &&
        ::stat(path.substr(0, slash + 1).c_str(), &dir) != 0)
      return kDosPathNotFound;
    return DosErrorFromErrno(err);
  }
  struct stat st;
  if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return kDosAccessDenied;
  }
  f_ = f;
  return kDosOk;
}

// Nothing left to read: the physical end or a Ctrl-Z.
bool ScreenFile::Eof() {
  int c = Peek();
  return c < 0 || c == kCtrlZ;
}

// The next line up to its CR (and an LF after it), its first max characters kept.
std::string ScreenFile::ReadLine(std::size_t max) {
  std::string line;
  for (;;) {
    int c = Peek();
    if (c < 0 || c == kCtrlZ) return line;
    ++pos_;
    if (c == '\r') break;
    if (line.size() < max) line.push_back(static_cast<char>(c));
  }
  if (Peek() == '\n') ++pos_;
  return line;
}

// The next byte without taking it; -1 at the physical end or after a read error.
int ScreenFile::Peek() {
  if (pos_ == len_) {
    if (atEnd_ || f_ == nullptr) return -1;
    len_ = std::fread(buf_, 1, sizeof buf_, f_);
    pos_ = 0;
    if (len_ == 0) {
      failed_ = std::ferror(f_) != 0;
      atEnd_ = true;
      return -1;
    }
  }
  return buf_[pos_];
}
